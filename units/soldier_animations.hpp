#pragma once
// SoldierAnimations: a pose board for an animator, one operation per pose, bound to buttons or animation
// events in content. Every pose but the two deaths first clears all bool parameters.
#include <initializer_list>

#include "engine/runtime/object.hpp"
#include "engine/runtime/ref.hpp"

namespace eng {
template <class T>
class Binder;
class Animator;
}  // namespace eng

namespace game {

class SoldierAnimations : public eng::Component {
 public:
  eng::Ref<eng::Animator> _SoldierAnimator;

  void Idle();
  void Walk();
  void Crouch();
  void WalkShoot();
  void OnlyShoot();
  void GoBack();
  void Loading();
  void SetReloadingFalse();
  void CrouchLoading();
  void Victory();
  void CannonWalkingLeft();
  void CannonWalkingRight();
  void CannonWalkingBackLeft();
  void CannonWalkingBackRight();
  void CannonIdle();
  // The deaths keep the other flags: the character controller goes, one of six death poses (or the blast's)
  // is chosen, and "Dead" comes on.
  void DiedAnimation();
  void ExplosionAnimation();

  static void describe(eng::Binder<SoldierAnimations>& b);

 private:
  // Clears every bool, then sets the named ones on.
  void pose(std::initializer_list<const char*> on);
  void die(int deathIndex);
};

}  // namespace game
