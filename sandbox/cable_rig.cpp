/*
 * Poses a cable's bones between the anchors of two poles whenever UpdateCable is called. The bones
 * are placed first, evenly spaced and lowered by a sine, and the two ends are then turned to match
 * their anchors through endRotation. Nothing is kept between calls, so a moved pole needs another
 * call.
 */
#include "sandbox/cable_rig.hpp"

#include <cmath>

#include "engine/content/binder.hpp"
#include "sandbox/pole_controller.hpp"

namespace game {

namespace {

// The end bone takes the anchor's rotation, turned half round about the anchor's own up axis when `away`
// (the way the cable must leave) lies more than 90 degrees from `facing`.
eng::Quat endRotation(const eng::Transform& anchor, const eng::Vec3& away, const eng::Vec3& facing) {
  // A vector of almost no length has no direction to measure, so the anchor's rotation is kept.
  const bool degenerate = eng::math::sqrMagnitude(away) < 1e-10f || eng::math::sqrMagnitude(facing) < 1e-10f;
  const float angle = degenerate ? 0.0f : eng::math::angle(away, facing);
  const eng::Quat rotation = anchor.rotation();
  return angle > 90 ? rotation * eng::math::angleAxis(180, eng::math::kUp) : rotation;
}

}  // namespace

void CableRig::UpdateCable(PoleController* PoleStart, PoleController* PoleEnd) {
  if (!PoleStart || !PoleEnd) return;
  const eng::Transform& startAnchor = PoleStart->anchor().transform();
  const eng::Transform& endAnchor = PoleEnd->anchor().transform();
  const eng::Vec3 start = startAnchor.position();
  const eng::Vec3 end = endAnchor.position();
  eng::Object* first = boneStart.get();
  eng::Object* last = boneEnd.get();
  if (first) first->transform().setPosition(start);
  if (last) last->transform().setPosition(end);
  const float length = eng::math::distance(start, end);
  const int n = static_cast<int>(middleBones.size());
  for (int i = 0; i < n; ++i) {
    eng::Object* bone = middleBones[static_cast<std::size_t>(i)].get();
    if (!bone) continue;
    // Dividing by n + 1 keeps the middle bones off both ends: three bones get t = 0.25, 0.5 and
    // 0.75.
    const float t = static_cast<float>(i + 1) / static_cast<float>(n + 1);
    eng::Vec3 p = start + t * (end - start);
    // The sine is negative between the ends, so a positive sagFactor lowers the bone: a span of 10
    // at 0.1 drops mid-span by 1.
    p.y += length * std::sin(-eng::math::kPi * t) * sagFactor;
    bone->transform().setPosition(p);
  }
  // The two ends are tested against opposite directions. With both anchors facing from end to
  // start neither turns; facing from start to end, both do.
  if (last) last->transform().setRotation(endRotation(endAnchor, start - end, endAnchor.forward()));
  if (first) first->transform().setRotation(endRotation(startAnchor, end - start, -startAnchor.forward()));
}

void CableRig::describe(eng::Binder<CableRig>& b) {
  b.base<eng::Component>()
      .field("boneStart", &CableRig::boneStart)
      .field("boneEnd", &CableRig::boneEnd)
      .field("middleBones", &CableRig::middleBones)
      .field("sagFactor", &CableRig::sagFactor);
}

void PoleNode::describe(eng::Binder<PoleNode>& b) { b.base<eng::Component>(); }
void CableNetworkManager::describe(eng::Binder<CableNetworkManager>& b) { b.base<eng::Component>(); }

}  // namespace game
