#pragma once
// LocalizationScaleChanger: gives a UI element its own scale in each of the first 14 languages (English to
// Russian); a zero vector stands for the element's own scale as it was at creation. Languages 14..23 leave
// the scale as it is. It looks again whenever it is enabled.
#include "engine/content/binder.hpp"
#include "engine/math/math.hpp"
#include "engine/runtime/object.hpp"
#include "engine/runtime/ref.hpp"

namespace eng {
class UiRect;
}

namespace game {

class LocalizationScaleChanger : public eng::Component {
 public:
  eng::Ref<eng::UiRect> _RectTransform;  // the element, taken from this object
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
  eng::Vec3 _DefaultScale{1, 1, 1};

  void UpdateScale();
  // The vector of a language 0..13, or null.
  const eng::Vec3* offsetOf(int language) const;

  void onCreate() override;
  void onEnable() override;

  static void describe(eng::Binder<LocalizationScaleChanger>& b);
};

}  // namespace game
