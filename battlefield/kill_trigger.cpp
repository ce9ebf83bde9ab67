/*
 * Runs units over: a unit that enters the trigger is sorted into friend or foe against the
 * vehicle's own unit, hurt if the matching flag is set, and then the car is asked for its hit
 * sound.
 */
#include "battlefield/kill_trigger.hpp"

#include "engine/base/log.hpp"
#include "engine/content/binder.hpp"
#include "engine/physics/collider.hpp"
#include "control/realistic_car_controller.hpp"
#include "units/soldier_ww1.hpp"

namespace game {

namespace {
constexpr int kRunOverDamage = 500;
constexpr float kHitSoundHeight = 1;
}  // namespace

void KillTrigger::onTriggerEnter(eng::Collider& other) {
  SoldierWW1* victim = other.object().getComponent<SoldierWW1>();
  if (!victim) return;
  if (const SoldierWW1* mine = _MySoldier.get()) {
    const bool sameSide = victim->_Faction == mine->_Faction;
    // With the default flags a foe passes the first half and is hurt, while a friend fails both
    // and is spared; with both flags set, sides no longer matter.
    if ((_KillEnemy && !sameSide) || (_KillAlly && sameSide))
      victim->TakeDamage(kRunOverDamage, GlobalEnums::TypeOfDamage::Normal);
  } else {
    eng::log::warn("KillTrigger on " + object().name() + " has no _MySoldier; nobody is run over");
  }
  // Stands outside the side check, so a spared friend is heard as well.
  if (RealisticCarController* car = _RealisticCarController.get())
    car->RequestPlayCarHitSound(other.transform().position() + eng::Vec3(0, kHitSoundHeight, 0));
}

void KillTrigger::describe(eng::Binder<KillTrigger>& b) {
  b.base<eng::Component>()
      .field("_KillAlly", &KillTrigger::_KillAlly)
      .field("_KillEnemy", &KillTrigger::_KillEnemy)
      .field("_RealisticCarController", &KillTrigger::_RealisticCarController)
      .field("_MySoldier", &KillTrigger::_MySoldier);
}

}  // namespace game
