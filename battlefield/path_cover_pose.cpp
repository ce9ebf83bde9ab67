// Pose and facing rules of the cover generator: which level a soldier behind an obstacle takes against the
// threat, and turning a cover point's facing until it no longer stares into a wall from the chosen eye height.
// They only query physics and draw debug lines.
#include <algorithm>
#include <cmath>

#include "battlefield/path_cover_generator.hpp"
#include "engine/base/random.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/render/debug_lines.hpp"

namespace game {

namespace {

// Compared with squared lengths, so it stands for a length of about 0.03. Unit vectors from
// flatNormalized are either 1 or 0 long, so for them the test simply means "no horizontal
// direction"; for raw offsets it means the two points nearly coincide.
constexpr float kMinDirectionSq = 0.001f;
constexpr float kMinRayLength = 0.01f;
// CanLookAtThreatFromPose applies this only to obstacles other than the soldier's own cover, which
// blocks the view at any distance.
constexpr float kNearHitDistance = 2;  // a hit this close to the eye hides the threat
constexpr float kTopClearance = 0.15f;
const eng::Color kClearColor{0, 1, 0, 1};
const eng::Color kBlockedColor{1, 0, 0, 1};

// Zero when it has no horizontal part.
eng::Vec3 flatNormalized(const eng::Vec3& v) {
  // Height is dropped before normalizing, so a steeply tilted direction still comes out at full
  // length. The zero check below keeps a purely vertical one from dividing by zero and spreading
  // NaN into the casts.
  const eng::Vec3 f{v.x, 0, v.z};
  const float lengthSq = glm::dot(f, f);
  return lengthSq > 0 ? f / std::sqrt(lengthSq) : eng::Vec3(0);
}

float lengthSq(const eng::Vec3& v) { return glm::dot(v, v); }

eng::Vec3 raised(const eng::Vec3& p, float height) { return p + eng::math::kUp * height; }

}  // namespace

// --- Per-level values ------------------------------------------------------------------------------------

float PathCoverGenerator::GetEyeHeightForLevel(CoverLevel level) const {
  switch (level) {
    case CoverLevel::Prone: return _ProneEyeHeight;
    case CoverLevel::Crouch: return _CrouchEyeHeight;
    default: return _StandingEyeHeight;
  }
}

// Height of the body point that must be hidden from the threat, about two thirds of the eye height
// of the same level. The lower bounds keep small settings usable: a prone eye height of 0.4 gives
// 0.26, so 0.35 is used. Crouch never aims below the prone eye height, nor standing below the
// crouch eye height.
float PathCoverGenerator::GetBodyCoverHeightForLevel(CoverLevel level) const {
  switch (level) {
    case CoverLevel::Prone: return std::max(0.35f, 0.65f * _ProneEyeHeight);
    case CoverLevel::Crouch: return std::max(_ProneEyeHeight, 0.65f * _CrouchEyeHeight);
    default: return std::max(_CrouchEyeHeight, 0.65f * _StandingEyeHeight);
  }
}

// The raw setting, which may be negative. PickWeightedUsableLevel clamps it to zero both when
// summing and when picking, and the two must stay in step.
int PathCoverGenerator::GetPoseRandomWeight(CoverLevel level) const {
  switch (level) {
    case CoverLevel::Prone: return _TallObstacleProneWeight;
    case CoverLevel::Crouch: return _TallObstacleCrouchWeight;
    default: return _TallObstacleStandingWeight;
  }
}

// A null obstacle supports no level. Both level choosers start their loops with this test, so
// without an expected cover they end in CoverLevel::None.
bool PathCoverGenerator::ObstacleHeightCanSupportLevel(const eng::Collider* obstacle, CoverLevel level) const {
  if (!obstacle) return false;
  const float least = level == CoverLevel::Prone   ? _MinProneCoverObstacleHeight
                      : level == CoverLevel::Crouch ? _MinCrouchCoverObstacleHeight
                                                    : _MinStandingCoverObstacleHeight;
  // Measures the collider's own vertical extent, not how far its top rises above the soldier's
  // feet.
  return obstacle->bounds().size().y >= least;
}

// --- Level choice ----------------------------------------------------------------------------------------

std::vector<CoverLevel> PathCoverGenerator::GetPoseCheckOrder(const eng::Collider* obstacle) const {
  using L = CoverLevel;
  if (_ChoosePoseByObstacleHeight) {
    const L preferred = GetPreferredLevelForObstacle(obstacle);
    // With the fallback off there is a single candidate, so if it fails the checks in
    // ChooseCoverLevel, only the low cover fallback there can still give a level.
    if (!_AllowAdjacentPoseFallback) return {preferred};
    switch (preferred) {
      case L::Prone: return {L::Prone, L::Crouch, L::Standing};
      // From crouch, standing is tried before prone.
      case L::Crouch: return {L::Crouch, L::Standing, L::Prone};
      case L::Standing: return {L::Standing, L::Crouch, L::Prone};
      case L::None: break;
    }
    // None stays in the list as a real entry. The per-level helpers treat it like standing, but if
    // it passes the checks, the caller returns None all the same.
    return {L::None};
  }
  if (_PreferLowerPoseWhenValid) return {L::Prone, L::Crouch, L::Standing};
  return {L::Standing, L::Crouch, L::Prone};
}

CoverLevel PathCoverGenerator::ChooseCoverLevel(const eng::Vec3& coverPosition, const eng::Vec3& threatPoint,
                                                const eng::Collider* expectedCover) const {
  // The identity rotation is only a placeholder: the false flag skips the clearance step, so the
  // choice rests on the threat alone.
  return ChooseCoverLevel(coverPosition, threatPoint, expectedCover, eng::Quat(1, 0, 0, 0), false);
}

// Tries up to three stages, each only if the one before gave nothing: clear view along the desired
// facing, then the strict checks against the threat, then the looser flat test. The first level
// that passes wins, so the order from GetPoseCheckOrder decides between several valid poses.
CoverLevel PathCoverGenerator::ChooseCoverLevel(const eng::Vec3& coverPosition, const eng::Vec3& threatPoint,
                                                const eng::Collider* expectedCover, const eng::Quat& desiredRotation,
                                                bool hasDesiredRotation) const {
  if (_ChoosePoseByForwardClearance && hasDesiredRotation) {
    const CoverLevel byClearance =
        ChooseCoverLevelByForwardClearance(coverPosition, threatPoint, expectedCover, desiredRotation);
    // A level found here is final and skips CanLookAtThreatFromPose. None is no verdict, it just
    // hands over to the threat-based checks.
    if (byClearance != CoverLevel::None) return byClearance;
  }
  for (const CoverLevel level : GetPoseCheckOrder(expectedCover)) {
    if (!ObstacleHeightCanSupportLevel(expectedCover, level)) continue;
    // The two ray tests pull in opposite directions: the ray to the body must cross the cover,
    // while the ray from the higher eye must not hit it. The height test comes first because it
    // needs no physics query.
    if (!HasCoverAtHeight(threatPoint, coverPosition, expectedCover, GetBodyCoverHeightForLevel(level))) continue;
    if (!CanLookAtThreatFromPose(coverPosition, GetEyeHeightForLevel(level), threatPoint, expectedCover)) continue;
    return level;
  }
  // Accepts the preferred level even though the rays failed, as long as the cover lies near the
  // flat line to the threat and is tall enough for that level. Neither body cover nor sight is
  // guaranteed for this result.
  if (_AllowLowCoverHeightFallback && IsObstacleBetweenThreatAndSoldier2D(threatPoint, coverPosition, expectedCover)) {
    const CoverLevel preferred = GetPreferredLevelForObstacle(expectedCover);
    if (preferred != CoverLevel::None && ObstacleHeightCanSupportLevel(expectedCover, preferred)) return preferred;
  }
  return CoverLevel::None;
}

CoverLevel PathCoverGenerator::ChooseCoverLevelByForwardClearance(const eng::Vec3& coverPosition,
                                                                  const eng::Vec3& threatPoint,
                                                                  const eng::Collider* expectedCover,
                                                                  const eng::Quat& desiredRotation) const {
  // Only the heading counts. A facing straight up or down has none, and returning None lets
  // ChooseCoverLevel go on with its other checks.
  const eng::Vec3 forward = flatNormalized(desiredRotation * eng::math::kForward);
  if (lengthSq(forward) < kMinDirectionSq) return CoverLevel::None;
  std::vector<CoverLevel> usable;
  for (const CoverLevel level : {CoverLevel::Prone, CoverLevel::Crouch, CoverLevel::Standing}) {
    if (!ObstacleHeightCanSupportLevel(expectedCover, level)) continue;
    // The flat test can excuse a failed body ray, but only when the low cover fallback is enabled.
    // With the body cover requirement off, obstacle height and a clear view are enough.
    if (_RequireBodyCoverForForwardPoseSelection &&
        !HasCoverAtHeight(threatPoint, coverPosition, expectedCover, GetBodyCoverHeightForLevel(level)) &&
        !(_AllowLowCoverHeightFallback &&
          IsObstacleBetweenThreatAndSoldier2D(threatPoint, coverPosition, expectedCover)))
      continue;
    std::optional<eng::RaycastHit> hit;
    // Any obstacle on the mask blocks the view, the expected cover included. What was hit is not
    // needed here.
    if (!IsForwardClearFromEye(raised(coverPosition, GetEyeHeightForLevel(level)), forward, hit)) continue;
    usable.push_back(level);
  }
  if (usable.empty()) return CoverLevel::None;
  // Random choice needs a tall obstacle and at least two usable levels; otherwise the preferred
  // level is taken if usable, then the first usable one in the check order.
  if (expectedCover && expectedCover->bounds().size().y >= _TallObstacleRandomizeHeight &&
      _RandomizePoseOnTallObstacles && usable.size() > 1)
    return PickWeightedUsableLevel(usable);
  const auto isUsable = [&](CoverLevel l) { return std::find(usable.begin(), usable.end(), l) != usable.end(); };
  const CoverLevel preferred = GetPreferredLevelForObstacle(expectedCover);
  if (isUsable(preferred)) return preferred;
  for (const CoverLevel level : GetPoseCheckOrder(expectedCover))
    if (isUsable(level)) return level;
  // Reached when the check order holds no usable level, for instance when it lists just the
  // preferred one. Levels were collected from prone upwards, so this is the lowest usable pose.
  return usable.front();
}

CoverLevel PathCoverGenerator::PickWeightedUsableLevel(const std::vector<CoverLevel>& usableLevels) const {
  if (usableLevels.empty()) return CoverLevel::None;
  int total = 0;
  for (const CoverLevel level : usableLevels) total += std::max(0, GetPoseRandomWeight(level));
  // With no positive weight there is nothing to draw from, so the first usable level is taken
  // without touching the random generator.
  if (total <= 0) return usableLevels.front();
  int r = eng::Random::shared().rangeBelow(0, total);
  // Walks the weights, taking each off r until r falls inside one. With prone 1, crouch 2 and
  // standing 3 the total is 6: r = 2 passes prone and becomes 1, which is below 2, so crouch is
  // picked. A weight of zero can never be picked here.
  for (const CoverLevel level : usableLevels) {
    const int weight = std::max(0, GetPoseRandomWeight(level));
    if (weight > r) return level;
    r -= weight;
  }
  return usableLevels.front();
}

// --- Cover and sight -------------------------------------------------------------------------------------

bool PathCoverGenerator::HasCoverAtHeight(const eng::Vec3& threatPoint, const eng::Vec3& soldierPos,
                                          const eng::Collider* expectedCover, float bodyHeight) const {
  const eng::Vec3 from = raised(threatPoint, _ThreatEyeHeight);
  const eng::Vec3 to = raised(soldierPos, bodyHeight);
  const float d = glm::length(to - from);
  // Guards the division by d below against nearly coinciding points.
  if (d < kMinRayLength || !expectedCover) return false;
  // All hits are searched, not just the nearest, so another obstacle in front of the cover does
  // not spoil the result. The ray stops at the body point, so a cover lying wholly beyond it does
  // not count.
  for (const eng::RaycastHit& hit : eng::PhysicsWorld::of(runtime()).raycastAll(
           from, (to - from) / d, d, _ObstacleLayerMask, eng::QueryTriggers::Ignore))
    if (hit.collider == expectedCover) return true;
  return false;
}

bool PathCoverGenerator::HasCoverBetweenThreatAndSoldier(const eng::Vec3& threatPoint, const eng::Vec3& soldierPos,
                                                         const eng::Collider* expectedCover) const {
  // Aims at the crouch eye height itself, not at the lower crouch body height that
  // ChooseCoverLevel uses.
  return HasCoverAtHeight(threatPoint, soldierPos, expectedCover, _CrouchEyeHeight);
}

bool PathCoverGenerator::CanLookAtThreatFromPose(const eng::Vec3& coverPosition, float eyeHeight,
                                                 const eng::Vec3& threatPoint, const eng::Collider* ownCover) const {
  const eng::Vec3 eye = raised(coverPosition, eyeHeight);
  const eng::Vec3 target = raised(threatPoint, _ThreatEyeHeight);
  const float d = glm::length(target - eye);
  if (d < kMinRayLength) return false;
  // The ray is capped at the visibility distance, so for a farther threat only the first stretch
  // has to be free.
  const auto hit = eng::PhysicsWorld::of(runtime()).raycast(eye, (target - eye) / d,
                                                            std::min(d, _VisibilityCheckDistance),
                                                            _ObstacleLayerMask, eng::QueryTriggers::Ignore);
  if (!hit) return true;
  if (ownCover && hit->collider == ownCover) return false;
  // Other obstacles matter only close to the eye: a wall 1.5 away hides the threat, one 5 away is
  // accepted although it may stand in the line.
  return hit->distance >= kNearHitDistance;
}

bool PathCoverGenerator::IsObstacleBetweenThreatAndSoldier2D(const eng::Vec3& threatPoint,
                                                             const eng::Vec3& soldierPos,
                                                             const eng::Collider* obstacle) const {
  if (!obstacle) return false;
  const eng::Bounds b = obstacle->bounds();
  const eng::Vec3 v = Flatten(soldierPos - threatPoint);
  const float vSq = lengthSq(v);
  if (vSq < kMinDirectionSq) return false;
  const eng::Vec3 toCenter = Flatten(b.center - threatPoint);
  // Finds the point of the threat-to-soldier segment nearest to the obstacle's center; the clamp
  // keeps it between the two. With the threat at the origin, the soldier at x = 10 and the center
  // at x = 9, z = 1, t is 0.9 and the distance 1.
  const float t = std::clamp(glm::dot(toCenter, v) / vSq, 0.0f, 1.0f);
  const float distance = glm::length(toCenter - v * t);
  // The obstacle is treated as a circle with its longer horizontal half extent as radius, widened
  // by the gap a soldier keeps from it. Half extents of 1 and 0.5 with a back offset of 0.5 allow
  // 1.75.
  return distance <= std::max(b.extents.x, b.extents.z) + _CoverBackOffset + 0.25f;
}

// --- Facing ----------------------------------------------------------------------------------------------

bool PathCoverGenerator::IsRotationBlockedImmediately(const eng::Vec3& position, const eng::Vec3& lookDir,
                                                      const eng::Collider* ownCover, CoverLevel level) const {
  // Low poses are never reported as blocked here; the cast below is made from standing eye height.
  if (level == CoverLevel::Prone || level == CoverLevel::Crouch) return false;
  if (!ownCover) return false;
  const eng::Vec3 eye = raised(position, _StandingEyeHeight);
  // A short, thin probe with minimum sizes: a soldier radius of 0.4 would give 0.06, so 0.1 is
  // used, and the reach is at least 0.75. lookDir is passed on as given.
  const auto hit = eng::PhysicsWorld::of(runtime()).sphereCast(
      eye, std::max(0.1f, 0.15f * _SoldierRadius), lookDir, std::max(0.75f, 0.75f * _CoverBackOffset),
      _ObstacleLayerMask, eng::QueryTriggers::Ignore);
  // Only the soldier's own cover counts. An eye up to 0.15 above its top still counts as blocked,
  // while a higher one is taken to look over it even if the sphere touched the edge.
  return hit && hit->collider == ownCover && eye.y < ownCover->bounds().max().y + kTopClearance;
}

// On false, hit is always filled, which TryResolveForwardClearanceRotation relies on when it
// dereferences it. On true it is empty, whatever it held before.
bool PathCoverGenerator::IsForwardClearFromEye(const eng::Vec3& eye, const eng::Vec3& forward,
                                               std::optional<eng::RaycastHit>& hit) const {
  const float r = std::max(0.0f, _ForwardClearanceRadius);
  const float d = std::max(0.1f, _ForwardClearanceDistance);
  eng::PhysicsWorld& world = eng::PhysicsWorld::of(runtime());
  // A radius of practically zero switches to a plain ray.
  hit = r > 0.001f ? world.sphereCast(eye, r, forward, d, _ObstacleLayerMask, eng::QueryTriggers::Ignore)
                   : world.raycast(eye, forward, d, _ObstacleLayerMask, eng::QueryTriggers::Ignore);
  return !hit;
}

// Gives the turn direction for TryFindClearRotatedForward: 1 turns towards the right vector
// computed below, -1 away from it. An obstacle on the right therefore yields -1, and undecidable
// cases yield 1.
int PathCoverGenerator::GetRotationSignAwayFromInitialHit(const eng::Vec3& eye, const eng::Vec3& baseForward,
                                                          const eng::RaycastHit& initialHit) {
  const eng::Vec3 f = flatNormalized(baseForward);
  if (lengthSq(f) < kMinDirectionSq) return 1;
  // What blocked the view is judged by where its object stands, not by where the cast touched it.
  const eng::Vec3 reference =
      initialHit.collider ? initialHit.collider->object().transform().position() : initialHit.point;
  eng::Vec3 v = Flatten(reference - eye);
  // An object whose position is level with the eye in plan gives no side, so the contact point is
  // used instead.
  if (lengthSq(v) < kMinDirectionSq) v = Flatten(initialHit.point - eye);
  if (lengthSq(v) < kMinDirectionSq) return 1;
  const eng::Vec3 right = glm::normalize(glm::cross(eng::math::kUp, f));
  const float s = glm::dot(right, glm::normalize(v));
  if (s > 0.001f) return -1;
  if (s < -0.001f) return 1;
  // The object stands straight ahead or behind, so the side of the contact point decides.
  const eng::Vec3 w = Flatten(initialHit.point - eye);
  if (lengthSq(w) <= kMinDirectionSq) return 1;
  return glm::dot(right, glm::normalize(w)) > 0.001f ? -1 : 1;
}

bool PathCoverGenerator::TryFindClearRotatedForward(const eng::Vec3& eye, const eng::Vec3& baseForward, int sign,
                                                    eng::Vec3& clearForward) const {
  clearForward = baseForward;
  if (_ForwardClearanceMaxSteps <= 0) return false;
  // The minimum keeps a zero or negative setting from testing the same direction again and again
  // or from reversing the sign.
  const float step = std::max(0.1f, _ForwardClearanceStepAngle) * static_cast<float>(sign);
  for (int i = 1; i <= _ForwardClearanceMaxSteps; ++i) {
    // Each turn starts from baseForward, so the angles grow evenly and the smallest clear turn on
    // this side wins. A step of 15 with sign -1 tries -15, -30, -45 and so on.
    const eng::Quat turn = eng::math::angleAxis(step * static_cast<float>(i), eng::math::kUp);
    const eng::Vec3 dir = flatNormalized(turn * baseForward);
    if (lengthSq(dir) < kMinDirectionSq) continue;
    std::optional<eng::RaycastHit> hit;
    const bool clear = IsForwardClearFromEye(eye, dir, hit);
    DrawForwardClearanceDebug(eye, dir, clear);
    if (clear) {
      clearForward = dir;
      return true;
    }
  }
  return false;
}

// Returns true when the facing can be used, which includes the feature being switched off. On
// false, resolvedRotation still holds the desired rotation, so it is set on every path.
bool PathCoverGenerator::TryResolveForwardClearanceRotation(const eng::Vec3& position, CoverLevel level,
                                                            const eng::Quat& desiredRotation,
                                                            eng::Quat& resolvedRotation) const {
  resolvedRotation = desiredRotation;
  if (!_UseForwardClearanceRotation) return true;
  const eng::Vec3 forward = flatNormalized(desiredRotation * eng::math::kForward);
  if (lengthSq(forward) < kMinDirectionSq) return false;
  const eng::Vec3 eye = raised(position, GetEyeHeightForLevel(level));
  std::optional<eng::RaycastHit> hit;
  if (IsForwardClearFromEye(eye, forward, hit)) {
    resolvedRotation = eng::math::lookRotation(forward, eng::math::kUp);  // any tilt of the desired facing goes
    DrawForwardClearanceDebug(eye, forward, true);
    return true;
  }
  const int sign = GetRotationSignAwayFromInitialHit(eye, forward, *hit);
  eng::Vec3 clear = forward;
  // One side is swept completely before the other, so a large turn away from the obstacle is
  // preferred to a small one towards it. The second call resets clear to forward before searching.
  if (TryFindClearRotatedForward(eye, forward, sign, clear) || TryFindClearRotatedForward(eye, forward, -sign, clear)) {
    resolvedRotation = eng::math::lookRotation(clear, eng::math::kUp);
    return true;
  }
  DrawForwardClearanceDebug(eye, forward, false);
  resolvedRotation = desiredRotation;
  return false;
}

void PathCoverGenerator::DrawForwardClearanceDebug(const eng::Vec3& eye, const eng::Vec3& forward, bool clear) const {
  if (!_DrawDebugForwardClearance) return;
  const float lengthSquared = lengthSq(forward);
  if (lengthSquared <= 0) return;
  // Normalized so that the drawn line has the same length as the clearance cast. The radius of the
  // cast is not shown.
  const eng::Vec3 dir = forward / std::sqrt(lengthSquared);
  eng::drawDebugLine(eye, eye + dir * std::max(0.1f, _ForwardClearanceDistance), clear ? kClearColor : kBlockedColor,
                     kDebugLineSeconds);
}

}  // namespace game
