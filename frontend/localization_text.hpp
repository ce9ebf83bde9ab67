#pragma once
// LocalizationText: one translatable text with its 24 translations, one field per language, and the text
// widget it writes the current language's string into, at the size and in the font the language asks
// for (FontsSetup). Code that builds texts reads the current language's string with GetLocalizedWord.
//
// The base size the per-language sizes are computed from is recorded once, from the widget as it is when
// the component is created (or is the content value with _ManualSize). There is no broadcast of a
// language change: a text refreshes whenever it is enabled.
#include <string>

#include "engine/content/binder.hpp"
#include "engine/runtime/object.hpp"
#include "engine/runtime/ref.hpp"
#include "frontend/language.hpp"

namespace eng {
class UiText;
}

namespace game {

class LocalizationText : public eng::Component {
 public:
  static constexpr int kLanguages = kLanguageCount;

  std::string _Key;                // a label for authors; nothing reads it
  eng::Ref<eng::UiText> _Text;     // the widget; when not set, the one on this object at the first update
  std::string _DefaultFont;        // the widget's font when the base size was recorded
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
  bool _ManualSize = false;  // the base size is _DefaultTextSize as content gives it, never the widget's
  int _DefaultTextSize = 0;  // the base of every language's size
  bool _SizeSet = false;     // the base size and font were recorded (at most once)

  // The translation of the current language (SavedValues::_Language): 1..23 pick their own field, every
  // other value English. An empty translation is returned as it is, never replaced by English.
  std::string GetLocalizedWord() const;
  // The field of one language, by the same rule.
  const std::string& textOf(int language) const;

  // Writes the current language's string into the widget, then its size and font. Without a widget,
  // nothing.
  void UpdateText();
  // Size = the language's percent x 0.01 x the base size in single precision, rounded half to even; the
  // language's font when it has one (otherwise the widget keeps whatever font it has). A value outside
  // 0..23, or no FontsSetup, changes nothing; a base size that was never recorded and is 0 leaves the size
  // as it is (a text made for code's own widgets would otherwise vanish).
  void ApplyFontSettings(Language language);
  // Makes `pText` the target and updates it; the base size is not recorded again.
  void LocalizedWord(eng::UiText* pText);

  // The font size ApplyFontSettings gives for a percent and a base size.
  static int scaledSize(int percent, int baseSize);

  void onCreate() override;
  void onEnable() override;

  static void describe(eng::Binder<LocalizationText>& b);

 private:
  eng::UiText* widget();
};

}  // namespace game
