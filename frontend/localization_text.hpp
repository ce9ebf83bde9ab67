#pragma once
// LocalizationText: one translatable text with its 24 translations, one field per language. Code that
// builds texts reads the current language's string with GetLocalizedWord.
#include <string>

#include "engine/content/binder.hpp"
#include "engine/runtime/object.hpp"

namespace game {

class LocalizationText : public eng::Component {
 public:
  static constexpr int kLanguages = 24;

  std::string _Key;  // a label for authors; nothing reads it
  std::string _EnglishText;
  std::string _FrenchText;
  std::string _GermanText;
  std::string _PolskiText;
  std::string _SpanishText;
  std::string _ItalianoText;
  std::string _JapaneseText;
  std::string _CzechText;
  std::string _KoreanText;
  std::string _ChineseText;
  std::string _HindiText;
  std::string _ArabianText;
  std::string _TurkishText;
  std::string _RussianText;
  std::string _UkrainianText;
  std::string _PortugueseText;
  std::string _SlovakText;
  std::string _FilipinoText;
  std::string _VietnameseText;
  std::string _HungarianText;
  std::string _BrazilianPortugueseText;
  std::string _IndonesianText;
  std::string _ThaiText;
  std::string _RomanianText;

  // The translation of the current language (SavedValues::_Language): 1..23 pick their own field, every
  // other value English. An empty translation is returned as it is, never replaced by English.
  std::string GetLocalizedWord() const;
  // The field of one language, by the same rule.
  const std::string& textOf(int language) const;

  static void describe(eng::Binder<LocalizationText>& b);
};

}  // namespace game
