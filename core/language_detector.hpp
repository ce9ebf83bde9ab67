#pragma once
// LanguageDetector: picks the player's language on the first run. A stand-in until the localization's own
// detector (device locale list, interface culture, system language) replaces it: it asks the installed
// source, and with none finds nothing, so the menu then opens its language screen.
#include <functional>

namespace game {

class LanguageDetector {
 public:
  LanguageDetector() = delete;

  // True and the language index when a supported language was found; false and 0 (English) otherwise.
  static bool TryDetectBestLanguage(int& detectedLanguage);

  using Source = std::function<bool(int& detectedLanguage)>;
  // Installs what detection answers (empty: nothing found); returns the previous source.
  static Source setSource(Source source);
};

}  // namespace game
