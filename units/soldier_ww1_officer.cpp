/*
 * Fires on a plain distance test and hands out a one-time bonus to the units it leads.
 * UpdateBehavior waits for Strategy mode, then picks the list of units by rank and passes it to
 * applyGeneralBonus or applyOfficerBonus. The two flags on each unit, _HaveOfficerBonus and
 * _HaveGeneralBonus, make the result independent of which leader steps first: a general replaces
 * an officer's bonus, and an officer skips a unit that has either.
 */
#include "units/soldier_ww1_officer.hpp"

#include "core/build_slot.hpp"
#include "core/faction_controller.hpp"
#include "core/game_controller.hpp"
#include "core/mode_manager.hpp"
#include "core/ranks.hpp"
#include "sandbox/sandbox_controller.hpp"
#include "engine/content/binder.hpp"
#include "units/bone.hpp"
#include "engine/runtime/time.hpp"
#include "units/soldier_ww1_private.hpp"

namespace game {

namespace {

// What a general takes back from a unit an officer had lifted, whatever that officer gave.
constexpr int kOfficerHealthTakenBack = 30;
constexpr int kOfficerDamageTakenBack = 10;

}  // namespace

void SoldierWW1_Officer::onCreate() {
  SoldierWW1_Soldier::onCreate();
  _IsOfficer = true;
}

void SoldierWW1_Officer::EnemyDistance() {
  const SoldierWW1* target = _TargetEnemy.get();
  if (!target) return;
  _UpdateShootingTimer += eng::Time::deltaTime();
  if (_UpdateShootingTimer <= _ShotDelay) return;
  // Reset before the range test, so a target out of range is looked at again only after another
  // full _ShotDelay.
  _UpdateShootingTimer = 0;
  if (eng::math::distance(target->transform().position(), transform().position()) < _Range)
    SetCommand(GlobalEnums::Command::Shoot);
}

void SoldierWW1_Officer::giveBonus(SoldierWW1& unit, int grenades) const {
  // Grenades are set, not added, and just for riflemen able to carry them. Health and its maximum
  // rise together, so a wounded unit keeps the same gap: 70 of 100 with a bonus of 30 becomes 100
  // of 130.
  if (auto* rifleman = dynamic_cast<SoldierWW1_Private*>(&unit); rifleman && rifleman->_CanCarryGrenades)
    rifleman->_NumberOfGranades = grenades;
  unit._MaxHealth += _HealthBonus;
  unit._Health += _HealthBonus;
  unit._Damage += _DamageBonus;
}

void SoldierWW1_Officer::applyGeneralBonus(const std::vector<eng::Ref<SoldierWW1>>& side) const {
  for (const eng::Ref<SoldierWW1>& ref : side) {
    SoldierWW1* unit = ref.get();
    // The first pass undoes the officer's lift before the second adds the general's, so the two do
    // not stack. _HaveOfficerBonus stays set, but _HaveGeneralBonus then keeps both passes of a
    // second general away from the unit.
    if (!unit || !unit->_HaveOfficerBonus || unit->_HaveGeneralBonus) continue;
    if (auto* rifleman = dynamic_cast<SoldierWW1_Private*>(unit)) rifleman->_NumberOfGranades = 0;
    unit->_MaxHealth -= kOfficerHealthTakenBack;
    unit->_Health -= kOfficerHealthTakenBack;
    unit->_Damage -= kOfficerDamageTakenBack;
  }
  for (const eng::Ref<SoldierWW1>& ref : side) {
    SoldierWW1* unit = ref.get();
    if (!unit || unit->_HaveGeneralBonus) continue;
    giveBonus(*unit, 2);
    unit->_HaveGeneralBonus = true;
  }
}

void SoldierWW1_Officer::applyOfficerBonus(const std::vector<eng::Ref<SoldierWW1>>& units) const {
  for (const eng::Ref<SoldierWW1>& ref : units) {
    SoldierWW1* unit = ref.get();
    if (!unit || unit->_HaveOfficerBonus || unit->_HaveGeneralBonus) continue;
    giveBonus(*unit, 1);
    unit->_HaveOfficerBonus = true;
  }
}

void SoldierWW1_Officer::UpdateBehavior() {
  SoldierWW1_Soldier::UpdateBehavior();
  if (_BonusLoaded) return;
  GameController* hub = GameController::_I.get();
  const ModeManager* modes = hub ? hub->_ModeManager.get() : nullptr;
  if (!modes || modes->_GameMode != GlobalEnums::GameMode::Strategy) return;
  // Set before the rank and side are checked, so a leader lacking either gives no bonus and does
  // not try again.
  _BonusLoaded = true;
  const Ranks* rank = _Rank.get();
  const FactionController* side = _FactionController.get();
  if (!rank || !side) return;
  if (rank->_Rank == GlobalEnums::Rank::General) {
    applyGeneralBonus(side->_FactionSoldiersWW1);
  } else if (rank->_Rank == GlobalEnums::Rank::Officer) {
    const bool sandbox = static_cast<bool>(hub->_SandboxController);
    if (sandbox || _Faction == GlobalEnums::Faction::Enemy) {
      applyOfficerBonus(side->_FactionSoldiersWW1);
    } else if (const BuildSlot* flag = _BuildSlot.get()) {
      applyOfficerBonus(flag->_SoldierUnderFlag);
    }
  }
}

void SoldierWW1_Officer::describe(eng::Binder<SoldierWW1_Officer>& b) {
  using O = SoldierWW1_Officer;
  // The hit zones are bound here, where the Bone type is known to the unit kinds content creates.
  b.base<SoldierWW1_Soldier>()
      .field("_Bones", &O::_Bones)
      .field("_BonusLoaded", &O::_BonusLoaded)
      .field("_DamageBonus", &O::_DamageBonus)
      .field("_HealthBonus", &O::_HealthBonus)
      .field("_IsGeneral", &O::_IsGeneral)
      .field("_UpdateShootingTimer", &O::_UpdateShootingTimer);
}

}  // namespace game
