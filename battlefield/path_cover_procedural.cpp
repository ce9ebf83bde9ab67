// The cover generator's work beyond one authored path: covers along navigation paths between the two sides'
// troop clusters, the attackers' counter-covers in front of the defenders' points, the random fallback used
// when obstacle-driven generation is off, and clearing every cover point of the scene.
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <utility>

#include "battlefield/cover_position.hpp"
#include "battlefield/path_cover_generator.hpp"
#include "core/faction_controller.hpp"
#include "core/game_controller.hpp"
#include "engine/base/log.hpp"
#include "engine/base/random.hpp"
#include "engine/nav/nav_mesh.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/runtime/runtime.hpp"
#include "units/soldier_ww1.hpp"

namespace game {

using GlobalEnums::Faction;

namespace {

// Search radius for pulling a cluster point onto the navigation mesh before a path is looked for.
constexpr float kClusterSnapDistance = 25;
constexpr float kCounterCoverReach = 1.25f;  // times _MaxDistanceFromPath
constexpr float kCounterCoverBackOffsets = 3;  // times _CoverBackOffset, at least the cover spacing
// Compared with the squared length of what horizontalDirection returns. That is about 1 or exactly
// 0, so the test only picks out the case without a direction.
constexpr float kMinDirectionSq = 0.001f;
constexpr float kFlatEpsilon = 0.00001f;
// The fixed heights above a spot that the path's samples are asked to see: a standing, a crouching and a
// prone soldier's head.
constexpr float kPathSeenHigh = 3;
constexpr float kPathSeenMiddle = 2.2f;
constexpr float kPathSeenLow = 1;
constexpr const char* kOldDebugRootName = "Debug_CoverPaths (cleared)";

// Used for log text only; a value outside the enumerators also comes out as Neutral.
const char* sideName(Faction f) {
  switch (f) {
    case Faction::Ally: return "Ally";
    case Faction::Enemy: return "Enemy";
    case Faction::Neutral: break;
  }
  return "Neutral";
}

// The zero vector when the two points lie (almost) on one vertical.
eng::Vec3 horizontalDirection(const eng::Vec3& from, const eng::Vec3& to) {
  const eng::Vec3 d = PathCoverGenerator::Flatten(to - from);
  const float length = glm::length(d);
  // The length test keeps the division away from zero, so callers can recognise the degenerate
  // case by a zero vector instead of meeting NaN.
  return length > kFlatEpsilon ? d / length : eng::Vec3(0);
}

eng::Vec3 raised(const eng::Vec3& p, float height) { return p + eng::math::kUp * height; }

// True for values of 1 and up. Both generation loops below use it to drop spots that offer no
// cover.
bool isLevel(CoverLevel level) { return static_cast<int>(level) >= 1; }

}  // namespace

// --- Procedural battlefield ------------------------------------------------------------------------------------

void PathCoverGenerator::GenerateProceduralBattlefieldCovers() {
  // Emptied before the side check, so a run that stops early leaves the list empty rather than
  // holding an earlier run's covers. The method then reduces each side to cluster points and runs
  // the pipeline once for each path between opposing clusters. Two clusters that pick each other
  // give two paths, one walked by each side.
  _NewlySpawnedCovers.clear();

  std::vector<eng::Ref<SoldierWW1>> allies, enemies;
  const GameController* hub = GameController::_I.get();
  const FactionController* allySide = hub ? hub->Ally() : nullptr;
  const FactionController* enemySide = hub ? hub->Enemy() : nullptr;
  // The side lists fill on the units' first frames; outside play only the scene knows the units.
  if (allySide && enemySide && runtime().isPlaying()) {
    // Copies, so the lists used below stay as they are, whatever generation does to the
    // controllers' own lists.
    allies = allySide->_FactionSoldiersWW1;
    enemies = enemySide->_FactionSoldiersWW1;
  } else {
    // Units of another faction go into neither list, so they affect neither the clusters nor the
    // defending count.
    for (SoldierWW1* s : runtime().findObjectsOfType<SoldierWW1>()) {
      if (s->_Faction == Faction::Ally) allies.emplace_back(s);
      if (s->_Faction == Faction::Enemy) enemies.emplace_back(s);
    }
  }
  if (allies.empty() || enemies.empty()) {
    eng::log::warn(kMissingSideWarning);
    return;
  }

  // Done only once both sides are known to have units: a run that stops above keeps the earlier
  // debug drawing.
  ClearOldDebugPaths();
  const std::vector<eng::Vec3> allyClusters = GetTroopClusters(allies, _TroopClusterRadius);
  const std::vector<eng::Vec3> enemyClusters = GetTroopClusters(enemies, _TroopClusterRadius);
  const size_t units = allies.size() + enemies.size();
  // At least 1, because the next line divides by it; lists with nothing but empty handles give no
  // clusters.
  const size_t clusters = std::max<size_t>(1, allyClusters.size() + enemyClusters.size());
  // Average units per cluster, rounded up: 23 units in 4 clusters give (23 + 3) / 4 = 6. The same
  // figure goes to each path of both sides.
  const int defending = static_cast<int>((units + clusters - 1) / clusters);

  int paths = 0;
  // Each side walks toward the other; the pipeline gives each path's covers to the side that does not walk it.
  const auto runFrom = [&](const std::vector<eng::Vec3>& own, const std::vector<eng::Vec3>& other, Faction side) {
    for (const eng::Vec3& from : own)
      for (const int target : GetRelevantTargetClusterIndices(from, other)) {
        const std::vector<eng::Vec3> corners = CalculateNavPathCorners(from, other[static_cast<size_t>(target)]);
        // Fewer than two corners leave no segment to place covers along; such a path is not
        // counted in the log either.
        if (corners.size() < 2) continue;
        GenerateCoversFromVertices(corners, side, defending, true);
        ++paths;
      }
  };
  runFrom(allyClusters, enemyClusters, Faction::Ally);
  runFrom(enemyClusters, allyClusters, Faction::Enemy);
  eng::log::info("PathCoverGenerator: Vygenerováno procedurálních krytů podél " + std::to_string(paths) +
                 " NavMesh cest.");
}

// Groups in one pass: a soldier joins a cluster whose running centre is within maxDistance, or
// starts a new one. With a reach of 15 and soldiers at x = 0, 10 and 20, the centre moves 0, 5, 10
// and one cluster results; in the order 0, 20, 10 there are two.
std::vector<eng::Vec3> PathCoverGenerator::GetTroopClusters(const std::vector<eng::Ref<SoldierWW1>>& soldiers,
                                                            float maxDistance) {
  struct Cluster {
    eng::Vec3 centroid{0};
    std::vector<eng::Vec3> members;
  };
  std::vector<Cluster> clusters;
  for (const eng::Ref<SoldierWW1>& ref : soldiers) {
    const SoldierWW1* soldier = ref.get();
    if (!soldier) continue;
    const eng::Vec3 p = soldier->transform().position();
    // The first cluster in reach, not the nearest: the grouping follows the list's order.
    const auto home = std::find_if(clusters.begin(), clusters.end(),
                                   [&](const Cluster& c) { return glm::length(p - c.centroid) <= maxDistance; });
    if (home == clusters.end()) {
      clusters.push_back({p, {p}});
      continue;
    }
    const float n = static_cast<float>(home->members.size());
    // Running mean; n is read before the push, so it is the number of members the old centre
    // stands for. A centre of 5 from two members and a new one at 20 become (5 * 2 + 20) / 3 = 10.
    home->centroid = (home->centroid * n + p) / (n + 1);
    home->members.push_back(p);
  }
  std::vector<eng::Vec3> out;
  out.reserve(clusters.size());
  // The mean can fall where nobody stands, such as inside an obstacle, so the member nearest to it
  // represents the cluster. Clusters start with one member, so this is a soldier's real position.
  for (const Cluster& c : clusters) out.push_back(GetNearestPoint(c.centroid, c.members));
  return out;
}

// Picks targets nearest first. With _GenerateAllRelevantClusterPaths off, that is the single
// nearest one at whatever distance; with it on, up to _MaxOpposingClustersPerCluster of those
// within _MaxClusterPathDistance. An empty result means there were no targets.
std::vector<int> PathCoverGenerator::GetRelevantTargetClusterIndices(const eng::Vec3& origin,
                                                                     const std::vector<eng::Vec3>& targets) const {
  std::vector<int> out;
  if (targets.empty()) return out;
  std::vector<std::pair<float, int>> byDistance;
  for (size_t i = 0; i < targets.size(); ++i) {
    const float d = glm::length(targets[i] - origin);
    if (_GenerateAllRelevantClusterPaths && d > _MaxClusterPathDistance) continue;
    // The original index travels with the distance, because sorting loses the position in targets
    // that the caller needs.
    byDistance.emplace_back(d, static_cast<int>(i));
  }
  // Equal distances keep the clusters' order, so a command repeats exactly.
  std::stable_sort(byDistance.begin(), byDistance.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  // A configured maximum of zero or less counts as 1.
  const size_t take = _GenerateAllRelevantClusterPaths ? static_cast<size_t>(std::max(1, _MaxOpposingClustersPerCluster))
                                                       : 1;
  for (size_t i = 0; i < byDistance.size() && i < take; ++i) out.push_back(byDistance[i].second);
  // Reached when the distance limit removed every target: with a limit of 60 and targets at 80 and
  // 95, the one at 80 is still used, so the cluster is not left without a path.
  if (out.empty()) out.push_back(GetNearestPointIndex(origin, targets));
  return out;
}

// Corners of the walk from start to end. When the mesh offers no route or only part of one,
// straight segments fill in, so the caller still gets a line to plan covers along.
std::vector<eng::Vec3> PathCoverGenerator::CalculateNavPathCorners(const eng::Vec3& start, const eng::Vec3& end) {
  eng::Vec3 from = start, to = end;
  // An end with no mesh within the snap distance keeps its given position.
  if (const auto hit = eng::NavMesh::nearestOnMesh(start, kClusterSnapDistance)) from = hit->position;
  if (const auto hit = eng::NavMesh::nearestOnMesh(end, kClusterSnapDistance)) to = hit->position;
  eng::NavPath path = eng::NavMesh::findPath(from, to);
  switch (path.status) {
    case eng::NavPathStatus::Complete: return std::move(path.corners);
    // A partial path stops short of the goal; adding the goal closes the gap with one straight
    // segment.
    case eng::NavPathStatus::Partial: path.corners.push_back(to); return std::move(path.corners);
    case eng::NavPathStatus::Invalid: break;
  }
  // No route at all: the straight line between the two ends, snapped where that worked.
  return {from, to};
}

// The strict comparison lets the earlier of two equally near points win. Returns -1 for an empty
// list, which a caller has to test before using it as an index.
int PathCoverGenerator::GetNearestPointIndex(const eng::Vec3& origin, const std::vector<eng::Vec3>& targets) {
  int best = -1;
  float bestDistance = std::numeric_limits<float>::infinity();
  for (size_t i = 0; i < targets.size(); ++i) {
    const float d = glm::length(targets[i] - origin);
    if (d < bestDistance) {
      bestDistance = d;
      best = static_cast<int>(i);
    }
  }
  return best;
}

// With no targets the origin itself comes back, so the result is always usable as a position.
eng::Vec3 PathCoverGenerator::GetNearestPoint(const eng::Vec3& origin, const std::vector<eng::Vec3>& targets) {
  const int i = GetNearestPointIndex(origin, targets);
  return i < 0 ? origin : targets[static_cast<size_t>(i)];
}

// Measured on the ground plane, so height differences do not count. For a segment from (0, 0) to
// (10, 0) in x and z and a point at (13, 4), t = 130 / 100 is clamped to 1, and the distance is
// that to the end point: the length of (3, 4), which is 5.
float PathCoverGenerator::DistancePointToSegment(const eng::Vec3& pPoint, const eng::Vec3& pSegmentStart,
                                                 const eng::Vec3& pSegmentEnd) {
  const eng::Vec3 segment = Flatten(pSegmentEnd - pSegmentStart);
  const eng::Vec3 toPoint = Flatten(pPoint - pSegmentStart);
  const float lengthSq = glm::dot(segment, segment);
  // A segment without horizontal length would divide by zero below; it is treated as a point.
  if (lengthSq <= 0) return glm::length(toPoint);
  const float t = std::clamp(glm::dot(toPoint, segment) / lengthSq, 0.0f, 1.0f);
  return glm::length(toPoint - segment * t);
}

// --- Debug paths and clearing -----------------------------------------------------------------------------------

void PathCoverGenerator::ClearOldDebugPaths() {
  eng::Object* root = runtime().findByName(kDebugRootName);
  if (!root) return;
  // In play the root lingers until the end of the frame; under its old name the paths drawn next would hang
  // under it and go with it.
  if (runtime().isPlaying()) root->setName(kOldDebugRootName);
  DestroyGenerated(root);
}

// Searches by type, so covers placed by hand go as well, not only those this generator spawned.
void PathCoverGenerator::ClearAllCovers() {
  const std::vector<CoverPosition*> found = runtime().findObjectsOfType<CoverPosition>();
  // Held by handle: outside play a destroyed object goes at once, and with it any cover point under it.
  std::vector<eng::Ref<eng::Object>> objects;
  objects.reserve(found.size());
  for (CoverPosition* c : found) objects.emplace_back(&c->object());
  for (const eng::Ref<eng::Object>& o : objects) DestroyGenerated(o.get());
  _NewlySpawnedCovers.clear();
  // The hub keeps its own lists of cover points, which would otherwise go on naming destroyed
  // objects. Without a hub only the scene is cleared.
  if (GameController* hub = GameController::_I.get()) {
    hub->_CoverPositions.clear();
    hub->_CoverPositionsEnemy.clear();
  }
  eng::log::info("PathCoverGenerator: Smazáno " + std::to_string(found.size()) + " krytů ze scény.");
}

// --- Counter-covers -----------------------------------------------------------------------------------------------

void PathCoverGenerator::GenerateCounterCovers(const std::vector<eng::Vec3>& pathVertices, Faction pathFaction,
                                               std::vector<eng::Ref<eng::Collider>>& disabledColliders,
                                               std::vector<eng::Vec3>& allKnownCovers) {
  // Each defending cover near the path gets one attempt: a spot shifted from it toward the nearest
  // path sample, hidden from it and turned to face it. If that spot fails a check, no other is
  // tried for this cover.
  if (pathVertices.size() < 2) return;
  // The attackers are the side that walks the path. A path faction other than Ally is handled as
  // Enemy, so the two sides are always opposed.
  const Faction counterSide = pathFaction == Faction::Ally ? Faction::Ally : Faction::Enemy;
  const Faction defenderSide = pathFaction == Faction::Ally ? Faction::Enemy : Faction::Ally;

  // Taken by handle: what the loop creates may move the hub's lists.
  std::vector<eng::Ref<CoverPosition>> defenders;
  for (CoverPosition* c : GetSceneCovers()) {
    if (c->_Faction != defenderSide) continue;
    // A cover listed twice is taken once, so it gets a single attempt and counts once in the log.
    if (std::none_of(defenders.begin(), defenders.end(), [c](const auto& d) { return d.get() == c; }))
      defenders.emplace_back(c);
  }
  if (defenders.empty()) return;

  const std::vector<eng::Vec3> samples = GetPathSamples(pathVertices);
  // With _MaxDistanceFromPath at 20, defenders up to 25 from their nearest sample take part.
  const float reach = kCounterCoverReach * _MaxDistanceFromPath;
  // With a spacing of 4, a back offset of 1 gives max(4, 3) = 4 and one of 2 gives 6. Before
  // snapping, the new spot is thus never nearer to its defender than the minimum spacing.
  const float ahead = std::max(_MinDistanceBetweenCovers, kCounterCoverBackOffsets * _CoverBackOffset);
  int created = 0;
  for (const eng::Ref<CoverPosition>& ref : defenders) {
    const CoverPosition* defender = ref.get();
    if (!defender) continue;
    const eng::Vec3 d = defender->transform().position();
    float distance = 0;
    const int nearest = GetNearestPathSampleIndex(d, samples, distance);
    if (nearest < 0 || distance > reach) continue;
    const eng::Vec3 toPath = horizontalDirection(d, samples[static_cast<size_t>(nearest)]);
    // A defender standing right on the sample has no direction toward the path, so there is no "in
    // front" to shift to.
    if (glm::dot(toPath, toPath) < kMinDirectionSq) continue;
    eng::Vec3 position;
    if (!SnapToGroundAndNavMesh(d + toPath * ahead, position)) continue;
    if (!IsFarEnoughFromKnownCovers(position, allKnownCovers)) continue;
    // Judged from the defender's position, not from the path: what matters is how well the ground
    // hides an attacker from this one cover.
    const CoverLevel level = GetCoverLevelFromPoint(position, d);
    if (!isLevel(level)) continue;
    const eng::Vec3 look = horizontalDirection(position, d);
    // Snapping can move the spot straight above or below the defender; with no direction to look
    // along, the identity rotation is used.
    eng::Quat facing = glm::dot(look, look) >= kMinDirectionSq ? eng::math::lookRotation(look, eng::math::kUp)
                                                                : eng::Quat(1, 0, 0, 0);
    if (_UseForwardClearanceRotation) {
      // Starts as the wanted facing. A failed search drops the spot only with
      // _RejectCoverIfForwardStillBlocked set; otherwise the cover is made with whatever resolved
      // then holds.
      eng::Quat resolved = facing;
      if (!TryResolveForwardClearanceRotation(position, level, facing, resolved) && _RejectCoverIfForwardStillBlocked)
        continue;
      facing = resolved;
    }
    InstantiateCover(position, level, counterSide, d, eng::Vec3(0), disabledColliders, facing);
    // The list belongs to the caller, so both the later defenders in this loop and the caller's
    // next steps keep their distance from this spot.
    allKnownCovers.push_back(position);
    ++created;
  }
  eng::log::info("Generated " + std::to_string(created) + " " + sideName(counterSide) + " counter-covers for " +
                 std::to_string(defenders.size()) + " " + sideName(defenderSide) + " covers.");
}

// --- Random fallback --------------------------------------------------------------------------------------------

void PathCoverGenerator::GenerateLegacyRandomCovers(const std::vector<eng::Vec3>& pathVertices,
                                                    const std::vector<eng::Vec3>& pathSamples, Faction pathFaction,
                                                    int /*defendingSoldierCount*/, bool isProcedural,
                                                    std::vector<eng::Ref<eng::Collider>>& disabledColliders,
                                                    std::vector<eng::Vec3>& allKnownCovers, int targetCovers) {
  // Draws random spots in a box around the path and keeps those that pass, until targetCovers
  // exist or _MaxCandidateAttempts draws are used up. Ending with fewer than asked for is a normal
  // outcome, and the log shows both numbers.
  int created = 0;
  // The bounds below start from front(), which needs at least one vertex.
  if (!pathVertices.empty() && targetCovers >= 1 && _MaxCandidateAttempts >= 1) {
    eng::Vec3 low = pathVertices.front(), high = pathVertices.front();
    for (const eng::Vec3& v : pathVertices) {
      low = glm::min(low, v);
      high = glm::max(high, v);
    }
    // Widened on x and z because a valid spot may lie beyond the outermost vertex. A path from x =
    // 0 to 50 with a limit of 20 is drawn from -20 to 70.
    low -= eng::Vec3(_MaxDistanceFromPath, 0, _MaxDistanceFromPath);
    high += eng::Vec3(_MaxDistanceFromPath, 0, _MaxDistanceFromPath);
    eng::Random& random = eng::Random::shared();
    for (int tries = 0; created < targetCovers && tries < _MaxCandidateAttempts; ++tries) {
      const float x = random.rangeClosed(low.x, high.x);
      const float z = random.rangeClosed(low.z, high.z);
      // The height is only a starting value, that of the highest vertex; the snap below supplies
      // the real one.
      const eng::Vec3 raw(x, high.y, z);
      // Stays infinite when the path has a single vertex, so each draw then fails the distance
      // test.
      float d = std::numeric_limits<float>::infinity();
      for (size_t i = 0; i + 1 < pathVertices.size(); ++i)
        d = std::min(d, DistancePointToSegment(raw, pathVertices[i], pathVertices[i + 1]));
      // Keeps a band on either side of the path: with limits of 5 and 20, spots 3 or 22 away are
      // refused. The arithmetic tests come before the snap and the sight lines, which query the
      // world.
      if (d < _MinDistanceFromPath || d > _MaxDistanceFromPath) continue;
      if (!IsFarEnoughFromKnownCovers(raw, allKnownCovers)) continue;
      eng::Vec3 position;
      if (!SnapToGroundAndNavMesh(raw, position)) continue;
      eng::Vec3 nearestSample, pathDirection;
      const CoverLevel level = GetCoverLevelAgainstPath(position, pathSamples, nearestSample, pathDirection);
      if (!isLevel(level)) continue;
      // A procedural run gives each cover to a side by an even draw; an authored path gives it to
      // the side that does not walk it.
      const Faction side = isProcedural ? (random.value01() > 0.5f ? Faction::Ally : Faction::Enemy)
                                        : (pathFaction == Faction::Ally ? Faction::Enemy : Faction::Ally);
      // This overload works out the rotation itself, toward the nearest path sample.
      InstantiateCover(position, level, side, nearestSample, pathDirection, disabledColliders);
      allKnownCovers.push_back(position);
      ++created;
    }
  }
  eng::log::info("PathCoverGenerator: Legacy random fallback vytvořil " + std::to_string(created) + "/" +
                 std::to_string(targetCovers) + " coverů.");
}

// --- Cover levels ---------------------------------------------------------------------------------------------------

CoverLevel PathCoverGenerator::GetCoverLevelAgainstPath(const eng::Vec3& coverPosition,
                                                        const std::vector<eng::Vec3>& pathSamples,
                                                        eng::Vec3& nearestSample, eng::Vec3& pathDirection) const {
  // Both output values are filled before the distance check, so the caller gets them even when the
  // result is None. Without a nearest sample they are zero vectors.
  float distance = 0;
  const int nearest = GetNearestPathSampleIndex(coverPosition, pathSamples, distance);
  nearestSample = nearest < 0 ? eng::Vec3(0) : pathSamples[static_cast<size_t>(nearest)];
  pathDirection = eng::Vec3(0);
  if (nearest >= 0 && pathSamples.size() >= 2) {
    // The last sample has no successor, so it borrows the segment before it: of 5 samples, nearest
    // 4 becomes 3 and the direction runs from 3 to 4.
    const size_t i = std::min(static_cast<size_t>(nearest), pathSamples.size() - 2);
    pathDirection = horizontalDirection(pathSamples[i], pathSamples[i + 1]);
  }
  // The spot is too far for any sight line to matter: skip them.
  if (nearest < 0 || distance > _MaxDistanceFromPath) return CoverLevel::None;

  eng::PhysicsWorld& world = eng::PhysicsWorld::of(runtime());
  const float heights[3] = {kPathSeenHigh, kPathSeenMiddle, kPathSeenLow};
  // Gathered over all samples in range: one clear line from a single sample is enough to expose a
  // height, and once all three are exposed the loop can stop.
  bool seen[3] = {false, false, false};
  for (const eng::Vec3& sample : pathSamples) {
    if (seen[0] && seen[1] && seen[2]) break;
    if (glm::length(sample - coverPosition) > _VisibilityCheckDistance) continue;
    const eng::Vec3 eye = raised(sample, _RaycastStartHeight);
    for (int h = 0; h < 3; ++h)
      if (!seen[h])
        seen[h] = !world.linecast(eye, raised(coverPosition, heights[h]), _ObstacleLayerMask,
                                  eng::QueryTriggers::Ignore);
  }
  // The greatest hidden height decides, so the order matters: seen at 3 but not at 2.2 gives
  // Crouch, whatever the lowest line found.
  if (!seen[0]) return CoverLevel::Standing;
  if (!seen[1]) return CoverLevel::Crouch;
  if (!seen[2]) return CoverLevel::Prone;
  return CoverLevel::None;
}

// The same idea for a single viewer, but with the configured eye heights. It tests from the
// tallest posture down and stops at the first one hidden, so the lower lines are often not cast.
CoverLevel PathCoverGenerator::GetCoverLevelFromPoint(const eng::Vec3& coverPosition,
                                                      const eng::Vec3& viewerPosition) const {
  eng::PhysicsWorld& world = eng::PhysicsWorld::of(runtime());
  const eng::Vec3 from = raised(viewerPosition, _RaycastStartHeight);
  const auto hidden = [&](float eyeHeight) {
    return world.linecast(from, raised(coverPosition, eyeHeight), _ObstacleLayerMask, eng::QueryTriggers::Ignore)
        .has_value();
  };
  if (hidden(_StandingEyeHeight)) return CoverLevel::Standing;
  if (hidden(_CrouchEyeHeight)) return CoverLevel::Crouch;
  if (hidden(_ProneEyeHeight)) return CoverLevel::Prone;
  return CoverLevel::None;
}

// Derives the facing from the look-at point and passes it to the overload that takes a rotation. A
// target straight above or below gives no horizontal direction, so the cover keeps the identity
// rotation.
eng::Object* PathCoverGenerator::InstantiateCover(const eng::Vec3& position, CoverLevel level, Faction faction,
                                                  const eng::Vec3& lookAtTarget, const eng::Vec3& pathDirection,
                                                  std::vector<eng::Ref<eng::Collider>>& disabledColliders) {
  const eng::Vec3 look = horizontalDirection(position, lookAtTarget);
  const eng::Quat facing =
      glm::dot(look, look) > kMinDirectionSq ? eng::math::lookRotation(look, eng::math::kUp) : eng::Quat(1, 0, 0, 0);
  return InstantiateCover(position, level, faction, lookAtTarget, pathDirection, disabledColliders, facing);
}

}  // namespace game
