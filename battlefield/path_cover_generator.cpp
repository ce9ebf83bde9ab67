/*
 * Turns a walked path into cover points for the side facing it. A command fetches a way, its
 * points become vertices, and GenerateCoversFromVertices switches off colliders that would disturb
 * the queries, samples the path, works out how many covers to make, and then either spawns the
 * best spots behind obstacles or takes the random route. The list of known positions runs through
 * the whole of it and grows with each accepted point, so later points keep their distance. The
 * colliders come back on when the run ends.
 */
#include "battlefield/path_cover_generator.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <unordered_set>

#include "battlefield/cover_position.hpp"
#include "battlefield/way.hpp"
#include "battlefield/way_point.hpp"
#include "battlefield/way_points_manager.hpp"
#include "core/faction_controller.hpp"
#include "core/game_controller.hpp"
#include "engine/base/log.hpp"
#include "engine/base/random.hpp"
#include "engine/content/binder.hpp"
#include "engine/content/instantiate.hpp"
#include "engine/nav/nav_mesh.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/render/debug_lines.hpp"
#include "engine/render/line_renderer.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh_holder.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/runtime/runtime.hpp"
#include "units/soldier_ww1.hpp"

namespace game {

using GlobalEnums::Faction;

namespace {

// Each pair is a height above the point and a length of ray downward. Here 500 up and 1000 long
// reaches 500 below the point; the ground pair reaches 300 below and the mesh pair 100.
constexpr float kSampleSnapRise = 500;
constexpr float kSampleSnapLength = 1000;
constexpr float kGroundSnapRise = 200;
constexpr float kGroundSnapLength = 500;
constexpr float kMeshSnapRise = 100;
constexpr float kMeshSnapLength = 200;
constexpr float kMinSegmentLength = 0.01f;
constexpr float kEndSampleTolerance = 0.1f;
constexpr float kSearchBoxHeight = 125;
constexpr float kSearchBoxSlack = 5;
constexpr float kMinObstacleWidth = 0.25f;

const eng::Vec3 kDown{0, -1, 0};
const eng::Color kAllyPathColor{0, 0.6f, 1, 0.75f};
const eng::Color kEnemyPathColor{1, 0, 0, 0.75f};
const eng::Color kThreatLinkColor{1, 0, 1, 1};
const eng::Color kObstacleLinkColor{0, 1, 0, 1};

const char* sideName(Faction f) {
  switch (f) {
    case Faction::Ally: return "Ally";
    case Faction::Enemy: return "Enemy";
    case Faction::Neutral: break;
  }
  return "Neutral";
}

const char* levelName(CoverLevel level) {
  switch (level) {
    case CoverLevel::Standing: return "standing";
    case CoverLevel::Crouch: return "crouching";
    case CoverLevel::Prone: return "prone";
    case CoverLevel::None: break;
  }
  return "none";
}

// Neutral has no opponent of its own and comes out as Ally.
Faction otherSide(Faction f) { return f == Faction::Ally ? Faction::Enemy : Faction::Ally; }

float horizontalDistance(const eng::Vec3& a, const eng::Vec3& b) {
  const float dx = a.x - b.x, dz = a.z - b.z;
  return std::sqrt(dx * dx + dz * dz);
}

// Switches the colliders a run switched off back on when the run ends, however it ends.
class ColliderRestore {
 public:
  explicit ColliderRestore(const std::vector<eng::Ref<eng::Collider>>& colliders) : colliders_(colliders) {}
  ~ColliderRestore() { PathCoverGenerator::RestoreColliders(colliders_); }
  // A copy would switch the same colliders on at its own, earlier end, in the middle of the run.
  ColliderRestore(const ColliderRestore&) = delete;
  ColliderRestore& operator=(const ColliderRestore&) = delete;

 private:
  // A reference, not a copy: covers spawned later in the run add their colliders to the same list
  // and must be restored with the rest. The list has to outlive this object.
  const std::vector<eng::Ref<eng::Collider>>& colliders_;
};

// Every enabled, solid collider on the object and its active descendants goes off and into the list.
void switchOffColliders(const eng::Object& o, std::vector<eng::Ref<eng::Collider>>& out) {
  for (eng::Collider* c : o.getComponentsInChildren<eng::Collider>()) {
    // Leaving out colliders that are already off keeps the restore honest: one that was off before
    // the run stays off after it, and an object visited twice adds nothing the second time.
    if (!c->enabled() || c->isTrigger()) continue;
    c->setEnabled(false);
    out.emplace_back(c);
  }
}

// Made at first use and then shared by all path lines.
std::shared_ptr<eng::Material> pathLineMaterial() {
  // The engine keeps no list of shaders to look the path shader up in; the name is all a renderer needs.
  static const std::shared_ptr<eng::Material> material = std::make_shared<eng::Material>(WayPoint::kLineShader);
  return material;
}

}  // namespace

// --- Commands ------------------------------------------------------------------------------------------------

void PathCoverGenerator::GenerateCoversForActiveAllyPath() {
  const WayPointsManager* manager = WayPointsManager::_I.get();
  if (!manager) return;
  const int index = manager->_ActiveAllyWayIndex;
  // An index outside the list means no way is active, and the command does nothing; an empty slot
  // inside it is caught by GenerateCoversForPath.
  if (index < 0 || index >= static_cast<int>(manager->_Ways.size())) return;
  GenerateCoversForPath(manager->_Ways[static_cast<size_t>(index)].get());
}

void PathCoverGenerator::GenerateCoversForActiveEnemyPath() {
  const WayPointsManager* manager = WayPointsManager::_I.get();
  if (!manager) return;
  const int index = manager->_ActiveEnemyWayIndex;
  if (index < 0 || index >= static_cast<int>(manager->_Ways.size())) return;
  GenerateCoversForPath(manager->_Ways[static_cast<size_t>(index)].get());
}

void PathCoverGenerator::GenerateCoversForPath(Way* pWay) {
  if (!pWay) return;
  // The list holds the covers of the latest run on a way. It is emptied before the point count is
  // checked, so a way too short to use still leaves it empty.
  _NewlySpawnedCovers.clear();
  if (pWay->_WayPoints.size() < 2) return;
  std::vector<eng::Vec3> vertices;
  vertices.reserve(pWay->_WayPoints.size());
  // Points that no longer exist are skipped, so fewer than two vertices may remain; the next
  // method checks the count again for that reason.
  for (const eng::Ref<WayPoint>& p : pWay->_WayPoints)
    if (const WayPoint* point = p.get()) vertices.push_back(point->transform().position());
  // An FPS way is walked by the opposing side's units as far as cover goes.
  const Faction pathSide = pWay->_WayType == WayType::Ally ? Faction::Ally : Faction::Enemy;
  // The covers are for the side opposite the path's, so it is that side's soldiers who raise the
  // target.
  GenerateCoversFromVertices(vertices, pathSide, GetSoldierCount(otherSide(pathSide)), false);
}

void PathCoverGenerator::GenerateCoversFromVertices(const std::vector<eng::Vec3>& pathVertices, Faction pathFaction,
                                                    int defendingSoldierCount, bool isProcedural) {
  if (pathVertices.size() < 2) return;
  // Lets each run warn afresh, once for each kind of cover that has no template.
  missingTemplateReported_.fill(false);
  DrawDebugPath(pathVertices, pathFaction);

  std::vector<eng::Ref<eng::Collider>> disabled = DisableInterferingColliders();
  // Must be declared after the list: locals are destroyed in reverse order, so the restore runs
  // while the list still exists. It also covers the early return below.
  const ColliderRestore restore(disabled);

  const std::vector<eng::Vec3> samples = GetPathSamples(pathVertices);
  if (samples.size() < 2) return;
  // Taken before anything is spawned, and then passed by reference to the spawning steps, which
  // add to it.
  std::vector<eng::Vec3> known = GetAllCoverPositions();

  const float length = GetPathLength(pathVertices);
  // With 2 covers per 10 m and 0.5 per soldier, 95 m and 5 defenders give 19 + 2.5 = 21.5, rounded
  // up to 22.
  int target = static_cast<int>(std::ceil(length / 10 * _CoversPer10Metres +
                                          _CoversPerSoldier * static_cast<float>(defendingSoldierCount)));
  // Reached when both rates are 0 or cancel out: one cover for each 30 m begun, but at least four.
  // A path of 60 m gets 4, one of 300 m gets 10.
  if (target <= 0) target = std::max(4, static_cast<int>(std::ceil(length / 30)));

  if (_UseObstacleDrivenGeneration) {
    const Faction coverSide = otherSide(pathFaction);
    const std::vector<CoverCandidate> candidates =
        GenerateObstacleDrivenCandidates(pathVertices, samples, pathFaction, coverSide, known);
    // Appends the new points to the known list, so the counter covers made afterwards stay clear
    // of them.
    const int created = SpawnBestCandidates(candidates, target, known, disabled);
    eng::log::info(std::string("PathCoverGenerator: Obstacle-driven path ") + sideName(pathFaction) +
                   ". Kandidátů " + std::to_string(candidates.size()) + ", cíl " + std::to_string(target) +
                   ", vytvořeno " + std::to_string(created) + ".");
    if (_GenerateCounterCovers) GenerateCounterCovers(pathVertices, pathFaction, disabled, known);
  } else {
    GenerateLegacyRandomCovers(pathVertices, samples, pathFaction, defendingSoldierCount, isProcedural, disabled,
                               known, target);
  }
}

// --- Counting and finding ------------------------------------------------------------------------------------

bool PathCoverGenerator::useHub() const { return GameController::_I && runtime().isPlaying(); }

int PathCoverGenerator::GetSoldierCount(Faction faction) const {
  // The hub answers for the two fighting sides only. Neutral units, or a side whose controller is
  // absent, are counted by walking the scene below.
  if (useHub() && faction != Faction::Neutral) {
    const GameController& hub = *GameController::_I;
    if (const FactionController* side = faction == Faction::Ally ? hub.Ally() : hub.Enemy())
      return static_cast<int>(side->_FactionSoldiersWW1.size());
  }
  int count = 0;
  for (const SoldierWW1* s : runtime().findObjectsOfType<SoldierWW1>())
    if (s->_Faction == faction) ++count;
  return count;
}

std::vector<CoverPosition*> PathCoverGenerator::GetSceneCovers() const {
  if (!useHub()) return runtime().findObjectsOfType<CoverPosition>();
  const GameController& hub = *GameController::_I;
  std::vector<CoverPosition*> out;
  // The same cover can be listed twice here. Callers cope: GetAllCoverPositions drops equal
  // positions, and switching off a collider that is already off is skipped.
  for (const auto* list : {&hub._CoverPositions, &hub._CoverPositionsEnemy, &_NewlySpawnedCovers})
    for (const eng::Ref<CoverPosition>& ref : *list)
      if (CoverPosition* c = ref.get()) out.push_back(c);
  return out;
}

std::vector<eng::Vec3> PathCoverGenerator::GetAllCoverPositions() const {
  std::vector<eng::Vec3> out;
  for (const CoverPosition* c : GetSceneCovers()) {
    const eng::Vec3 p = c->transform().position();
    // An exact comparison, meant for the same cover listed twice; two covers a centimetre apart
    // both stay.
    if (std::find(out.begin(), out.end(), p) == out.end()) out.push_back(p);
  }
  return out;
}

// --- Path samples ----------------------------------------------------------------------------------------------

eng::Vec3 PathCoverGenerator::snapHeight(const eng::Vec3& p) const {
  const auto hit = eng::PhysicsWorld::of(runtime()).raycast(p + eng::Vec3(0, kSampleSnapRise, 0), kDown,
                                                            kSampleSnapLength, _TerrainLayerMask,
                                                            eng::QueryTriggers::Ignore);
  // Only the height is taken from the hit. Where no terrain is found the point is kept as it came,
  // so a sample is never lost here.
  return hit ? eng::Vec3(p.x, hit->point.y, p.z) : p;
}

// Walks the path and drops a point at equal steps, carrying the remainder over corners. With an
// interval of 4 and segments of 10 and 5, samples fall at 0, 4 and 8; the 2 left over put the next
// one 2 into the second segment, and the end, 3 further on, gets its own. Fewer than two vertices
// or a bad interval give an empty list.
std::vector<eng::Vec3> PathCoverGenerator::GetPathSamples(const std::vector<eng::Vec3>& pathVertices) const {
  std::vector<eng::Vec3> samples;
  if (pathVertices.size() < 2) return samples;
  // Written as a negation so that NaN is refused along with zero and negative values; a step of
  // zero would keep the inner loop from ending.
  if (!(_PathSampleInterval > 0)) {
    eng::log::warn(kBadIntervalWarning);
    return samples;
  }
  const float interval = _PathSampleInterval;
  samples.push_back(snapHeight(pathVertices.front()));
  float carry = 0;  // length walked since the last sample
  for (size_t i = 0; i + 1 < pathVertices.size(); ++i) {
    const eng::Vec3 a = pathVertices[i], b = pathVertices[i + 1];
    const float length = glm::length(b - a);
    // Keeps the division by the length below away from zero when two points coincide.
    if (length < kMinSegmentLength) continue;
    // Distances counted from the first one rather than added up, so that a tiny interval still moves on.
    const float first = interval - carry;
    float last = -1;
    for (int k = 0;; ++k) {
      const float d = first + static_cast<float>(k) * interval;
      if (d > length) break;
      samples.push_back(snapHeight(a + (b - a) * (d / length)));
      last = d;
    }
    // If the segment was too short for a sample, its whole length joins the remainder: with an
    // interval of 4, a segment of 3 leaves 3, and the next sample comes 1 into the following
    // segment.
    carry = std::max(0.0f, last >= 0 ? length - last : carry + length);
  }
  // Closes the path at its true end, unless the last regular sample already lies within 10 cm of
  // it.
  if (glm::length(samples.back() - pathVertices.back()) > kEndSampleTolerance)
    samples.push_back(snapHeight(pathVertices.back()));
  return samples;
}

// Ignores height, so an obstacle on a slope is matched by its place on the map. On a tie the
// earlier sample wins; with no samples the result is -1 and the distance stays infinite, which the
// caller tests for.
int PathCoverGenerator::GetNearestPathSampleIndex(const eng::Vec3& pos, const std::vector<eng::Vec3>& samples,
                                                  float& minDistance) {
  int best = -1;
  minDistance = std::numeric_limits<float>::infinity();
  for (size_t i = 0; i < samples.size(); ++i) {
    const float d = horizontalDistance(pos, samples[i]);
    if (d < minDistance) {
      minDistance = d;
      best = static_cast<int>(i);
    }
  }
  return best;
}

// Measured on the raw vertices, height included, so the cover target does not depend on the
// sampling interval or the terrain.
float PathCoverGenerator::GetPathLength(const std::vector<eng::Vec3>& pathVertices) {
  float length = 0;
  for (size_t i = 0; i + 1 < pathVertices.size(); ++i) length += glm::length(pathVertices[i + 1] - pathVertices[i]);
  return length;
}

// --- Obstacle scan ---------------------------------------------------------------------------------------------

eng::Bounds PathCoverGenerator::MakePathBounds(const std::vector<eng::Vec3>& samples, float margin) {
  if (samples.empty()) return {};
  eng::Bounds box(samples.front(), eng::Vec3(1));
  for (const eng::Vec3& s : samples) box.encapsulate(s);
  // Widens the box on both sides of each axis, and by 125 in height, so that obstacles well above
  // or below the path are still found.
  const eng::Vec3 widen(margin, kSearchBoxHeight, margin);
  box.setMinMax(box.min() - widen, box.max() + widen);
  return box;
}

// Finds obstacles near the path with one box query, drops the unusable ones and lets
// GenerateCandidatesForObstacle fill the list for the rest. The result is sorted from best to
// worst, which SpawnBestCandidates relies on when it stops at its target.
std::vector<PathCoverGenerator::CoverCandidate> PathCoverGenerator::GenerateObstacleDrivenCandidates(
    const std::vector<eng::Vec3>& /*pathVertices*/, const std::vector<eng::Vec3>& pathSamples, Faction pathFaction,
    Faction coverFaction, const std::vector<eng::Vec3>& knownCovers) {
  std::vector<CoverCandidate> candidates;
  if (pathSamples.empty()) return candidates;
  const float margin = _ObstacleSearchRadiusFromPath + _MaxDistanceFromPath + kSearchBoxSlack;
  const eng::Bounds box = MakePathBounds(pathSamples, margin);
  const std::vector<eng::Collider*> found = eng::PhysicsWorld::of(runtime()).overlapBox(
      box.center, box.extents, eng::Quat(1, 0, 0, 0), _ObstacleLayerMask, eng::QueryTriggers::Ignore);
  std::unordered_set<const eng::Collider*> visited;  // membership only; the walk keeps the physics order
  const int lookBehind = std::max(1, _ThreatLookBehindSamples);
  for (eng::Collider* obstacle : found) {
    // Insertion fails for a collider already seen, so one that the query reports twice is handled
    // once.
    if (!obstacle || !visited.insert(obstacle).second) continue;
    if (!IsUsableObstacle(obstacle)) continue;
    float distance = 0;
    const int nearest = GetNearestPathSampleIndex(obstacle->bounds().center, pathSamples, distance);
    // The box spans the whole path, so around a bend it takes in obstacles far from the line
    // itself; this test removes them. An obstacle is measured from the centre of its bounds.
    if (nearest < 0 || distance > _ObstacleSearchRadiusFromPath) continue;
    if (_RejectEndpointCaps && IsInsideEndpointCaps(nearest, pathSamples, pathFaction, coverFaction)) continue;
    const eng::Vec3& nearestPoint = pathSamples[static_cast<size_t>(nearest)];
    // The threat is taken to come along the path from its start: for sample 10 and a look-behind
    // of 3 it stands at sample 7. Near the start it is held at sample 0.
    const eng::Vec3& threat = pathSamples[static_cast<size_t>(std::max(0, nearest - lookBehind))];
    GenerateCandidatesForObstacle(*obstacle, pathSamples, nearest, threat, nearestPoint, coverFaction, knownCovers,
                                  candidates);
  }
  // Equal scores keep the order of the scan, so a run repeats exactly.
  std::stable_sort(candidates.begin(), candidates.end(),
                   [](const CoverCandidate& a, const CoverCandidate& b) { return a.score > b.score; });
  return candidates;
}

bool PathCoverGenerator::IsUsableObstacle(const eng::Collider* collider) const {
  if (!collider) return false;
  const eng::Vec3 size = collider->bounds().size();
  // One wide side is enough: a wall 0.2 thick and 6 long passes, while a pole 0.2 by 0.2 does not.
  return size.y >= _MinObstacleHeight && (size.x >= kMinObstacleWidth || size.z >= kMinObstacleWidth);
}

// Tells whether an obstacle lies too near an end of the path, measured along the samples rather
// than straight across. With samples 5 apart, index 2 is 10 from the start, inside a trim distance
// of 12.
bool PathCoverGenerator::IsInsideEndpointCaps(int sampleIndex, const std::vector<eng::Vec3>& samples,
                                              Faction pathFaction, Faction coverFaction) const {
  if (samples.size() < 2) return false;
  const size_t at = static_cast<size_t>(std::clamp(sampleIndex, 0, static_cast<int>(samples.size()) - 1));
  float fromStart = 0, toEnd = 0;
  for (size_t i = 0; i < at; ++i) fromStart += glm::length(samples[i + 1] - samples[i]);
  for (size_t i = at; i + 1 < samples.size(); ++i) toEnd += glm::length(samples[i + 1] - samples[i]);
  // Without regard to sides both ends are trimmed. Otherwise only one is: the end of the path for
  // covers of the path's own side, its start for covers of the other side.
  if (!_UseFactionAwareEndpointTrim) return fromStart < _EndpointTrimDistance || toEnd < _EndpointTrimDistance;
  return coverFaction == pathFaction ? toEnd < _EndpointTrimDistance : fromStart < _EndpointTrimDistance;
}

CoverLevel PathCoverGenerator::GetPreferredLevelForObstacle(const eng::Collider* obstacle) const {
  if (!obstacle) return CoverLevel::None;
  const float height = obstacle->bounds().size().y;
  // The tests have to run from tallest to lowest, since a tall obstacle also meets the lower
  // limits. A height equal to a limit counts as reaching it.
  if (height >= _MinStandingCoverObstacleHeight) return CoverLevel::Standing;
  if (height >= _MinCrouchCoverObstacleHeight) return CoverLevel::Crouch;
  if (height >= _MinProneCoverObstacleHeight) return CoverLevel::Prone;
  return CoverLevel::None;
}

// --- Snapping and spacing --------------------------------------------------------------------------------------

bool PathCoverGenerator::SnapToGroundAndNavMesh(const eng::Vec3& raw, eng::Vec3& result) const {
  // On failure the caller is left with the raw position, so the return value has to be checked
  // before the result is used.
  result = raw;
  eng::PhysicsWorld& world = eng::PhysicsWorld::of(runtime());
  const auto ground = world.raycast(raw + eng::Vec3(0, kGroundSnapRise, 0), kDown, kGroundSnapLength,
                                    _TerrainLayerMask, eng::QueryTriggers::Ignore);
  if (!ground) return false;
  // The nearest mesh point can lie to the side of the spot asked for, up to the snap distance,
  // which is why callers test reach and spacing on the result and not on the raw position.
  const auto onMesh = eng::NavMesh::nearestOnMesh(ground->point, _NavMeshSnapDistance);
  if (!onMesh) return false;
  result = onMesh->position;
  // The mesh only approximates the ground, so a second ray sets the height back on the terrain
  // under the new spot. If it misses, the mesh height stands.
  const auto settle = world.raycast(result + eng::Vec3(0, kMeshSnapRise, 0), kDown, kMeshSnapLength,
                                    _TerrainLayerMask, eng::QueryTriggers::Ignore);
  if (settle) result.y = settle->point.y;
  return true;
}

// Compares map distance only, so two covers above one another count as close. A distance exactly
// equal to the minimum is accepted.
bool PathCoverGenerator::IsFarEnoughFromKnownCovers(const eng::Vec3& pos, const std::vector<eng::Vec3>& known) const {
  for (const eng::Vec3& k : known)
    if (horizontalDistance(pos, k) < _MinDistanceBetweenCovers) return false;
  return true;
}

// --- Spawning --------------------------------------------------------------------------------------------------

int PathCoverGenerator::SpawnBestCandidates(const std::vector<CoverCandidate>& candidates, int targetCovers,
                                            std::vector<eng::Vec3>& allKnownCovers,
                                            std::vector<eng::Ref<eng::Collider>>& disabledColliders) {
  if (targetCovers < 1 || candidates.empty()) return 0;
  int created = 0;
  // Takes candidates in the order given, so they must arrive sorted by score.
  for (const CoverCandidate& c : candidates) {
    if (created >= targetCovers) break;
    // Tested again although each candidate passed it when made: points accepted since then are in
    // the list too. Of two spots behind one wall, 1 m apart with a minimum of 3, the better one is
    // taken and the other dropped.
    if (!IsFarEnoughFromKnownCovers(c.position, allKnownCovers)) continue;
    InstantiateCover(c.position, c.level, c.faction, eng::Vec3(0), eng::Vec3(0), disabledColliders, c.rotation);
    // Done whether or not an object was made, so the count and the spacing do not depend on which
    // templates are set.
    allKnownCovers.push_back(c.position);
    ++created;
    if (!_DrawDebugObstacleLinks) continue;
    eng::drawDebugLine(c.position + eng::Vec3(0, 0.4f, 0), c.threatPoint + eng::Vec3(0, _ThreatEyeHeight, 0),
                       kThreatLinkColor, kDebugLineSeconds);
    if (const eng::Collider* obstacle = c.obstacle.get())
      eng::drawDebugLine(c.position + eng::Vec3(0, 0.2f, 0), obstacle->bounds().center, kObstacleLinkColor,
                         kDebugLineSeconds);
  }
  return created;
}

// Any side other than Ally gets the Enemy templates, Neutral included.
eng::Object* PathCoverGenerator::templateFor(Faction faction, CoverLevel level) const {
  const bool ally = faction == Faction::Ally;
  switch (level) {
    case CoverLevel::Standing: return (ally ? _AllyCoverStandingTemplate : _EnemyCoverStandingTemplate).get();
    case CoverLevel::Crouch: return (ally ? _AllyCoverCrouchingTemplate : _EnemyCoverCrouchingTemplate).get();
    case CoverLevel::Prone: return (ally ? _AllyCoverProneTemplate : _EnemyCoverProneTemplate).get();
    case CoverLevel::None: break;
  }
  return nullptr;
}

eng::Object* PathCoverGenerator::InstantiateCover(const eng::Vec3& position, CoverLevel level, Faction faction,
                                                  const eng::Vec3& /*lookAtTarget*/,
                                                  const eng::Vec3& /*pathDirection*/,
                                                  std::vector<eng::Ref<eng::Collider>>& disabledColliders,
                                                  const eng::Quat& explicitRotation) {
  // Turns away None and any value outside the enum, which also keeps the slot computed below
  // within the array of warnings.
  if (level != CoverLevel::Prone && level != CoverLevel::Crouch && level != CoverLevel::Standing) return nullptr;
  const eng::Object* source = templateFor(faction, level);
  if (!source) {
    // The point still counts and still keeps others away, so say once why it is not in the scene.
    const size_t slot = (faction == Faction::Ally ? 0u : 3u) + static_cast<size_t>(level) - 1;
    // The Ally kinds fill slots 0 to 2 and the others 3 to 5; crouching on the Enemy side is 3 + 2
    // - 1 = 4.
    if (!missingTemplateReported_[slot]) {
      missingTemplateReported_[slot] = true;
      eng::log::warn(std::string("PathCoverGenerator: no ") + (faction == Faction::Ally ? "Ally" : "Enemy") + " " +
                     levelName(level) + " cover template is set; such cover points are counted but not created");
    }
    return nullptr;
  }
  eng::Object* cover = eng::instantiate(*source, position, explicitRotation);
  if (!cover) return nullptr;
  // Recorded so that GetSceneCovers reports the cover in play from now on, even if the hub's lists
  // do not hold it yet.
  if (CoverPosition* point = cover->getComponent<CoverPosition>()) _NewlySpawnedCovers.emplace_back(point);
  // The new cover's colliders go off at once, or the space checks and rays for later covers in
  // this run could hit them. They join the caller's list and come back on with the others.
  switchOffColliders(*cover, disabledColliders);
  return cover;
}

// --- Colliders -------------------------------------------------------------------------------------------------

std::vector<eng::Ref<eng::Collider>> PathCoverGenerator::DisableInterferingColliders() const {
  std::vector<eng::Ref<eng::Collider>> out;
  if (const WayPointsManager* manager = WayPointsManager::_I.get()) {
    if (runtime().isPlaying()) {
      for (const std::shared_ptr<Way>& way : manager->_Ways)
        if (way)
          for (const eng::Ref<WayPoint>& p : way->_WayPoints)
            if (const WayPoint* point = p.get()) switchOffColliders(point->object(), out);
    } else {
      // Points join their way on their first frame, so outside play the ways hold none yet.
      for (const WayPoint* point : runtime().findObjectsOfType<WayPoint>()) switchOffColliders(point->object(), out);
    }
  }
  // Existing covers are switched off whether or not there is a way manager, because they would
  // otherwise stand in the queries for new ones.
  for (const CoverPosition* c : GetSceneCovers()) switchOffColliders(c->object(), out);
  return out;
}

// Switches on whatever it is given without asking for its former state, so the list may hold only
// colliders that were enabled before. Those destroyed in the meantime are skipped.
void PathCoverGenerator::RestoreColliders(const std::vector<eng::Ref<eng::Collider>>& colliders) {
  for (const eng::Ref<eng::Collider>& ref : colliders)
    if (eng::Collider* c = ref.get()) c->setEnabled(true);
}

// --- Debug drawing ---------------------------------------------------------------------------------------------

void PathCoverGenerator::DrawDebugPath(const std::vector<eng::Vec3>& pathVertices, Faction faction) const {
  if (!_DrawDebugPaths) return;
  eng::Runtime& rt = runtime();
  // One root is found again by name and shared, so the drawings of several runs gather under a
  // single object.
  eng::Object* root = rt.findByName(kDebugRootName);
  if (!root) root = rt.createObject(kDebugRootName);
  // A random number sets apart the names of paths drawn for the same side; two may still coincide,
  // so the name is no key.
  const int id = eng::Random::shared().rangeIncl(1000, 9998);
  eng::Object* path = rt.createObject(std::string("Path_") + sideName(faction) + "_" + std::to_string(id), root);
  auto* line = path->addComponent<eng::LineRenderer>();
  line->useWorldSpace = true;
  line->startWidth = line->endWidth = 0.5f;
  line->setSharedMaterial(pathLineMaterial());
  line->startColor = line->endColor = faction == Faction::Ally ? kAllyPathColor : kEnemyPathColor;
  // The line joins the raw vertices and can cut through hills, while the spheres below sit on the
  // snapped samples.
  line->setPositions(pathVertices);
  // A bad interval is the run's to report; the spheres then have nothing to mark.
  if (!_DrawDebugPathSamples || !(_PathSampleInterval > 0)) return;
  const std::shared_ptr<eng::Mesh> sphere = eng::MeshHolder::builtIn("sphere");
  const std::vector<eng::Vec3> samples = GetPathSamples(pathVertices);
  for (size_t i = 0; i < samples.size(); ++i) {
    eng::Object* marker = rt.createObject("Sample_" + std::to_string(i), path);
    // Lifted by 0.25 so that a sphere 0.6 across stays mostly above the ground.
    marker->transform().setPosition(samples[i] + eng::Vec3(0, 0.25f, 0));
    marker->transform().setLocalScale(eng::Vec3(0.6f));
    marker->addComponent<eng::MeshHolder>()->setSharedMesh(sphere);
    marker->addComponent<eng::MeshRenderer>();
  }
}

void PathCoverGenerator::DestroyGenerated(eng::Object* object) const {
  if (!object) return;
  // In play the removal is left to the runtime's normal end-of-frame handling; outside play the
  // object is removed at once.
  if (runtime().isPlaying())
    runtime().destroy(object);
  else
    runtime().destroyNow(object);
}

eng::Vec3 PathCoverGenerator::Abs(const eng::Vec3& v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }

eng::Vec3 PathCoverGenerator::Flatten(const eng::Vec3& v) { return {v.x, 0, v.z}; }

void PathCoverGenerator::describe(eng::Binder<PathCoverGenerator>& b) {
  using G = PathCoverGenerator;
  // Ties each setting to a name for the binder. The four methods at the end take no arguments and
  // are registered as commands, so their names have to stay in step with whatever calls them by
  // name.
  b.base<eng::Component>()
      .field("_PathSampleInterval", &G::_PathSampleInterval)
      .field("_MinDistanceBetweenCovers", &G::_MinDistanceBetweenCovers)
      .field("_CoversPer10Metres", &G::_CoversPer10Metres)
      .field("_CoversPerSoldier", &G::_CoversPerSoldier)
      .field("_MaxDistanceFromPath", &G::_MaxDistanceFromPath)
      .field("_MinDistanceFromPath", &G::_MinDistanceFromPath)
      .field("_MaxCandidateAttempts", &G::_MaxCandidateAttempts)
      .field("_RaycastStartHeight", &G::_RaycastStartHeight)
      .field("_VisibilityCheckDistance", &G::_VisibilityCheckDistance)
      .field("_AllyCoverStandingTemplate", &G::_AllyCoverStandingTemplate)
      .field("_AllyCoverCrouchingTemplate", &G::_AllyCoverCrouchingTemplate)
      .field("_AllyCoverProneTemplate", &G::_AllyCoverProneTemplate)
      .field("_EnemyCoverStandingTemplate", &G::_EnemyCoverStandingTemplate)
      .field("_EnemyCoverCrouchingTemplate", &G::_EnemyCoverCrouchingTemplate)
      .field("_EnemyCoverProneTemplate", &G::_EnemyCoverProneTemplate)
      .field("_ObstacleLayerMask", &G::_ObstacleLayerMask)
      .field("_TerrainLayerMask", &G::_TerrainLayerMask)
      .field("_NavMeshSnapDistance", &G::_NavMeshSnapDistance)
      .field("_UseObstacleDrivenGeneration", &G::_UseObstacleDrivenGeneration)
      .field("_ObstacleSearchRadiusFromPath", &G::_ObstacleSearchRadiusFromPath)
      .field("_MinObstacleHeight", &G::_MinObstacleHeight)
      .field("_ObstacleSideSamples", &G::_ObstacleSideSamples)
      .field("_ObstacleSideSampleSpacing", &G::_ObstacleSideSampleSpacing)
      .field("_ThreatLookBehindSamples", &G::_ThreatLookBehindSamples)
      .field("_RejectEndpointCaps", &G::_RejectEndpointCaps)
      .field("_UseFactionAwareEndpointTrim", &G::_UseFactionAwareEndpointTrim)
      .field("_EndpointTrimDistance", &G::_EndpointTrimDistance)
      .field("_RotationRandomYaw", &G::_RotationRandomYaw)
      .field("_GenerateCounterCovers", &G::_GenerateCounterCovers)
      .field("_CoverBackOffset", &G::_CoverBackOffset)
      .field("_UseDynamicCoverBackOffset", &G::_UseDynamicCoverBackOffset)
      .field("_ProneCoverBackOffset", &G::_ProneCoverBackOffset)
      .field("_CrouchCoverBackOffset", &G::_CrouchCoverBackOffset)
      .field("_StandingCoverBackOffset", &G::_StandingCoverBackOffset)
      .field("_LargeObjectBackOffsetScale", &G::_LargeObjectBackOffsetScale)
      .field("_MaxDynamicCoverBackOffset", &G::_MaxDynamicCoverBackOffset)
      .field("_UseDirectionalDepthForDynamicBackOffset", &G::_UseDirectionalDepthForDynamicBackOffset)
      .field("_LowCoverMaxBackOffset", &G::_LowCoverMaxBackOffset)
      .field("_LargeObjectMinDirectionalDepth", &G::_LargeObjectMinDirectionalDepth)
      .field("_UseClosestPointSurfacePlacement", &G::_UseClosestPointSurfacePlacement)
      .field("_SoldierRadius", &G::_SoldierRadius)
      .field("_SoldierHeightStanding", &G::_SoldierHeightStanding)
      .field("_StandingEyeHeight", &G::_StandingEyeHeight)
      .field("_CrouchEyeHeight", &G::_CrouchEyeHeight)
      .field("_ProneEyeHeight", &G::_ProneEyeHeight)
      .field("_ThreatEyeHeight", &G::_ThreatEyeHeight)
      .field("_PreferLowerPoseWhenValid", &G::_PreferLowerPoseWhenValid)
      .field("_ChoosePoseByObstacleHeight", &G::_ChoosePoseByObstacleHeight)
      .field("_AllowAdjacentPoseFallback", &G::_AllowAdjacentPoseFallback)
      .field("_MinProneCoverObstacleHeight", &G::_MinProneCoverObstacleHeight)
      .field("_MinCrouchCoverObstacleHeight", &G::_MinCrouchCoverObstacleHeight)
      .field("_MinStandingCoverObstacleHeight", &G::_MinStandingCoverObstacleHeight)
      .field("_AllowLowCoverHeightFallback", &G::_AllowLowCoverHeightFallback)
      .field("_ChoosePoseByForwardClearance", &G::_ChoosePoseByForwardClearance)
      .field("_RequireBodyCoverForForwardPoseSelection", &G::_RequireBodyCoverForForwardPoseSelection)
      .field("_RandomizePoseOnTallObstacles", &G::_RandomizePoseOnTallObstacles)
      .field("_TallObstacleRandomizeHeight", &G::_TallObstacleRandomizeHeight)
      .field("_TallObstacleStandingWeight", &G::_TallObstacleStandingWeight)
      .field("_TallObstacleCrouchWeight", &G::_TallObstacleCrouchWeight)
      .field("_TallObstacleProneWeight", &G::_TallObstacleProneWeight)
      .field("_UseForwardClearanceRotation", &G::_UseForwardClearanceRotation)
      .field("_ForwardClearanceDistance", &G::_ForwardClearanceDistance)
      .field("_ForwardClearanceRadius", &G::_ForwardClearanceRadius)
      .field("_ForwardClearanceStepAngle", &G::_ForwardClearanceStepAngle)
      .field("_ForwardClearanceMaxSteps", &G::_ForwardClearanceMaxSteps)
      .field("_RejectCoverIfForwardStillBlocked", &G::_RejectCoverIfForwardStillBlocked)
      .field("_TroopClusterRadius", &G::_TroopClusterRadius)
      .field("_GenerateAllRelevantClusterPaths", &G::_GenerateAllRelevantClusterPaths)
      .field("_MaxOpposingClustersPerCluster", &G::_MaxOpposingClustersPerCluster)
      .field("_MaxClusterPathDistance", &G::_MaxClusterPathDistance)
      .field("_DrawDebugPaths", &G::_DrawDebugPaths)
      .field("_DrawDebugPathSamples", &G::_DrawDebugPathSamples)
      .field("_DrawDebugObstacleLinks", &G::_DrawDebugObstacleLinks)
      .field("_DrawDebugForwardClearance", &G::_DrawDebugForwardClearance)
      .method("GenerateCoversForActiveAllyPath", &G::GenerateCoversForActiveAllyPath)
      .method("GenerateCoversForActiveEnemyPath", &G::GenerateCoversForActiveEnemyPath)
      .method("ClearAllCovers", &G::ClearAllCovers)
      .method("GenerateProceduralBattlefieldCovers", &G::GenerateProceduralBattlefieldCovers);
}

}  // namespace game
