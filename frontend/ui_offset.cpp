/*
 * Looks up the displacement for the stored language and adds it to the element's anchored
 * position, after converting it to the parent's units. The work happens in onStart; offsetOf only
 * selects which field to use, and returns null for a language that has none.
 */
#include "frontend/ui_offset.hpp"

#include "core/saved_values.hpp"
#include "engine/ui/ui_rect.hpp"
#include "frontend/language.hpp"

namespace game {

const eng::Vec3* UiOffset::offsetOf(int language) const {
  // The position in this table is the language number, from 0 for English to 13 for Russian, so
  // the order must stay in step with those numbers. The array is sized by kLayoutLanguageCount:
  // raising that count without adding an entry would leave a null member pointer that the range
  // check lets through.
  static constexpr eng::Vec3 UiOffset::*kOffsets[kLayoutLanguageCount] = {
      &UiOffset::_EnglishOffset,
      &UiOffset::_FrenchOffset,
      &UiOffset::_GermanOffset,
      &UiOffset::_PolskiOffset,
      &UiOffset::_SpanishOffset,
      &UiOffset::_ItalianOffset,
      &UiOffset::_JapaneseOffset,
      &UiOffset::_CzechOffset,
      &UiOffset::_KoreanOffset,
      &UiOffset::_ChineseOffset,
      &UiOffset::_HindiOffset,
      &UiOffset::_ArabianOffset,
      &UiOffset::_TurkishOffset,
      &UiOffset::_RussianOffset,
  };
  if (language < 0 || language >= kLayoutLanguageCount) return nullptr;
  return &(this->*kOffsets[language]);
}

void UiOffset::onStart() {
  if (!_RectTransform) _RectTransform = getComponent<eng::UiRect>();
  eng::UiRect* rect = _RectTransform.get();
  const eng::Vec3* offset = offsetOf(SavedValues::_Language);
  if (!rect || !offset) return;
  // A rectangle sits where its anchored position puts it, in its parent's units: the pixels of the
  // displacement become those units through the parent's scale.
  eng::Vec2 scale{1, 1};
  if (const eng::UiRect* parent = rect->parentRect()) scale = parent->layout().scale;
  // A displacement of 30 under a parent scale of 1.5 becomes 20 units. An axis with scale 0 is not
  // moved, which avoids a division by zero.
  const eng::Vec2 by{scale.x != 0 ? offset->x / scale.x : 0.0f, scale.y != 0 ? offset->y / scale.y : 0.0f};
  // The displacement is added to the current position, so running this twice would move the
  // element twice.
  rect->setAnchoredPosition(rect->anchoredPosition() + by);
}

void UiOffset::describe(eng::Binder<UiOffset>& b) {
  b.base<eng::Component>()
      .field("_RectTransform", &UiOffset::_RectTransform)
      .field("_EnglishOffset", &UiOffset::_EnglishOffset)
      .field("_FrenchOffset", &UiOffset::_FrenchOffset)
      .field("_GermanOffset", &UiOffset::_GermanOffset)
      .field("_PolskiOffset", &UiOffset::_PolskiOffset)
      .field("_SpanishOffset", &UiOffset::_SpanishOffset)
      .field("_ItalianOffset", &UiOffset::_ItalianOffset)
      .field("_JapaneseOffset", &UiOffset::_JapaneseOffset)
      .field("_CzechOffset", &UiOffset::_CzechOffset)
      .field("_KoreanOffset", &UiOffset::_KoreanOffset)
      .field("_ChineseOffset", &UiOffset::_ChineseOffset)
      .field("_HindiOffset", &UiOffset::_HindiOffset)
      .field("_ArabianOffset", &UiOffset::_ArabianOffset)
      .field("_TurkishOffset", &UiOffset::_TurkishOffset)
      .field("_RussianOffset", &UiOffset::_RussianOffset);
}

}  // namespace game
