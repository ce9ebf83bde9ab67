/*
 * Shows a text when a fitting unit enters one of the trigger's colliders. onEnable switches the
 * collider objects off and ActivateColliders(true), called from outside, arms them; onTriggerEnter
 * then filters what enters through FiresFor, sets the latch and calls TriggerText. TriggerText is
 * also bound as a method of its own, and called that way it neither checks nor sets the latch.
 */
#include "sandbox/sandbox_text_trigger.hpp"

#include "core/game_controller.hpp"
#include "engine/content/binder.hpp"
#include "engine/physics/collider.hpp"
#include "engine/runtime/runtime.hpp"
#include "engine/ui/ui_graphic.hpp"
#include "sandbox/item.hpp"
#include "sandbox/sandbox_controller.hpp"
#include "units/soldier_ww1.hpp"

namespace game {

void SandboxTextTrigger::onEnable() { ActivateColliders(false); }

void SandboxTextTrigger::ActivateColliders(bool pActivate) {
  for (const eng::Ref<eng::Object>& collider : _TriggerColliders)
    if (eng::Object* o = collider.get()) o->setActive(pActivate);
}

bool SandboxTextTrigger::FiresFor(const SoldierWW1& unit) const {
  if (_TriggerWithAlly && _TriggerWithEnemy) return true;
  if (_TriggerWithAlly && unit._Faction == GlobalEnums::Faction::Ally) return true;
  if (_TriggerWithEnemy && unit._Faction == GlobalEnums::Faction::Enemy) return true;
  // The first-person unit passes on this flag whatever its faction, so with both side flags off it
  // alone can fire the trigger.
  return _TriggerWithFps && unit._IsFPS;
}

void SandboxTextTrigger::onTriggerEnter(eng::Collider& other) {
  const SoldierWW1* unit = other.object().getComponent<SoldierWW1>();
  // Several colliders of one unit, or several units, may enter in the same step; the text shows once.
  if (!unit || _Trigger || !FiresFor(*unit)) return;
  // Stays set even when TriggerText returns early for want of an item, so later entries do not try
  // again.
  _Trigger = true;
  TriggerText();
}

void SandboxTextTrigger::TriggerText() {
  Item* item = _MyItem.get();
  if (!item) return;
  const GameController* hub = GameController::_I.get();
  const SandboxController* sandbox = hub ? hub->_SandboxController.get() : nullptr;
  if (eng::Object* briefing = sandbox ? sandbox->_BriefingTextObject.get() : nullptr) {
    // Off and on again: the line's own display starts over with the new text.
    briefing->setActive(false);
    // The text is written after the object is on, so a reset that ran on activation could not wipe
    // it.
    briefing->setActive(true);
    if (eng::UiText* text = briefing->getComponent<eng::UiText>()) text->text = item->_CheckpointText;
  }
  // Reached without a briefing object too, so the item is used up either way. Its text has to be
  // read before this.
  eng::destroy(&item->object());
}

void SandboxTextTrigger::describe(eng::Binder<SandboxTextTrigger>& b) {
  using T = SandboxTextTrigger;
  b.base<eng::Component>()
      .field("_TriggerWithAlly", &T::_TriggerWithAlly)
      .field("_TriggerWithEnemy", &T::_TriggerWithEnemy)
      .field("_TriggerWithFps", &T::_TriggerWithFps)
      .field("_Trigger", &T::_Trigger)
      .field("_MyItem", &T::_MyItem)
      .field("_TriggerColliders", &T::_TriggerColliders)
      .field("_EditorVisual", &T::_EditorVisual)
      .method("ActivateColliders", &T::ActivateColliders)
      .method("TriggerText", &T::TriggerText);
}

}  // namespace game
