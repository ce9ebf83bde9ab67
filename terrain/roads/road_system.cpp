/*
 * Keeps a registry of roads in step with the waypoints in the scene and turns each road into a
 * mesh object. CacheRoadsFromScene groups waypoints by road id and orders them; BuildRoadMesh then
 * runs a curve through them, passes it through the end connections, sweeps a cross profile along
 * it and hands the mesh to the renderer. The build reads the lists stored on the road, so they
 * must be filled first. The editing methods share a cursor of road id, index and style that says
 * where the next waypoint goes, and a one-shot pending insert can override it.
 */
#include "terrain/roads/road_system.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <utility>

#include "engine/content/binder.hpp"
#include "engine/geom/mesh.hpp"
#include "engine/nav/nav_source.hpp"
#include "engine/physics/collider.hpp"
#include "engine/render/mesh_holder.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/render_assets.hpp"
#include "engine/runtime/runtime.hpp"
#include "engine/terrain/terrain.hpp"
#include "terrain/legit_terrain.hpp"
#include "terrain/roads/road_waypoint.hpp"

namespace game {

namespace {

using eng::Vec3;
using RoadSample = RoadSystem::RoadSample;

constexpr int kIntMax = std::numeric_limits<int>::max();
// Sample counts come from item positions, which saves and downloaded maps bring in.
constexpr double kMaxSegmentSamples = 10000;

// Index arithmetic on numbers read from texts: never past the int range.
int plusOne(int v) { return v == kIntMax ? kIntMax : v + 1; }

bool finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// A point that exists: not gone, and not about to go at the end of this frame.
bool exists(const RoadWaypoint* p) { return p && !p->isDestroying() && !p->object().isDestroying(); }

Vec3 flat(Vec3 v) {
  v.y = 0;
  return v;
}

float degreesBetween(const Vec3& a, const Vec3& b) {
  const float denom = std::sqrt(glm::dot(a, a) * glm::dot(b, b));
  // A vector of almost no length has no direction, so the angle counts as 0 and no division by
  // zero follows.
  if (denom < 1e-15f) return 0;
  // Rounding can push the cosine of parallel vectors slightly past 1, where acos gives NaN; the
  // clamp prevents that. Perpendicular vectors give a cosine of 0 and so 90 degrees.
  return std::acos(std::clamp(glm::dot(a, b) / denom, -1.0f, 1.0f)) * eng::math::kRad2Deg;
}

// Stable, so waypoints that share an Index keep the order in which they came instead of swapping
// places.
void stableSortByIndex(std::vector<RoadWaypoint*>& points) {
  std::stable_sort(points.begin(), points.end(),
                   [](const RoadWaypoint* a, const RoadWaypoint* b) { return a->Index < b->Index; });
}

std::vector<eng::Ref<RoadWaypoint>> toRefs(const std::vector<RoadWaypoint*>& points) {
  return {points.begin(), points.end()};
}

}  // namespace

// ---- Road ------------------------------------------------------------------------------------------------

void RoadSystem::Road::SortWaypoints() {
  // Besides sorting, this drops waypoints that are gone or about to go, so the list can come out
  // shorter or empty.
  std::vector<RoadWaypoint*> live;
  live.reserve(_RoadWaypoints.size());
  for (const eng::Ref<RoadWaypoint>& r : _RoadWaypoints)
    if (RoadWaypoint* p = r.get(); exists(p)) live.push_back(p);
  stableSortByIndex(live);
  _RoadWaypoints = toRefs(live);
}

void RoadSystem::Road::RefreshStyleFromWaypoints() {
  SortWaypoints();
  // The waypoint with the lowest Index decides the style of the whole road. A road left without
  // waypoints keeps the id it had.
  if (!_RoadWaypoints.empty()) _RoadStyleId = _RoadWaypoints.front()->RoadStyleId;
}

// ---- Registry --------------------------------------------------------------------------------------------

void RoadSystem::RefreshRoadLookup() {
  // The lookup is rebuilt from _Roads, which is the real store, and null entries are removed on
  // the way. Walking down from the end keeps the positions still to be visited valid after an
  // erase.
  roadLookup.clear();
  // Back to front, so that of two roads with one id the one nearer the front is the one found.
  for (size_t i = _Roads.size(); i-- > 0;) {
    if (!_Roads[i]) {
      _Roads.erase(_Roads.begin() + static_cast<std::ptrdiff_t>(i));
      continue;
    }
    roadLookup[_Roads[i]->_RoadId] = _Roads[i];
  }
}

// The lookup is refreshed on each call, so direct changes to _Roads are seen at the cost of a walk
// over all roads. An unknown id gives null.
std::shared_ptr<RoadSystem::Road> RoadSystem::GetRoad(int roadId) {
  RefreshRoadLookup();
  const auto it = roadLookup.find(roadId);
  return it == roadLookup.end() ? nullptr : it->second;
}

std::shared_ptr<RoadSystem::Road> RoadSystem::GetOrCreateRoad(int roadId) {
  RefreshRoadLookup();
  if (const auto it = roadLookup.find(roadId); it != roadLookup.end()) return it->second;
  // A road made here lasts past the next CacheRoadsFromScene only if that gather meets a waypoint
  // with its id.
  auto road = std::make_shared<Road>();
  road->_RoadId = roadId;
  _Roads.push_back(road);
  roadLookup[roadId] = road;
  return road;
}

void RoadSystem::CacheRoadsFromScene(bool includePlacingObject) {
  const std::vector<RoadWaypoint*> all = eng::findObjectsOfType<RoadWaypoint>();
  RefreshRoadLookup();
  // The map sorts by id, so the ids are also noted in the order they are met; new roads join
  // _Roads in that order.
  std::vector<int> order;
  std::map<int, std::vector<RoadWaypoint*>> groups;
  for (RoadWaypoint* p : all) {
    // Road ids start at 1. Waypoints with a lower id, inactive ones and ones being destroyed
    // belong to no road here.
    if (!exists(p) || p->RoadId < 1 || !p->object().activeInHierarchy()) continue;
    if (p->_IsPlacingObject && !includePlacingObject) continue;
    auto [it, added] = groups.try_emplace(p->RoadId);
    if (added) order.push_back(p->RoadId);
    it->second.push_back(p);
  }
  std::vector<int> met;
  for (const int id : order) {
    std::vector<RoadWaypoint*>& points = groups[id];
    stableSortByIndex(points);
    const std::shared_ptr<Road> road = GetOrCreateRoad(id);
    road->_RoadWaypoints = toRefs(points);
    road->SortWaypoints();
    // The style is read again from the first waypoint, which overrides whatever id the road held
    // before the gather.
    road->RefreshStyleFromWaypoints();
    met.push_back(id);
  }
  // Roads whose id was not met lose both their scene object and their entry. With
  // includePlacingObject false this includes a road whose sole waypoint is the one being placed.
  for (size_t i = _Roads.size(); i-- > 0;) {
    Road* road = _Roads[i].get();
    if (road && std::find(met.begin(), met.end(), road->_RoadId) != met.end()) continue;
    if (road) RemoveRoadObject(*road);
    _Roads.erase(_Roads.begin() + static_cast<std::ptrdiff_t>(i));
  }
  RefreshRoadLookup();
}

// Finds the lowest unused id, so gaps are filled: with roads 1, 2 and 4 the answer is 3.
int RoadSystem::GetFirstFreeRoadId() {
  RefreshRoadLookup();
  int id = 1;
  while (id < kIntMax && roadLookup.count(id)) ++id;
  return id;
}

std::shared_ptr<RoadSystem::RoadStyle> RoadSystem::GetRoadStyle(int styleId) const {
  if (roadStyles.empty()) return nullptr;
  // An id outside the list falls back to the first style, unlike GetRoadStyleIdForBuild, which
  // clamps to the nearest end. The result can be null when the list is empty or the entry itself
  // is null.
  if (styleId < 0 || static_cast<size_t>(styleId) >= roadStyles.size()) return roadStyles.front();
  return roadStyles[static_cast<size_t>(styleId)];
}

int RoadSystem::GetRoadStyleIdForBuild(const Road* road) const {
  // Starts from the road's stored style. During the preview the active road can take the cursor's
  // style instead, so a newly picked style shows before any waypoint carries it.
  int id = road ? road->_RoadStyleId : 0;
  if (_UseEditPreviewRoadProfile && roadPreviewActiveRoadUsesActualStyle && road && _ActualRoadId > 0 &&
      _ActualRoadId == road->_RoadId)
    id = _ActualRoadStyleId;
  // With three styles, 5 becomes 2 and -1 becomes 0. Without styles the id is just kept from going
  // negative; CreateRoadObject still puts it in the object's name.
  if (!roadStyles.empty()) return std::clamp(id, 0, static_cast<int>(roadStyles.size()) - 1);
  return std::max(0, id);
}

// Contents and flag are reset together, so stale entries cannot be taken for valid ones.
void RoadSystem::InvalidateRoadConnectionCache() {
  _SharedRoadConnectionCache = RoadConnectionCache{};
  _SharedRoadConnectionCacheValid = false;
}

// ---- Cursor and editing ----------------------------------------------------------------------------------

std::vector<RoadWaypoint*> RoadSystem::CollectRoadPoints(int roadId, const RoadWaypoint* skip) const {
  // Reads the scene and not the registry, so waypoints that no gather has seen yet are included.
  // The skip argument lets a caller leave out the waypoint it is about to insert itself.
  std::vector<RoadWaypoint*> points;
  for (RoadWaypoint* p : eng::findObjectsOfType<RoadWaypoint>()) {
    if (!exists(p) || p == skip || p->_IsPlacingObject || !p->object().activeInHierarchy()) continue;
    if (p->RoadId == roadId) points.push_back(p);
  }
  stableSortByIndex(points);
  return points;
}

void RoadSystem::RemoveRoadObject(Road& road) {
  DestroyRuntimeObject(road._RoadObject.get());
  // The references are cleared at once because the destroy may take effect later. Without this, a
  // build in the same frame could reuse an object that is on its way out.
  road._RoadObject = nullptr;
  road._RoadObjectRenderer = nullptr;
}

void RoadSystem::SetActiveRoadEditPoint(RoadWaypoint* point) {
  if (!exists(point)) return;
  _ActualRoadId = point->RoadId;
  // The cursor lands on the waypoint's own index, and inserting happens in front of that position:
  // on a road numbered without gaps, selecting waypoint 2 makes the next one the new 2 and moves
  // the old one to 3.
  _ActualRoadWaypointIndex = std::max(0, point->Index);
  _ActualRoadStyleId = point->RoadStyleId;
}

void RoadSystem::PrepareRoadWaypointInsertAfter(RoadWaypoint* source) {
  if (!exists(source)) return;
  // A copy of a road's first point goes in front of it, any other right behind its source.
  _HasPendingRoadWaypointInsert = true;
  _PendingRoadId = source->RoadId;
  _PendingInsertIndex = source->Index > 0 ? plusOne(source->Index) : 0;
  _PendingRoadStyleId = source->RoadStyleId;
  // The cursor takes the same three values, so code that reads just the cursor, such as
  // SyncActivePlacingRoadWaypointData, agrees with the pending insert.
  _ActualRoadId = _PendingRoadId;
  _ActualRoadWaypointIndex = _PendingInsertIndex;
  _ActualRoadStyleId = _PendingRoadStyleId;
}

void RoadSystem::RegisterNewRoadWaypoint(RoadWaypoint* point) {
  if (!exists(point) || point->_IsPlacingObject) return;
  int roadId = _ActualRoadId;
  int index = _ActualRoadWaypointIndex;
  // The waypoint's own style counts when the option does not prefer the cursor's and the style is
  // not negative.
  int style = roadPlacementPreferActualStyleId || point->RoadStyleId < 0 ? _ActualRoadStyleId : point->RoadStyleId;
  // The pending insert wins over the cursor and is used up here, so the waypoint after this one
  // follows the cursor again.
  if (_HasPendingRoadWaypointInsert) {
    roadId = _PendingRoadId;
    index = _PendingInsertIndex;
    style = _PendingRoadStyleId;
    _HasPendingRoadWaypointInsert = false;
  }
  // The new waypoint may already carry this road id, so it is left out of the collection;
  // otherwise it would be in the list twice.
  std::vector<RoadWaypoint*> points = CollectRoadPoints(roadId, point);
  // An index past the end appends: 9 on a road of four waypoints becomes 4.
  const int insertAt = std::clamp(index, 0, static_cast<int>(points.size()));
  points.insert(points.begin() + insertAt, point);
  const int pointStyle = std::max(0, style);
  // The whole road is renumbered from 0, which closes gaps and separates duplicate indices. Every
  // waypoint also receives the one style, so adding a waypoint can restyle the road.
  for (size_t k = 0; k < points.size(); ++k) points[k]->SetData(roadId, static_cast<int>(k), pointStyle);
  const std::shared_ptr<Road> road = GetOrCreateRoad(roadId);
  road->_RoadWaypoints = toRefs(points);
  road->_RoadStyleId = style;
  road->SortWaypoints();
  road->RefreshStyleFromWaypoints();
  _ActualRoadId = roadId;
  // The cursor moves behind the new waypoint. After an insert at 2 it stands at 3, so repeated
  // placing continues in the same direction.
  _ActualRoadWaypointIndex = std::clamp(plusOne(insertAt), 0, static_cast<int>(points.size()));
  _ActualRoadStyleId = style;
}

void RoadSystem::ReindexRoadCheckpointTexts(int roadId) {
  const std::vector<RoadWaypoint*> points = CollectRoadPoints(roadId, nullptr);
  if (!points.empty()) {
    // The first waypoint's style is spread over the road, so mixed styles end here.
    const int style = points.front()->RoadStyleId;
    for (size_t k = 0; k < points.size(); ++k) points[k]->SetData(roadId, static_cast<int>(k), style);
    const std::shared_ptr<Road> road = GetOrCreateRoad(roadId);
    road->_RoadWaypoints = toRefs(points);
    road->_RoadStyleId = style;
    road->SortWaypoints();
    road->RefreshStyleFromWaypoints();
    // If this is the road being edited, the cursor goes to its end, because the old index may
    // point past a removed waypoint. Other roads leave the cursor alone.
    if (_ActualRoadId == roadId) {
      _ActualRoadWaypointIndex = static_cast<int>(points.size());
      _ActualRoadStyleId = style;
    }
    return;
  }
  // No waypoints are left: the road goes, along with its object.
  if (const std::shared_ptr<Road> road = GetRoad(roadId)) {
    RemoveRoadObject(*road);
    _Roads.erase(std::remove(_Roads.begin(), _Roads.end(), road), _Roads.end());
    RefreshRoadLookup();
  }
  // The cursor keeps the id, so the next waypoint starts this road again at index 0.
  if (_ActualRoadId == roadId) _ActualRoadWaypointIndex = 0;
}

int RoadSystem::GetNextWaypointIndex(int roadId) {
  // The gather changes the registry too: roads without waypoints are removed as a side effect of
  // asking for the index.
  CacheRoadsFromScene(false);
  const std::shared_ptr<Road> road = GetRoad(roadId);
  if (!road) return 0;
  bool any = false;
  int highest = 0;
  for (const eng::Ref<RoadWaypoint>& r : road->_RoadWaypoints) {
    const RoadWaypoint* p = r.get();
    if (!p || p->_IsPlacingObject) continue;
    // The first index is taken as it is instead of being compared with 0, so negative ones count
    // properly: a lone waypoint at -3 gives -2. Indices 0, 1 and 5 give 6, since the highest
    // matters and not the count.
    highest = any ? std::max(highest, p->Index) : p->Index;
    any = true;
  }
  return any ? plusOne(highest) : 0;
}

// Moves the cursor and creates nothing; the road appears in the registry once a waypoint is
// registered or gathered. The current style stays selected.
void RoadSystem::StartNewRoad() {
  _ActualRoadId = GetFirstFreeRoadId();
  _ActualRoadWaypointIndex = 0;
}

void RoadSystem::ContinueActualRoadFromEnd() {
  // The index must be fetched before the sync, which copies the cursor into the waypoint being
  // placed.
  _ActualRoadWaypointIndex = GetNextWaypointIndex(_ActualRoadId);
  SyncActivePlacingRoadWaypointData();
}

void RoadSystem::ContinueWithRoadStyleId(int styleId) {
  _ActualRoadStyleId = std::max(0, styleId);
  if (const std::shared_ptr<Road> road = GetRoad(_ActualRoadId)) road->_RoadStyleId = _ActualRoadStyleId;
  if (_HasPendingRoadWaypointInsert) _PendingRoadStyleId = _ActualRoadStyleId;
  SyncActivePlacingRoadWaypointData();
  // The soft rebuild below keeps a connection cache that is still marked valid, so it has to be
  // dropped here for the new style to count.
  InvalidateRoadConnectionCache();
  // Outside a preview or an edit the picked style is just remembered. Otherwise the placing look
  // is applied and the roads are re-meshed without touching the terrain.
  if (_UseEditPreviewRoadProfile || _RoadEdited) {
    UpdateRoadsMaterial(true);
    RebuildAllRoads(false);
  }
}

void RoadSystem::StartEditingRoad(int roadId, int styleId) {
  _ActualRoadId = roadId;
  _ActualRoadStyleId = std::max(0, styleId);
  // The index comes from the waypoints already on the road, so placing continues at its end; an id
  // with no road starts at 0.
  _ActualRoadWaypointIndex = GetNextWaypointIndex(roadId);
}

void RoadSystem::SyncActivePlacingRoadWaypointData() {
  if (!roadPreviewSyncPlacingWaypointStyle) return;
  for (RoadWaypoint* p : eng::findObjectsOfType<RoadWaypoint>()) {
    // Unlike the collecting methods, this one wants just the waypoints being placed. It writes the
    // cursor into them so that the next gather puts them on the right road at the right position.
    if (!exists(p) || !p->_IsPlacingObject || !p->object().activeInHierarchy()) continue;
    p->SetData(_ActualRoadId, std::max(0, _ActualRoadWaypointIndex), std::max(0, _ActualRoadStyleId));
  }
}

// ---- Curves ----------------------------------------------------------------------------------------------

Vec3 RoadSystem::CatmullRom(const Vec3& p0, const Vec3& p1, const Vec3& p2, const Vec3& p3, float t) {
  return {CatmullRomFloat(p0.x, p1.x, p2.x, p3.x, t), CatmullRomFloat(p0.y, p1.y, p2.y, p3.y, t),
          CatmullRomFloat(p0.z, p1.z, p2.z, p3.z, t)};
}

float RoadSystem::CatmullRomFloat(float p0, float p1, float p2, float p3, float t) {
  // The curve passes through p1 at t = 0 and p2 at t = 1, while p0 and p3 shape the slope there.
  // Evenly spaced values stay even: 0, 10, 20, 30 at t = 0.5 give 15. Uneven ones can overshoot
  // the range between p1 and p2.
  const float t2 = t * t;
  const float t3 = t2 * t;
  return 0.5f * (2 * p1 + (p2 - p0) * t + (2 * p0 - 5 * p1 + 4 * p2 - p3) * t2 + (3 * p1 - p0 - 3 * p2 + p3) * t3);
}

std::vector<RoadSample> RoadSystem::GenerateCatmullRomSamples(const std::vector<Vec3>& points,
                                                              const std::vector<float>& widths, float step) {
  // A point that is not a place leaves the curve; the others keep their widths.
  std::vector<Vec3> p;
  std::vector<float> w;
  p.reserve(points.size());
  w.reserve(points.size());
  for (size_t i = 0; i < points.size(); ++i) {
    if (!finite(points[i])) continue;
    p.push_back(points[i]);
    // A width that is missing or not finite counts as 1, the plain road width. Both lists are
    // filtered together so that their indices keep matching.
    w.push_back(i < widths.size() && std::isfinite(widths[i]) ? widths[i] : 1.0f);
  }
  std::vector<RoadSample> out;
  const size_t n = p.size();
  // Fewer than two usable points make no curve, and the empty result leads to an empty mesh.
  if (n < 2) return out;
  step = std::max(0.25f, step);  // NaN reads as the floor too
  for (size_t i = 0; i + 1 < n; ++i) {
    // At either end of the road the missing neighbour is replaced by the end point itself, so the
    // first segment uses p0 = p1 and the last uses p3 = p2.
    const Vec3& p0 = p[i > 0 ? i - 1 : 0];
    const Vec3& p1 = p[i];
    const Vec3& p2 = p[i + 1];
    const Vec3& p3 = p[i + 2 < n ? i + 2 : i + 1];
    const float w0 = w[i > 0 ? i - 1 : 0], w1 = w[i], w2 = w[i + 1], w3 = i + 2 < n ? w[i + 2] : w2;
    // In double, and bounded: far apart points would otherwise ask for any number of samples.
    const double length = std::sqrt(std::pow(double(p2.x) - p1.x, 2) + std::pow(double(p2.y) - p1.y, 2) +
                                    std::pow(double(p2.z) - p1.z, 2));
    // The straight distance sets the count, rounded up: 10 units at a step of 0.75 give 14 samples
    // about 0.71 apart. The lower bound of 2 holds even for waypoints in the same place.
    const double wanted = std::ceil(length / step);
    const int count = static_cast<int>(std::clamp(std::isfinite(wanted) ? wanted : kMaxSegmentSamples, 2.0,
                                                  kMaxSegmentSamples));
    for (int k = 0; k < count; ++k) {
      // t stops short of 1, because the next segment begins with that very point; reaching it
      // would put two samples in one place.
      const float t = static_cast<float>(k) / static_cast<float>(count);
      // t = 0 is the point itself; said so outright, since the blend of far points gives inf times 0 there.
      const Vec3 position = k == 0 ? p1 : CatmullRom(p0, p1, p2, p3, t);
      if (!finite(position)) continue;  // the blend of huge coordinates can overflow
      // The blend can dip below the widths it joins: 1, 1, 1, 2 give 0.9375 at t = 0.5. The floor
      // keeps the road from pinching to nothing or turning inside out.
      out.emplace_back(position, std::max(0.15f, CatmullRomFloat(w0, w1, w2, w3, t)));
    }
  }
  // The loop leaves out the end of the last segment, so the last waypoint is added here.
  out.emplace_back(p[n - 1], std::max(0.15f, w[n - 1]));
  return out;
}

std::vector<RoadSample> RoadSystem::SimplifyRoadSamplesAdaptive(const std::vector<RoadSample>& input,
                                                                float angleThreshold, float minDistance,
                                                                float maxDistance) {
  if (input.size() <= 2) return input;
  // The limits are put in order first. A maximum below the minimum is raised to it, so the test
  // below cannot contradict itself.
  minDistance = std::max(0.1f, minDistance);
  maxDistance = std::max(minDistance, maxDistance);
  angleThreshold = std::max(0.1f, angleThreshold);
  std::vector<RoadSample> out;
  out.push_back(input.front());
  size_t kept = 0;
  for (size_t i = 1; i + 1 < input.size(); ++i) {
    // Distances, widths and turns are measured from the last kept sample and not from the previous
    // one, so a slow bend or a gradual widening adds up until it is large enough.
    const RoadSample& k = input[kept];
    const RoadSample& s = input[i];
    const RoadSample& next = input[i + 1];
    // Directions are compared in plan, so a change of slope alone does not count as a turn. Very
    // short legs are ignored because their direction is mostly noise.
    const Vec3 a = flat(s.position - k.position);
    const Vec3 b = flat(next.position - s.position);
    bool turning = false;
    if (glm::dot(a, a) > 0.001f && glm::dot(b, b) > 0.001f) turning = degreesBetween(a, b) >= angleThreshold;
    const float d = eng::math::distance(k.position, s.position);
    const float dw = std::abs(s.widthMultiplier - k.widthMultiplier);
    // With limits of 1 and 5 and an angle of 10, a sample 0.5 away is dropped even in a sharp
    // bend, one 2 away stays if the road turned by 12 degrees or the width changed by 0.08, and
    // one 5 away stays regardless.
    if ((d >= minDistance && dw >= 0.08f) || d >= maxDistance || (turning && d >= minDistance)) {
      out.push_back(s);
      kept = i;
    }
  }
  // The last sample is kept whatever its distance, so the road still reaches its last waypoint.
  out.push_back(input.back());
  return out;
}

std::vector<RoadSample> RoadSystem::GenerateRoadCurveForMesh(const Road* road, const RoadStyle* style) const {
  if (!road) return {};
  std::vector<Vec3> points;
  std::vector<float> widths;
  // Points are taken in list order, so the list must be sorted beforehand; BuildRoadMesh sees to
  // that.
  for (const eng::Ref<RoadWaypoint>& r : road->_RoadWaypoints) {
    const RoadWaypoint* p = r.get();
    if (!p) continue;
    points.push_back(p->transform().position());
    widths.push_back(p->WidthMultiplier());
  }
  float step = roadMeshSampleStep;
  if (!style || !style->useAdaptiveMeshSampling) return GenerateCatmullRomSamples(points, widths, step);
  // The curve is sampled at least as finely as the shortest spacing the simplification may keep,
  // down to 0.25. With a step of 2 and a minimum of 0.5 it samples at 0.5, which gives the
  // simplification places to choose from.
  step = std::min(step, std::max(0.25f, style->adaptiveMinDistance));
  return SimplifyRoadSamplesAdaptive(GenerateCatmullRomSamples(points, widths, step), style->adaptiveAngleThreshold,
                                     style->adaptiveMinDistance, style->adaptiveMaxDistance);
}

RoadSystem::RoadFrame RoadSystem::EvaluateRoadFrame(const std::vector<RoadSample>& curve, int segmentIndex,
                                                    float t) {
  RoadFrame frame;
  if (curve.size() < 2) return frame;
  const int last = static_cast<int>(curve.size()) - 2;
  // A curve of five samples has segments 0 to 3; indices outside are moved to the nearest one.
  // Curves too short for a segment return the default frame above.
  const int seg = std::clamp(segmentIndex, 0, last);
  t = eng::math::clamp01(t);
  const Vec3& a = curve[static_cast<size_t>(seg)].position;
  const Vec3 d = curve[static_cast<size_t>(seg) + 1].position - a;
  frame.position = a + d * t;
  // The forward direction keeps the slope, while the sideways one is built from the flattened
  // direction and so stays level on a hill. Travel along +z gives a right of +x.
  frame.forward = glm::dot(d, d) < 0.0001f ? eng::math::kForward : eng::math::normalize(d);
  const Vec3 h = flat(d);
  const Vec3 across = glm::dot(h, h) < 0.0001f ? eng::math::kForward : eng::math::normalize(h);
  frame.right = eng::math::normalize(glm::cross(eng::math::kUp, across));
  return frame;
}

RoadSystem::RoadArcPosition RoadSystem::GetRoadArcPosition(const std::vector<RoadSample>& curve, int segmentIndex,
                                                           float t) {
  RoadArcPosition arc;
  const int n = static_cast<int>(curve.size());
  // The index and t are clamped even for a curve without segments, so the caller gets index 0
  // instead of a negative one.
  arc.segmentIndex = std::clamp(segmentIndex, 0, std::max(0, n - 2));
  arc.t = eng::math::clamp01(t);
  if (n < 2) return arc;
  float distance = 0;
  for (int i = 0; i < arc.segmentIndex; ++i)
    distance += eng::math::distance(curve[static_cast<size_t>(i)].position, curve[static_cast<size_t>(i) + 1].position);
  const size_t s = static_cast<size_t>(arc.segmentIndex);
  // Whole segments before this one, plus a share of it: with lengths 4 and 6, segment 1 at t = 0.5
  // gives 4 + 3 = 7.
  arc.distance = distance + arc.t * eng::math::distance(curve[s].position, curve[s + 1].position);
  return arc;
}

float RoadSystem::GetRoadCurveLength(const std::vector<RoadSample>& curve) {
  float length = 0;
  for (size_t i = 1; i < curve.size(); ++i) length += eng::math::distance(curve[i - 1].position, curve[i].position);
  return length;
}

RoadSystem::RoadProjection RoadSystem::ProjectPointToRoad(const eng::Vec2& pointXZ,
                                                          const std::vector<RoadSample>& curve) {
  RoadProjection best;
  // Starts at the largest distance so that the first usable segment wins. A curve without one
  // returns this distance, and callers have to look at valid before using the rest.
  best.distance = std::numeric_limits<float>::max();
  for (size_t i = 1; i < curve.size(); ++i) {
    const RoadSample& a = curve[i - 1];
    const RoadSample& b = curve[i];
    const eng::Vec2 start(a.position.x, a.position.z);
    const eng::Vec2 d(b.position.x - a.position.x, b.position.z - a.position.z);
    const float length2 = glm::dot(d, d);
    // Segments that hardly move in plan are skipped; the division below needs a length.
    if (length2 < 0.001f) continue;
    // The clamp keeps the nearest point on the segment. From (0, 0) to (10, 0), the point (3, 4)
    // gives t = 0.3 and a distance of 4, and the height is read 30 percent of the way along.
    const float t = eng::math::clamp01(glm::dot(pointXZ - start, d) / length2);
    const float distance = glm::length(pointXZ - (start + d * t));
    // On a tie, as at the joint of two segments, the earlier segment stays.
    if (distance < best.distance) {
      best.valid = true;
      best.distance = distance;
      best.height = eng::math::lerp(a.position.y, b.position.y, t);
      best.widthMultiplier = eng::math::lerp(a.widthMultiplier, b.widthMultiplier, t);
    }
  }
  return best;
}

bool RoadSystem::CurveHasCustomProfiles(const std::vector<RoadSample>& curve) {
  return std::any_of(curve.begin(), curve.end(), [](const RoadSample& s) { return s.hasCustomProfile; });
}

// ---- Style readings --------------------------------------------------------------------------------------

bool RoadSystem::GetUseLowPolyRoadProfile(const RoadStyle* style) const {
  return style ? style->useLowPolyRoadProfile : true;
}

// When there is a style, its value counts even if it is 0; the component's own field serves roads
// without a style. The readings below follow the same pattern, some with a constant in place of
// the field.
float RoadSystem::GetSideDrop(const RoadStyle* style) const { return style ? style->sideDrop : sideDrop; }

float RoadSystem::GetCenterCrownHeight(const RoadStyle* style) const {
  return style ? style->centerCrownHeight : centerCrownHeight;
}

float RoadSystem::GetMeshShoulderWidth(const RoadStyle* style, bool previewMode) const {
  const float width = style ? style->shoulderWidth : shoulderWidth;
  if (!previewMode) return width;
  // The preview can narrow the shoulder but not widen it, since the factor is held between 0 and
  // 1. Without a style a shoulder of 2 shrinks to 0.3.
  return width * eng::math::clamp01(style ? style->editPreviewShoulderWidthMultiplier : 0.15f);
}

float RoadSystem::GetMeshSideDrop(const RoadStyle* style, bool previewMode) const {
  const float drop = GetSideDrop(style);
  if (!previewMode) return drop;
  return drop * eng::math::clamp01(style ? style->editPreviewSideDropMultiplier : 0.3f);
}

float RoadSystem::GetUvWorldWidth(const RoadStyle* style) const {
  // GenerateRoadMesh divides by this value, hence the floor.
  return style ? std::max(0.01f, style->uvWorldWidth) : 1.0f;
}

float RoadSystem::GetUvWorldLength(const RoadStyle* style) const {
  if (!style) return 1;
  if (style->autoUvLengthFromTextureAspect) {
    // The normal material's texture is asked first, the placing one only if there is none. A
    // texture 512 wide and 1024 high over a world width of 4 repeats every 8 units.
    std::shared_ptr<eng::Texture> texture = style->material ? style->material->mainTexture() : nullptr;
    if (!texture && style->PlacingMaterial) texture = style->PlacingMaterial->mainTexture();
    // Square texels: the repeat length follows the texture's aspect over the width it spans.
    if (texture && texture->width() > 0 && texture->height() > 0)
      return std::max(0.01f, static_cast<float>(texture->height()) / static_cast<float>(texture->width()) *
                                 std::max(0.01f, style->uvWorldWidth));
  }
  // Used when the automatic length is off or no texture with a usable size was found.
  return std::max(0.01f, style->uvWorldLength);
}

bool RoadSystem::GetScaleTextureWithWaypointWidth(const RoadStyle* style) const {
  return style ? style->scaleTextureWithWaypointWidth : true;
}

std::shared_ptr<eng::Material> RoadSystem::GetMaterial(const RoadStyle* style) const {
  // The result can still be null if neither material is set, so callers test it before use.
  return style && style->material ? style->material : roadMaterial;
}

// ---- Profiles and meshes ---------------------------------------------------------------------------------

RoadSystem::RoadProfileData RoadSystem::BuildRoadProfileData(const RoadStyle* style, bool previewMode,
                                                             float widthMultiplier, bool useLowPolyProfile) const {
  const float w = style ? style->roadWidth : roadWidth;
  const float s = GetMeshShoulderWidth(style, previewMode);
  const float d = GetMeshSideDrop(style, previewMode);
  const float c = GetCenterCrownHeight(style);
  // Half the carriageway. The width multiplier acts on it and not on the shoulders: a road width
  // of 6 at 1.5 gives 4.5, and a shoulder of 1 puts the outer edges at 5.5 on either side.
  const float h = std::max(0.15f, widthMultiplier) * w * 0.5f;
  RoadProfileData profile;
  if (useLowPolyProfile) {
    // Offsets run from left to right in rising order, which BuildProfileCoords and the strip
    // triangles rely on. This four-point form has no crown.
    profile.offsets = {-h - s, -h, h, h + s};
    profile.heights = {-d, 0, 0, -d};
  } else {
    // The eight-point form adds a flat crown between a quarter of the half width on each side, and
    // a point midway on each shoulder at 45 percent of the drop, which bends the shoulder instead
    // of leaving it straight.
    profile.offsets = {-h - s, -h - s / 2, -h, -h / 4, h / 4, h, h + s / 2, h + s};
    profile.heights = {-d, -0.45f * d, 0, c, c, 0, -0.45f * d, -d};
  }
  return profile;
}

std::vector<Vec3> RoadSystem::BuildProfileVerticesForSampleWithProfileData(const RoadSample& sample,
                                                                          const RoadSample& neighbour,
                                                                          const RoadStyle* style, bool startEnd,
                                                                          const RoadProfileData& profile) const {
  std::vector<Vec3> vertices;
  if (profile.Count() == 0) return vertices;
  // The neighbour lies ahead at the start of a road and behind at its end. Turning the difference
  // round makes the direction follow the road in both cases, so left and right do not swap between
  // the ends.
  Vec3 direction = flat(startEnd ? neighbour.position - sample.position : sample.position - neighbour.position);
  if (glm::dot(direction, direction) < 0.0001f) direction = eng::math::kForward;
  direction = eng::math::normalize(direction);
  const Vec3 right = eng::math::normalize(glm::cross(eng::math::kUp, direction));
  const float lift = style ? style->roadHeightOffset : roadHeightOffset;
  vertices.reserve(profile.offsets.size());
  for (size_t k = 0; k < profile.offsets.size(); ++k) {
    // A profile with fewer heights than offsets is filled up with 0, level with the carriageway.
    const float height = k < profile.heights.size() ? profile.heights[k] : 0.0f;
    vertices.push_back(sample.position + right * profile.offsets[k] + Vec3(0, height + lift, 0));
  }
  return vertices;
}

std::vector<float> RoadSystem::BuildProfileCoords(const std::vector<float>& offsets) {
  std::vector<float> coords;
  if (offsets.empty()) return coords;
  // Offsets -3, -2, 2, 3 become 0, 1/6, 5/6, 1. These shares let rows of different widths and
  // point counts be matched to each other; the floor avoids dividing by a span of 0.
  const float span = std::max(0.0001f, offsets.back() - offsets.front());
  coords.reserve(offsets.size());
  for (const float o : offsets) coords.push_back(eng::math::clamp01((o - offsets.front()) / span));
  return coords;
}

void RoadSystem::AddProfileStripTriangles(std::vector<int>& tris, const RoadMeshProfileRow& a,
                                          const RoadMeshProfileRow& b) {
  if (a.count < 2 || b.count < 2) return;
  // Coordinates past the stored ones read as 1, the right edge.
  const auto coordA = [&](int j) { return static_cast<size_t>(j) < a.profileCoords.size() ? a.profileCoords[j] : 1.0f; };
  const auto coordB = [&](int i) { return static_cast<size_t>(i) < b.profileCoords.size() ? b.profileCoords[i] : 1.0f; };
  const auto add = [&](int x, int y, int z) { tris.insert(tris.end(), {x, y, z}); };
  int j = 0, i = 0;
  // Zips two rows from left to right, even if their counts differ. Each step adds one triangle for
  // each vertex it moves on, so rows of 4 and 8 give 3 + 7 = 10 triangles, and the walk ends when
  // both rows stand on their last vertex.
  while (true) {
    const int aj = a.startIndex + j, bi = b.startIndex + i;
    const bool aLast = j == a.count - 1, bLast = i == b.count - 1;
    // One row is used up, so the rest of the other fans out from its last vertex.
    if (aLast) {
      if (bLast) break;
      add(aj, bi, bi + 1);
      ++i;
    } else if (bLast) {
      add(aj, bi, aj + 1);
      ++j;
    } else {
      const float ca = coordA(j + 1), cb = coordB(i + 1);
      // The next vertices line up across the road, so the gap is closed as a quad of two triangles
      // and both rows move on. Rows with the same profile go through here all the way.
      if (std::abs(ca - cb) <= 0.0001f) {
        add(aj, bi, aj + 1);
        add(aj + 1, bi, bi + 1);
        ++j;
        ++i;
      } else if (ca > cb) {
        // The row whose next vertex lies further left moves first, which keeps the triangles
        // narrow and stops them from crossing. All branches list the corners in the same turning
        // direction, so the surface faces one way.
        add(aj, bi, bi + 1);
        ++i;
      } else {
        add(aj, bi, aj + 1);
        ++j;
      }
    }
  }
}

void RoadSystem::AddRoadEndCapTrianglesForRow(std::vector<int>& tris, const RoadMeshProfileRow& row, bool startCap) {
  // Two points form an edge with no area to close.
  if (row.count <= 2) return;
  const int s = row.startIndex;
  // A fan from the row's first vertex: eight points give six triangles. The far end uses the
  // opposite corner order because its cap faces the other way.
  for (int k = 0; k + 2 < row.count; ++k) {
    if (startCap)
      tris.insert(tris.end(), {s, s + k + 1, s + k + 2});
    else
      tris.insert(tris.end(), {s, s + k + 2, s + k + 1});
  }
}

void RoadSystem::AddRoadEndCapTriangles(std::vector<int>& tris, int firstRowStart, int lastRowStart,
                                        int profileCount) {
  // The rows are given without profile coordinates, since the caps need just the start index and
  // the count.
  AddRoadEndCapTrianglesForRow(tris, {firstRowStart, profileCount, {}}, true);
  AddRoadEndCapTrianglesForRow(tris, {lastRowStart, profileCount, {}}, false);
}

std::shared_ptr<eng::Mesh> RoadSystem::GenerateRoadMesh(const std::vector<RoadSample>& curve, const RoadStyle* style,
                                                        bool previewMode) const {
  auto mesh = std::make_shared<eng::Mesh>();
  if (curve.size() < 2) return mesh;
  const bool lowPoly = GetUseLowPolyRoadProfile(style);
  const float uW = GetUvWorldWidth(style);
  const float uL = GetUvWorldLength(style);
  const bool scale = GetScaleTextureWithWaypointWidth(style);
  const float lift = style ? style->roadHeightOffset : roadHeightOffset;

  std::vector<Vec3> vertices;
  std::vector<eng::Vec2> uv;
  std::vector<RoadMeshProfileRow> rows;
  rows.reserve(curve.size());
  float travelled = 0;
  const size_t n = curve.size();
  for (size_t i = 0; i < n; ++i) {
    const RoadSample& s = curve[i];
    // A custom row replaces the generated vertices. Fewer than five vertices select the four-point
    // profile and more select the eight-point one.
    const bool custom = s.hasCustomProfile && s.customProfileVertices.size() >= 2;
    const bool rowLowPoly = custom ? s.customProfileVertices.size() < 5 : lowPoly;
    const RoadProfileData profile = BuildRoadProfileData(style, previewMode, s.widthMultiplier, rowLowPoly);
    // The counts must match exactly, because offsets and texture coordinates still come from the
    // generated profile. A custom row of six picks the eight-point profile, does not match, and is
    // built as a normal row.
    const bool useCustom = custom && s.customProfileVertices.size() == static_cast<size_t>(profile.Count());

    // The direction runs from the sample before to the sample after, so at a bend the row lies
    // across the average of both legs. The first and last samples have one neighbour and use that
    // leg.
    Vec3 direction = flat(curve[std::min(n - 1, i + 1)].position - curve[i > 0 ? i - 1 : 0].position);
    if (glm::dot(direction, direction) < 0.001f) direction = eng::math::kForward;
    direction = eng::math::normalize(direction);
    const Vec3 right = eng::math::normalize(glm::cross(eng::math::kUp, direction));
    // The travelled length becomes the texture's second coordinate, so the pattern is spaced by
    // distance and not by the number of samples: 12 units at a repeat length of 4 give 3.
    if (i > 0) travelled += eng::math::distance(curve[i - 1].position, s.position);

    RoadMeshProfileRow row;
    if (profile.Count() >= 2) {
      row.startIndex = static_cast<int>(vertices.size());
      row.count = profile.Count();
      row.profileCoords = BuildProfileCoords(profile.offsets);
      const float widthForUv = std::max(0.01f, s.widthMultiplier);
      for (int k = 0; k < profile.Count(); ++k) {
        const size_t kk = static_cast<size_t>(k);
        vertices.push_back(useCustom ? s.customProfileVertices[kk]
                                     : s.position + right * profile.offsets[kk] +
                                           Vec3(0, profile.heights[kk] + lift, 0));
        float u = profile.offsets[kk];
        // Dividing by the multiplier stretches the texture with the road: at a multiplier of 2, an
        // edge at 6 reads as 3. Without it a wider road shows more repeats of the pattern.
        if (scale) u /= widthForUv;
        uv.emplace_back(u / uW, travelled / uL);
      }
    }
    rows.push_back(std::move(row));
  }

  std::vector<int> triangles;
  // Neighbouring rows are joined even where a custom row changes the point count from one to the
  // next.
  for (size_t r = 1; r < rows.size(); ++r) AddProfileStripTriangles(triangles, rows[r - 1], rows[r]);
  AddRoadEndCapTrianglesForRow(triangles, rows.front(), true);
  AddRoadEndCapTrianglesForRow(triangles, rows.back(), false);

  mesh->setName(previewMode ? "Generated Preview Road Mesh" : "Generated Profile Road Mesh");
  // More vertices than a 16-bit index can reach need the wider format, or the indices would wrap
  // round.
  if (vertices.size() > eng::Mesh::kMaxVertices16) mesh->setIndexFormat(eng::IndexFormat::UInt32);
  mesh->setVertices(std::move(vertices));
  mesh->setTriangles(triangles);
  mesh->setUV(std::move(uv));
  // Normals and bounds are worked out from the data set above, so these calls come last.
  mesh->recalculateNormals();
  mesh->recalculateBounds();
  return mesh;
}

// ---- Road objects ----------------------------------------------------------------------------------------

eng::Terrain* RoadSystem::GameTerrain() {
  // A terrain found once, or assigned in the scene, is used until its reference goes dead; then
  // the scene is searched again. Of several marked terrains the first one met is taken.
  if (eng::Terrain* t = terrain.get()) return t;
  for (LegitTerrain* marker : eng::findObjectsOfType<LegitTerrain>())
    if (eng::Terrain* t = marker->getComponent<eng::Terrain>()) {
      terrain = t;
      return t;
    }
  return nullptr;
}

void RoadSystem::CreateRoadObject(Road* road, int styleId, const RoadStyle* style) {
  if (!road) return;
  eng::Object* o =
      runtime().createObject("Road_" + std::to_string(road->_RoadId) + "_Style_" + std::to_string(styleId));
  // Vertices are world positions: the object stays at the world origin, unrotated, under the road system.
  o->setParent(&object(), true);
  // The road shares the terrain's layer, so whatever sorts objects by layer treats both alike.
  if (const eng::Terrain* t = GameTerrain()) o->setLayer(t->object().layer());
  o->addComponent<eng::MeshHolder>();
  auto* renderer = o->addComponent<eng::MeshRenderer>();
  o->addComponent<eng::MeshCollider>();
  if (!o->getComponent<eng::NavSource>()) o->addComponent<eng::NavSource>();
  if (std::shared_ptr<eng::Material> m = GetMaterial(style)) renderer->setSharedMaterial(std::move(m));
  road->_RoadObject = o;
  road->_RoadObjectRenderer = renderer;
}

void RoadSystem::BuildRoadMesh(Road* road, bool hardRebuild) {
  if (!road) return;
  // A road with too few waypoints is hidden, not destroyed, so the object is there to be switched
  // on again when enough are back.
  if (!road->HasEnoughWaypoints()) {
    if (eng::Object* o = road->_RoadObject.get()) o->setActive(false);
    return;
  }
  road->SortWaypoints();
  road->RefreshStyleFromWaypoints();
  // The id may be the cursor's style during a preview, and it decides curve, profile and material
  // together.
  const int styleId = GetRoadStyleIdForBuild(road);
  const std::shared_ptr<RoadStyle> style = GetRoadStyle(styleId);

  if (!road->_RoadObject)
    CreateRoadObject(road, styleId, style.get());
  else
    road->_RoadObject->setActive(true);
  eng::Object* o = road->_RoadObject.get();
  // Repeated on each build because the terrain may have turned up, or changed, after the road
  // object was made.
  if (const eng::Terrain* t = GameTerrain()) o->setLayer(t->object().layer());

  std::vector<RoadSample> curve = GenerateRoadCurveForMesh(road, style.get());
  // The same preview flag goes to the connections and to the mesh, so the road's ends and its body
  // are shaped for the same mode.
  curve = ApplyRoadEndProfileConnectionsToCurve(road, style.get(), std::move(curve), _UseEditPreviewRoadProfile);
  std::shared_ptr<eng::Mesh> mesh = GenerateRoadMesh(curve, style.get(), _UseEditPreviewRoadProfile);

  // The object outlives single builds, so each part is looked up and put back if it is no longer
  // there.
  auto* holder = o->getComponent<eng::MeshHolder>();
  if (!holder) holder = o->addComponent<eng::MeshHolder>();
  auto* renderer = o->getComponent<eng::MeshRenderer>();
  if (!renderer) renderer = o->addComponent<eng::MeshRenderer>();
  auto* collider = o->getComponent<eng::MeshCollider>();
  if (!collider) collider = o->addComponent<eng::MeshCollider>();

  // Replaced meshes go with their last holder: the render mesh here, the collider's own copy on a full build.
  if (hardRebuild) {
    collider->setMesh(std::shared_ptr<const eng::Mesh>());
    // The copy and its name are taken before the next line moves the mesh away and leaves the
    // pointer null.
    auto copy = std::make_shared<eng::Mesh>(*mesh);
    copy->setName(mesh->name() + " Collider");
    holder->setSharedMesh(std::move(mesh));
    collider->setMesh(std::shared_ptr<const eng::Mesh>(std::move(copy)));
  } else {
    // A soft build leaves the collider alone: during previews it keeps the shape from the last
    // hard build or collider regeneration, which saves the copy on each frame.
    holder->setSharedMesh(std::move(mesh));
  }

  const std::shared_ptr<eng::Material> material = GetMaterial(style.get());
  // This sets the normal material even while placing, so UpdateRoadsMaterial(true) has to run
  // after the build for the placing look to show.
  if (material && material != renderer->sharedMaterial()) renderer->setSharedMaterial(material);
  road->_RoadObjectRenderer = renderer;
}

// ---- Component -------------------------------------------------------------------------------------------

void RoadSystem::onCreate() { _I = this; }

void RoadSystem::RoadStyle::describe(eng::Binder<RoadStyle>& b) {
  b.field("styleName", &RoadStyle::styleName)
      .field("material", &RoadStyle::material)
      .field("PlacingMaterial", &RoadStyle::PlacingMaterial)
      .field("roadWidth", &RoadStyle::roadWidth)
      .field("shoulderWidth", &RoadStyle::shoulderWidth)
      .field("sideDrop", &RoadStyle::sideDrop)
      .field("centerCrownHeight", &RoadStyle::centerCrownHeight)
      .field("roadHeightOffset", &RoadStyle::roadHeightOffset)
      .field("terrainBlendWidth", &RoadStyle::terrainBlendWidth)
      .field("splatExtraWidth", &RoadStyle::splatExtraWidth)
      .field("useLowPolyRoadProfile", &RoadStyle::useLowPolyRoadProfile)
      .field("editPreviewSideDropMultiplier", &RoadStyle::editPreviewSideDropMultiplier)
      .field("editPreviewShoulderWidthMultiplier", &RoadStyle::editPreviewShoulderWidthMultiplier)
      .field("uvWorldWidth", &RoadStyle::uvWorldWidth)
      .field("uvWorldLength", &RoadStyle::uvWorldLength)
      .field("autoUvLengthFromTextureAspect", &RoadStyle::autoUvLengthFromTextureAspect)
      .field("scaleTextureWithWaypointWidth", &RoadStyle::scaleTextureWithWaypointWidth)
      .field("useAdaptiveMeshSampling", &RoadStyle::useAdaptiveMeshSampling)
      .field("adaptiveAngleThreshold", &RoadStyle::adaptiveAngleThreshold)
      .field("adaptiveMinDistance", &RoadStyle::adaptiveMinDistance)
      .field("adaptiveMaxDistance", &RoadStyle::adaptiveMaxDistance)
      .field("useAdaptiveMeshShapeForTerrain", &RoadStyle::useAdaptiveMeshShapeForTerrain)
      .field("terrainCurveReduction", &RoadStyle::terrainCurveReduction)
      .field("terrainCurveMaxSegmentLength", &RoadStyle::terrainCurveMaxSegmentLength)
      .field("terrainVerticalKeepHeightDelta", &RoadStyle::terrainVerticalKeepHeightDelta)
      .field("terrainVerticalKeepSlopeDelta", &RoadStyle::terrainVerticalKeepSlopeDelta)
      .field("useSlopeBasedTerrainStride", &RoadStyle::useSlopeBasedTerrainStride)
      .field("terrainSlopeStrideThreshold", &RoadStyle::terrainSlopeStrideThreshold)
      .field("terrainHighSlopeStride", &RoadStyle::terrainHighSlopeStride);
}

// RebuildAllRoads is bound twice under one name, once for each overload; the casts choose between
// them.
void RoadSystem::describe(eng::Binder<RoadSystem>& b) {
  using R = RoadSystem;
  b.base<eng::Component>()
      .field("roadStyles", &R::roadStyles)
      .field("roadWidth", &R::roadWidth)
      .field("roadMaterial", &R::roadMaterial)
      .field("shoulderWidth", &R::shoulderWidth)
      .field("sideDrop", &R::sideDrop)
      .field("centerCrownHeight", &R::centerCrownHeight)
      .field("terrain", &R::terrain)
      .field("terrainBlendWidth", &R::terrainBlendWidth)
      .field("roadHeightOffset", &R::roadHeightOffset)
      .field("roadMeshSampleStep", &R::roadMeshSampleStep)
      .field("terrainSampleStep", &R::terrainSampleStep)
      .field("terrainEditStride", &R::terrainEditStride)
      .field("useFastBlockyTerrainEdit", &R::useFastBlockyTerrainEdit)
      .field("smoothTerrainAfterStamp", &R::smoothTerrainAfterStamp)
      .field("terrainSmoothIterations", &R::terrainSmoothIterations)
      .field("terrainSmoothStrength", &R::terrainSmoothStrength)
      .field("smoothOnlyTerrainBlendZone", &R::smoothOnlyTerrainBlendZone)
      .field("terrainSmoothBlendZoneMaxMask", &R::terrainSmoothBlendZoneMaxMask)
      .field("roadPreviewRebuildInactiveProfilesOnModeChange", &R::roadPreviewRebuildInactiveProfilesOnModeChange)
      .field("roadPreviewSyncPlacingWaypointStyle", &R::roadPreviewSyncPlacingWaypointStyle)
      .field("roadPlacementPreferActualStyleId", &R::roadPlacementPreferActualStyleId)
      .field("roadPreviewActiveRoadUsesActualStyle", &R::roadPreviewActiveRoadUsesActualStyle)
      .field("_RebuildSound", &R::_RebuildSound)
      .field("useRoadEndProfileConnections", &R::useRoadEndProfileConnections)
      .field("roadEndProfileConnectionDistance", &R::roadEndProfileConnectionDistance)
      .field("roadEndProfileConnectionSearchStep", &R::roadEndProfileConnectionSearchStep)
      .field("roadEndProfileConnectionMaxApproachAngle", &R::roadEndProfileConnectionMaxApproachAngle)
      .field("roadEndProfileConnectionMaxSegmentLength", &R::roadEndProfileConnectionMaxSegmentLength)
      .field("roadEndProfileConnectionMaxSubdivisions", &R::roadEndProfileConnectionMaxSubdivisions)
      .field("roadEndProfileConnectionUseOuterShoulderEdge", &R::roadEndProfileConnectionUseOuterShoulderEdge)
      .field("roadEndProfileConnectionTerrainStrideOne", &R::roadEndProfileConnectionTerrainStrideOne)
      .field("roadEndProfileConnectionTerrainClearance", &R::roadEndProfileConnectionTerrainClearance)
      .field("roadEndProfileConnectionForceDetailedProfile", &R::roadEndProfileConnectionForceDetailedProfile)
      .field("roadEndProfileConnectionPreserveSourceProfileHeight",
             &R::roadEndProfileConnectionPreserveSourceProfileHeight)
      .field("roadEndProfileConnectionPreserveOnlyLowerSideVertices",
             &R::roadEndProfileConnectionPreserveOnlyLowerSideVertices)
      .field("roadEndProfileConnectionTerrainBlendMultiplier", &R::roadEndProfileConnectionTerrainBlendMultiplier)
      .field("roadEndProfileConnectionTerrainMaxBlendWidth", &R::roadEndProfileConnectionTerrainMaxBlendWidth)
      .field("roadEndProfileConnectionAutoFixProfileFlip", &R::roadEndProfileConnectionAutoFixProfileFlip)
      .field("roadEndProfileConnectionBlendIntoSpline", &R::roadEndProfileConnectionBlendIntoSpline)
      .field("roadEndProfileConnectionSplineBlendDistance", &R::roadEndProfileConnectionSplineBlendDistance)
      .field("roadEndProfileConnectionSplineTangentStrength", &R::roadEndProfileConnectionSplineTangentStrength)
      .field("roadEndProfileConnectionMinBlendSubdivisions", &R::roadEndProfileConnectionMinBlendSubdivisions)
      .field("roadEndProfileConnectionPreviewRebuildOnlyActiveRoad",
             &R::roadEndProfileConnectionPreviewRebuildOnlyActiveRoad)
      .field("roadEndProfileConnectionUseSharedTargetCache", &R::roadEndProfileConnectionUseSharedTargetCache)
      .field("roadEndProfileConnectionUseBoundsCulling", &R::roadEndProfileConnectionUseBoundsCulling)
      .field("roadEndProfileConnectionUseSegmentGrid", &R::roadEndProfileConnectionUseSegmentGrid)
      .field("roadEndProfileConnectionSegmentGridCellSize", &R::roadEndProfileConnectionSegmentGridCellSize)
      .field("roadEndProfileConnectionRequireFullTargetProfileFit",
             &R::roadEndProfileConnectionRequireFullTargetProfileFit)
      .field("roadEndProfileConnectionPreventProfileNarrowing", &R::roadEndProfileConnectionPreventProfileNarrowing)
      .field("roadEndProfileConnectionAllowEndToEndSnap", &R::roadEndProfileConnectionAllowEndToEndSnap)
      .field("roadEndProfileConnectionPreventReciprocalEndBridges",
             &R::roadEndProfileConnectionPreventReciprocalEndBridges)
      .field("roadEndProfileConnectionNewerRoadOwnsEndBridge", &R::roadEndProfileConnectionNewerRoadOwnsEndBridge)
      .field("roadEndProfileConnectionUseExactTargetVisualEndProfile",
             &R::roadEndProfileConnectionUseExactTargetVisualEndProfile)
      .field("roadEndProfileConnectionKeepExactEndSnapSeamProfile",
             &R::roadEndProfileConnectionKeepExactEndSnapSeamProfile)
      .field("roadEndProfileConnectionUseExactTargetVisualSideProfile",
             &R::roadEndProfileConnectionUseExactTargetVisualSideProfile)
      .field("roadEndProfileConnectionBlockSideSnapNearBridgeEnds",
             &R::roadEndProfileConnectionBlockSideSnapNearBridgeEnds)
      .field("roadEndProfileConnectionBridgeEndBlockDistance", &R::roadEndProfileConnectionBridgeEndBlockDistance)
      .method("StartNewRoad", &R::StartNewRoad)
      .method("ContinueActualRoadFromEnd", &R::ContinueActualRoadFromEnd)
      .method<int>("ContinueWithRoadStyleId", &R::ContinueWithRoadStyleId)
      .method("RebuildAllRoads", static_cast<void (R::*)()>(&R::RebuildAllRoads))
      .method("RebuildAllRoads", static_cast<void (R::*)(bool)>(&R::RebuildAllRoads))
      .method("OrderRoadsRebuild", &R::OrderRoadsRebuild)
      .method("OrderRoadsRebuildAfterSecond", &R::OrderRoadsRebuildAfterSecond)
      .method("IncludePlacingWaypointInNextHardRebuild", &R::IncludePlacingWaypointInNextHardRebuild)
      .method("ReindexRoadAfterFrame", &R::ReindexRoadAfterFrame)
      .method("UpdateRoadsMaterial", &R::UpdateRoadsMaterial)
      .method("MouseGlobalReleased", &R::MouseGlobalReleased)
      .method("GetTerrain", &R::GetTerrain)
      .method("RegenerateColliders", &R::RegenerateColliders)
      .method("ActivatePathColliders", &R::ActivatePathColliders);
}

}  // namespace game

// ---- Style list codec ------------------------------------------------------------------------------------

using StylePtr = std::shared_ptr<game::RoadSystem::RoadStyle>;

// A null entry stays a null pointer, which the road code handles, and does not become a default
// style. Anything else is read into a new object, so other holders of the old style see no change.
// If reading fails, out still receives what was read and the caller learns of it from the result.
bool eng::Codec<StylePtr>::read(const Json& j, StylePtr& out, ReadContext& ctx) {
  if (j.is_null()) {
    out = nullptr;
    return true;
  }
  auto style = std::make_shared<game::RoadSystem::RoadStyle>();
  const bool ok = Codec<game::RoadSystem::RoadStyle>::read(j, *style, ctx);
  out = std::move(style);
  return ok;
}

eng::Json eng::Codec<StylePtr>::write(const StylePtr& v, WriteContext& ctx) {
  // The counterpart of the null case in read, so an empty slot keeps its place and the style ids
  // after it still fit.
  if (!v) return Json(nullptr);
  return Codec<game::RoadSystem::RoadStyle>::write(*v, ctx);
}

void eng::Codec<StylePtr>::copy(StylePtr& dst, const StylePtr& src, const CopyContext& ctx) {
  if (!src) {
    dst = nullptr;
    return;
  }
  // Makes a separate style instead of sharing the pointer, so a change to the copy's style does
  // not reach the source.
  auto style = std::make_shared<game::RoadSystem::RoadStyle>();
  Codec<game::RoadSystem::RoadStyle>::copy(*style, *src, ctx);
  dst = std::move(style);
}
