// RoadSystem: finding where a road end joins another road (a side snap onto its edge, giving a T-junction, or
// an end-to-end snap, giving a bridge between two road ends), and the target cache that makes it fast.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "terrain/roads/road_system.hpp"
#include "terrain/roads/road_waypoint.hpp"

namespace game {

namespace {

using eng::Vec3;
using RoadSample = RoadSystem::RoadSample;

// A segment whose grown box would cover more cells than this would make the grid itself unbounded (road
// points come from saves and downloaded maps); the search then scans every candidate, which finds the same.
constexpr std::int64_t kMaxCellsPerSegment = 65536;

// Joins are judged in plan view, so height is dropped before distances, directions and angles are
// taken; a road end far above or below another road can still match it.
Vec3 flat(Vec3 v) {
  v.y = 0;
  return v;
}

// The length stays squared to spare a root, so limits are squared too: the 0.0001 in the tests
// below stands for 1 cm.
float sqrXZ(const Vec3& v) { return v.x * v.x + v.z * v.z; }

// In degrees; vectors too short to have a direction make no angle.
float angleBetween(const Vec3& a, const Vec3& b) {
  const float lengths = std::sqrt(glm::dot(a, a)) * std::sqrt(glm::dot(b, b));
  if (lengths < 1e-15f) return 0;
  // Rounding can push the cosine slightly past 1, where acos returns NaN, so it is clamped first.
  return std::acos(std::clamp(glm::dot(a, b) / lengths, -1.0f, 1.0f)) * 57.29578f;
}

}  // namespace

// Signed distance from the centre line to the edge a side join lands on, with side as -1 or 1
// along the frame's right vector. For a road width of 6, a shoulder of 1 and a multiplier of 1,
// side -1 gives -4 at the outer shoulder edge and -3 at the carriageway edge. Without a style the
// system's own widths apply.
float RoadSystem::GetConnectionEdgeOffset(const RoadStyle* style, float widthMultiplier, float side) const {
  float h = std::max(widthMultiplier, 0.15f) * (style ? style->roadWidth : roadWidth) / 2;
  if (roadEndProfileConnectionUseOuterShoulderEdge) h += style ? style->shoulderWidth : shoulderWidth;
  return h * side;
}

// Height of the same edge relative to the road surface: the outer shoulder edge lies sideDrop
// below it, the carriageway edge level with it. It must use the same setting as
// GetConnectionEdgeOffset, or offset and height would describe different edges.
float RoadSystem::GetConnectionEdgeProfileY(const RoadStyle* style) const {
  return roadEndProfileConnectionUseOuterShoulderEdge ? -(style ? style->sideDrop : sideDrop) : 0.0f;
}

// Half the source road's width including its shoulder, which is the length its end needs along the
// target on either side of the join. Width 6, shoulder 1 and multiplier 1 give 1 + 3 = 4.
float RoadSystem::GetConnectionProfileArcRadius(const RoadStyle* sourceStyle, float sourceWidthMultiplier) const {
  const float w = sourceStyle ? sourceStyle->roadWidth : roadWidth;
  return (sourceStyle ? sourceStyle->shoulderWidth : shoulderWidth) + std::max(sourceWidthMultiplier, 0.15f) * w / 2;
}

int RoadSystem::WorldToConnectionGridCell(float v, float cellSize) {
  // Floor, not truncation, keeps the cells equally large around zero: with a cell size of 4, the
  // value 3 falls in cell 0 and -1 in cell -1.
  const double cell = std::floor(static_cast<double>(v) / std::max(cellSize, 0.5f));
  // Converting NaN, infinity or a value beyond int would be undefined behaviour, so such positions
  // share one marker cell.
  if (!std::isfinite(cell) || cell < std::numeric_limits<int>::min() || cell > std::numeric_limits<int>::max())
    return std::numeric_limits<int>::min();
  return static_cast<int>(cell);
}

std::int64_t RoadSystem::MakeConnectionGridKey(int cellX, int cellZ) {
  // x fills the high 32 bits and z the low ones. The step through uint32_t stops a negative z from
  // spreading its sign bits over x: cell (1, -1) becomes 0x00000001FFFFFFFF, and different cells
  // get different keys.
  const std::uint64_t key = (static_cast<std::uint64_t>(static_cast<std::uint32_t>(cellX)) << 32) |
                            static_cast<std::uint64_t>(static_cast<std::uint32_t>(cellZ));
  return static_cast<std::int64_t>(key);
}

bool RoadSystem::IsPointInsideBoundsXZ(const Vec3& point, const eng::Bounds& bounds) {
  const Vec3 lo = bounds.min(), hi = bounds.max();
  return point.x >= lo.x && point.x <= hi.x && point.z >= lo.z && point.z <= hi.z;
}

// Reads just the one cell that holds the point. That is enough, since AddTargetCurveSegmentsToGrid
// enters a segment in each cell its grown box touches. False means there is no grid or nothing in
// the cell, and the caller then scans the candidates. The returned pointer leads into the cache's
// grid and is valid only while that grid exists unchanged.
bool RoadSystem::TryGetConnectionGridSegmentRefs(const RoadConnectionCache& cache, const Vec3& point,
                                                 const std::vector<RoadTargetConnectionSegmentRef>*& refs) {
  refs = nullptr;
  if (!cache.segmentGrid) return false;
  // The size must be clamped exactly as when the grid was filled, or the key would name a
  // different cell.
  const float size = std::max(cache.segmentGridCellSize, 0.5f);
  const auto it = cache.segmentGrid->find(
      MakeConnectionGridKey(WorldToConnectionGridCell(point.x, size), WorldToConnectionGridCell(point.z, size)));
  if (it == cache.segmentGrid->end() || it->second.empty()) return false;
  refs = &it->second;
  return true;
}

// Enters each curve segment in all cells under its box, grown by the distance from which a road
// end can snap to it. candidateIndex must be the candidate's place in targetCandidates, because
// the search uses it to find the curve again.
void RoadSystem::AddTargetCurveSegmentsToGrid(RoadConnectionCache& cache, int candidateIndex,
                                              const RoadTargetConnectionCandidate& candidate) const {
  if (!cache.segmentGrid || !candidate.curve) return;
  const std::vector<RoadSample>& curve = *candidate.curve;
  const RoadStyle* style = candidate.style.get();
  const float blend = style ? style->terrainBlendWidth : terrainBlendWidth;
  const float shoulder = style ? style->shoulderWidth : shoulderWidth;
  const float width = style ? style->roadWidth : roadWidth;
  const float size = std::max(cache.segmentGridCellSize, 0.5f);
  // The lower limit of 0.05 matches the snap distance used by the segment test; the extra 0.25 is
  // slack, so that an end right at the limit is still inside the box.
  const float reach = std::max(roadEndProfileConnectionDistance, 0.05f) + 0.25f;
  for (size_t i = 0; i + 1 < curve.size(); ++i) {
    const RoadSample& a = curve[i];
    const RoadSample& b = curve[i + 1];
    const float ra = blend + shoulder + a.widthMultiplier * width / 2;
    const float rb = blend + shoulder + b.widthMultiplier * width / 2;
    eng::Bounds box = eng::Bounds::fromMinMax(glm::min(a.position, b.position), glm::max(a.position, b.position));
    // The wider of the two ends sets the margin, so a road that widens along the segment is
    // covered over its whole length.
    box.extents += Vec3(reach + std::max(ra, rb));
    const Vec3 lo = box.min(), hi = box.max();
    const int minX = WorldToConnectionGridCell(lo.x, size), maxX = WorldToConnectionGridCell(hi.x, size);
    const int minZ = WorldToConnectionGridCell(lo.z, size), maxZ = WorldToConnectionGridCell(hi.z, size);
    const std::int64_t cells = (std::int64_t(maxX) - minX + 1) * (std::int64_t(maxZ) - minZ + 1);
    // One oversized segment drops the grid for the whole cache instead of being left out, since a
    // lookup that finds other segments in the cell would miss it without notice. The limit equals
    // a square of 256 by 256 cells. Later candidates see the empty pointer and add nothing.
    if (cells <= 0 || cells > kMaxCellsPerSegment) {
      cache.segmentGrid.reset();
      return;
    }
    // Both loops test for the end after the body, so a box that reaches the largest int cell stops
    // before the counter can overflow.
    for (int z = minZ;; ++z) {
      for (int x = minX;; ++x) {
        (*cache.segmentGrid)[MakeConnectionGridKey(x, z)].push_back({candidateIndex, static_cast<int>(i), box});
        if (x == maxX) break;
      }
      if (z == maxZ) break;
    }
  }
}

// Turns each usable road into a candidate with curve, style and bounds, and fills the grid when it
// is enabled. With the shared cache on, the first result serves later calls until
// _SharedRoadConnectionCacheValid is cleared, so edits to roads or settings show up only after
// that. The road passed in plays no part, as the search itself skips the source road.
RoadSystem::RoadConnectionCache RoadSystem::BuildRoadConnectionCache(const Road*) {
  if (roadEndProfileConnectionUseSharedTargetCache && _SharedRoadConnectionCacheValid)
    return _SharedRoadConnectionCache;
  RoadConnectionCache cache;
  cache.segmentGridCellSize = std::max(roadEndProfileConnectionSegmentGridCellSize, 0.5f);
  if (roadEndProfileConnectionUseSegmentGrid) cache.segmentGrid = std::make_shared<ConnectionSegmentGrid>();
  const float step = std::max(roadEndProfileConnectionSearchStep, 0.25f);
  for (const std::shared_ptr<Road>& road : _Roads) {
    if (!road || !road->HasEnoughWaypoints()) continue;
    // Both calls come before the reads below, which take the waypoints in list order and look the
    // style up by the road's id.
    road->SortWaypoints();
    road->RefreshStyleFromWaypoints();
    RoadTargetConnectionCandidate candidate;
    candidate.road = road;
    candidate.style = GetRoadStyle(road->_RoadStyleId);
    std::vector<Vec3> points;
    std::vector<float> widths;
    for (const eng::Ref<RoadWaypoint>& r : road->_RoadWaypoints)
      if (const RoadWaypoint* p = r.get()) {
        // Points and widths grow together, so a width keeps the index of its point; a waypoint
        // whose reference is empty is left out of both.
        points.push_back(p->transform().position());
        widths.push_back(p->WidthMultiplier());
      }
    // The curve is shared and const because the candidate and the connections found on it point to
    // the same samples.
    auto curve = std::make_shared<const std::vector<RoadSample>>(GenerateCatmullRomSamples(points, widths, step));
    // A curve without a segment cannot be joined. Skipping it before the push also keeps it from
    // using up a candidate index.
    if (curve->size() < 2) continue;
    const RoadStyle* style = candidate.style.get();
    float widest = 1;
    eng::Bounds box = eng::Bounds::fromMinMax(curve->front().position, curve->front().position);
    for (const RoadSample& s : *curve) {
      box.encapsulate(s.position);
      widest = std::max(widest, s.widthMultiplier);
    }
    // Margin for culling whole roads when the grid is not used. With blend width 3, shoulder 1,
    // road width 6, widest multiplier 1.5 and splat width 0.5 it is 3 + 1 + 4.5 + 0.5 = 9, and the
    // snap distance is added to it.
    const float influence = (style ? style->terrainBlendWidth : terrainBlendWidth) +
                            (style ? style->shoulderWidth : shoulderWidth) +
                            widest * (style ? style->roadWidth : roadWidth) / 2 + (style ? style->splatExtraWidth : 0.5f);
    box.extents += Vec3(std::max(roadEndProfileConnectionDistance + influence, 0.1f));
    candidate.bounds = box;
    candidate.curve = std::move(curve);
    cache.targetCandidates.push_back(std::move(candidate));
    // The candidate is pushed first, so that the index written into the grid is its final place in
    // the list.
    if (cache.segmentGrid)
      AddTargetCurveSegmentsToGrid(cache, static_cast<int>(cache.targetCandidates.size()) - 1,
                                   cache.targetCandidates.back());
  }
  if (roadEndProfileConnectionUseSharedTargetCache) {
    // The stored copy shares its grid with the returned one through the pointer, so the grid must
    // not be altered from here on.
    _SharedRoadConnectionCache = cache;
    _SharedRoadConnectionCacheValid = true;
  }
  return cache;
}

// Refuses side snaps close to either end of the target curve, leaving those stretches to
// end-to-end snaps. Without a distance of its own it takes the larger of the spline blend
// distance, if blending is on, and the snap distance. With 8 and 3 on a curve 50 long, arc
// positions up to 8 and from 42 on are blocked; a curve of 16 or less is blocked entirely.
bool RoadSystem::ShouldBlockSideSnapNearBridgeEnd(const std::vector<RoadSample>& targetCurve, int segmentIndex,
                                                  float segmentT) const {
  if (!roadEndProfileConnectionBlockSideSnapNearBridgeEnds || targetCurve.size() < 2) return false;
  float block = roadEndProfileConnectionBridgeEndBlockDistance;
  if (block <= 0) {
    const float blend =
        roadEndProfileConnectionBlendIntoSpline ? std::max(0.0f, roadEndProfileConnectionSplineBlendDistance) : 0.0f;
    block = std::max(blend, std::max(0.0f, roadEndProfileConnectionDistance));
  }
  if (block <= 0.001f) return false;
  const float s = GetRoadArcPosition(targetCurve, segmentIndex, segmentT).distance;
  const float length = GetRoadCurveLength(targetCurve);
  if (length <= 0.001f) return false;
  return s <= block || s >= length - block;
}

bool RoadSystem::TargetCurveHasRoomForConnectionProfile(const std::vector<RoadSample>& targetCurve, int segmentIndex,
                                                        float segmentT, const RoadStyle* sourceStyle,
                                                        float sourceWidthMultiplier) const {
  if (!roadEndProfileConnectionRequireFullTargetProfileFit) return true;
  if (targetCurve.size() < 2) return false;
  const float r = GetConnectionProfileArcRadius(sourceStyle, sourceWidthMultiplier);
  if (r <= 0.001f) return true;
  const float s = GetRoadArcPosition(targetCurve, segmentIndex, segmentT).distance;
  const float length = GetRoadCurveLength(targetCurve);
  // The join needs r of target curve on both sides, with 2.5 cm of tolerance. For r = 4 on a curve
  // 20 long, positions from 3.975 to 16.025 fit.
  return s - r >= -0.025f && s + r <= length + 0.025f;
}

// Projects the source end onto one target segment, then tests the left and right edge points
// there. A match replaces best only if it is nearer, so callers pass the same best through all
// segments. They must also ensure that the curve exists and that segmentIndex + 1 lies within it.
void RoadSystem::TryEvaluateRoadEndConnectionSegment(const Road*, const RoadStyle* sourceStyle,
                                                     float sourceWidthMultiplier, const Vec3& sourceEnd,
                                                     const Vec3& outward,
                                                     const RoadTargetConnectionCandidate& candidate, int segmentIndex,
                                                     RoadEndConnection& best) const {
  const std::vector<RoadSample>& curve = *candidate.curve;
  const RoadSample& a = curve[static_cast<size_t>(segmentIndex)];
  const RoadSample& b = curve[static_cast<size_t>(segmentIndex) + 1];
  const Vec3 ab = flat(b.position - a.position);
  const float length2 = sqrXZ(ab);
  // A segment this short in plan has no usable direction, and its length is the divisor of the
  // projection.
  if (length2 < 0.0001f) return;
  const float t = eng::math::clamp01(glm::dot(flat(sourceEnd - a.position), ab) / length2);
  if (ShouldBlockSideSnapNearBridgeEnd(curve, segmentIndex, t)) return;

  const RoadFrame frame = EvaluateRoadFrame(curve, segmentIndex, t);
  const float wm = std::max(0.15f, a.widthMultiplier + (b.widthMultiplier - a.widthMultiplier) * t);
  const float angleLimit = std::clamp(roadEndProfileConnectionMaxApproachAngle, 1.0f, 179.0f);
  const float distanceLimit = std::max(roadEndProfileConnectionDistance, 0.05f);
  const RoadStyle* style = candidate.style.get();
  for (const float side : {-1.0f, 1.0f}) {
    const float offset = GetConnectionEdgeOffset(style, wm, side);
    const Vec3 edge = frame.position + frame.right * offset;
    const Vec3 d = flat(edge - sourceEnd);
    const float d2 = sqrXZ(d);
    // An end within 1 cm of the edge point already touches it on this side.
    if (d2 > distanceLimit * distanceLimit || d2 >= best.distance * best.distance || d2 < 0.0001f) continue;
    // This points from the edge to the centre line: against frame.right on the right side, along
    // it on the left.
    Vec3 inward = flat(-frame.right * side);
    if (sqrXZ(inward) > 0.0001f) inward = eng::math::normalize(inward);
    // The end must point at the edge point and into the target road.
    if (angleBetween(outward, eng::math::normalize(d)) > angleLimit || angleBetween(outward, inward) > angleLimit)
      continue;
    if (!TargetCurveHasRoomForConnectionProfile(curve, segmentIndex, t, sourceStyle, sourceWidthMultiplier)) continue;
    best = RoadEndConnection{};
    best.valid = true;
    best.targetRoadId = candidate.road ? candidate.road->_RoadId : 0;
    best.targetStyle = candidate.style;
    best.targetCurve = candidate.curve;
    best.segmentIndex = segmentIndex;
    best.segmentT = t;
    best.sideSign = side;
    best.edgeOffset = offset;
    best.edgeProfileY = GetConnectionEdgeProfileY(style);
    best.distance = std::sqrt(d2);
  }
}

// Chooses which of two roads builds the bridge between their ends, so that it is not built from
// both sides. For roads 3 and 7 the owner is 7 when newer roads own bridges, otherwise 3. If the
// setting is off or a road is missing, either may build it.
bool RoadSystem::ShouldOwnRoadEndToEndBridge(const Road* sourceRoad, bool sourceIsStart, const Road* targetRoad,
                                             bool targetIsStart) const {
  if (!sourceRoad || !targetRoad || !roadEndProfileConnectionPreventReciprocalEndBridges) return true;
  // A road closes a loop only from its end into its start.
  if (sourceRoad == targetRoad || sourceRoad->_RoadId == targetRoad->_RoadId) return targetIsStart && !sourceIsStart;
  return roadEndProfileConnectionNewerRoadOwnsEndBridge ? sourceRoad->_RoadId > targetRoad->_RoadId
                                                        : sourceRoad->_RoadId < targetRoad->_RoadId;
}

void RoadSystem::TryEvaluateRoadEndConnectionEndpoint(const Road* sourceRoad, const RoadStyle*, float,
                                                      const Vec3& sourceEnd, const Vec3& outward, bool sourceIsStart,
                                                      const RoadTargetConnectionCandidate& candidate,
                                                      bool targetIsStart, RoadEndConnection& best) const {
  const Road* target = candidate.road.get();
  // An end would otherwise find itself at distance zero. The road's opposite end stays allowed,
  // which is how a loop closes.
  if (sourceRoad && target == sourceRoad && targetIsStart == sourceIsStart) return;
  const std::vector<RoadSample>& curve = *candidate.curve;
  const size_t n = curve.size();
  const RoadSample& end = targetIsStart ? curve.front() : curve.back();
  const RoadSample& neighbour = targetIsStart ? curve[1] : curve[n - 2];
  const Vec3 d = flat(end.position - sourceEnd);
  const float d2 = sqrXZ(d);
  const float distanceLimit = std::max(roadEndProfileConnectionDistance, 0.05f);
  if (d2 > distanceLimit * distanceLimit || d2 >= best.distance * best.distance) return;
  const float angleLimit = std::clamp(roadEndProfileConnectionMaxApproachAngle, 1.0f, 179.0f);
  // A target end within 1 cm of the source end has no direction to point at.
  if (d2 > 0.0001f && angleBetween(outward, eng::math::normalize(d)) > angleLimit) return;
  // The two ends must roughly face each other.
  const Vec3 q = flat(end.position - neighbour.position);
  // q points out of the target road, so for two roads meeting head-on -q equals outward and the
  // angle is 0. The limit is at least 75 degrees even when the approach limit is stricter.
  if (sqrXZ(q) > 0.0001f && angleBetween(outward, eng::math::normalize(-q)) > std::max(angleLimit, 75.0f)) return;
  if (sourceRoad && target && roadEndProfileConnectionPreventReciprocalEndBridges &&
      !ShouldOwnRoadEndToEndBridge(sourceRoad, sourceIsStart, target, targetIsStart))
    return;
  // Starting from a fresh connection keeps the side and edge values of an earlier side snap from
  // surviving in an end snap.
  best = RoadEndConnection{};
  best.valid = true;
  best.targetRoadId = target ? target->_RoadId : 0;
  best.targetStyle = candidate.style;
  best.targetCurve = candidate.curve;
  // The end is written as a segment position, like a side snap: the last of 10 samples is segment
  // 8 at t = 1.
  best.segmentIndex = targetIsStart ? 0 : static_cast<int>(n) - 2;
  best.segmentT = targetIsStart ? 0.0f : 1.0f;
  best.targetIsRoadEnd = true;
  best.targetEndIsStart = targetIsStart;
  best.distance = std::sqrt(d2);
}

// Tries both ends of each candidate without grid or culling. At equal distances the earlier match
// stays, since a later one must be strictly nearer.
void RoadSystem::TryEvaluateRoadEndConnectionEndCandidates(const Road* sourceRoad, const RoadStyle* sourceStyle,
                                                           float sourceWidthMultiplier, const Vec3& sourceEnd,
                                                           const Vec3& outward, bool sourceIsStart,
                                                           const RoadConnectionCache& cache,
                                                           RoadEndConnection& best) const {
  if (!roadEndProfileConnectionAllowEndToEndSnap) return;
  for (const RoadTargetConnectionCandidate& candidate : cache.targetCandidates) {
    if (!candidate.curve || candidate.curve->size() < 2) continue;
    for (const bool targetIsStart : {true, false})
      TryEvaluateRoadEndConnectionEndpoint(sourceRoad, sourceStyle, sourceWidthMultiplier, sourceEnd, outward,
                                           sourceIsStart, candidate, targetIsStart, best);
  }
}

// Finds the nearest join for one end of the source curve. Side snaps are tried first, then road
// ends, and they compete by plan distance through the same best. The result stays invalid if
// nothing fits or if the end has no direction in plan, so callers must check valid.
RoadSystem::RoadEndConnection RoadSystem::FindRoadEndProfileConnection(const Road* road, const RoadStyle* sourceStyle,
                                                                       const std::vector<RoadSample>& sourceCurve,
                                                                       bool startEnd, const RoadConnectionCache& cache) {
  RoadEndConnection best;
  if (sourceCurve.size() < 2 || cache.targetCandidates.empty()) return best;
  const size_t n = sourceCurve.size();
  const RoadSample& end = startEnd ? sourceCurve.front() : sourceCurve.back();
  const RoadSample& neighbour = startEnd ? sourceCurve[1] : sourceCurve[n - 2];
  Vec3 outward = flat(end.position - neighbour.position);
  if (sqrXZ(outward) < 0.0001f) return best;
  outward = eng::math::normalize(outward);
  const float wm = end.widthMultiplier;
  const Vec3& e = end.position;
  const bool culling = roadEndProfileConnectionUseBoundsCulling;
  // The source road is kept out of side snaps, as its own edges beside the end would be close
  // enough to match.
  const auto isSource = [&](const RoadTargetConnectionCandidate& c) { return road && c.road.get() == road; };

  const std::vector<RoadTargetConnectionSegmentRef>* refs = nullptr;
  if (TryGetConnectionGridSegmentRefs(cache, e, refs)) {
    for (const RoadTargetConnectionSegmentRef& ref : *refs) {
      if (ref.candidateIndex < 0 || static_cast<size_t>(ref.candidateIndex) >= cache.targetCandidates.size()) continue;
      // A cell can reach beyond the segment's box, so the point is tested against the box itself
      // as well.
      if (culling && !IsPointInsideBoundsXZ(e, ref.bounds)) continue;
      const RoadTargetConnectionCandidate& c = cache.targetCandidates[static_cast<size_t>(ref.candidateIndex)];
      if (isSource(c) || !c.curve || c.curve->size() < 2) continue;
      if (ref.segmentIndex < 0 || ref.segmentIndex >= static_cast<int>(c.curve->size()) - 1) continue;
      TryEvaluateRoadEndConnectionSegment(road, sourceStyle, wm, e, outward, c, ref.segmentIndex, best);
    }
  } else {
    for (const RoadTargetConnectionCandidate& c : cache.targetCandidates) {
      if (isSource(c) || !c.curve || c.curve->size() < 2) continue;
      if (culling && !IsPointInsideBoundsXZ(e, c.bounds)) continue;
      for (int seg = 0; seg + 1 < static_cast<int>(c.curve->size()); ++seg)
        TryEvaluateRoadEndConnectionSegment(road, sourceStyle, wm, e, outward, c, seg, best);
    }
  }
  TryEvaluateRoadEndConnectionEndCandidates(road, sourceStyle, wm, e, outward, startEnd, cache, best);
  return best;
}

}  // namespace game
