// The candidate cover points behind one obstacle: where across its width and how far behind it a soldier sits,
// whether he fits there, which way he faces and how the point ranks.
#include <algorithm>
#include <cmath>

#include "battlefield/path_cover_generator.hpp"
#include "engine/base/random.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/physics_world.hpp"

namespace game {

namespace {

constexpr int kMaxSideSamples = 13;
constexpr float kMinHalfWidth = 0.5f;
// Squared, so a direction shorter than about 0.03 counts as none.
constexpr float kMinDirectionSq = 0.001f;
constexpr float kSecondPassThreshold = 0.05f;
constexpr float kProbeMinDistance = 2;
// Squared as well: the answer lies within 1 cm of the probe.
constexpr float kProbeInsideSq = 0.0001f;

float horizontalDistance(const eng::Vec3& a, const eng::Vec3& b) {
  const float dx = a.x - b.x, dz = a.z - b.z;
  return std::sqrt(dx * dx + dz * dz);
}

// Zero when the two points lie on one vertical.
eng::Vec3 horizontalDirection(const eng::Vec3& from, const eng::Vec3& to) {
  const eng::Vec3 d = PathCoverGenerator::Flatten(to - from);
  const float lengthSq = glm::dot(d, d);
  return lengthSq > 0 ? d / std::sqrt(lengthSq) : eng::Vec3(0);
}

float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

}  // namespace

// Distance from the centre of a box to its outermost point along the direction. Half extents (2,
// 1, 0.5) along (0.6, 0, 0.8) give 1.2 + 0 + 0.4 = 1.6. The direction may have any length; one
// near zero gives 0.
float PathCoverGenerator::ProjectedExtent(const eng::Vec3& extents, const eng::Vec3& direction) {
  const float length = glm::length(direction);
  if (length <= 0.00001f) return 0;
  const eng::Vec3 d = direction / length;
  return std::fabs(extents.x * d.x) + std::fabs(extents.y * d.y) + std::fabs(extents.z * d.z);
}

// How far behind the obstacle the soldier sits: a base distance for his pose plus a share of the
// depth of large obstacles. A base of 0.5, a depth of 4 and a scale of 0.1 make 0.9 before the
// caps.
float PathCoverGenerator::GetCoverBackOffsetForObstacle(const eng::Collider* obstacle, CoverLevel level,
                                                        const eng::Vec3& awayFromThreat) const {
  if (!_UseDynamicCoverBackOffset || !obstacle) return std::max(0.0f, _CoverBackOffset);
  const int l = static_cast<int>(level);
  const float base = l <= 1 ? _ProneCoverBackOffset : l == 2 ? _CrouchCoverBackOffset : _StandingCoverBackOffset;
  const eng::Bounds b = obstacle->bounds();
  eng::Vec3 dir = Flatten(awayFromThreat);
  const float dirSq = glm::dot(dir, dir);
  float depth = 0;
  if (_UseDirectionalDepthForDynamicBackOffset && dirSq > kMinDirectionSq) {
    dir /= std::sqrt(dirSq);
    depth = 2 * ProjectedExtent(b.extents, dir);
  } else {
    depth = std::max(b.size().x, b.size().z);
  }
  // A standing pose makes even a low obstacle count as large, which frees it from the low-cover
  // cap below.
  const bool large = b.size().y >= _MinStandingCoverObstacleHeight || l > 2;
  const float extra = large && depth >= std::max(0.01f, _LargeObjectMinDirectionalDepth)
                          ? depth * std::max(0.0f, _LargeObjectBackOffsetScale)
                          : 0.0f;
  float offset = base + extra;
  if (!large) offset = std::min(offset, std::max(0.0f, _LowCoverMaxBackOffset));
  // The upper bound is floored at 0 because std::clamp needs it to be no less than the lower one.
  return std::clamp(offset, 0.0f, std::max(0.0f, _MaxDynamicCoverBackOffset));
}

eng::Vec3 PathCoverGenerator::GetSurfaceBasedCoverRawPosition(const eng::Collider* obstacle,
                                                              const eng::Vec3& obstacleCenter,
                                                              const eng::Vec3& lateralOffset,
                                                              const eng::Vec3& awayFromThreat,
                                                              float backOffset) const {
  const eng::Vec3 base = obstacleCenter + lateralOffset;
  if (!obstacle) return base + awayFromThreat * std::max(0.0f, backOffset);
  const float e = ProjectedExtent(obstacle->bounds().extents, awayFromThreat);
  if (!_UseClosestPointSurfacePlacement) return base + awayFromThreat * (e + backOffset);
  // The probe starts at least 2 m beyond the bounds' face, so that the closest point found is on
  // the far side from the threat. With a reach of 1.5 and an offset of 0.6 it lies 4.1 m out; a
  // surface at 1.5 then puts the soldier at 2.1.
  const eng::Vec3 probe = base + awayFromThreat * (std::max(kProbeMinDistance, backOffset + kProbeMinDistance) + e);
  eng::Vec3 surface = eng::PhysicsWorld::of(runtime()).closestPoint(*obstacle, probe);
  const eng::Vec3 gap = surface - probe;
  // A shape that answers with the probe itself holds it inside (hollow or concave): use the bounds' face.
  if (glm::dot(gap, gap) < kProbeInsideSq) surface = base + awayFromThreat * e;
  return surface + awayFromThreat * std::max(0.0f, backOffset);
}

bool PathCoverGenerator::HasSpaceForSoldier(const eng::Vec3& pos) const {
  // The capsule's underside hangs 5 cm above the point, so level ground does not count as a hit.
  // Radius 0.3 and height 1.8 put the centres at 0.35 and 1.5, filling 0.05 to 1.8.
  const eng::Vec3 low = pos + eng::math::kUp * (_SoldierRadius + 0.05f);
  // The first term keeps the upper centre above the lower one when the height is set too small for
  // the radius.
  const float top = std::max(_SoldierRadius + 0.1f, _SoldierHeightStanding - _SoldierRadius);
  const eng::Vec3 high = pos + eng::math::kUp * top;
  return !eng::PhysicsWorld::of(runtime()).checkCapsule(low, high, _SoldierRadius, _ObstacleLayerMask,
                                                        eng::QueryTriggers::Ignore);
}

// An obstacle 5 m from the path with a search radius of 20 scores 3 * 0.75, half a soldier's
// height adds 0.75 and a fitting pose 1.15, in all 4.15. Distance and height are the obstacle's,
// so candidates behind the same one differ only by the pose bonus.
float PathCoverGenerator::ScoreCandidate(const eng::Collider& obstacle, const eng::Vec3& nearestPathPoint,
                                         CoverLevel level) const {
  const eng::Bounds b = obstacle.bounds();
  const float distance = horizontalDistance(b.center, nearestPathPoint);
  const float nearness = 1 - clamp01(distance / std::max(_ObstacleSearchRadiusFromPath, 1.0f));
  const float tallness = clamp01(b.size().y / std::max(_SoldierHeightStanding, 0.1f));
  const float bonus = level == GetPreferredLevelForObstacle(&obstacle) ? 1.15f : 0.85f;
  return 3 * nearness + 1.5f * tallness + bonus;
}

void PathCoverGenerator::GenerateCandidatesForObstacle(const eng::Collider& obstacle,
                                                       const std::vector<eng::Vec3>& /*pathSamples*/,
                                                       int nearestIndex, const eng::Vec3& threatPoint,
                                                       const eng::Vec3& nearestPathPoint,
                                                       GlobalEnums::Faction coverFaction,
                                                       const std::vector<eng::Vec3>& knownCovers,
                                                       std::vector<CoverCandidate>& output) {
  const eng::Bounds b = obstacle.bounds();
  const eng::Vec3 away = horizontalDirection(threatPoint, b.center);
  // Without a horizontal direction there is no far side, and normalising the cross product below
  // would divide by zero.
  if (glm::dot(away, away) < kMinDirectionSq) return;  // the threat lies straight above or below the centre
  const eng::Vec3 side = glm::normalize(glm::cross(eng::math::kUp, away));
  const float halfWidth = std::max(kMinHalfWidth, ProjectedExtent(b.extents, side));
  int n = std::clamp(_ObstacleSideSamples, 1, kMaxSideSamples);
  // Narrow obstacles get at most three spots, since more would crowd together and fail the spacing
  // test anyway.
  if (halfWidth < 0.75f * _ObstacleSideSampleSpacing) n = std::min(n, 3);
  const float reach = _MaxDistanceFromPath + _ObstacleSearchRadiusFromPath;
  // An obstacle too low for a pose still starts from the prone distance; the real pose is chosen
  // once the spot is known.
  const CoverLevel firstGuess = static_cast<CoverLevel>(
      std::max(1, static_cast<int>(GetPreferredLevelForObstacle(&obstacle))));

  struct Placement {
    eng::Vec3 pos{0};
    eng::Vec3 look{0};
    eng::Quat facing{1, 0, 0, 0};
    CoverLevel level = CoverLevel::None;
  };
  // Places, tests and faces one spot at this distance behind the obstacle; false drops it.
  auto place = [&](const eng::Vec3& lateral, float backOffset, bool checkReach, Placement& out) {
    const eng::Vec3 raw = GetSurfaceBasedCoverRawPosition(&obstacle, b.center, lateral, away, backOffset);
    if (!SnapToGroundAndNavMesh(raw, out.pos)) return false;
    if (checkReach && horizontalDistance(out.pos, nearestPathPoint) > reach) return false;
    // The list test stands first, so a crowded spot is dropped without a physics query.
    if (!IsFarEnoughFromKnownCovers(out.pos, knownCovers) || !HasSpaceForSoldier(out.pos)) return false;
    // The look direction stays exact; only the facing gets the random yaw.
    out.look = horizontalDirection(out.pos, threatPoint);
    if (glm::dot(out.look, out.look) < kMinDirectionSq) return false;
    out.facing = eng::math::lookRotation(out.look, eng::math::kUp);
    if (std::fabs(_RotationRandomYaw) > 0.001f)
      out.facing = eng::math::angleAxis(eng::Random::shared().rangeClosed(-_RotationRandomYaw, _RotationRandomYaw),
                                  eng::math::kUp) *
                   out.facing;
    out.level = ChooseCoverLevel(out.pos, threatPoint, &obstacle, out.facing, true);
    return static_cast<int>(out.level) >= 1;
  };

  for (int i = 0; i < n; ++i) {
    // Spreads the spots from edge to edge: five give -1, -0.5, 0, 0.5 and 1. A single one sits in
    // the middle, which also avoids dividing by zero.
    const float m = n == 1 ? 0.0f : -1 + 2.0f * static_cast<float>(i) / static_cast<float>(n - 1);
    const eng::Vec3 lateral = side * (halfWidth * m);
    const float b0 = GetCoverBackOffsetForObstacle(&obstacle, firstGuess, away);
    Placement p;
    if (!place(lateral, b0, true, p)) continue;
    // The chosen pose may sit at another distance; one more placement settles it, and its pose stands.
    const float b1 = GetCoverBackOffsetForObstacle(&obstacle, p.level, away);
    // The second placement skips the reach test, having passed it at the first distance; if it
    // fails otherwise, the spot is lost rather than put back.
    if (std::fabs(b1 - b0) > kSecondPassThreshold && !place(lateral, b1, false, p)) continue;
    if (IsRotationBlockedImmediately(p.pos, p.look, &obstacle, p.level)) continue;
    if (_UseForwardClearanceRotation) {
      eng::Quat resolved = p.facing;
      // The result starts as the present facing, so a blocked spot that is kept has a valid
      // rotation even if nothing better is written.
      const bool clear = TryResolveForwardClearanceRotation(p.pos, p.level, p.facing, resolved);
      if (!clear && _RejectCoverIfForwardStillBlocked) continue;
      p.facing = resolved;
    }
    CoverCandidate c;
    c.position = p.pos;
    c.rotation = p.facing;
    c.level = p.level;
    c.faction = coverFaction;
    c.score = ScoreCandidate(obstacle, nearestPathPoint, p.level);
    c.obstacle = eng::Ref<eng::Collider>(const_cast<eng::Collider*>(&obstacle));
    c.threatPoint = threatPoint;
    c.nearestPathPoint = nearestPathPoint;
    c.pathSampleIndex = nearestIndex;
    output.push_back(c);
  }
}

}  // namespace game
