/*
 * Turns animator state callbacks into calls on the soldier: entry finds and caches _MySoldier,
 * then sets speed and rifle pose, while the per-frame callback repeats only the speed step. Both
 * go through applyWalkingSpeed, which does nothing while the soldier or its agent is null. The
 * pose is kept on the soldier, so one state can tell which pose the state before it left.
 */
#include "units/set_weapon_state.hpp"

#include "engine/anim/animator.hpp"
#include "engine/content/binder.hpp"
#include "engine/nav/nav_agent.hpp"
#include "engine/runtime/time.hpp"
#include "units/soldier_ww1_soldier.hpp"

namespace game {

namespace {

constexpr float kSpeedCheckPeriod = 0.2f;

bool holdsRifleInLeftHand(int pose) {
  return pose == static_cast<int>(GlobalEnums::WeaponPositionState::ThrowingGrenade) ||
         pose == static_cast<int>(GlobalEnums::WeaponPositionState::Reloading);
}

}  // namespace

void SetWeaponState::applyWalkingSpeed() const {
  const SoldierWW1_Soldier* soldier = _MySoldier.get();
  if (!soldier) return;
  if (eng::NavAgent* agent = soldier->_NavmeshAgent.get()) agent->speed = _WalkingSpeed;
}

void SetWeaponState::onStateEnter(eng::Animator& animator, const eng::AnimStateInfo&, int) {
  if (!_MySoldier) _MySoldier = animator.object().getComponent<SoldierWW1_Soldier>();
  // Comes before the soldier's null check, so the flag is cleared even where no soldier is found.
  if (!_IsGrenadeAnimation && animator.getBool("Granade")) animator.setBool("Granade", false);
  SoldierWW1_Soldier* soldier = _MySoldier.get();
  if (!soldier) return;
  applyWalkingSpeed();
  // Must be read before SetRifleTransform is handed the new pose, or the pose being left could be
  // lost.
  const bool leavingLeftHandPose = holdsRifleInLeftHand(soldier->_RifleTransform);
  soldier->SetRifleTransform(static_cast<int>(WeaponState));
  if (!_IsOfficer && holdsRifleInLeftHand(soldier->_RifleTransform)) soldier->RifleToLeftHand();
  if (leavingLeftHandPose) {
    if (!_IsOfficer) soldier->RifleToRighthand();
    soldier->FinishReloading();
  }
}

void SetWeaponState::onStateUpdate(eng::Animator& animator, const eng::AnimStateInfo& state, int layer) {
  if (!_UpdateSpeedCheck) return;
  _UpdateTimer += eng::Time::deltaTime();
  if (_UpdateTimer < kSpeedCheckPeriod) return;
  // Restarts from zero and drops the excess: 0.15 s plus a 0.1 s frame runs the check at 0.25 s.
  // The reset precedes the tests below, so a failed test waits another full period.
  _UpdateTimer = 0;
  if (animator.isInTransition(layer)) return;
  if (!animator.currentState(layer).isFullPath(state.fullPath())) return;
  applyWalkingSpeed();
}

void SetWeaponState::describe(eng::Binder<SetWeaponState>& b) {
  using S = SetWeaponState;
  b.base<eng::StateBehaviour>()
      .field("WeaponState", &S::WeaponState)
      .field("_MySoldier", &S::_MySoldier)
      .field("_WalkingSpeed", &S::_WalkingSpeed)
      .field("_IsOfficer", &S::_IsOfficer)
      .field("_IsGrenadeAnimation", &S::_IsGrenadeAnimation)
      .field("_UpdateSpeedCheck", &S::_UpdateSpeedCheck)
      .field("_UpdateTimer", &S::_UpdateTimer);
}

}  // namespace game
