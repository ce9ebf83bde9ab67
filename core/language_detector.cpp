/*
 * Asks a replaceable callback for the first language and keeps that callback in one function-local
 * static, created on first use.
 */
#include "core/language_detector.hpp"

#include <utility>

namespace game {

namespace {
LanguageDetector::Source& source() {
  static LanguageDetector::Source s;
  return s;
}
}  // namespace

bool LanguageDetector::TryDetectBestLanguage(int& detectedLanguage) {
  int found = 0;
  const bool ok = source() && source()(found);
  // Output is 0 unless the source succeeds, even if it wrote to found.
  detectedLanguage = ok ? found : 0;
  return ok;
}

// Hands back the previous source, so a caller can restore it.
LanguageDetector::Source LanguageDetector::setSource(Source s) { return std::exchange(source(), std::move(s)); }

}  // namespace game
