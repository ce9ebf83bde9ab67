/*
 * Links the engine's callbacks through two flags. ActivateColliders(true) sets _TriggerStart,
 * which lets onFrame begin counting _DestroyTimer, while onTriggerEnter hands over an allied
 * soldier and sets _Triggered, so that later arrivals are ignored.
 */
#include "control/sandbox_fps_unit_trigger.hpp"

#include "engine/content/binder.hpp"
#include "engine/physics/collider.hpp"
#include "engine/runtime/runtime.hpp"
#include "engine/runtime/time.hpp"
#include "sandbox/item.hpp"
#include "units/soldier_ww1_ai.hpp"

namespace game {

void SandboxFpsUnitTrigger::onStart() {
  for (SandboxFpsUnitTrigger* other : eng::findObjectsOfType<SandboxFpsUnitTrigger>()) {
    if (other == this) continue;
    // The item's object is the one to destroy when there is an item; a trigger without one gives
    // up its own object instead.
    Item* item = other->_MyItem.get();
    eng::destroy(item ? &item->object() : &other->object());
  }
}

void SandboxFpsUnitTrigger::onEnable() { ActivateColliders(false); }

void SandboxFpsUnitTrigger::ActivateColliders(bool pActivate) {
  if (eng::Object* collider = _TriggerCollider.get()) collider->setActive(pActivate);
  // Arming does not depend on the collider, so the countdown runs even when _TriggerCollider is
  // unset. Passing false leaves the flag as it is.
  if (pActivate) _TriggerStart = true;
}

void SandboxFpsUnitTrigger::onFrame() {
  if (!_TriggerStart) return;
  _DestroyTimer += eng::Time::deltaTime();
  if (_DestroyTimer < kLifetimeAfterArming) return;
  if (Item* item = _MyItem.get()) eng::destroy(&item->object());
}

void SandboxFpsUnitTrigger::onTriggerEnter(eng::Collider& other) {
  if (_Triggered) return;
  auto* unit = other.object().getComponent<SoldierWW1>();
  if (!unit || unit->_Faction != GlobalEnums::Faction::Ally) return;
  if (auto* ai = dynamic_cast<SoldierWW1_AI*>(unit)) ai->SetStartingFpsUnit();
  _Triggered = true;
}

void SandboxFpsUnitTrigger::describe(eng::Binder<SandboxFpsUnitTrigger>& b) {
  using S = SandboxFpsUnitTrigger;
  b.base<eng::Component>()
      .field("_TriggerStart", &S::_TriggerStart)
      .field("_Triggered", &S::_Triggered)
      .field("_MyItem", &S::_MyItem)
      .field("_TriggerCollider", &S::_TriggerCollider)
      .field("_EditorVisual", &S::_EditorVisual)
      .field("_DestroyTimer", &S::_DestroyTimer)
      .method("ActivateColliders", &S::ActivateColliders);
}

}  // namespace game
