/*
 * Turns what the device reports about its locale into one of the game's languages. Detection walks
 * from the most specific source to the least: the preferred codes, then the culture name, both
 * read by MapCodeToLanguage, and last the system language, read by MapSystemLanguage. Provider
 * queries run through guarded, so a failing one merely passes control to the next source. Two
 * function-local statics hold the installed provider and the installed replacement for detection;
 * both are shared by the whole process and stay in force until they are set again.
 */
#include "frontend/language_detector.hpp"

#include <cctype>
#include <utility>

namespace game {

namespace {

// A function-local static is built on first use, so setProvider works even during static
// initialisation. The pointer is not owned: whoever installs a provider keeps it alive until it is
// replaced.
eng::LocaleProvider*& installedProvider() {
  static eng::LocaleProvider* p = nullptr;
  return p;
}

LanguageDetector::Source& installedSource() {
  static LanguageDetector::Source s;
  return s;
}

// Looked up anew on each call, so a provider installed later takes effect at once. The result can
// be null, and callers check for it.
eng::LocaleProvider* provider() {
  if (eng::LocaleProvider* p = installedProvider()) return p;
  return eng::localeProvider();
}

// Runs one provider query; a query that throws answers nothing.
template <class F>
auto guarded(F&& query) -> decltype(query()) {
  // The query must return an optional, because nullopt has to convert to its return type; an empty
  // answer and an exception then look the same to the caller.
  try {
    return query();
  } catch (...) {
    return std::nullopt;
  }
}

// One row ties a lower-case primary subtag to its language; two rows may share a language.
struct Subtag {
  const char* code;
  Language language;
};

// BrazilianPortuguese has no row, since its code is told apart by region before this table is
// searched.
constexpr Subtag kSubtags[] = {
    {"en", Language::English},    {"fr", Language::French},     {"de", Language::German},
    {"pl", Language::Polski},     {"es", Language::Spanish},    {"it", Language::Italiano},
    {"ja", Language::Japanese},   {"cs", Language::Czech},      {"ko", Language::Korean},
    {"zh", Language::Chinese},    {"hi", Language::Hindi},      {"ar", Language::Arabian},
    {"tr", Language::Turkish},    {"ru", Language::Russian},    {"uk", Language::Ukrainian},
    {"pt", Language::Portuguese}, {"sk", Language::Slovak},     {"tl", Language::Filipino},
    {"fil", Language::Filipino},  {"vi", Language::Vietnamese}, {"hu", Language::Hungarian},
    {"id", Language::Indonesian}, {"th", Language::Thai},       {"ro", Language::Romanian},
};

// The cast matters: std::isspace is undefined for a negative char, which bytes of UTF-8 text can
// be.
bool isSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

}  // namespace

// Works on its own copy in steps that build on each other: " PT_br " becomes " PT-br ", then
// "PT-br", then "pt-br", and gives BrazilianPortuguese.
std::optional<Language> LanguageDetector::MapCodeToLanguage(std::string_view code) {
  if (code.empty()) return std::nullopt;
  std::string c(code);
  for (char& ch : c)
    if (ch == '_') ch = '-';
  // The range b to e shrinks from both ends; text of white space alone leaves it empty, and the
  // empty subtag then matches no row.
  size_t b = 0, e = c.size();
  while (b < e && isSpace(c[b])) ++b;
  while (e > b && isSpace(c[e - 1])) --e;
  c = c.substr(b, e - b);
  // Culture-independent: only ASCII letters change case.
  for (char& ch : c)
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');

  // This has to come before the table, where the subtag "pt" would answer Portuguese. The dash in
  // the prefix keeps a longer region such as "pt-brx" out.
  if (c == "pt-br" || c.starts_with("pt-br-")) return Language::BrazilianPortuguese;
  // Without a dash find gives npos and substr takes the whole string, so "de" works like "de-at".
  // "zh-hant-tw" is cut to "zh" and gives Chinese.
  const std::string subtag = c.substr(0, c.find('-'));
  for (const Subtag& s : kSubtags)
    if (subtag == s.code) return s.language;
  return std::nullopt;
}

// Filipino and BrazilianPortuguese are not among the results, so those two can be detected only
// through a code.
std::optional<Language> LanguageDetector::MapSystemLanguage(eng::SystemLanguage language) {
  using S = eng::SystemLanguage;
  switch (language) {
    case S::English: return Language::English;
    case S::French: return Language::French;
    case S::German: return Language::German;
    case S::Polish: return Language::Polski;
    case S::Spanish: return Language::Spanish;
    case S::Italian: return Language::Italiano;
    case S::Japanese: return Language::Japanese;
    case S::Czech: return Language::Czech;
    case S::Korean: return Language::Korean;
    case S::Chinese: return Language::Chinese;  // the simplified and traditional values do not map
    case S::Hindi: return Language::Hindi;
    case S::Arabic: return Language::Arabian;
    case S::Turkish: return Language::Turkish;
    case S::Russian: return Language::Russian;
    case S::Ukrainian: return Language::Ukrainian;
    case S::Portuguese: return Language::Portuguese;
    case S::Slovak: return Language::Slovak;
    case S::Vietnamese: return Language::Vietnamese;
    case S::Hungarian: return Language::Hungarian;
    case S::Indonesian: return Language::Indonesian;
    case S::Thai: return Language::Thai;
    case S::Romanian: return Language::Romanian;
    default: return std::nullopt;
  }
}

// The list keeps the device's order of preference, which the caller relies on when it takes the
// first known code.
std::optional<std::vector<std::string>> LanguageDetector::GetAndroidPreferredLocaleCodes() {
  eng::LocaleProvider* p = provider();
  if (!p) return std::nullopt;

  const std::optional<std::string> tags = guarded([p] { return p->preferredLocaleTags(); });
  if (tags && !tags->empty()) {
    std::vector<std::string> codes;
    // A view into tags, which outlives the loop; each piece is copied into codes.
    std::string_view rest = *tags;
    while (true) {
      const size_t comma = rest.find(',');
      codes.emplace_back(rest.substr(0, comma));
      // The test follows the push so that the last piece is kept: "de-DE,en-US" gives two codes,
      // and a trailing comma adds an empty one, which maps to nothing.
      if (comma == std::string_view::npos) break;
      rest.remove_prefix(comma + 1);
    }
    return codes;
  }

  std::optional<std::string> code = guarded([p] { return p->defaultLocaleTag(); });
  if (!code || code->empty()) code = guarded([p] { return p->defaultLocaleName(); });
  if (code && !code->empty()) return std::vector<std::string>{*code};
  return std::nullopt;
}

// English is written first, so each return of false leaves it in place.
bool LanguageDetector::TryDetectBestLanguage(Language& detectedLanguage) {
  detectedLanguage = Language::English;
  if (const Source& source = installedSource()) {
    int found = 0;
    // The answer goes into a local first, so a source that writes a number and then returns false
    // does not disturb the English default.
    if (!source(found)) return false;
    detectedLanguage = static_cast<Language>(found);
    return true;
  }

  // Unknown codes are skipped rather than ending the search: "fi-FI,de-DE" gives German.
  if (const std::optional<std::vector<std::string>> codes = GetAndroidPreferredLocaleCodes())
    for (const std::string& code : *codes)
      if (const std::optional<Language> l = MapCodeToLanguage(code)) {
        detectedLanguage = *l;
        return true;
      }

  eng::LocaleProvider* p = provider();
  if (!p) return false;
  if (const std::optional<std::string> culture = guarded([p] { return p->uiCultureName(); }))
    if (const std::optional<Language> l = MapCodeToLanguage(*culture)) {
      detectedLanguage = *l;
      return true;
    }
  if (const std::optional<eng::SystemLanguage> system = guarded([p] { return p->systemLanguage(); }))
    if (const std::optional<Language> l = MapSystemLanguage(*system)) {
      detectedLanguage = *l;
      return true;
    }
  return false;
}

bool LanguageDetector::TryDetectBestLanguage(int& detectedLanguage) {
  Language l = Language::English;
  const bool found = TryDetectBestLanguage(l);
  detectedLanguage = static_cast<int>(l);
  return found;
}

// Handing back the previous pointer lets a caller restore it afterwards.
eng::LocaleProvider* LanguageDetector::setProvider(eng::LocaleProvider* p) {
  return std::exchange(installedProvider(), p);
}

LanguageDetector::Source LanguageDetector::setSource(Source s) { return std::exchange(installedSource(), std::move(s)); }

}  // namespace game
