/*
 * Answers what language the user wants, either with nothing (the slot's default) or from POSIX
 * environment variables. The desktop answers run through one path: defaultPosixTag picks the
 * variable that decides, tagFromPosixName turns its value into a tag, and the name, culture and
 * system language are derived from that tag. The preferred list takes its own variable but uses
 * the same conversion for each entry. One table links the language values, their names and their
 * subtags in both directions.
 */
#include "engine/platform/locale.hpp"

#include <cctype>
#include <utility>

#include "engine/app/app.hpp"

namespace eng {

namespace {

struct LanguageName {
  SystemLanguage language;
  const char* name;
  const char* subtag;  // ISO 639-1, or null when the value has no subtag of its own
};

// A row without a subtag can be named but never found by subtag, so "zh" gives the general Chinese
// value. A new language value needs a row here, or its name comes out as "Unknown".
constexpr LanguageName kLanguages[] = {
    {SystemLanguage::Unknown, "Unknown", nullptr},
    {SystemLanguage::Afrikaans, "Afrikaans", "af"},
    {SystemLanguage::Arabic, "Arabic", "ar"},
    {SystemLanguage::Basque, "Basque", "eu"},
    {SystemLanguage::Belarusian, "Belarusian", "be"},
    {SystemLanguage::Bulgarian, "Bulgarian", "bg"},
    {SystemLanguage::Catalan, "Catalan", "ca"},
    {SystemLanguage::Chinese, "Chinese", "zh"},
    {SystemLanguage::ChineseSimplified, "ChineseSimplified", nullptr},
    {SystemLanguage::ChineseTraditional, "ChineseTraditional", nullptr},
    {SystemLanguage::Czech, "Czech", "cs"},
    {SystemLanguage::Danish, "Danish", "da"},
    {SystemLanguage::Dutch, "Dutch", "nl"},
    {SystemLanguage::English, "English", "en"},
    {SystemLanguage::Estonian, "Estonian", "et"},
    {SystemLanguage::Finnish, "Finnish", "fi"},
    {SystemLanguage::French, "French", "fr"},
    {SystemLanguage::German, "German", "de"},
    {SystemLanguage::Greek, "Greek", "el"},
    {SystemLanguage::Hebrew, "Hebrew", "he"},
    {SystemLanguage::Hindi, "Hindi", "hi"},
    {SystemLanguage::Hungarian, "Hungarian", "hu"},
    {SystemLanguage::Icelandic, "Icelandic", "is"},
    {SystemLanguage::Indonesian, "Indonesian", "id"},
    {SystemLanguage::Italian, "Italian", "it"},
    {SystemLanguage::Japanese, "Japanese", "ja"},
    {SystemLanguage::Korean, "Korean", "ko"},
    {SystemLanguage::Latvian, "Latvian", "lv"},
    {SystemLanguage::Lithuanian, "Lithuanian", "lt"},
    {SystemLanguage::Norwegian, "Norwegian", "no"},
    {SystemLanguage::Polish, "Polish", "pl"},
    {SystemLanguage::Portuguese, "Portuguese", "pt"},
    {SystemLanguage::Romanian, "Romanian", "ro"},
    {SystemLanguage::Russian, "Russian", "ru"},
    {SystemLanguage::SerboCroatian, "SerboCroatian", "sh"},
    {SystemLanguage::Slovak, "Slovak", "sk"},
    {SystemLanguage::Slovenian, "Slovenian", "sl"},
    {SystemLanguage::Spanish, "Spanish", "es"},
    {SystemLanguage::Swedish, "Swedish", "sv"},
    {SystemLanguage::Thai, "Thai", "th"},
    {SystemLanguage::Turkish, "Turkish", "tr"},
    {SystemLanguage::Ukrainian, "Ukrainian", "uk"},
    {SystemLanguage::Vietnamese, "Vietnamese", "vi"},
};

class NullLocaleProvider final : public LocaleProvider {
 public:
  std::optional<std::string> preferredLocaleTags() override { return std::nullopt; }
  std::optional<std::string> defaultLocaleTag() override { return std::nullopt; }
  std::optional<std::string> defaultLocaleName() override { return std::nullopt; }
  std::optional<std::string> uiCultureName() override { return std::nullopt; }
  std::optional<SystemLanguage> systemLanguage() override { return std::nullopt; }
};

std::string lower(std::string_view s) {
  std::string out(s);
  // tolower is undefined for negative values, which a plain char can hold, hence the cast to
  // unsigned char first.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

const char* systemLanguageName(SystemLanguage language) {
  for (const LanguageName& l : kLanguages)
    if (l.language == language) return l.name;
  return "Unknown";
}

// Compares the whole text, ignoring case: "DE" gives German, but "de-DE" matches no row, so
// callers cut the tag at its first "-" beforehand.
SystemLanguage systemLanguageFromSubtag(std::string_view subtag) {
  const std::string s = lower(subtag);
  for (const LanguageName& l : kLanguages)
    if (l.subtag && s == l.subtag) return l.language;
  // Norwegian Bokmål and Nynorsk have subtags of their own.
  if (s == "nb" || s == "nn") return SystemLanguage::Norwegian;
  return SystemLanguage::Unknown;
}

std::unique_ptr<LocaleProvider> LocaleProvider::makeNull() { return std::make_unique<NullLocaleProvider>(); }

LocaleProvider* localeProvider() { return service<LocaleProvider>(); }

// --- Desktop --------------------------------------------------------------------------------------------

DesktopLocaleProvider::DesktopLocaleProvider(io::EnvLookup env) : env_(std::move(env)) {}

std::optional<std::string> DesktopLocaleProvider::tagFromPosixName(std::string_view name) {
  // language[_territory][.codeset][@modifier]
  if (const size_t at = name.find('@'); at != std::string_view::npos) name = name.substr(0, at);
  if (const size_t dot = name.find('.'); dot != std::string_view::npos) name = name.substr(0, dot);
  // Tested after both cuts, so that "C.UTF-8" has already become "C" and is recognised as naming
  // no language.
  if (name.empty() || name == "C" || name == "POSIX") return std::nullopt;
  std::string tag(name);
  for (char& c : tag)
    if (c == '_') c = '-';
  return tag;
}

std::optional<std::string> DesktopLocaleProvider::defaultPosixTag() const {
  for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    // An empty lookup function counts as every variable being unset.
    const std::optional<std::string> value = env_ ? env_(var) : std::nullopt;
    // An empty variable does not count as set (POSIX precedence skips it), but "C" does: it names no
    // language, and the lower-ranked variables are then not looked at.
    if (!value || value->empty()) continue;
    return tagFromPosixName(*value);
  }
  return std::nullopt;
}

// Entries that name no language are left out while the order of the others is kept: "de_DE:C:en"
// gives "de-DE,en".
std::optional<std::string> DesktopLocaleProvider::preferredLocaleTags() {
  const std::optional<std::string> list = env_ ? env_("LANGUAGE") : std::nullopt;
  if (!list || list->empty()) return std::nullopt;
  std::string joined;
  std::string_view rest = *list;
  while (true) {
    const size_t colon = rest.find(':');
    // For the last entry colon is npos, and substr then takes all that is left.
    if (std::optional<std::string> tag = tagFromPosixName(rest.substr(0, colon))) {
      if (!joined.empty()) joined += ',';
      joined += *tag;
    }
    if (colon == std::string_view::npos) break;
    rest.remove_prefix(colon + 1);
  }
  if (joined.empty()) return std::nullopt;
  return joined;
}

std::optional<std::string> DesktopLocaleProvider::defaultLocaleTag() { return defaultPosixTag(); }

// Built back from the tag, so the codeset and modifier are already gone: "de_DE.UTF-8" becomes
// "de-DE" and then "de_DE".
std::optional<std::string> DesktopLocaleProvider::defaultLocaleName() {
  std::optional<std::string> tag = defaultPosixTag();
  if (tag)
    for (char& c : *tag)
      if (c == '-') c = '_';
  return tag;
}

std::optional<std::string> DesktopLocaleProvider::uiCultureName() { return defaultPosixTag(); }

std::optional<SystemLanguage> DesktopLocaleProvider::systemLanguage() {
  const std::optional<std::string> tag = defaultPosixTag();
  // No usable variable is still an answer here, Unknown, while the null provider gives an empty
  // optional.
  if (!tag) return SystemLanguage::Unknown;
  // "pt-BR" is cut to "pt"; a tag without "-" makes find return npos, which keeps it whole.
  return systemLanguageFromSubtag(std::string_view(*tag).substr(0, tag->find('-')));
}

}  // namespace eng
