/*
 * Moves a soldier's gun between pose nodes to match his animation. A repeating call copies the
 * animator's flags into the fields, takes the first state that holds, and hands its slot and
 * parent to place(). The loading setters only change two flags, which take effect at the next
 * repeat and only while a loading state is the one chosen. Without an animator the state flags
 * keep the values they had.
 */
#include "control/gun_positioning.hpp"

#include "engine/anim/animator.hpp"
#include "engine/content/binder.hpp"
#include "engine/runtime/time.hpp"

namespace game {

void GunPositioning::onStart() {
  // The first placement comes one interval after the start, not at once.
  scheduleRepeating("UpdateGunPosition", &GunPositioning::UpdateGunPosition, kUpdateInterval, kUpdateInterval);
}

// Null for an index outside the list as well as for an empty entry, so a short pose list is
// allowed.
eng::Object* GunPositioning::slot(int index) const {
  if (index < 0 || index >= static_cast<int>(_GunPositions.size())) return nullptr;
  return _GunPositions[static_cast<size_t>(index)].get();
}

void GunPositioning::place(int index, eng::Object* parent) {
  eng::Object* gun = _Gun.get();
  const eng::Object* target = slot(index);
  // Checked before the parent changes, so a missing pose leaves the gun in its old hand too. A
  // null parent keeps the current one and still applies the pose.
  if (!gun || !target) return;
  if (parent) gun->transform().setParent(&parent->transform());
  // The pose is written after the parent is set, so the gun ends on the node whatever the change
  // of parent did to it.
  gun->transform().setPosition(target->transform().position());
  gun->transform().setRotation(target->transform().rotation());
}

void GunPositioning::UpdateGunPosition() {
  if (const eng::Animator* animator = _SoldierAnimator.get()) {
    _Walking = animator->getBool("Walking");
    _Shooting = animator->getBool("Shooting");
    _Crouching = animator->getBool("Crouching");
    _WalkingBack = animator->getBool("WalkingBack");
    _Loading = animator->getBool("Loading");
    _CrouchLoading = animator->getBool("CrouchLoading");
  }
  eng::Object* right = _RightHand.get();
  // The order of these tests is the priority. Being carried beats everything, and shooting beats
  // movement: shooting while walking takes slot 0, shooting while crouching shares slot 2 with
  // plain crouching, and other shooting takes slot 3.
  if (_CannonControll) return place(kCarried, _Back.get());
  if (_Shooting) return place(_Walking ? kShootingWalking : _Crouching ? kCrouching : kShooting, right);
  if (_Walking) return place(kWalking, right);
  if (_Crouching) return place(kCrouching, right);
  if (_WalkingBack) return place(kWalkingBack, right);
  if (_Loading || _CrouchLoading) {
    // Lowered is tested before middle, so it wins if both flags are set.
    if (_DownPosition) return place(kLoadingDown, _LeftHand.get());
    eng::Object* gun = _Gun.get();
    const eng::Object* target = slot(_MidllePosition ? kLoadingMiddle : kLoading);
    if (!gun || !target) return;
    if (eng::Object* left = _LeftHand.get()) gun->transform().setParent(&left->transform());
    // The gun eases into these two poses from this component's own pose rather than snapping.
    const float t = eng::math::clamp01(kLoadingBlendRate * eng::Time::deltaTime());
    // With a frame time of 0.02 s, t is 0.4 and the gun is put 40 percent of the way from this
    // component to the node; from 0.05 s up, t is 1 and it lands on the node.
    gun->transform().setPosition(eng::math::lerp(transform().position(), target->transform().position(), t));
    gun->transform().setRotation(eng::math::slerp(transform().rotation(), target->transform().rotation(), t));
    return;
  }
  place(kRest, right);
}

// Changes the parent only, and the next update can change it again. A null hand or gun does
// nothing.
void GunPositioning::ChangeHand(eng::Object* hand) {
  if (eng::Object* gun = _Gun.get(); gun && hand) gun->transform().setParent(&hand->transform());
}

// Clearing both flags selects the normal loading pose. The two setters below each clear the
// other's flag, so they never leave both set.
void GunPositioning::LoadingGunPositionDownOff() {
  _DownPosition = false;
  _MidllePosition = false;
}

void GunPositioning::LoadingGunPositionDownOn() {
  _DownPosition = true;
  _MidllePosition = false;
}

void GunPositioning::LoadingGunPositionMidlleOn() {
  _DownPosition = false;
  _MidllePosition = true;
}

void GunPositioning::describe(eng::Binder<GunPositioning>& b) {
  using G = GunPositioning;
  b.base<eng::Component>()
      .field("_SoldierAnimator", &G::_SoldierAnimator)
      .field("_Gun", &G::_Gun)
      .field("_LeftHand", &G::_LeftHand)
      .field("_RightHand", &G::_RightHand)
      .field("_Back", &G::_Back)
      .field("_GunPositions", &G::_GunPositions)
      .field("_Walking", &G::_Walking)
      .field("_Shooting", &G::_Shooting)
      .field("_Crouching", &G::_Crouching)
      .field("_WalkingBack", &G::_WalkingBack)
      .field("_Loading", &G::_Loading)
      .field("_DownPosition", &G::_DownPosition)
      .field("_MidllePosition", &G::_MidllePosition)
      .field("_CrouchLoading", &G::_CrouchLoading)
      .field("_CannonControll", &G::_CannonControll)
      .method("UpdateGunPosition", &G::UpdateGunPosition)
      .method("ChangeHand", &G::ChangeHand)
      .method("LoadingGunPositionDownOff", &G::LoadingGunPositionDownOff)
      .method("LoadingGunPositionDownOn", &G::LoadingGunPositionDownOn)
      .method("LoadingGunPositionMidlleOn", &G::LoadingGunPositionMidlleOn);
}

}  // namespace game
