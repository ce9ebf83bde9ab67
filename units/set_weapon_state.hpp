#pragma once
// SetWeaponState: placed on the states of the infantry animator. Entering a state gives the soldier the
// state's rifle pose and walking speed; entering a grenade or reload pose moves the rifle to the left hand,
// and the state after one moves it back and ends the reload. With _UpdateSpeedCheck the walking speed is
// put back every 0.2 s while the state is settled, as other code may change the agent's speed meanwhile.
#include "core/enums/global_enums.hpp"
#include "engine/anim/state_behaviour.hpp"
#include "engine/runtime/ref.hpp"

namespace eng {
template <class T>
class Binder;
}

namespace game {

class SoldierWW1_Soldier;

class SetWeaponState : public eng::StateBehaviour {
 public:
  GlobalEnums::WeaponPositionState WeaponState = GlobalEnums::WeaponPositionState::Idle;
  eng::Ref<SoldierWW1_Soldier> _MySoldier;  // found on the animator's object at the first entry
  float _WalkingSpeed = 0;
  bool _IsOfficer = false;          // officers keep the rifle in the right hand
  bool _IsGrenadeAnimation = false;  // only grenade states keep "Granade" set
  bool _UpdateSpeedCheck = false;
  float _UpdateTimer = 0;

  void onStateEnter(eng::Animator& animator, const eng::AnimStateInfo& state, int layer) override;
  void onStateUpdate(eng::Animator& animator, const eng::AnimStateInfo& state, int layer) override;

  static void describe(eng::Binder<SetWeaponState>& b);

 private:
  void applyWalkingSpeed() const;
};

}  // namespace game
