/*
 * Answers which font and which text size percentage belong to a language number. Two tables of
 * member pointers, both indexed by that number, lead to the matching fields of the component, and
 * indexOf() sends unknown numbers to the first entry. The fields are registered in describe(), and
 * onCreate publishes the component through _I and keeps its object across scene loads, so lookups
 * go on working after a scene change.
 */
#include "frontend/fonts_setup.hpp"

#include "engine/runtime/runtime.hpp"
#include "frontend/language.hpp"

namespace game {

namespace {
// The position in this table is the language number: 0 is English, 6 Japanese, 23 Romanian. The
// order therefore has to match the numbering in language.hpp; a swapped pair would still compile
// and give both languages the wrong font. An entry left out at the end would become a null member
// pointer, which must not be dereferenced. Since the table holds member pointers and not strings,
// a lookup reads whatever the field contains at that moment.
constexpr std::string FontsSetup::*kFonts[kLanguageCount] = {
      &FontsSetup::_EnglishFont,
      &FontsSetup::_FrenchFont,
      &FontsSetup::_GermanFont,
      &FontsSetup::_PolskiFont,
      &FontsSetup::_SpanishFont,
      &FontsSetup::_ItalianoFont,
      &FontsSetup::_JapaneseFont,
      &FontsSetup::_CzechFont,
      &FontsSetup::_KoreanFont,
      &FontsSetup::_ChineseFont,
      &FontsSetup::_HindiFont,
      &FontsSetup::_ArabianFont,
      &FontsSetup::_TurkishFont,
      &FontsSetup::_RussianFont,
      &FontsSetup::_UkrainianFont,
      &FontsSetup::_PortugueseFont,
      &FontsSetup::_SlovakFont,
      &FontsSetup::_FilipinoFont,
      &FontsSetup::_VietnameseFont,
      &FontsSetup::_HungarianFont,
      &FontsSetup::_BrazilianPortugueseFont,
      &FontsSetup::_IndonesianFont,
      &FontsSetup::_ThaiFont,
      &FontsSetup::_RomanianFont,
};
// Runs in the same order as kFonts, so one index gives a font and its own percentage. A new
// language needs an entry at the same position in both tables, besides its two fields and their
// registration in describe().
constexpr int FontsSetup::*kPercents[kLanguageCount] = {
      &FontsSetup::_EnglishTextSizePercent,
      &FontsSetup::_FrenchTextSizePercent,
      &FontsSetup::_GermanTextSizePercent,
      &FontsSetup::_PolskiTextSizePercent,
      &FontsSetup::_SpanishTextSizePercent,
      &FontsSetup::_ItalianoTextSizePercent,
      &FontsSetup::_JapaneseTextSizePercent,
      &FontsSetup::_CzechTextSizePercent,
      &FontsSetup::_KoreanTextSizePercent,
      &FontsSetup::_ChineseTextSizePercent,
      &FontsSetup::_HindiTextSizePercent,
      &FontsSetup::_ArabianTextSizePercent,
      &FontsSetup::_TurkishTextSizePercent,
      &FontsSetup::_RussianTextSizePercent,
      &FontsSetup::_UkrainianTextSizePercent,
      &FontsSetup::_PortugueseTextSizePercent,
      &FontsSetup::_SlovakTextSizePercent,
      &FontsSetup::_FilipinoTextSizePercent,
      &FontsSetup::_VietnameseTextSizePercent,
      &FontsSetup::_HungarianTextSizePercent,
      &FontsSetup::_BrazilianPortugueseTextSizePercent,
      &FontsSetup::_IndonesianTextSizePercent,
      &FontsSetup::_ThaiTextSizePercent,
      &FontsSetup::_RomanianTextSizePercent,
};
// A number that isLanguage() rejects becomes 0, so callers get the English entry instead of a read
// outside the tables.
int indexOf(int language) { return isLanguage(language) ? language : 0; }
}  // namespace

// Language 6 picks the pointer to _JapaneseFont, which is then applied to this component. The
// result refers to the field itself, so it is valid only as long as the component lives and
// follows later changes to the field.
const std::string& FontsSetup::fontOf(int language) const { return this->*kFonts[indexOf(language)]; }
// Goes through the same index fallback as fontOf(), so an unknown language gets the English font
// together with the English percentage and never a mixed pair.
int FontsSetup::sizePercentOf(int language) const { return this->*kPercents[indexOf(language)]; }

void FontsSetup::onCreate() {
  // There is no test for an earlier instance: the component created last is the one _I refers to.
  _I = this;
  // Without this the object would go away with its scene, and _I would no longer lead to a live
  // component.
  runtime().scenes().keepAcrossLoads(&object());
}

void FontsSetup::describe(eng::Binder<FontsSetup>& b) {
  // Each language registers a font and a percentage. The order here has no bearing on the lookup,
  // unlike in the two tables. The names are plain strings apart from the member pointers, so
  // renaming a member does not rename its registered field.
  b.base<eng::Component>()
      .field("_EnglishFont", &FontsSetup::_EnglishFont)
      .field("_EnglishTextSizePercent", &FontsSetup::_EnglishTextSizePercent)
      .field("_FrenchFont", &FontsSetup::_FrenchFont)
      .field("_FrenchTextSizePercent", &FontsSetup::_FrenchTextSizePercent)
      .field("_GermanFont", &FontsSetup::_GermanFont)
      .field("_GermanTextSizePercent", &FontsSetup::_GermanTextSizePercent)
      .field("_PolskiFont", &FontsSetup::_PolskiFont)
      .field("_PolskiTextSizePercent", &FontsSetup::_PolskiTextSizePercent)
      .field("_SpanishFont", &FontsSetup::_SpanishFont)
      .field("_SpanishTextSizePercent", &FontsSetup::_SpanishTextSizePercent)
      .field("_ItalianoFont", &FontsSetup::_ItalianoFont)
      .field("_ItalianoTextSizePercent", &FontsSetup::_ItalianoTextSizePercent)
      .field("_JapaneseFont", &FontsSetup::_JapaneseFont)
      .field("_JapaneseTextSizePercent", &FontsSetup::_JapaneseTextSizePercent)
      .field("_CzechFont", &FontsSetup::_CzechFont)
      .field("_CzechTextSizePercent", &FontsSetup::_CzechTextSizePercent)
      .field("_KoreanFont", &FontsSetup::_KoreanFont)
      .field("_KoreanTextSizePercent", &FontsSetup::_KoreanTextSizePercent)
      .field("_ChineseFont", &FontsSetup::_ChineseFont)
      .field("_ChineseTextSizePercent", &FontsSetup::_ChineseTextSizePercent)
      .field("_HindiFont", &FontsSetup::_HindiFont)
      .field("_HindiTextSizePercent", &FontsSetup::_HindiTextSizePercent)
      .field("_ArabianFont", &FontsSetup::_ArabianFont)
      .field("_ArabianTextSizePercent", &FontsSetup::_ArabianTextSizePercent)
      .field("_TurkishFont", &FontsSetup::_TurkishFont)
      .field("_TurkishTextSizePercent", &FontsSetup::_TurkishTextSizePercent)
      .field("_RussianFont", &FontsSetup::_RussianFont)
      .field("_RussianTextSizePercent", &FontsSetup::_RussianTextSizePercent)
      .field("_UkrainianFont", &FontsSetup::_UkrainianFont)
      .field("_UkrainianTextSizePercent", &FontsSetup::_UkrainianTextSizePercent)
      .field("_PortugueseFont", &FontsSetup::_PortugueseFont)
      .field("_PortugueseTextSizePercent", &FontsSetup::_PortugueseTextSizePercent)
      .field("_SlovakFont", &FontsSetup::_SlovakFont)
      .field("_SlovakTextSizePercent", &FontsSetup::_SlovakTextSizePercent)
      .field("_FilipinoFont", &FontsSetup::_FilipinoFont)
      .field("_FilipinoTextSizePercent", &FontsSetup::_FilipinoTextSizePercent)
      .field("_VietnameseFont", &FontsSetup::_VietnameseFont)
      .field("_VietnameseTextSizePercent", &FontsSetup::_VietnameseTextSizePercent)
      .field("_HungarianFont", &FontsSetup::_HungarianFont)
      .field("_HungarianTextSizePercent", &FontsSetup::_HungarianTextSizePercent)
      .field("_BrazilianPortugueseFont", &FontsSetup::_BrazilianPortugueseFont)
      .field("_BrazilianPortugueseTextSizePercent", &FontsSetup::_BrazilianPortugueseTextSizePercent)
      .field("_IndonesianFont", &FontsSetup::_IndonesianFont)
      .field("_IndonesianTextSizePercent", &FontsSetup::_IndonesianTextSizePercent)
      .field("_ThaiFont", &FontsSetup::_ThaiFont)
      .field("_ThaiTextSizePercent", &FontsSetup::_ThaiTextSizePercent)
      .field("_RomanianFont", &FontsSetup::_RomanianFont)
      .field("_RomanianTextSizePercent", &FontsSetup::_RomanianTextSizePercent)
      .field("_TouchGestures", &FontsSetup::_TouchGestures);
}

}  // namespace game
