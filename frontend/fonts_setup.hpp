#pragma once
// FontsSetup: the font and the text-size percent of every language, in language order. It lives on an
// object of the first scene that survives scene loads, so every later scene finds it through _I (the last
// one created; there is no duplicate check).
#include <string>

#include "engine/content/binder.hpp"
#include "engine/runtime/object.hpp"
#include "engine/runtime/ref.hpp"

namespace game {

class FontsSetup : public eng::Component {
 public:
  static inline eng::Ref<FontsSetup> _I;

  // A font is a content path ("fonts/DejaVuSans.ttf"); empty: the language has no font of its own.
  std::string _EnglishFont;
  int _EnglishTextSizePercent = 100;
  std::string _FrenchFont;
  int _FrenchTextSizePercent = 100;
  std::string _GermanFont;
  int _GermanTextSizePercent = 100;
  std::string _PolskiFont;
  int _PolskiTextSizePercent = 100;
  std::string _SpanishFont;
  int _SpanishTextSizePercent = 100;
  std::string _ItalianoFont;
  int _ItalianoTextSizePercent = 100;
  std::string _JapaneseFont;
  int _JapaneseTextSizePercent = 100;
  std::string _CzechFont;
  int _CzechTextSizePercent = 100;
  std::string _KoreanFont;
  int _KoreanTextSizePercent = 100;
  std::string _ChineseFont;
  int _ChineseTextSizePercent = 100;
  std::string _HindiFont;
  int _HindiTextSizePercent = 100;
  std::string _ArabianFont;
  int _ArabianTextSizePercent = 100;
  std::string _TurkishFont;
  int _TurkishTextSizePercent = 100;
  std::string _RussianFont;
  int _RussianTextSizePercent = 100;
  std::string _UkrainianFont;
  int _UkrainianTextSizePercent = 100;
  std::string _PortugueseFont;
  int _PortugueseTextSizePercent = 100;
  std::string _SlovakFont;
  int _SlovakTextSizePercent = 100;
  std::string _FilipinoFont;
  int _FilipinoTextSizePercent = 100;
  std::string _VietnameseFont;
  int _VietnameseTextSizePercent = 100;
  std::string _HungarianFont;
  int _HungarianTextSizePercent = 100;
  std::string _BrazilianPortugueseFont;
  int _BrazilianPortugueseTextSizePercent = 100;
  std::string _IndonesianFont;
  int _IndonesianTextSizePercent = 100;
  std::string _ThaiFont;
  int _ThaiTextSizePercent = 100;
  std::string _RomanianFont;
  int _RomanianTextSizePercent = 100;
  // The terrain-editing package's touch-gesture input object; the terrain screens switch it, not this.
  eng::Ref<eng::Object> _TouchGestures;

  // The font and percent of a language 0..23 (English for any other value).
  const std::string& fontOf(int language) const;
  int sizePercentOf(int language) const;

  void onCreate() override;

  static void describe(eng::Binder<FontsSetup>& b);
};

}  // namespace game
