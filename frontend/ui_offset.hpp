#pragma once
// UiOffset: moves a UI element once, on its first frame, by the displacement of the current language
// (English to Russian only; other languages leave it where it is). A later language change does not move
// it again. The displacement is in world units, which for a screen-overlay canvas are screen pixels.
#include "engine/content/binder.hpp"
#include "engine/math/math.hpp"
#include "engine/runtime/object.hpp"
#include "engine/runtime/ref.hpp"

namespace eng {
class UiRect;
}

namespace game {

class UiOffset : public eng::Component {
 public:
  eng::Ref<eng::UiRect> _RectTransform;  // the element, taken from this object when not set
  eng::Vec3 _EnglishOffset{0, 0, 0};
  eng::Vec3 _FrenchOffset{0, 0, 0};
  eng::Vec3 _GermanOffset{0, 0, 0};
  eng::Vec3 _PolskiOffset{0, 0, 0};
  eng::Vec3 _SpanishOffset{0, 0, 0};
  eng::Vec3 _ItalianOffset{0, 0, 0};
  eng::Vec3 _JapaneseOffset{0, 0, 0};
  eng::Vec3 _CzechOffset{0, 0, 0};
  eng::Vec3 _KoreanOffset{0, 0, 0};
  eng::Vec3 _ChineseOffset{0, 0, 0};
  eng::Vec3 _HindiOffset{0, 0, 0};
  eng::Vec3 _ArabianOffset{0, 0, 0};
  eng::Vec3 _TurkishOffset{0, 0, 0};
  eng::Vec3 _RussianOffset{0, 0, 0};

  const eng::Vec3* offsetOf(int language) const;

  void onStart() override;

  static void describe(eng::Binder<UiOffset>& b);
};

}  // namespace game
