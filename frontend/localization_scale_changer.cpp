/*
 * Picks the scale for the current language and writes it to the element's transform. The element
 * and its own scale are recorded once at creation; after that UpdateScale only reads them, so
 * switching languages back and forth does not add up. Despite their names, the offset fields hold
 * whole scales that replace the old one and are not added to it.
 */
#include "frontend/localization_scale_changer.hpp"

#include "core/saved_values.hpp"
#include "engine/ui/ui_rect.hpp"
#include "frontend/language.hpp"

namespace game {

const eng::Vec3* LocalizationScaleChanger::offsetOf(int language) const {
  // Indexed by the language's number, so the order must be that of Language. A missing row would
  // leave a null member pointer that the range check below does not catch.
  static constexpr eng::Vec3 LocalizationScaleChanger::*kOffsets[kLayoutLanguageCount] = {
      &LocalizationScaleChanger::_EnglishOffset,
      &LocalizationScaleChanger::_FrenchOffset,
      &LocalizationScaleChanger::_GermanOffset,
      &LocalizationScaleChanger::_PolskiOffset,
      &LocalizationScaleChanger::_SpanishOffset,
      &LocalizationScaleChanger::_ItalianOffset,
      &LocalizationScaleChanger::_JapaneseOffset,
      &LocalizationScaleChanger::_CzechOffset,
      &LocalizationScaleChanger::_KoreanOffset,
      &LocalizationScaleChanger::_ChineseOffset,
      &LocalizationScaleChanger::_HindiOffset,
      &LocalizationScaleChanger::_ArabianOffset,
      &LocalizationScaleChanger::_TurkishOffset,
      &LocalizationScaleChanger::_RussianOffset,
  };
  if (language < 0 || language >= kLayoutLanguageCount) return nullptr;
  // Points into this component, so it is valid only as long as the component lives.
  return &(this->*kOffsets[language]);
}

void LocalizationScaleChanger::onCreate() {
  _RectTransform = getComponent<eng::UiRect>();
  if (!_RectTransform) return;
  // Must come before UpdateScale, which may overwrite the scale: recorded later, the default would
  // be the scale of the starting language.
  _DefaultScale = transform().localScale();
  UpdateScale();
}

void LocalizationScaleChanger::onEnable() { UpdateScale(); }

void LocalizationScaleChanger::UpdateScale() {
  eng::UiRect* rect = _RectTransform.get();
  if (!rect) return;
  const eng::Vec3* scale = offsetOf(SavedValues::_Language);
  // No vector means no write, so after a switch from German to Thai the German scale remains.
  if (!scale) return;
  // Compares the squared length, so a vector shorter than about 0.00001 counts as zero. (0.8, 0.8,
  // 1) has 2.28 and is used as it stands.
  const bool isZero = eng::math::sqrMagnitude(*scale - eng::Vec3(0, 0, 0)) < 1e-10f;
  rect->transform().setLocalScale(isZero ? _DefaultScale : *scale);
}

void LocalizationScaleChanger::describe(eng::Binder<LocalizationScaleChanger>& b) {
  b.base<eng::Component>()
      .field("_RectTransform", &LocalizationScaleChanger::_RectTransform)
      .field("_EnglishOffset", &LocalizationScaleChanger::_EnglishOffset)
      .field("_FrenchOffset", &LocalizationScaleChanger::_FrenchOffset)
      .field("_GermanOffset", &LocalizationScaleChanger::_GermanOffset)
      .field("_PolskiOffset", &LocalizationScaleChanger::_PolskiOffset)
      .field("_SpanishOffset", &LocalizationScaleChanger::_SpanishOffset)
      .field("_ItalianOffset", &LocalizationScaleChanger::_ItalianOffset)
      .field("_JapaneseOffset", &LocalizationScaleChanger::_JapaneseOffset)
      .field("_CzechOffset", &LocalizationScaleChanger::_CzechOffset)
      .field("_KoreanOffset", &LocalizationScaleChanger::_KoreanOffset)
      .field("_ChineseOffset", &LocalizationScaleChanger::_ChineseOffset)
      .field("_HindiOffset", &LocalizationScaleChanger::_HindiOffset)
      .field("_ArabianOffset", &LocalizationScaleChanger::_ArabianOffset)
      .field("_TurkishOffset", &LocalizationScaleChanger::_TurkishOffset)
      .field("_RussianOffset", &LocalizationScaleChanger::_RussianOffset)
      .field("_DefaultScale", &LocalizationScaleChanger::_DefaultScale)
      .method("UpdateScale", &LocalizationScaleChanger::UpdateScale);
}

}  // namespace game
