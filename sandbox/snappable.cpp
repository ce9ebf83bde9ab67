/*
 * Finds, makes and breaks the joint between one of the object's own points and a registered point
 * of another object. Drag events lead to TrySnap, which drops the old joint, searches with
 * FindBestMatch, moves the object with ApplySnap and marks both points taken. TryGetSnapPose works
 * out the same pose without touching anything, so the two calculations must be kept in step.
 * onFrame undoes a joint that has been pulled apart.
 */
#include "sandbox/snappable.hpp"

#include <limits>

#include "core/saved_values.hpp"
#include "engine/content/binder.hpp"
#include "sandbox/snap_point.hpp"
#include "sandbox/snap_target_registry.hpp"

namespace game {

namespace {
// The turn that makes the own point face the target point: its forward onto the target's reversed forward.
eng::Quat facingTurn(const SnapPoint& my, const SnapPoint& target) {
  return eng::math::fromToRotation(my.transform().forward(), -target.transform().forward());
}
}  // namespace

void Snappable::onCreate() {
  // myPoints is a bound field and may already hold entries; without the clear they would be listed
  // twice.
  myPoints.clear();
  for (SnapPoint* p : getComponentsInChildren<SnapPoint>(true)) myPoints.emplace_back(p);
}

Snappable::Match Snappable::FindBestMatch() const {
  Match best;
  best.distance = std::numeric_limits<float>::max();
  for (const eng::Ref<SnapPoint>& mine : myPoints) {
    SnapPoint* my = mine.get();
    if (!my) continue;
    const eng::Vec3 at = my->transform().position();
    for (SnapPoint* p : SnapTargetRegistry::AllPoints()) {
      // The object's own points are skipped here whatever their allowSameOwner says.
      if (!p || p->Owner() == this) continue;
      if (!my->IsCompatibleWith(p)) continue;
      const float d = eng::math::distance(at, p->transform().position());
      // The radius is inclusive: at the default 3.5 a pair exactly 3.5 apart still qualifies.
      if (d > snapRadius) continue;
      if (requireAngleMatch && !(my->PassesAngleCheck(p) && p->PassesAngleCheck(my))) continue;
      // The strict comparison keeps the earlier pair when a later one is equally near.
      if (d < best.distance) best = {my, p, d};
    }
  }
  return best;
}

bool Snappable::TryGetSnapPose(eng::Vec3& snappedPos, eng::Quat& snappedRot) const {
  const eng::Transform& t = transform();
  // The current pose is written before the search, so the outputs are valid on a false return too.
  snappedPos = t.position();
  snappedRot = t.rotation();
  const Match m = FindBestMatch();
  if (!m.my || !m.target) return false;
  const eng::Quat current = snappedRot;
  if (snapRotation) snappedRot = facingTurn(*m.my, *m.target) * current;
  if (snapPosition) {
    // turn is the rotation added by the snap, or the identity when snapRotation is off. The arm
    // from the object's origin to its point must be turned with it: with the origin at 0, the
    // point at x = 1 and the target at x = 3, the object goes to x = 2 unturned, but to x = 4
    // after a half turn that swings the arm to -1.
    const eng::Quat turn = snappedRot * glm::inverse(current);
    const eng::Vec3 arm = m.my->transform().position() - t.position();
    snappedPos = m.target->transform().position() - eng::math::rotate(turn, arm);
  }
  return true;
}

void Snappable::ApplySnap(SnapPoint* my, SnapPoint* target) {
  if (!my || !target) return;
  eng::Transform& t = transform();
  // The turn has to come first: it swings the own point around the object's origin, and the next
  // step reads that point's new position to close the remaining gap.
  if (snapRotation) t.setRotation(facingTurn(*my, *target) * t.rotation());
  if (snapPosition) t.setPosition(t.position() + (target->transform().position() - my->transform().position()));
}

void Snappable::TrySnap() {
  // The old joint must go before the search, since its locked points count as occupied and
  // IsCompatibleWith would refuse them. If nothing is found the object is left unjoined where it
  // stands.
  Unsnap();
  const Match m = FindBestMatch();
  if (!m.my || !m.target) return;
  ApplySnap(m.my, m.target);
  m.my->Occupy(this);
  m.target->Occupy(this);
  snappedMyPoint = m.my;
  snappedToPoint = m.target;
}

// Frees both ends and forgets them without moving the object; harmless when there is no joint.
void Snappable::Unsnap() {
  if (SnapPoint* p = snappedMyPoint.get()) p->Release();
  if (SnapPoint* p = snappedToPoint.get()) p->Release();
  snappedMyPoint = nullptr;
  snappedToPoint = nullptr;
}

void Snappable::OnDragUpdate() {
  if (SavedValues::_ObjectSnapping != 0 && !snapOnReleaseOnly) TrySnap();
}

void Snappable::OnDragRelease() {
  if (SavedValues::_ObjectSnapping != 0) TrySnap();
}

void Snappable::onFrame() {
  if (SavedValues::_ObjectSnapping == 0) return;
  const SnapPoint* my = snappedMyPoint.get();
  const SnapPoint* to = snappedToPoint.get();
  if (!my || !to) return;
  // A joint exactly at breakDistance holds. With snapPosition off the points may start up to
  // snapRadius apart, so breakDistance should not be below it, or a new joint could come undone on
  // the next frame.
  if (eng::math::distance(my->transform().position(), to->transform().position()) > breakDistance) Unsnap();
}

void Snappable::describe(eng::Binder<Snappable>& b) {
  using S = Snappable;
  b.base<eng::Component>()
      .field("snapRadius", &S::snapRadius)
      .field("requireAngleMatch", &S::requireAngleMatch)
      .field("snapPosition", &S::snapPosition)
      .field("snapRotation", &S::snapRotation)
      .field("snapOnReleaseOnly", &S::snapOnReleaseOnly)
      .field("breakDistance", &S::breakDistance)
      .field("myPoints", &S::myPoints)
      .field("snappedMyPoint", &S::snappedMyPoint)
      .field("snappedToPoint", &S::snappedToPoint)
      .method("OnDragUpdate", &S::OnDragUpdate)
      .method("OnDragRelease", &S::OnDragRelease)
      .method("TrySnap", &S::TrySnap)
      .method("Unsnap", &S::Unsnap);
}

}  // namespace game
