#pragma once
// LanguageDetector: picks the player's language on the first run from what the device says, through the
// engine's locale provider. Sources in order, the first known language wins:
//   1. the device's preferred locale list (GetAndroidPreferredLocaleCodes), code by code;
//   2. the name of the user-interface culture;
//   3. the platform's system language.
// A source that fails (a query that answers nothing or throws) counts as no match; detection itself never
// fails and never lets an exception out.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/platform/locale.hpp"
#include "frontend/language.hpp"

namespace game {

class LanguageDetector {
 public:
  LanguageDetector() = delete;

  // True and the detected language, or false and English.
  static bool TryDetectBestLanguage(Language& detectedLanguage);
  // The same with the language as the int the persisted values keep.
  static bool TryDetectBestLanguage(int& detectedLanguage);

  // The preferred list split at "," (empty pieces kept, not trimmed); when it is empty or fails, the
  // default locale's tag, or else its name, as a list of one; null (nullopt) when both fail or are empty.
  static std::optional<std::vector<std::string>> GetAndroidPreferredLocaleCodes();
  // "_" becomes "-", white space is trimmed, letters are lower-cased; "pt-br" and "pt-br-..." give
  // BrazilianPortuguese, otherwise the subtag before the first "-" is looked up ("tl" and "fil" both give
  // Filipino). Empty: nothing.
  static std::optional<Language> MapCodeToLanguage(std::string_view code);
  static std::optional<Language> MapSystemLanguage(eng::SystemLanguage language);

  // The provider detection asks: the current App's unless one is installed here (null: the App's).
  static eng::LocaleProvider* setProvider(eng::LocaleProvider* provider);

  // A test's replacement for the whole detection: when set, TryDetectBestLanguage returns what it answers
  // and asks no provider. Returns the previous one; an empty function restores detection.
  using Source = std::function<bool(int& detectedLanguage)>;
  static Source setSource(Source source);
};

}  // namespace game
