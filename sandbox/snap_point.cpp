/*
 * Decides whether two joint points may join and keeps the taken mark of each. A point is in
 * SnapTargetRegistry from enable to disable, which is how Snappable's search finds it; Snappable
 * then calls Occupy on both ends of a joint and Release when it comes undone.
 */
#include "sandbox/snap_point.hpp"

#include "engine/content/binder.hpp"
#include "engine/math/math.hpp"
#include "sandbox/snap_target_registry.hpp"
#include "sandbox/snappable.hpp"

namespace game {

// The registry holds plain pointers, so a destroyed point must not stay in it; removing one that
// onDisable already took out changes nothing.
SnapPoint::~SnapPoint() { SnapTargetRegistry::Unregister(this); }

void SnapPoint::onCreate() { owner_ = getComponentInParent<Snappable>(true); }
void SnapPoint::onEnable() { SnapTargetRegistry::Register(this); }
void SnapPoint::onDisable() { SnapTargetRegistry::Unregister(this); }

bool SnapPoint::IsCompatibleWith(const SnapPoint* other) const {
  if (!other || occupied || other->occupied) return false;
  // Only this point's allowSameOwner is asked, and a point without an owner is never refused here.
  if (!allowSameOwner && Owner() && other->Owner() == Owner()) return false;
  if (snapType != other->snapType) return false;
  // Any on either side fits everything; otherwise only Male with Female passes, so Male with Male
  // fails.
  if (gender != SnapGender::Any && other->gender != SnapGender::Any)
    return (gender == SnapGender::Male && other->gender == SnapGender::Female) ||
           (gender == SnapGender::Female && other->gender == SnapGender::Male);
  return true;
}

// Two points facing each other squarely give 0 degrees, two facing the same way 180. The limit is
// inclusive and is this point's own, so the test can pass one way and fail the other; Snappable
// asks both.
bool SnapPoint::PassesAngleCheck(const SnapPoint* other) const {
  if (!other) return false;
  return eng::math::angle(transform().forward(), -other->transform().forward()) <= maxAngleDiff;
}

void SnapPoint::Occupy(Snappable* by) {
  // A point that does not lock stays free and can take further joints.
  if (!lockWhenSnapped) return;
  occupied = true;
  occupiedBy = by;
}

void SnapPoint::Release() {
  occupied = false;
  occupiedBy = nullptr;
}

void SnapPoint::registerNames() {
  eng::registerEnum<SnapGender>("SnapGender",
                                {{"Any", SnapGender::Any}, {"Male", SnapGender::Male}, {"Female", SnapGender::Female}});
}

void SnapPoint::describe(eng::Binder<SnapPoint>& b) {
  using P = SnapPoint;
  b.base<eng::Component>()
      .field("snapType", &P::snapType)
      .field("gender", &P::gender)
      .field("allowSameOwner", &P::allowSameOwner)
      .field("lockWhenSnapped", &P::lockWhenSnapped)
      .field("maxAngleDiff", &P::maxAngleDiff)
      .field("occupied", &P::occupied)
      .field("occupiedBy", &P::occupiedBy);
}

}  // namespace game
