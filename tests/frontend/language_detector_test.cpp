/*
 * Checks how a language is chosen from what the platform reports, from mapping single codes to
 * asking several sources in turn. The fixture puts a scripted locale provider into the detector's
 * static slot before a test and puts the old one back afterwards, because the slot outlives the
 * test. Detection then queries that provider, which logs the calls, and hands back a found flag
 * with a language. The last test installs the real desktop provider instead, fed by a made-up
 * environment, and has to restore the slot by hand.
 */
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/saved_values.hpp"
#include "frontend/language_detector.hpp"

namespace game {
namespace {

// Answers as told; a query marked as throwing throws, as a failing platform bridge may.
class FakeLocale : public eng::LocaleProvider {
 public:
  std::optional<std::string> tags, defaultTag, defaultName, culture;
  std::optional<eng::SystemLanguage> system;
  // throwDefault covers both the default tag and the default name; the other flags govern one
  // query apiece.
  bool throwTags = false, throwDefault = false, throwCulture = false, throwSystem = false;
  // The queries in call order, so a test can check which sources were asked and not just which one
  // won.
  std::vector<std::string> asked;

  std::optional<std::string> preferredLocaleTags() override { return answer("tags", throwTags, tags); }
  std::optional<std::string> defaultLocaleTag() override { return answer("defaultTag", throwDefault, defaultTag); }
  std::optional<std::string> defaultLocaleName() override { return answer("defaultName", throwDefault, defaultName); }
  std::optional<std::string> uiCultureName() override { return answer("culture", throwCulture, culture); }
  std::optional<eng::SystemLanguage> systemLanguage() override {
    asked.push_back("system");
    if (throwSystem) throw std::runtime_error("no bridge");
    return system;
  }

 private:
  // Logs before it throws, so a failing query still shows up in `asked`.
  std::optional<std::string> answer(const char* what, bool fail, const std::optional<std::string>& v) {
    asked.push_back(what);
    if (fail) throw std::runtime_error("no bridge");
    return v;
  }
};

class LanguageDetectorTest : public ::testing::Test {
 protected:
  // The detector keeps a bare pointer to a member of this fixture. It would dangle once the test
  // object is gone, hence the return value is kept for TearDown to put back.
  void SetUp() override { previous_ = LanguageDetector::setProvider(&locale_); }
  void TearDown() override { LanguageDetector::setProvider(previous_); }

  std::pair<bool, Language> detect() {
    // Starts at a language other than the English fallback. If a failed detection left the output
    // untouched, it would show as Thai instead of passing as English.
    Language l = Language::Thai;
    const bool found = LanguageDetector::TryDetectBestLanguage(l);
    return {found, l};
  }

  FakeLocale locale_;
  eng::LocaleProvider* previous_ = nullptr;
};

// Case, surrounding blanks and the choice of "-" or "_" do not matter, but a subtag has to match
// in full: "eng" is not "en", and "-de" has an empty first subtag. Portuguese also looks at its
// second subtag: "PT-br-u-nu" is Brazilian, while "pt-brx" stays plain Portuguese.
TEST(LanguageCodes, MapByTheirFirstSubtagWithBrazilianPortugueseAsAWhole) {
  const std::pair<const char*, std::optional<Language>> cases[] = {
      {"en", Language::English},        {"fr-FR", Language::French},     {"de-AT", Language::German},
      {"pl", Language::Polski},         {"es-419", Language::Spanish},   {"it", Language::Italiano},
      {"ja-JP", Language::Japanese},    {"cs", Language::Czech},         {"ko", Language::Korean},
      {"zh-Hant-TW", Language::Chinese}, {"hi", Language::Hindi},        {"ar-EG", Language::Arabian},
      {"tr", Language::Turkish},        {"ru", Language::Russian},       {"uk-UA", Language::Ukrainian},
      {"pt-PT", Language::Portuguese},  {"pt", Language::Portuguese},    {"sk", Language::Slovak},
      {"fil-PH", Language::Filipino},   {"tl", Language::Filipino},      {"vi", Language::Vietnamese},
      {"hu", Language::Hungarian},      {"pt_BR", Language::BrazilianPortuguese},
      {"PT-br-u-nu", Language::BrazilianPortuguese}, {"pt-brx", Language::Portuguese},
      {"id", Language::Indonesian},     {"th", Language::Thai},          {"ro-RO", Language::Romanian},
      {"  en_US \t", Language::English}, {"EN", Language::English},
      {"nb-NO", std::nullopt},          {"", std::nullopt},              {"   ", std::nullopt},
      {"-de", std::nullopt},            {"eng", std::nullopt},
  };
  for (const auto& [code, language] : cases) EXPECT_EQ(LanguageDetector::MapCodeToLanguage(code), language) << code;
}

TEST(LanguageCodes, SystemLanguagesMapExceptTheSeparateChineseValues) {
  using S = eng::SystemLanguage;
  EXPECT_EQ(LanguageDetector::MapSystemLanguage(S::German), Language::German);
  EXPECT_EQ(LanguageDetector::MapSystemLanguage(S::Polish), Language::Polski);
  EXPECT_EQ(LanguageDetector::MapSystemLanguage(S::Arabic), Language::Arabian);
  EXPECT_EQ(LanguageDetector::MapSystemLanguage(S::Chinese), Language::Chinese);
  EXPECT_EQ(LanguageDetector::MapSystemLanguage(S::ChineseSimplified), std::nullopt);
  EXPECT_EQ(LanguageDetector::MapSystemLanguage(S::ChineseTraditional), std::nullopt);
  EXPECT_EQ(LanguageDetector::MapSystemLanguage(S::Dutch), std::nullopt);
  EXPECT_EQ(LanguageDetector::MapSystemLanguage(S::Unknown), std::nullopt);
}

TEST_F(LanguageDetectorTest, TheLocaleListIsSplitAsGivenAndElseTheDefaultLocaleIsOneCode) {
  // Splitting happens at commas and nothing is trimmed or dropped: the blank before "de-DE" and
  // the empty entry survive. The mapping deals with such entries later, ignoring blanks and giving
  // no language for an empty code.
  locale_.tags = "xx, de-DE,,fr";
  EXPECT_EQ(LanguageDetector::GetAndroidPreferredLocaleCodes(),
            (std::vector<std::string>{"xx", " de-DE", "", "fr"}));
  // An empty string counts as no answer, for the list as for the tag, so the query moves on to the
  // locale name.
  locale_.tags = "";
  locale_.defaultTag = "";
  locale_.defaultName = "cs_CZ";
  EXPECT_EQ(LanguageDetector::GetAndroidPreferredLocaleCodes(), std::vector<std::string>{"cs_CZ"});
  // A throwing list is treated like a missing one. The name is still "cs_CZ" here, so getting
  // "it-IT" shows that the tag goes before the name.
  locale_.throwTags = true;
  locale_.defaultTag = "it-IT";
  EXPECT_EQ(LanguageDetector::GetAndroidPreferredLocaleCodes(), std::vector<std::string>{"it-IT"});
  // With every source failing the result is nullopt, not an empty list.
  locale_.throwDefault = true;
  EXPECT_EQ(LanguageDetector::GetAndroidPreferredLocaleCodes(), std::nullopt);
}

TEST_F(LanguageDetectorTest, SourcesInOrderTheFirstKnownLanguageWins) {
  struct Case {
    const char* what;
    std::optional<std::string> tags, culture;
    std::optional<eng::SystemLanguage> system;
    bool throwTags, throwCulture;
    bool found;
    Language language;
  };
  using S = eng::SystemLanguage;
  // In the first four rows the later sources name other languages, so a wrong order gives a wrong
  // answer and not a lucky match. In the first, "xx" maps to nothing and "de-DE" to German,
  // although the culture says French and the system Spanish.
  const Case cases[] = {
      {"the list's second code", "xx,de-DE", "fr-FR", S::Spanish, false, false, true, Language::German},
      {"the list before the culture", "ja", "fr-FR", S::Spanish, false, false, true, Language::Japanese},
      {"no code maps: the culture", "nb-NO,xx", "fr-FR", S::Spanish, false, false, true, Language::French},
      {"a throwing list: the culture", "de", "ko-KR", S::Spanish, true, false, true, Language::Korean},
      {"no culture: the system language", std::nullopt, std::nullopt, S::Hungarian, false, false, true,
       Language::Hungarian},
      {"a throwing culture: the system language", std::nullopt, "ko", S::Thai, false, true, true, Language::Thai},
      {"an unknown culture and system language", std::nullopt, "xx", S::Unknown, false, false, false,
       Language::English},
      {"nothing anywhere", std::nullopt, std::nullopt, std::nullopt, false, false, false, Language::English},
  };
  for (const Case& c : cases) {
    // Assigning into the same object clears flags, values and log from the last row while keeping
    // the address that SetUp registered.
    locale_ = FakeLocale{};
    locale_.tags = c.tags;
    locale_.culture = c.culture;
    locale_.system = c.system;
    locale_.throwTags = c.throwTags;
    locale_.throwCulture = c.throwCulture;
    const auto [found, language] = detect();
    EXPECT_EQ(found, c.found) << c.what;
    EXPECT_EQ(language, c.language) << c.what;
  }
}

TEST_F(LanguageDetectorTest, EverySourceFailingGivesEnglishAndFalse) {
  locale_.throwTags = locale_.throwDefault = locale_.throwCulture = locale_.throwSystem = true;
  EXPECT_EQ(detect(), std::make_pair(false, Language::English));
  // A throw ends one query, not the detection: the name is asked even after the tag has thrown,
  // and the system language comes last.
  EXPECT_EQ(locale_.asked, (std::vector<std::string>{"tags", "defaultTag", "defaultName", "culture", "system"}));
  // The integer overload also overwrites its argument on failure: the 5 becomes 0, the number of
  // English.
  int asInt = 5;
  EXPECT_FALSE(LanguageDetector::TryDetectBestLanguage(asInt));
  EXPECT_EQ(asInt, 0);
}

// An encoding such as ".UTF-8" and a modifier such as "@euro" do not disturb the mapping. "C" and
// "POSIX" name no language, so detection reports false and gives English.
TEST(LanguageDetectorDesktop, PosixLocaleNamesMapThroughTheDesktopProvider) {
  const std::pair<const char*, std::optional<Language>> cases[] = {
      {"de_DE.UTF-8", Language::German},
      {"pt_BR.UTF-8", Language::BrazilianPortuguese},
      {"pt_PT.UTF-8@euro", Language::Portuguese},
      {"C", std::nullopt},
      {"C.UTF-8", std::nullopt},
      {"POSIX", std::nullopt},
  };
  for (const auto& [lang, language] : cases) {
    // A named copy, because a lambda cannot capture a structured binding before C++20. Captured by
    // value, it lives as long as the lookup does.
    const std::string value = lang;
    // LANG alone is set; the lookup reports every other variable as missing, so the machine's own
    // environment cannot affect the result.
    eng::DesktopLocaleProvider desktop([value](const char* name) -> std::optional<std::string> {
      if (std::string(name) == "LANG") return value;
      return std::nullopt;
    });
    eng::LocaleProvider* previous = LanguageDetector::setProvider(&desktop);
    Language detected = Language::Thai;
    const bool found = LanguageDetector::TryDetectBestLanguage(detected);
    // Has to happen before the iteration ends, since `desktop` is destroyed there and the detector
    // would be left with its address.
    LanguageDetector::setProvider(previous);
    EXPECT_EQ(found, language.has_value()) << lang;
    EXPECT_EQ(detected, language.value_or(Language::English)) << lang;
  }
}

}  // namespace
}  // namespace game
