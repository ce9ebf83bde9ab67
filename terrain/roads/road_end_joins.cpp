// Road-end joins: where a road ends at another road, extra samples with explicit rows carry its surface
// from its own end row onto the other road (along that road's edge, or onto its end row). Mesh curves and
// terrain curves both pass through here, so the surface and the terrain stamp join the same way.
#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

#include "terrain/roads/road_system.hpp"

namespace game {

namespace {

using eng::Vec3;
using RoadSample = RoadSystem::RoadSample;
using ProfileRow = RoadSystem::ProfileRow;

Vec3 flat(Vec3 v) {
  v.y = 0;
  return v;
}

float sqrXZ(const Vec3& v) { return v.x * v.x + v.z * v.z; }

// ceil(d / spacing) within lo..hi; a distance without a finite count (far points) takes the most rows.
int intervalCount(float d, float spacing, int lo, int hi) {
  // The division runs in double and is clamped before the conversion, since a value beyond int
  // could not be converted. A distance of 3.2 at a spacing of 0.5 gives 6.4 and so 7 intervals.
  const double q = std::ceil(static_cast<double>(d) / static_cast<double>(spacing));
  if (!std::isfinite(q)) return hi;
  return static_cast<int>(std::clamp(q, static_cast<double>(lo), static_cast<double>(hi)));
}

// Wraps a finished row as a curve sample. The row holds the real vertices; the position is just
// their average, so that code measuring along the curve still has a centre point.
RoadSample joinSample(ProfileRow row, float widthMultiplier) {
  // The average must be taken before the row is moved into the sample, because its vertices are
  // gone from row afterwards.
  const Vec3 centre = RoadSystem::GetAveragePosition(row);
  RoadSample s(centre, widthMultiplier, std::move(row));
  s.forceTerrainStrideOne = true;
  return s;
}

}  // namespace

// ---- Row arithmetic --------------------------------------------------------------------------------------

Vec3 RoadSystem::GetAveragePosition(const ProfileRow& row) {
  // An empty row has no centre, and dividing by its size would give NaN.
  if (row.empty()) return {0, 0, 0};
  Vec3 sum{0, 0, 0};
  for (const Vec3& v : row) sum += v;
  return sum / static_cast<float>(row.size());
}

// Moves each vertex straight from its source to its target place with smoothstep weighting, so the
// change starts and ends gently: t = 0.25 gives a weight of about 0.156 and t = 0.5 gives 0.5.
// Vertices are paired by index, so rows of different sizes yield an empty row.
ProfileRow RoadSystem::InterpolateProfileRows(const ProfileRow& source, const ProfileRow& target, float t) {
  if (source.empty() || target.empty() || source.size() != target.size()) return {};
  t = eng::math::clamp01(t);
  const float s = t * t * (3 - 2 * t);
  ProfileRow out(source.size());
  for (size_t i = 0; i < source.size(); ++i) out[i] = source[i] + (target[i] - source[i]) * s;
  return out;
}

// Blends two rows along a cubic Hermite curve. At t = 0 the result is from, at t = 1 it is to. The
// tangent part is the same for all vertices, so it bends the path of the row as a whole without
// distorting the cross-section. At t = 0.5 both rows weigh 0.5 and the tangents 0.125 and -0.125.
ProfileRow RoadSystem::InterpolateProfileRowsHermite(const ProfileRow& from, const ProfileRow& to,
                                                     const Vec3& fromTangent, const Vec3& toTangent, float t) {
  if (from.empty() || to.empty() || from.size() != to.size()) return {};
  t = eng::math::clamp01(t);
  const float t2 = t * t;
  const float t3 = t2 * t;
  const float h00 = 2 * t3 - 3 * t2 + 1;
  const float h10 = t3 - 2 * t2 + t;
  const float h01 = 3 * t2 - 2 * t3;
  const float h11 = t3 - t2;
  const Vec3 tangents = fromTangent * h10 + toTangent * h11;
  ProfileRow out(from.size());
  for (size_t i = 0; i < from.size(); ++i) out[i] = from[i] * h00 + to[i] * h01 + tangents;
  return out;
}

// Returns the first sample at least blendDistance along the curve, or the last one if the curve is
// shorter. With samples 2 apart and a distance of 5 the sums run 2, 4, 6, which gives index 3.
int RoadSystem::FindBlendIndexFromStart(const std::vector<RoadSample>& curve, float blendDistance) {
  if (curve.size() < 2) return 0;
  float sum = 0;
  for (size_t i = 0; i + 1 < curve.size(); ++i) {
    sum += eng::math::distance(curve[i].position, curve[i + 1].position);
    if (sum >= blendDistance) return static_cast<int>(i + 1);
  }
  return static_cast<int>(curve.size()) - 1;
}

// The same walk from the other end: with 10 samples 2 apart and a distance of 5 it stops at index
// 6. A curve that is too short gives 0.
int RoadSystem::FindBlendIndexFromEnd(const std::vector<RoadSample>& curve, float blendDistance) {
  if (curve.size() < 2) return 0;
  float sum = 0;
  for (size_t i = curve.size() - 1; i > 0; --i) {
    sum += eng::math::distance(curve[i].position, curve[i - 1].position);
    if (sum >= blendDistance) return static_cast<int>(i - 1);
  }
  return 0;
}

// The direction points towards higher indices whichever end is being joined; the flag merely
// selects the segment after or before the sample. At the ends of the curve the one segment
// available is used.
Vec3 RoadSystem::GetCurveDirectionAtIndex(const std::vector<RoadSample>& curve, int index, bool forwardFromStart) {
  if (curve.size() < 2) return eng::math::kForward;
  const int last = static_cast<int>(curve.size()) - 1;
  const size_t i = static_cast<size_t>(std::clamp(index, 0, last));
  const bool useNext = forwardFromStart ? static_cast<int>(i) < last : i == 0;
  const Vec3 d = flat(useNext ? curve[i + 1].position - curve[i].position : curve[i].position - curve[i - 1].position);
  if (glm::dot(d, d) < 0.0001f) return eng::math::kForward;
  return eng::math::normalize(d);
}

// Compares the squared distances between the rows' outer vertices, paired in order and crosswise.
// A source from x = -3 to 3 and a target from 3 to -3 at the same place give 72 in order and 0
// crossed, so the target must be reversed. The small margin keeps the given order on a tie.
bool RoadSystem::ShouldReverseProfileRow(const ProfileRow& sourceRow, const ProfileRow& targetRow) {
  if (sourceRow.size() < 2 || targetRow.size() < 2 || sourceRow.size() != targetRow.size()) return false;
  const auto sq = [](const Vec3& v) { return glm::dot(v, v); };
  const Vec3& s0 = sourceRow.front();
  const Vec3& sn = sourceRow.back();
  const Vec3& t0 = targetRow.front();
  const Vec3& tn = targetRow.back();
  const float straight = sq(s0 - t0) + sq(sn - tn);
  const float crossed = sq(s0 - tn) + sq(sn - t0);
  return crossed + 0.0001f < straight;
}

// Widens a target row that came out shorter than the source profile, for instance where the
// target's edge bends or its curve ends. Vertices move away from the row's centre in plan and keep
// their heights. A profile 8 wide with a row 6.4 long gives a factor of 1.25.
ProfileRow RoadSystem::PreventTargetProfileNarrowing(const ProfileRow& row, const RoadProfileData& sourceProfile) {
  const std::vector<float>& offsets = sourceProfile.offsets;
  if (offsets.empty() || row.size() < 2 || row.size() != offsets.size()) return row;
  const float w = std::abs(offsets.back() - offsets.front());
  if (w <= 0.001f) return row;
  float length = 0;
  for (size_t i = 1; i < row.size(); ++i) length += std::sqrt(sqrXZ(row[i] - row[i - 1]));
  if (length >= 0.999f * w) return row;
  // The factor never shrinks a row, and its cap of 4 keeps a nearly collapsed row from being blown
  // up: a row 1 long becomes 4 wide even if the profile is 8.
  const float k = std::clamp(w / std::max(length, 0.001f), 1.0f, 4.0f);
  const Vec3 centre = GetAveragePosition(row);
  ProfileRow out(row.size());
  for (size_t i = 0; i < row.size(); ++i) {
    const Vec3 d = row[i] - centre;
    out[i] = Vec3(centre.x + d.x * k, row[i].y, centre.z + d.z * k);
  }
  return out;
}

// ---- Rows ------------------------------------------------------------------------------------------------

ProfileRow RoadSystem::BuildNormalProfileVerticesForSample(const RoadSample& sample, const RoadSample& neighbour,
                                                           const RoadStyle* style, bool previewMode, bool startEnd,
                                                           bool lowPoly) const {
  // This is the row the road has here without a join. Starting the join from it lets the added
  // surface continue from the road's own cross-section.
  const RoadProfileData profile = BuildRoadProfileData(style, previewMode, sample.widthMultiplier, lowPoly);
  if (profile.Count() == 0) return {};
  return BuildProfileVerticesForSampleWithProfileData(sample, neighbour, style, startEnd, profile);
}

// Walks arcDistance along the curve, then steps sideways by edgeOffset and up by edgeHeight plus
// the road's lift. Distances beyond the curve are clamped to its ends, so several row vertices can
// land on one point there; PreventTargetProfileNarrowing can then only spread those that still
// differ.
Vec3 RoadSystem::EvaluateTargetEdgeAtArcDistance(const std::vector<RoadSample>& curve, float arcDistance,
                                                 float edgeOffset, float edgeHeight, const RoadStyle* style) const {
  if (curve.empty()) return {0, 0, 0};
  if (curve.size() == 1) return curve.front().position;
  const float a = std::clamp(arcDistance, 0.0f, GetRoadCurveLength(curve));
  const int segments = static_cast<int>(curve.size()) - 1;
  int segment = segments - 1;
  float t = 1;
  float start = 0;
  bool found = false;
  int lastMeasured = -1;
  float lastStart = 0;
  float lastLength = 0;
  for (int i = 0; i < segments; ++i) {
    const size_t s = static_cast<size_t>(i);
    const float length = eng::math::distance(curve[s].position, curve[s + 1].position);
    // Segments of almost no length are passed over, since their length is the divisor for t.
    if (length <= 0.0001f) continue;
    lastMeasured = i;
    lastStart = start;
    lastLength = length;
    // For segment lengths 4, 5, 6 and a = 7, the first segment ends at 4, the second at 9, so the
    // point is on segment 1 at t = 3 / 5 = 0.6.
    if (start + length >= a) {
      segment = i;
      t = eng::math::clamp01((a - start) / length);
      found = true;
      break;
    }
    start += length;
  }
  // Rounding and skipped segments can leave the running sum just short of a at the curve's end.
  // The last measurable segment is then used, with t clamped to its end.
  if (!found && lastMeasured >= 0) {
    segment = lastMeasured;
    t = eng::math::clamp01((a - lastStart) / lastLength);
  }
  const RoadFrame frame = EvaluateRoadFrame(curve, segment, t);
  const float lift = style ? style->roadHeightOffset : roadHeightOffset;
  return frame.position + frame.right * edgeOffset + Vec3(0, edgeHeight + lift, 0);
}

// For each segment, projects the anchor onto the centre line, steps out to the edge on the
// requested side and keeps the edge point nearest in plan. The other side is not considered, so
// the join cannot change sides. The outputs are zeroed at once, and they stay so when false is
// returned.
bool RoadSystem::TryFindClosestVisualSideSegment(const std::vector<RoadSample>& curve, const RoadStyle* style,
                                                 const Vec3& anchor, float sideSign, int& segmentIndex,
                                                 float& segmentT, float& edgeOffset, float& edgeHeight) const {
  segmentIndex = 0;
  segmentT = 0;
  edgeOffset = 0;
  edgeHeight = 0;
  if (curve.size() < 2) return false;
  const float width = style ? style->roadWidth : roadWidth;
  const float shoulder = style ? style->shoulderWidth : shoulderWidth;
  bool measured = false;
  float best = 0;
  for (size_t i = 0; i + 1 < curve.size(); ++i) {
    const Vec3& a = curve[i].position;
    const Vec3 d = curve[i + 1].position - a;
    const float length2 = sqrXZ(d);
    if (length2 < 0.000001f) continue;
    const float t = eng::math::clamp01(((anchor.x - a.x) * d.x + (anchor.z - a.z) * d.z) / length2);
    const RoadFrame frame = EvaluateRoadFrame(curve, static_cast<int>(i), t);
    const float wm = std::max(0.15f, eng::math::lerp(curve[i].widthMultiplier, curve[i + 1].widthMultiplier, t));
    float half = wm * width / 2;
    float height = 0;
    if (roadEndProfileConnectionUseOuterShoulderEdge) {
      half += shoulder;
      height = -GetSideDrop(style);
    }
    const float offset = sideSign < 0 ? -half : half;
    const float distance2 = sqrXZ(frame.position + frame.right * offset - anchor);
    // The flag lets the first measurable segment win whatever its distance; after that a strict
    // comparison keeps the earlier segment on a tie.
    if (!measured || distance2 < best) {
      measured = true;
      best = distance2;
      segmentIndex = static_cast<int>(i);
      segmentT = t;
      edgeOffset = offset;
      edgeHeight = height;
    }
  }
  return measured;
}

// Carries a side join from the curve it was found on over to the curve the target's mesh is made
// from, as the two can be sampled differently. The join point is computed on the searched curve
// and the nearest edge point on the same side of the mesh curve is taken. The outputs first
// receive the values of the connection, so they remain usable when this returns false.
bool RoadSystem::TryResolveExactVisualSideConnection(const RoadEndConnection& connection, SharedCurve& targetCurve,
                                                     std::shared_ptr<RoadStyle>& targetStyle, int& segmentIndex,
                                                     float& segmentT, float& edgeOffset, float& edgeHeight) {
  targetCurve = connection.targetCurve;
  targetStyle = connection.targetStyle;
  segmentIndex = connection.segmentIndex;
  segmentT = connection.segmentT;
  edgeOffset = connection.edgeOffset;
  edgeHeight = connection.edgeProfileY;
  if (connection.targetIsRoadEnd || !connection.targetCurve) return false;
  const std::shared_ptr<Road> road = GetRoad(connection.targetRoadId);
  if (!road || !road->HasEnoughWaypoints()) return false;
  road->SortWaypoints();
  road->RefreshStyleFromWaypoints();
  std::shared_ptr<RoadStyle> style = GetRoadStyle(road->_RoadStyleId);
  auto meshCurve = std::make_shared<std::vector<RoadSample>>(GenerateRoadCurveForMesh(road.get(), style.get()));
  if (meshCurve->size() < 2) return false;
  const std::vector<RoadSample>& searched = *connection.targetCurve;
  const Vec3 anchor = EvaluateTargetEdgeAtArcDistance(
      searched, GetRoadArcPosition(searched, connection.segmentIndex, connection.segmentT).distance,
      connection.edgeOffset, connection.edgeProfileY, connection.targetStyle.get());
  // The search zeroes its outputs before it looks, so it writes to locals; otherwise a failure
  // would wipe out the fallback values set above.
  int seg = 0;
  float t = 0, offset = 0, height = 0;
  if (!TryFindClosestVisualSideSegment(*meshCurve, style.get(), anchor, connection.sideSign, seg, t, offset, height))
    return false;
  targetCurve = std::move(meshCurve);
  targetStyle = std::move(style);
  segmentIndex = seg;
  segmentT = t;
  edgeOffset = offset;
  edgeHeight = height;
  return true;
}

// Builds the row on the other road where the join ends, with one vertex per source offset so that
// it pairs by index with the source's end row. Side joins are laid along the target's edge here;
// road-end joins go to BuildTargetRoadEndConnectionProfileVertices. An empty row tells the caller
// to leave the road as it is.
ProfileRow RoadSystem::BuildTargetConnectionProfileVertices(const RoadEndConnection& connection,
                                                            const RoadStyle* sourceStyle, bool previewMode,
                                                            float /*sourceWidthMultiplier*/, bool sourceLowPoly,
                                                            const RoadProfileData& sourceProfile) {
  if (!connection.valid || !connection.targetCurve || connection.targetCurve->size() < 2 || sourceProfile.Count() < 2)
    return {};
  if (connection.targetIsRoadEnd)
    return BuildTargetRoadEndConnectionProfileVertices(connection, sourceStyle, previewMode, sourceLowPoly,
                                                       sourceProfile);

  SharedCurve curve = connection.targetCurve;
  std::shared_ptr<RoadStyle> style = connection.targetStyle;
  int segment = connection.segmentIndex;
  float t = connection.segmentT;
  float edgeOffset = connection.edgeOffset;
  float edgeHeight = connection.edgeProfileY;
  if (roadEndProfileConnectionUseExactTargetVisualSideProfile)
    TryResolveExactVisualSideConnection(connection, curve, style, segment, t, edgeOffset, edgeHeight);

  // The cross-section is laid along the target's edge, centred at the join: lateral offsets become
  // distances along the other road.
  const float s = GetRoadArcPosition(*curve, segment, t).distance;
  // With the join at arc distance 20 and source offsets -4, 0 and 4, the vertices lie on the
  // target's edge at 16, 20 and 24.
  const size_t count = sourceProfile.offsets.size();
  ProfileRow row(count);
  for (size_t i = 0; i < count; ++i)
    row[i] = EvaluateTargetEdgeAtArcDistance(*curve, s + sourceProfile.offsets[i], edgeOffset, edgeHeight, style.get());

  // Gives the flat row on the edge the relief of the source profile, measured from the height of
  // the source's own edge. With a side drop of 0.5 and the outer edge in use, a vertex at height 0
  // is raised by 0.5 and one at -0.5 stays.
  if (roadEndProfileConnectionPreserveSourceProfileHeight && sourceProfile.heights.size() == count) {
    const float reference =
        roadEndProfileConnectionUseOuterShoulderEdge ? -GetMeshSideDrop(sourceStyle, previewMode) : 0.0f;
    for (size_t i = 0; i < count; ++i) {
      const float h = sourceProfile.heights[i];
      float delta = h - reference;
      // In this mode vertices can only be lowered: those at road height or above the reference
      // stay on the target's edge, while those further down keep their drop.
      if (roadEndProfileConnectionPreserveOnlyLowerSideVertices && (h >= -0.0001f || delta > 0)) delta = 0;
      row[i].y += delta;
    }
  }
  if (roadEndProfileConnectionPreventProfileNarrowing) return PreventTargetProfileNarrowing(row, sourceProfile);
  return row;
}

// Uses the cross-section at the target road's end as the last row of the join. It prefers a
// freshly generated mesh curve and falls back to the curve stored in the connection.
ProfileRow RoadSystem::BuildTargetRoadEndConnectionProfileVertices(const RoadEndConnection& connection,
                                                                   const RoadStyle* /*sourceStyle*/, bool previewMode,
                                                                   bool sourceLowPoly,
                                                                   const RoadProfileData& sourceProfile) {
  if (sourceProfile.Count() < 2) return {};
  SharedCurve curve;
  std::shared_ptr<RoadStyle> style;
  if (roadEndProfileConnectionUseExactTargetVisualEndProfile) {
    const std::shared_ptr<Road> road = GetRoad(connection.targetRoadId);
    if (road && road->HasEnoughWaypoints()) {
      road->SortWaypoints();
      road->RefreshStyleFromWaypoints();
      style = GetRoadStyle(road->_RoadStyleId);
      auto meshCurve = std::make_shared<std::vector<RoadSample>>(GenerateRoadCurveForMesh(road.get(), style.get()));
      if (meshCurve->size() >= 2) curve = std::move(meshCurve);
    }
  }
  // Curve and style are replaced together, because the attempt above may have set the style
  // without getting a usable curve.
  if (!curve) {
    curve = connection.targetCurve;
    style = connection.targetStyle;
  }
  if (!curve || curve->size() < 2) return {};

  const bool atStart = connection.targetEndIsStart;
  const RoadSample& end = atStart ? curve->front() : curve->back();
  const RoadSample& neighbour = atStart ? (*curve)[1] : (*curve)[curve->size() - 2];
  RoadProfileData profile = BuildRoadProfileData(style.get(), previewMode, end.widthMultiplier, sourceLowPoly);
  // Rows can be joined only with equal vertex counts, so a target profile that differs gives way
  // to the source profile, laid out at the target's end.
  if (profile.Count() != sourceProfile.Count()) profile = sourceProfile;
  ProfileRow row = BuildProfileVerticesForSampleWithProfileData(end, neighbour, style.get(), atStart, profile);
  // The seam row is the target's own end row, so the two meshes meet without a step.
  if (roadEndProfileConnectionPreventProfileNarrowing && !roadEndProfileConnectionKeepExactEndSnapSeamProfile)
    return PreventTargetProfileNarrowing(row, sourceProfile);
  return row;
}

// ---- Joining ---------------------------------------------------------------------------------------------

std::vector<RoadSample> RoadSystem::ApplyRoadEndProfileConnectionsToCurve(const Road* road, const RoadStyle* style,
                                                                          std::vector<RoadSample> curve,
                                                                          bool previewMode) {
  if (!road || !useRoadEndProfileConnections || curve.size() < 2) return curve;
  // One cache serves both ends, which saves sampling the roads twice when the shared cache is off.
  const RoadConnectionCache cache = BuildRoadConnectionCache(road);
  if (cache.targetCandidates.empty()) return curve;
  const RoadEndConnection end = FindRoadEndProfileConnection(road, style, curve, false, cache);
  if (end.valid) curve = AppendEndProfileConnection(curve, style, previewMode, end, false);
  // The start is searched on the curve already joined at its other end. That is possible because
  // AppendEndProfileConnection keeps the first sample when it works on the end.
  const RoadEndConnection start = FindRoadEndProfileConnection(road, style, curve, true, cache);
  if (start.valid) curve = AppendEndProfileConnection(curve, style, previewMode, start, true);
  return curve;
}

// Builds the row at the road's end and the row on the target, then fills the space between them.
// Whenever a row cannot be built or the two do not pair up, the input is returned unchanged and
// the road keeps its plain end.
std::vector<RoadSample> RoadSystem::AppendEndProfileConnection(const std::vector<RoadSample>& input,
                                                               const RoadStyle* style, bool previewMode,
                                                               const RoadEndConnection& connection, bool prepend) {
  if (input.size() < 2 || !connection.valid) return input;
  // The same choice goes into the profile and both rows, since a detailed and a low-poly profile
  // may differ in vertex count and could then not be paired.
  const bool lowPoly = GetUseLowPolyRoadProfile(style) && !roadEndProfileConnectionForceDetailedProfile;
  const size_t n = input.size();
  const RoadSample& end = prepend ? input.front() : input.back();
  const RoadSample& neighbour = prepend ? input[1] : input[n - 2];
  const float wm = end.widthMultiplier;
  const RoadProfileData profile = BuildRoadProfileData(style, previewMode, wm, lowPoly);
  if (profile.Count() < 2) return input;

  const ProfileRow sourceRow = BuildNormalProfileVerticesForSample(end, neighbour, style, previewMode, prepend, lowPoly);
  ProfileRow targetRow = BuildTargetConnectionProfileVertices(connection, style, previewMode, wm, lowPoly, profile);
  if (sourceRow.empty() || targetRow.empty() || sourceRow.size() != targetRow.size()) return input;
  // A row running the other way would twist the join surface through itself.
  if (roadEndProfileConnectionAutoFixProfileFlip && ShouldReverseProfileRow(sourceRow, targetRow))
    std::reverse(targetRow.begin(), targetRow.end());

  if (roadEndProfileConnectionBlendIntoSpline)
    return AppendEndProfileConnectionBlended(input, style, previewMode, targetRow, prepend, lowPoly);

  // The distance between row centres sets the number of intervals, so a long gap gets more rows,
  // up to the subdivision limit.
  const float d = eng::math::distance(GetAveragePosition(sourceRow), GetAveragePosition(targetRow));
  const int rows = intervalCount(d, std::max(roadEndProfileConnectionMaxSegmentLength, 0.05f), 1,
                                 std::max(1, roadEndProfileConnectionMaxSubdivisions));
  std::vector<RoadSample> out;
  out.reserve(n + static_cast<size_t>(rows));
  if (prepend) {
    // A curve is listed from its start, so rows in front of it run from the target back to the
    // road: with 3 intervals t is 1, 2/3 and 1/3, followed by the source row itself.
    for (int k = rows; k >= 1; --k)
      out.push_back(joinSample(InterpolateProfileRows(sourceRow, targetRow, static_cast<float>(k) / rows), wm));
    // The old end sample is replaced by one that carries its row explicitly, which fixes its
    // vertices to the row the join starts from; the input is therefore copied from its second
    // sample on.
    out.push_back(joinSample(sourceRow, wm));
    out.insert(out.end(), input.begin() + 1, input.end());
  } else {
    out.insert(out.end(), input.begin(), input.end() - 1);
    out.push_back(joinSample(sourceRow, wm));
    // Counting starts at 1, because t = 0 would repeat the source row just added; the last step
    // lands on the target row.
    for (int j = 1; j <= rows; ++j)
      out.push_back(joinSample(InterpolateProfileRows(sourceRow, targetRow, static_cast<float>(j) / rows), wm));
  }
  return out;
}

// Replaces the last stretch of the road, at least the blend distance long, with Hermite rows from
// the road's row at sample j to the target row. The road itself bends into the join instead of
// gaining a piece beyond its end.
std::vector<RoadSample> RoadSystem::AppendEndProfileConnectionBlended(const std::vector<RoadSample>& input,
                                                                      const RoadStyle* style, bool previewMode,
                                                                      const ProfileRow& targetRow, bool prepend,
                                                                      bool lowPoly) const {
  if (input.size() < 2 || targetRow.size() < 2) return input;
  const int last = static_cast<int>(input.size()) - 1;
  const float b = std::max(roadEndProfileConnectionSplineBlendDistance, 0.05f);
  const int j = std::clamp(prepend ? FindBlendIndexFromStart(input, b) : FindBlendIndexFromEnd(input, b), 0, last);
  // k is the neighbour of j on the part of the road that is kept, and gives the row at j its
  // direction. At the far end of the curve the clamp makes k equal to j.
  const int k = std::clamp(prepend ? j + 1 : j - 1, 0, last);
  // The road is not long enough from this end to be bent into the join.
  if (k == j) return input;
  const size_t js = static_cast<size_t>(j);
  const ProfileRow from =
      BuildNormalProfileVerticesForSample(input[js], input[static_cast<size_t>(k)], style, previewMode, prepend, lowPoly);
  if (from.empty() || from.size() != targetRow.size()) return input;

  const Vec3 a = GetAveragePosition(from);
  const Vec3 c = GetAveragePosition(targetRow);
  const float d = eng::math::distance(a, c);
  int rows = intervalCount(d, std::max(roadEndProfileConnectionMaxSegmentLength, 0.05f), 1,
                           std::numeric_limits<int>::max());
  // The minimum is applied before the maximum, so the maximum wins if they conflict: 10 intervals
  // with a minimum of 16 and a maximum of 12 become 12. At least 2 remain in either case.
  rows = std::max(rows, std::max(roadEndProfileConnectionMinBlendSubdivisions, 2));
  rows = std::min(rows, std::max(roadEndProfileConnectionMaxSubdivisions, 2));
  // Tangents scale with the distance, so short and long joins bend alike. The one at the target is
  // capped at 0.35 of it: for d = 10 and a strength of 0.8 the road side gets 8 and the target
  // side 3.5, which holds the road's own direction for longer.
  const float longTangent = d * std::clamp(roadEndProfileConnectionSplineTangentStrength, 0.0f, 1.5f);
  const float shortTangent = std::min(longTangent, 0.35f * d);
  const float wm = input[js].widthMultiplier;

  std::vector<RoadSample> out;
  out.reserve(input.size() + static_cast<size_t>(rows) + 1);
  const Vec3 g = GetCurveDirectionAtIndex(input, j, prepend);
  if (prepend) {
    // The curve runs from the target to the road here, so the tangent at the target points from c
    // to a. Tangents must follow the order of the samples, or the surface would loop back. When
    // the centres coincide, the road's direction stands in.
    const Vec3 ac = a - c;
    const Vec3 u = glm::dot(ac, ac) < 0.0001f ? g : eng::math::normalize(ac);
    for (int i = 0; i <= rows; ++i)
      out.push_back(joinSample(InterpolateProfileRowsHermite(targetRow, from, u * shortTangent, g * longTangent,
                                                             static_cast<float>(i) / rows),
                               wm));
    // The last Hermite row already stands for sample j, so copying resumes after it.
    out.insert(out.end(), input.begin() + j + 1, input.end());
  } else {
    // Sample j is left out, as the first Hermite row (t = 0) takes its place.
    out.insert(out.end(), input.begin(), input.begin() + j);
    const Vec3 ca = c - a;
    const Vec3 u = glm::dot(ca, ca) < 0.0001f ? g : eng::math::normalize(ca);
    // Both ends are included, which makes rows + 1 samples and explains the extra one in the
    // reserve.
    for (int i = 0; i <= rows; ++i)
      out.push_back(joinSample(InterpolateProfileRowsHermite(from, targetRow, g * longTangent, u * shortTangent,
                                                             static_cast<float>(i) / rows),
                               wm));
  }
  return out;
}

}  // namespace game
