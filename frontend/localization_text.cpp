/*
 * Puts the word for the current language into a text widget and fits its font and size to that
 * language. Creation records the widget's authored size, and each enabling runs UpdateText, which
 * sets the word and then takes font and percent from FontsSetup. Nothing here watches the
 * language: a text that is already on changes only when UpdateText is called.
 */
#include "frontend/localization_text.hpp"

#include "core/saved_values.hpp"
#include "engine/math/math.hpp"
#include "engine/ui/ui_graphic.hpp"
#include "frontend/fonts_setup.hpp"

namespace game {

// Returns a reference to the component's own string, so it must not be kept beyond the component;
// GetLocalizedWord hands out a copy instead.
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
  // Clamping to 0 keeps the array access in range: -1 and 24 both read the English text.
  const int index = (language >= 1 && language < kLanguages) ? language : 0;
  return this->*kFields[index];
}

std::string LocalizationText::GetLocalizedWord() const { return textOf(SavedValues::_Language); }

// Searches this object only while no widget is set, so one assigned by content or by LocalizedWord
// is kept. Null when there is none.
eng::UiText* LocalizationText::widget() {
  if (!_Text) _Text = getComponent<eng::UiText>();
  return _Text.get();
}

int LocalizationText::scaledSize(int percent, int baseSize) {
  // Single precision in this order, as the sizes authored against it were seen: percent x 0.01f first.
  const float factor = static_cast<float>(percent) * 0.01f;
  // The product stays a float until the rounding, where ties go to the even number: 50 percent of
  // 25 is 12.5 and gives 12, while 50 percent of 27 is 13.5 and gives 14.
  const float size = factor * static_cast<float>(baseSize);
  return eng::math::roundHalfEven(size);
}

void LocalizationText::onCreate() {
  eng::UiText* text = widget();
  // Recording has to precede UpdateText, which changes fontSize; _SizeSet keeps an already scaled
  // size from being taken as the base later.
  if (text && !_ManualSize && !_SizeSet) {
    _DefaultTextSize = text->fontSize;
    _DefaultFont = text->font;
    _SizeSet = true;
  }
  UpdateText();
}

void LocalizationText::onEnable() { UpdateText(); }

// Without a widget nothing happens. Without a FontsSetup the word is still set, and only font and
// size stay as they are.
void LocalizationText::UpdateText() {
  eng::UiText* text = widget();
  if (!text) return;
  text->text = GetLocalizedWord();
  ApplyFontSettings(static_cast<Language>(SavedValues::_Language));
}

void LocalizationText::ApplyFontSettings(Language language) {
  const int l = static_cast<int>(language);
  // Stricter than textOf: for a value outside 0..23 the English word appears, but in the font and
  // size the widget already has.
  if (!isLanguage(l)) return;
  eng::UiText* text = widget();
  const FontsSetup* fonts = FontsSetup::_I.get();
  if (!text || !fonts) return;
  // Scales from the recorded size and not from the current one, so repeated updates do not shrink
  // the text: 40 at 80 percent is 32 each time. With _ManualSize on and nothing recorded, the size
  // is left alone unless content supplies a nonzero _DefaultTextSize.
  if (_SizeSet || _DefaultTextSize != 0) text->fontSize = scaledSize(fonts->sizePercentOf(l), _DefaultTextSize);
  // The recorded default font is never put back: a language without its own font keeps the last one.
  if (const std::string& font = fonts->fontOf(l); !font.empty()) text->font = font;
}

// Redirects this component to another widget and fills it at once. After a null the reference is
// empty, so widget() falls back to the text on this object.
void LocalizationText::LocalizedWord(eng::UiText* pText) {
  _Text = pText;
  UpdateText();
}

void LocalizationText::describe(eng::Binder<LocalizationText>& b) {
  // _DefaultTextSize and _SizeSet are bound too, so content can supply a base size; with _SizeSet
  // already true, onCreate does not measure the widget.
  b.base<eng::Component>()
      .field("_Key", &LocalizationText::_Key)
      .field("_Text", &LocalizationText::_Text)
      .field("_DefaultFont", &LocalizationText::_DefaultFont)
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
      .field("_ManualSize", &LocalizationText::_ManualSize)
      .field("_DefaultTextSize", &LocalizationText::_DefaultTextSize)
      .field("_SizeSet", &LocalizationText::_SizeSet)
      .stringRun("_EnglishText", kLanguages)
      .method("UpdateText", &LocalizationText::UpdateText);
}

}  // namespace game
