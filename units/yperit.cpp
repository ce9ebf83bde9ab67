/*
 * Counts, for each unit, how many of its colliders are in the gas, and sets the unit's gas flag
 * from that count. Enter and exit use the same filter, so other objects leave the list alone.
 * Enabling and starting also mark the level as gassed.
 */
#include "units/yperit.hpp"

#include <algorithm>

#include "core/game_controller.hpp"
#include "engine/content/binder.hpp"
#include "engine/physics/collider.hpp"
#include "units/soldier_ww1_fps.hpp"
#include "units/soldier_ww1_soldier.hpp"

namespace game {

void Yperit::markLevelGassed() {
  if (GameController* hub = GameController::_I.get()) hub->_YperitIsInLevel = true;
}

void Yperit::onEnable() { markLevelGassed(); }
// Repeating the mark does no harm, and covers a game controller that was absent on enabling.
void Yperit::onStart() { markLevelGassed(); }

bool Yperit::ownColliderIsTrigger() const {
  for (const eng::Collider* c : getComponents<eng::Collider>())
    if (c->isTrigger()) return true;
  return false;
}

SoldierWW1* Yperit::gasUnitOf(eng::Collider& other) {
  SoldierWW1* unit = other.object().getComponentInParent<SoldierWW1>(true);
  // A null unit fails both casts, so a collider without a unit also gives null.
  if (dynamic_cast<SoldierWW1_Soldier*>(unit) || dynamic_cast<SoldierWW1_FPS*>(unit)) return unit;
  return nullptr;
}

void Yperit::setInGas(SoldierWW1& unit, bool inGas) {
  if (auto* soldier = dynamic_cast<SoldierWW1_Soldier*>(&unit)) soldier->_IsInGas = inGas;
  if (auto* body = dynamic_cast<SoldierWW1_FPS*>(&unit)) body->_IsInGas = inGas;
}

void Yperit::onTriggerEnter(eng::Collider& other) {
  if (!ownColliderIsTrigger()) return;
  SoldierWW1* unit = gasUnitOf(other);
  if (!unit) return;
  // Drops units that no longer exist; this comes before the search because erasing would
  // invalidate its iterator.
  std::erase_if(inside_, [](const Inside& i) { return !i.unit; });
  auto it = std::find_if(inside_.begin(), inside_.end(), [unit](const Inside& i) { return i.unit.get() == unit; });
  // Starts at 0 because the increment below serves new and known units alike.
  if (it == inside_.end()) it = inside_.insert(inside_.end(), Inside{unit, 0});
  ++it->colliders;
  setInGas(*unit, true);
}

void Yperit::onTriggerExit(eng::Collider& other) {
  SoldierWW1* unit = gasUnitOf(other);
  if (!unit) return;
  auto it = std::find_if(inside_.begin(), inside_.end(), [unit](const Inside& i) { return i.unit.get() == unit; });
  // An exit without a counted enter is ignored, so no count drops below zero.
  if (it == inside_.end()) return;
  // With three colliders inside, the exits leave 2, 1 and 0, and the last one clears the flag.
  if (--it->colliders > 0) return;
  inside_.erase(it);
  setInGas(*unit, false);
}

void Yperit::describe(eng::Binder<Yperit>& b) { b.base<eng::Component>(); }

}  // namespace game
