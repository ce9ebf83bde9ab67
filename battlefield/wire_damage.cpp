/*
 * Entering and leaving the trigger set and clear one flag on the first-person body through a
 * shared helper; no damage is dealt here.
 */
#include "battlefield/wire_damage.hpp"

#include "engine/content/binder.hpp"
#include "engine/physics/collider.hpp"
#include "units/soldier_ww1_fps.hpp"

namespace game {

namespace {
// A "Player" collider without a first-person body is left alone.
void setWireDamage(eng::Collider& other, bool on) {
  if (!other.object().compareTag("Player")) return;
  // Looks only on the collider's own object, not its parents, so a tagged child collider changes
  // nothing.
  if (SoldierWW1_FPS* body = other.object().getComponent<SoldierWW1_FPS>()) body->_ContinuousDamageDuration = on;
}
}  // namespace

void WireDamage::onTriggerEnter(eng::Collider& other) { setWireDamage(other, true); }
void WireDamage::onTriggerExit(eng::Collider& other) { setWireDamage(other, false); }

void WireDamage::describe(eng::Binder<WireDamage>& b) { b.base<eng::Component>(); }

}  // namespace game
