#pragma once
// State behaviours: small classes placed on animator states in content. Each Animator makes its own
// instances (fields read from the file as for components), so a behaviour may keep per-character state.
//
//   struct SetWeaponState : eng::StateBehaviour {
//     float _WalkingSpeed = 0;
//     void onStateEnter(eng::Animator& a, const eng::AnimStateInfo& s, int layer) override;
//     static void describe(eng::Binder<SetWeaponState>& b) {
//       b.base<eng::StateBehaviour>().field("_WalkingSpeed", &SetWeaponState::_WalkingSpeed);
//     }
//   };
//   eng::registerType<SetWeaponState>("SetWeaponState");   // in the folder's register function
//
// Order: when a transition starts, the state being left gets onStateExit and then the state being entered
// gets onStateEnter; onStateUpdate goes once per animator step to the current state, or during a blend to
// the state being entered. The default state is entered at the animator's first step.
namespace eng {

class Animator;
struct AnimStateInfo;

class StateBehaviour {
 public:
  StateBehaviour() = default;
  virtual ~StateBehaviour() = default;

  virtual void onStateEnter(Animator& /*animator*/, const AnimStateInfo& /*state*/, int /*layer*/) {}
  virtual void onStateUpdate(Animator& /*animator*/, const AnimStateInfo& /*state*/, int /*layer*/) {}
  virtual void onStateExit(Animator& /*animator*/, const AnimStateInfo& /*state*/, int /*layer*/) {}
};

}  // namespace eng
