#include "frontend/localization_text.hpp"

#include "core/saved_values.hpp"

namespace game {

const std::string& LocalizationText::textOf(int language) const {
  // In language order; index 0 is English, which also answers every value outside 1..23.
  static constexpr std::string LocalizationText::*kFields[kLanguages] = {
      &LocalizationText::_EnglishText,    &LocalizationText::_FrenchText,
      &LocalizationText::_GermanText,     &LocalizationText::_PolskiText,
      &LocalizationText::_SpanishText,    &LocalizationText::_ItalianoText,
      &LocalizationText::_JapaneseText,   &LocalizationText::_CzechText,
      &LocalizationText::_KoreanText,     &LocalizationText::_ChineseText,
      &LocalizationText::_HindiText,      &LocalizationText::_ArabianText,
      &LocalizationText::_TurkishText,    &LocalizationText::_RussianText,
      &LocalizationText::_UkrainianText,  &LocalizationText::_PortugueseText,
      &LocalizationText::_SlovakText,     &LocalizationText::_FilipinoText,
      &LocalizationText::_VietnameseText, &LocalizationText::_HungarianText,
      &LocalizationText::_BrazilianPortugueseText, &LocalizationText::_IndonesianText,
      &LocalizationText::_ThaiText,       &LocalizationText::_RomanianText,
  };
  const int index = (language >= 1 && language < kLanguages) ? language : 0;
  return this->*kFields[index];
}

std::string LocalizationText::GetLocalizedWord() const { return textOf(SavedValues::_Language); }

void LocalizationText::describe(eng::Binder<LocalizationText>& b) {
  b.base<eng::Component>()
      .field("_Key", &LocalizationText::_Key)
      .field("_EnglishText", &LocalizationText::_EnglishText)
      .field("_FrenchText", &LocalizationText::_FrenchText)
      .field("_GermanText", &LocalizationText::_GermanText)
      .field("_PolskiText", &LocalizationText::_PolskiText)
      .field("_SpanishText", &LocalizationText::_SpanishText)
      .field("_ItalianoText", &LocalizationText::_ItalianoText)
      .field("_JapaneseText", &LocalizationText::_JapaneseText)
      .field("_CzechText", &LocalizationText::_CzechText)
      .field("_KoreanText", &LocalizationText::_KoreanText)
      .field("_ChineseText", &LocalizationText::_ChineseText)
      .field("_HindiText", &LocalizationText::_HindiText)
      .field("_ArabianText", &LocalizationText::_ArabianText)
      .field("_TurkishText", &LocalizationText::_TurkishText)
      .field("_RussianText", &LocalizationText::_RussianText)
      .field("_UkrainianText", &LocalizationText::_UkrainianText)
      .field("_PortugueseText", &LocalizationText::_PortugueseText)
      .field("_SlovakText", &LocalizationText::_SlovakText)
      .field("_FilipinoText", &LocalizationText::_FilipinoText)
      .field("_VietnameseText", &LocalizationText::_VietnameseText)
      .field("_HungarianText", &LocalizationText::_HungarianText)
      .field("_BrazilianPortugueseText", &LocalizationText::_BrazilianPortugueseText)
      .field("_IndonesianText", &LocalizationText::_IndonesianText)
      .field("_ThaiText", &LocalizationText::_ThaiText)
      .field("_RomanianText", &LocalizationText::_RomanianText)
      .stringRun("_EnglishText", kLanguages);
}

}  // namespace game
