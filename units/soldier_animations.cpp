/*
 * Drives one animator through its parameters. The living poses go through pose, which replaces the
 * whole set of bools, so poses exclude each other and a combined one must name all its flags in
 * one call. The deaths go through die, which adds to what is set instead of clearing it. Both
 * helpers return quietly when _SoldierAnimator is null, so a board without an animator can still
 * be called.
 */
#include "units/soldier_animations.hpp"

#include <initializer_list>

#include "engine/anim/animator.hpp"
#include "engine/base/random.hpp"
#include "engine/content/binder.hpp"
#include "engine/physics/character_controller.hpp"
#include "engine/runtime/runtime.hpp"

namespace game {

// The strings must match the animator's parameter names exactly. An empty list leaves every bool
// off, which is how Idle is expressed.
void SoldierAnimations::pose(std::initializer_list<const char*> on) {
  eng::Animator* a = _SoldierAnimator.get();
  if (!a) return;
  // Clearing comes first, or a flag of the previous pose would stay on beside the new ones: Walk
  // after OnlyShoot would still have "Shooting" set.
  a->setAllBools(false);
  for (const char* name : on) a->setBool(name, true);
}

void SoldierAnimations::die(int deathIndex) {
  eng::Animator* a = _SoldierAnimator.get();
  if (!a) return;
  // The controller is looked up on the animator, not on this component, and a body without one
  // still plays its death.
  if (eng::CharacterController* body = a->getComponent<eng::CharacterController>()) eng::destroy(body);
  // The index is set before "Dead", so it already holds the chosen pose when the flag comes on.
  a->setInt("DeathIndex", deathIndex);
  a->setBool("Dead", true);
}

void SoldierAnimations::Idle() { pose({}); }
void SoldierAnimations::Walk() { pose({"Walking"}); }
void SoldierAnimations::Crouch() { pose({"Crouching"}); }
// Both flags go in one call; Walk followed by OnlyShoot would leave just "Shooting".
void SoldierAnimations::WalkShoot() { pose({"Walking", "Shooting"}); }
void SoldierAnimations::OnlyShoot() { pose({"Shooting"}); }
void SoldierAnimations::GoBack() { pose({"WalkingBack"}); }
void SoldierAnimations::Loading() { pose({"Loading"}); }
void SoldierAnimations::SetReloadingFalse() {
  pose({});
  if (eng::Animator* a = _SoldierAnimator.get()) a->setBool("Loading", false);
}
void SoldierAnimations::CrouchLoading() { pose({"CrouchLoading"}); }
void SoldierAnimations::Victory() { pose({"Victory"}); }
void SoldierAnimations::CannonWalkingLeft() { pose({"CannonWalkingLeft"}); }
void SoldierAnimations::CannonWalkingRight() { pose({"CannonWalkingRight"}); }
void SoldierAnimations::CannonWalkingBackLeft() { pose({"CannonWalkingBackLeft"}); }
void SoldierAnimations::CannonWalkingBackRight() { pose({"CannonWalkingBackRight"}); }
void SoldierAnimations::CannonIdle() { pose({"CannonIdle"}); }
void SoldierAnimations::DiedAnimation() { die(eng::Random::shared().rangeIncl(0, 5)); }
// Index 6 lies just past the random range 0 to 5, so an ordinary death cannot draw the blast pose.
void SoldierAnimations::ExplosionAnimation() { die(6); }

void SoldierAnimations::describe(eng::Binder<SoldierAnimations>& b) {
  using S = SoldierAnimations;
  b.base<eng::Component>()
      .field("_SoldierAnimator", &S::_SoldierAnimator)
      .method("Idle", &S::Idle)
      .method("Walk", &S::Walk)
      .method("Crouch", &S::Crouch)
      .method("WalkShoot", &S::WalkShoot)
      .method("OnlyShoot", &S::OnlyShoot)
      .method("GoBack", &S::GoBack)
      .method("Loading", &S::Loading)
      .method("SetReloadingFalse", &S::SetReloadingFalse)
      .method("CrouchLoading", &S::CrouchLoading)
      .method("Victory", &S::Victory)
      .method("CannonWalkingLeft", &S::CannonWalkingLeft)
      .method("CannonWalkingRight", &S::CannonWalkingRight)
      .method("CannonWalkingBackLeft", &S::CannonWalkingBackLeft)
      .method("CannonWalkingBackRight", &S::CannonWalkingBackRight)
      .method("CannonIdle", &S::CannonIdle)
      .method("DiedAnimation", &S::DiedAnimation)
      .method("ExplosionAnimation", &S::ExplosionAnimation);
}

}  // namespace game
