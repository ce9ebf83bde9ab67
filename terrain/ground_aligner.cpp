/*
 * Fits the object to the ground by casting four rays, deriving a height and an up direction from
 * the hits, and turning toward the result over later frames. AlignToGround moves the position
 * itself but only stores the rotation in targetRotation; onLateStep does the turning, even on
 * steps where no new alignment was made. onStart aligns once before it records the flattened
 * heading that later alignments keep.
 */
#include "terrain/ground_aligner.hpp"

#include <algorithm>
#include <array>
#include <limits>

#include "core/game_controller.hpp"
#include "engine/content/binder.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/runtime/time.hpp"
#include "sandbox/sandbox_controller.hpp"

namespace game {

namespace {
// A face normal of the sample quad, turned to point up (zero for a degenerate face).
eng::Vec3 upwardNormal(const eng::Vec3& a, const eng::Vec3& b, const eng::Vec3& c) {
  eng::Vec3 n = eng::math::normalize(glm::cross(b - a, c - a));
  if (n.y < 0) n = -n;
  return n;
}
}  // namespace

void GroundAligner::AlignToGround(bool checkIfMoved) {
  eng::Transform& t = transform();
  const eng::Vec3 pos = t.position();
  if (checkIfMoved && pos.x > _LastPosition.x - 0.5f && pos.x < _LastPosition.x + 0.5f &&
      pos.z > _LastPosition.z - 0.5f && pos.z < _LastPosition.z + 0.5f)
    return;
  if (groundRaycastPoints.size() < 4) return;
  for (int k = 0; k < 4; ++k)
    if (!groundRaycastPoints[k]) return;

  // Only the yaw is applied, so the rays start from the same footprint however far the object is
  // tilted.
  const eng::Quat yaw = eng::math::euler(0, t.eulerAngles().y, 0);
  std::array<eng::Vec3, 4> hits{};
  std::array<eng::Vec3, 4> locals{};
  for (int k = 0; k < 4; ++k) {
    locals[k] = t.inverseTransformPoint(groundRaycastPoints[k]->transform().position());
    const eng::Vec3 origin = pos + eng::math::rotate(yaw, locals[k]) + eng::Vec3(0, 5, 0);
    const auto hit = eng::physics().raycast(origin, eng::Vec3(0, -1, 0), groundCheckDistance + 5, groundLayer);
    // One miss drops the whole alignment before anything is written; _LastPosition stays, so the
    // next checked call still sees the move.
    if (!hit) return;
    hits[k] = hit->point;
  }

  float target = -std::numeric_limits<float>::infinity();
  // Ground at 10 under a point with local height 0.5 asks for 9.5; the largest of the four demands
  // wins.
  for (int k = 0; k < 4; ++k) target = std::max(target, hits[k].y - locals[k].y);
  if (!_IsPlacing) {
    // At 0.02 s per frame and speed 10 this covers 0.2 of the gap; the clamp keeps a long frame
    // from overshooting.
    const float f = eng::math::clamp(eng::Time::deltaTime() * groundAdaptationSpeed, 0.0f, 1.0f);
    t.setPosition(eng::Vec3(pos.x, eng::math::lerp(pos.y, target + heightOffset, f), pos.z));
  }

  // Each of the four triangles leaves out a different hit, so every corner weighs the same in the
  // average.
  const eng::Vec3 a = upwardNormal(hits[0], hits[1], hits[2]);
  const eng::Vec3 b = upwardNormal(hits[1], hits[2], hits[3]);
  const eng::Vec3 c = upwardNormal(hits[2], hits[3], hits[0]);
  const eng::Vec3 d = upwardNormal(hits[3], hits[0], hits[1]);
  const eng::Vec3 up = eng::math::normalize(a + b + c + d);
  // Collinear or coincident hits give no ground plane: the previous tilt stays rather than a default one.
  if (eng::math::sqrMagnitude(up) > 0) {
    eng::Vec3 forward = preservedForwardXZ;
    if (eng::math::sqrMagnitude(up) >= std::numeric_limits<float>::min()) forward = eng::math::projectOnPlane(forward, up);
    forward = eng::math::normalize(forward);
    // A heading that is zero or nearly parallel to up vanishes in the projection; the object's
    // right axis then supplies one.
    if (eng::math::sqrMagnitude(forward) < 0.001f) forward = eng::math::normalize(glm::cross(t.right(), up));
    targetRotation = eng::math::lookRotation(forward, up);
  }
  _LastPosition = t.position();
}

void GroundAligner::onStart() {
  _LastPosition = transform().position();
  AlignToGround(false);
  if (_IsPlacing) {
    const GameController* hub = GameController::_I.get();
    if (SandboxController* sandbox = hub ? hub->SandboxController() : nullptr) sandbox->_GroundAligner = this;
  }
  const eng::Vec3 f = transform().forward();
  preservedForwardXZ = eng::math::normalize(eng::Vec3(f.x, 0, f.z));
}

void GroundAligner::onLateStep() {
  if (!_IsPlacing) AlignToGround(true);
  eng::Transform& t = transform();
  t.setRotation(eng::math::slerp(t.rotation(), targetRotation,
                           std::min(1.0f, eng::Time::deltaTime() * groundAdaptationSpeed)));
}

void GroundAligner::describe(eng::Binder<GroundAligner>& b) {
  using A = GroundAligner;
  b.base<eng::Component>()
      .field("groundRaycastPoints", &A::groundRaycastPoints)
      .field("groundLayer", &A::groundLayer)
      .field("groundCheckDistance", &A::groundCheckDistance)
      .field("groundAdaptationSpeed", &A::groundAdaptationSpeed)
      .field("heightOffset", &A::heightOffset)
      .field("_LastPosition", &A::_LastPosition)
      .field("targetRotation", &A::targetRotation)
      .field("_IsPlacing", &A::_IsPlacing)
      .field("preservedForwardXZ", &A::preservedForwardXZ)
      .method("AlignNow", &A::AlignNow);
}

}  // namespace game
