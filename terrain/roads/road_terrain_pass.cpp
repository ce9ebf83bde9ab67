// The terrain pass of the road network: roads pressed into the game terrain and painted into its splat map.
// The pass keeps a road-free copy of the terrain (the base) and, on every pass, restores the base inside the
// rectangles that the roads cover now and covered at the last pass, stamps every road again and writes only
// those windows back. So the cost follows the road area, and a removed or moved road leaves no trace.
#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

#include "core/game_controller.hpp"
#include "engine/base/log.hpp"
#include "engine/terrain/terrain.hpp"
#include "engine/terrain/terrain_data.hpp"
#include "sandbox/sandbox_controller.hpp"
#include "terrain/roads/road_system.hpp"
#include "terrain/roads/road_waypoint.hpp"
#include "terrain/terrain_setter.hpp"

namespace game {

namespace {

using eng::Vec2;
using eng::Vec3;
using RoadSample = RoadSystem::RoadSample;
using TerrainAreaRect = RoadSystem::TerrainAreaRect;

// Distance reported for a segment that is too short to project onto. It is the largest float, so
// any comparison against a real width or blend range rejects it.
constexpr float kFarDistance = std::numeric_limits<float>::max();

float smoothStep01(float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  return t * t * (3.0f - 2.0f * t);
}

// Squared distance in plan, height ignored. Thresholds compared with it must be squared too:
// 0.0001 means 0.01 units apart.
float horizontalSqr(const Vec3& a, const Vec3& b) {
  const float dx = b.x - a.x, dz = b.z - a.z;
  return dx * dx + dz * dz;
}

// Min/max box of points; starts at the first point given.
struct Box {
  Vec3 lo{0, 0, 0}, hi{0, 0, 0};
  // Tells an empty box from one that holds the origin. Without it the zero defaults would pull
  // every box towards (0, 0, 0).
  bool any = false;
  void add(const Vec3& p) {
    if (!any) {
      lo = hi = p;
      any = true;
      return;
    }
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
  }
};

eng::Bounds toBounds(const Box& b) { return eng::Bounds::fromMinMax(b.lo, b.hi); }

// The amount is added on each side, so the full extent grows by twice that. Height grows as well,
// which has no effect on the rectangles because they read only x and z.
eng::Bounds grown(const eng::Bounds& b, float amount) {
  return eng::Bounds::fromMinMax(b.min() - Vec3(amount, amount, amount), b.max() + Vec3(amount, amount, amount));
}

// World extent along one axis to grid indices [lo, hi] over `cells` + 1 samples; saturating, then clamped.
void worldToGrid(float minWorld, float maxWorld, float origin, float size, int last, int& lo, int& hi) {
  // The low end rounds down and the high end up, so partly covered cells are included. With origin
  // 0, size 100 and last index 10, the extent 23..41 becomes 2.3..4.1 and then 2..5. An extent
  // fully off the terrain does not become invalid: 120..130 clamps to 10..10, the edge sample.
  lo = std::clamp(eng::math::floorToInt((minWorld - origin) / size * static_cast<float>(last)), 0, last);
  hi = std::clamp(eng::math::ceilToInt((maxWorld - origin) / size * static_cast<float>(last)), 0, last);
}

TerrainAreaRect boundsToRect(const eng::Terrain* terrain, const eng::Bounds& box, int lastX, int lastZ) {
  // A negative last index means a grid without samples, which would also give the clamps above a
  // reversed range.
  if (!terrain || lastX < 0 || lastZ < 0) return RoadSystem::CreateInvalidTerrainRect();
  const Vec3 p = terrain->position();
  const Vec3 s = terrain->terrainData().size();
  int minX = 0, maxX = -1, minZ = 0, maxZ = -1;
  worldToGrid(box.min().x, box.max().x, p.x, s.x, lastX, minX, maxX);
  worldToGrid(box.min().z, box.max().z, p.z, s.z, lastZ, minZ, maxZ);
  return RoadSystem::CreateTerrainRect(minX, maxX, minZ, maxZ);
}

// The rectangle clipped to a grid of the given size; invalid when nothing is left.
TerrainAreaRect clipToGrid(const TerrainAreaRect& r, int columns, int rows) {
  return RoadSystem::IntersectRectWithLocalBuffer(r, 0, 0, columns, rows);
}

// Zero counts as positive. The caller filters out near-flat slopes before it compares signs.
float sign(float v) { return v >= 0 ? 1.0f : -1.0f; }

// Grid position to world x or z; a grid of one sample puts everything at the origin.
float gridToWorld(int index, int samples, float origin, float size) {
  // Samples sit on cell corners, so the first lies at the origin and the last at origin + size.
  // With 5 samples over 100 units, index 1 is at 25. This is the inverse of worldToGrid before its
  // rounding.
  const int cells = samples - 1;
  if (cells <= 0) return origin;
  return origin + static_cast<float>(index) / static_cast<float>(cells) * size;
}

}  // namespace

// ---- Rectangles --------------------------------------------------------------------------------------------

RoadSystem::TerrainAreaRect RoadSystem::CreateTerrainRect(int minX, int maxX, int minZ, int maxZ) {
  // Both ends are inclusive, so minX == maxX is a valid rectangle one sample wide. Only reversed
  // ends make it invalid.
  if (maxX < minX || maxZ < minZ) return CreateInvalidTerrainRect();
  TerrainAreaRect r;
  r.valid = true;
  r.minX = minX;
  r.maxX = maxX;
  r.minZ = minZ;
  r.maxZ = maxZ;
  return r;
}

// An invalid rectangle is the neutral element, so a union can start from one and gather roads in a
// loop. The result is the box around both inputs and may hold samples that lie in neither.
RoadSystem::TerrainAreaRect RoadSystem::UnionTerrainRects(const TerrainAreaRect& a, const TerrainAreaRect& b) {
  if (!a.valid) return b;
  if (!b.valid) return a;
  return CreateTerrainRect(std::min(a.minX, b.minX), std::max(a.maxX, b.maxX), std::min(a.minZ, b.minZ),
                           std::max(a.maxZ, b.maxZ));
}

RoadSystem::TerrainAreaRect RoadSystem::IntersectRectWithLocalBuffer(const TerrainAreaRect& rect, int globalOffsetX,
                                                                     int globalOffsetZ, int localWidth,
                                                                     int localHeight) {
  // The result stays in global grid indices; callers subtract the offset themselves when they
  // index the buffer.
  if (!rect.valid || localWidth <= 0 || localHeight <= 0) return CreateInvalidTerrainRect();
  // In 64 bits: offsets near the int range must not wrap.
  const std::int64_t wx0 = globalOffsetX, wz0 = globalOffsetZ;
  // Last index inside the buffer, inclusive. A buffer of width 8 at offset 10 spans 10..17, so a
  // rectangle 5..20 is cut to 10..17.
  const std::int64_t wx1 = wx0 + localWidth - 1, wz1 = wz0 + localHeight - 1;
  const std::int64_t minX = std::max<std::int64_t>(rect.minX, wx0), maxX = std::min<std::int64_t>(rect.maxX, wx1);
  const std::int64_t minZ = std::max<std::int64_t>(rect.minZ, wz0), maxZ = std::min<std::int64_t>(rect.maxZ, wz1);
  if (maxX < minX || maxZ < minZ) return CreateInvalidTerrainRect();
  return CreateTerrainRect(static_cast<int>(minX), static_cast<int>(maxX), static_cast<int>(minZ),
                           static_cast<int>(maxZ));
}

// ---- Widths, bounds and conversions ------------------------------------------------------------------------

int RoadSystem::GetRoadTextureLayer() {
  // Returns -1 when either controller is absent. PaintSplatmapForRoad takes a negative layer as
  // "do not paint".
  const GameController* hub = GameController::_I.get();
  if (!hub) return -1;
  const SandboxController* sandbox = hub->_SandboxController.get();
  return sandbox ? sandbox->_RoadTextureLayer : -1;
}

// Distance from the centre line at which the height stamp ends. It must match the outer limit in
// ModifyHeightsForRoad, or the segment rectangle would cut the blend off. Width 6, multiplier 1.5,
// shoulder 1 and blend 3 give 4.5 + 1 + 3 = 8.5.
float RoadSystem::GetRoadInfluenceWidthAtMultiplier(const RoadStyle* style, float widthMultiplier) const {
  return GetTerrainBlendWidth(style) + GetShoulderWidth(style) + GetRoadWidth(style) * widthMultiplier * 0.5f;
}

// The same limit for paint, which fades over only half the blend width but adds the splat extra.
// The road above with an extra of 0.5 gives 1 + 4.5 + 0.5 + 1.5 = 7.5. It must match the outer
// limit in PaintSplatmapForRoad.
float RoadSystem::GetRoadPaintInfluenceWidthAtMultiplier(const RoadStyle* style, float widthMultiplier) const {
  return GetShoulderWidth(style) + GetRoadWidth(style) * widthMultiplier * 0.5f + GetSplatExtraWidth(style) +
         GetTerrainBlendWidth(style) * 0.5f;
}

float RoadSystem::GetProfileConnectionTerrainBlendWidth(const RoadStyle* style) const {
  // A fraction of the normal blend, from 5% to all of it. Blend 4 with multiplier 0.5 gives 2,
  // which a maximum of 1.5 then cuts to 1.5.
  const float w = std::max(GetTerrainBlendWidth(style), 0.001f) *
                  std::clamp(roadEndProfileConnectionTerrainBlendMultiplier, 0.05f, 1.0f);
  // The maximum is itself raised to 0.05 so that the clamp range cannot be reversed. The result is
  // therefore at least 0.05 and can be used as a divisor.
  return std::clamp(w, 0.05f, std::max(roadEndProfileConnectionTerrainMaxBlendWidth, 0.05f));
}

float RoadSystem::GetMaxRoadInfluenceWidth(const std::vector<RoadSample>& curve, const RoadStyle* style) const {
  // Starts at 1, so a road that is narrower throughout still gets the margin of its full width. A
  // margin that is too large costs time only; one that is too small would cut the stamp.
  float m = 1;
  for (const RoadSample& s : curve) m = std::max(m, s.widthMultiplier);
  // Adds the full blend and the splat extra together, so one margin is wide enough for both the
  // height stamp and the paint.
  return GetTerrainBlendWidth(style) + GetShoulderWidth(style) + m * GetRoadWidth(style) * 0.5f +
         GetSplatExtraWidth(style);
}

eng::Bounds RoadSystem::GetRoadBounds(const std::vector<RoadSample>& curve) {
  Box box;
  for (const RoadSample& s : curve) {
    box.add(s.position);
    // Profile vertices may lie well off the centre line, so the sample positions alone would not
    // bound the surface. An empty curve gives a zero box at the origin; the rectangle functions
    // check for two samples before they call this.
    for (const Vec3& v : s.customProfileVertices) box.add(v);
  }
  return toBounds(box);
}

eng::Bounds RoadSystem::GetCustomProfileSegmentBounds(const RoadSample& a, const RoadSample& b) {
  Box box;
  box.add(a.position);
  box.add(b.position);
  for (const Vec3& v : a.customProfileVertices) box.add(v);
  for (const Vec3& v : b.customProfileVertices) box.add(v);
  return toBounds(box);
}

RoadSystem::TerrainAreaRect RoadSystem::WorldBoundsToHeightRect(const eng::Bounds& box) {
  const eng::Terrain* t = GameTerrain();
  if (!t) return CreateInvalidTerrainRect();
  // The height grid is square, so the same last index serves x and z.
  const int last = t->terrainData().heightmapResolution() - 1;
  return boundsToRect(t, box, last, last);
}

RoadSystem::TerrainAreaRect RoadSystem::WorldBoundsToAlphaRect(const eng::Bounds& box) {
  const eng::Terrain* t = GameTerrain();
  if (!t) return CreateInvalidTerrainRect();
  // The splat map has its own resolution and may not be square. Its rectangles therefore cannot be
  // mixed with height rectangles, even for the same world box.
  return boundsToRect(t, box, t->terrainData().alphamapWidth() - 1, t->terrainData().alphamapHeight() - 1);
}

RoadSystem::TerrainAreaRect RoadSystem::CalculateHeightRectForCurve(const std::vector<RoadSample>& curve,
                                                                    const RoadStyle* style) {
  // Fewer than two samples make no segment, and the invalid result drops out of the union in the
  // pass.
  if (curve.size() < 2 || !GameTerrain()) return CreateInvalidTerrainRect();
  return WorldBoundsToHeightRect(grown(GetRoadBounds(curve), GetMaxRoadInfluenceWidth(curve, style)));
}

RoadSystem::TerrainAreaRect RoadSystem::CalculateAlphaRectForCurve(const std::vector<RoadSample>& curve,
                                                                   const RoadStyle* style) {
  if (curve.size() < 2 || !GameTerrain()) return CreateInvalidTerrainRect();
  return WorldBoundsToAlphaRect(grown(GetRoadBounds(curve), GetMaxRoadInfluenceWidth(curve, style)));
}

RoadSystem::TerrainAreaRect RoadSystem::CalculateHeightRectForSegment(const Vec3& a, const Vec3& b, float expand) {
  Box box;
  box.add(a);
  box.add(b);
  return WorldBoundsToHeightRect(grown(toBounds(box), expand));
}

RoadSystem::TerrainAreaRect RoadSystem::CalculateAlphaRectForSegment(const Vec3& a, const Vec3& b, float expand) {
  Box box;
  box.add(a);
  box.add(b);
  return WorldBoundsToAlphaRect(grown(toBounds(box), expand));
}

RoadSystem::TerrainAreaRect RoadSystem::CalculateHeightRectForCustomProfileSegment(const RoadSample& a,
                                                                                   const RoadSample& b,
                                                                                   float expand) {
  // A negative margin would shrink the box and could turn it inside out, so it counts as 0.
  return WorldBoundsToHeightRect(grown(GetCustomProfileSegmentBounds(a, b), std::max(expand, 0.0f)));
}

RoadSystem::TerrainAreaRect RoadSystem::CalculateAlphaRectForCustomProfileSegment(const RoadSample& a,
                                                                                  const RoadSample& b,
                                                                                  float expand) {
  return WorldBoundsToAlphaRect(grown(GetCustomProfileSegmentBounds(a, b), std::max(expand, 0.0f)));
}

// ---- Projections -------------------------------------------------------------------------------------------

bool RoadSystem::HasCompatibleCustomProfiles(const RoadSample& a, const RoadSample& b) {
  // Vertex i of one ring is joined to vertex i of the other, so the counts must be equal. Two
  // vertices are the least that span a strip.
  return a.hasCustomProfile && b.hasCustomProfile && a.customProfileVertices.size() >= 2 &&
         a.customProfileVertices.size() == b.customProfileVertices.size();
}

RoadSystem::RoadProjection RoadSystem::ProjectPointToRoadSegment(const Vec2& pointXZ, const RoadSample& a,
                                                                 const RoadSample& b) {
  RoadProjection r;
  const Vec2 start(a.position.x, a.position.z);
  const Vec2 d(b.position.x - a.position.x, b.position.z - a.position.z);
  const float length2 = glm::dot(d, d);
  // Written as a negated test so that a NaN length is rejected as well as a segment under 0.01
  // units, which would make the division below unstable.
  if (!(length2 >= 0.0001f)) {
    r.distance = kFarDistance;
    return r;
  }
  // Position of the nearest point along the segment, clamped to its ends, which gives the stamp
  // round caps. From (0, 0) at height 10 to (10, 0) at height 14, the point (2.5, 3) gets t =
  // 0.25, distance 3 and height 11.
  const float t = std::clamp(glm::dot(pointXZ - start, d) / length2, 0.0f, 1.0f);
  r.valid = true;
  r.distance = glm::length(pointXZ - (start + d * t));
  r.height = a.position.y + (b.position.y - a.position.y) * t;
  r.widthMultiplier = a.widthMultiplier + (b.widthMultiplier - a.widthMultiplier) * t;
  return r;
}

bool RoadSystem::TryGetTriangleHeightAtPoint(const Vec2& p, const Vec3& a, const Vec3& b, const Vec3& c,
                                             float& height) {
  height = 0;
  // The point is in plan coordinates, so p.y holds the world z. The two triangle edges and the
  // point are all taken relative to a.
  const Vec2 v0(b.x - a.x, b.z - a.z), v1(c.x - a.x, c.z - a.z), v2(p.x - a.x, p.y - a.z);
  const float det = v0.x * v1.y - v1.x * v0.y;
  // Near zero when the triangle has no area seen from above, as with a vertical face. The negated
  // test rejects NaN too.
  if (!(std::fabs(det) >= 0.000001f)) return false;
  const float wb = (v2.x * v1.y - v1.x * v2.y) / det;
  const float wc = (v0.x * v2.y - v2.x * v0.y) / det;
  // The three weights sum to 1 and say how near the point is to each corner. The same weights then
  // mix the corner heights, so the height is exact on the triangle's plane.
  const float wa = 1.0f - wb - wc;
  // The small tolerance stops a point on the edge shared by two triangles from being rejected by
  // both through rounding.
  if (wa < -0.0001f || wb < -0.0001f || wc < -0.0001f) return false;
  height = wa * a.y + wb * b.y + wc * c.y;
  return true;
}

void RoadSystem::AddClosestProfileEdge(const Vec2& pointXZ, const Vec3& a, const Vec3& b,
                                       RoadProfileTerrainProjection& result) {
  const Vec2 start(a.x, a.z);
  const Vec2 d(b.x - a.x, b.z - a.z);
  const float length2 = glm::dot(d, d);
  // An edge without length in plan has no direction to project onto; its end points are still
  // covered by the neighbouring edges that have length.
  if (length2 < 0.000001f) return;
  const float t = std::clamp(glm::dot(pointXZ - start, d) / length2, 0.0f, 1.0f);
  const float distance = glm::length(pointXZ - (start + d * t));
  // Keeps the nearest edge over repeated calls with the same result object. The first usable edge
  // is taken as it is, and on a tie the earlier one stays.
  if (result.valid && !(distance < result.distance)) return;
  result.valid = true;
  result.insideProfile = false;
  result.distance = distance;
  result.height = a.y + (b.y - a.y) * t;
}

RoadSystem::RoadProfileTerrainProjection RoadSystem::ProjectPointToCustomRoadProfileTerrain(const Vec2& pointXZ,
                                                                                           const RoadSample& a,
                                                                                           const RoadSample& b) {
  RoadProfileTerrainProjection result;
  // The default result is returned for profiles that do not pair up, and callers skip a point
  // whose projection is not valid.
  if (!HasCompatibleCustomProfiles(a, b)) return result;
  const std::vector<Vec3>& ra = a.customProfileVertices;
  const std::vector<Vec3>& rb = b.customProfileVertices;
  const size_t n = ra.size();
  // The surface between two rings is a strip of quads, each split along the diagonal from ra[i] to
  // rb[i + 1]. The first triangle that contains the point gives the height, and distance 0 marks
  // the point as on the road.
  for (size_t i = 0; i + 1 < n; ++i) {
    float h = 0;
    if (TryGetTriangleHeightAtPoint(pointXZ, ra[i], rb[i], rb[i + 1], h) ||
        TryGetTriangleHeightAtPoint(pointXZ, ra[i], rb[i + 1], ra[i + 1], h)) {
      result.valid = true;
      result.insideProfile = true;
      result.distance = 0;
      result.height = h;
      return result;
    }
  }
  // Reached only when no triangle holds the point, so the nearest edge gives the distance to blend
  // over. A side edge shared by two quads is tested twice without effect, because only a strictly
  // smaller distance replaces the result.
  for (size_t i = 0; i + 1 < n; ++i) {
    AddClosestProfileEdge(pointXZ, ra[i], ra[i + 1], result);
    AddClosestProfileEdge(pointXZ, rb[i], rb[i + 1], result);
    AddClosestProfileEdge(pointXZ, ra[i], rb[i], result);
    AddClosestProfileEdge(pointXZ, ra[i + 1], rb[i + 1], result);
  }
  return result;
}

// ---- Stride ------------------------------------------------------------------------------------------------

int RoadSystem::GetTerrainStrideForSegment(const RoadSample& a, const RoadSample& b,
                                           const TerrainAreaRect& segmentRect, const RoadStyle* style,
                                           int baseStride) {
  // Tested before the fast mode, so marked samples get full detail whatever the base stride is.
  if (roadEndProfileConnectionTerrainStrideOne && (a.forceTerrainStrideOne || b.forceTerrainStrideOne)) return 1;
  if (!useFastBlockyTerrainEdit || baseStride < 2) return 1;
  if (!style || !style->useSlopeBasedTerrainStride) return baseStride;
  const float threshold = std::max(0.0001f, style->terrainSlopeStrideThreshold);
  // A steep segment never gets a coarser stride than the base, and zero or less counts as 1. With
  // base 4, a setting of 2 gives 2 and a setting of 8 gives 4.
  const int highStride = style->terrainHighSlopeStride <= 0 ? 1 : std::min(baseStride, style->terrainHighSlopeStride);
  // The road's own slope is tested first because it needs only two samples. The terrain below it
  // is read only when the road is not steep.
  if (IsRoadSegmentSlopeHigh(a, b, threshold)) return highStride;
  return IsBaseTerrainSlopeHighInRect(segmentRect, threshold) ? highStride : baseStride;
}

bool RoadSystem::IsRoadSegmentSlopeHigh(const RoadSample& a, const RoadSample& b, float threshold) {
  const float length = std::sqrt(horizontalSqr(a.position, b.position));
  // Without horizontal length the slope has no usable value, so such a segment counts as not
  // steep. NaN takes the same way out.
  if (!(length > 0.001f)) return false;
  // Slope is rise over run: 2 units up over 10 along gives 0.2. Uphill and downhill count alike.
  return std::fabs(b.position.y - a.position.y) / length >= threshold;
}

bool RoadSystem::IsBaseTerrainSlopeHighInRect(const TerrainAreaRect& rect, float threshold) {
  // Reads the base and not the live terrain, so roads stamped earlier do not influence the stride.
  if (!rect.valid || !terrainBaseCached || cachedBaseHeights.empty()) return false;
  const eng::Terrain* t = GameTerrain();
  if (!t) return false;
  const int r = t->terrainData().heightmapResolution();
  if (r <= 1) return false;
  const int minX = std::clamp(rect.minX, 0, r - 1), maxX = std::clamp(rect.maxX, 0, r - 1);
  const int minZ = std::clamp(rect.minZ, 0, r - 1), maxZ = std::clamp(rect.maxZ, 0, r - 1);
  if (minX >= maxX || minZ >= maxZ) return false;
  float lo = std::numeric_limits<float>::max(), hi = std::numeric_limits<float>::lowest();
  // Nine samples at the corners, edge middles and centre stand for the whole rectangle. This keeps
  // the cost constant, and a peak between them is not seen.
  const int xs[3] = {minX, (minX + maxX) / 2, maxX};
  const int zs[3] = {minZ, (minZ + maxZ) / 2, maxZ};
  for (int z : zs)
    for (int x : xs) AddCachedHeightSample(x, z, lo, hi);
  // Still in the starting order only when no sample fell inside the cached grid.
  if (hi < lo) return false;
  const Vec3 s = t->terrainData().size();
  const float cells = static_cast<float>(r - 1);
  const float span = std::max(0.001f, std::max(static_cast<float>(maxX - minX) / cells * s.x,
                                               static_cast<float>(maxZ - minZ) / cells * s.z));
  // Grid heights are fractions of the terrain height, so they are scaled by s.y first. Heights
  // 0.10 to 0.15 on a terrain 200 high differ by 10 units; over a span of 40 that is a slope of
  // 0.25. The longer side is used, so this is a low estimate for a narrow rectangle.
  return (hi - lo) * s.y / span >= threshold;
}

void RoadSystem::AddCachedHeightSample(int x, int z, float& minHeight, float& maxHeight) const {
  // Samples outside the cache leave both limits as they are, which the caller detects by the
  // limits still being reversed.
  if (x < 0 || z < 0 || x >= cachedBaseHeights.columns || z >= cachedBaseHeights.rows) return;
  const float h = cachedBaseHeights.at(z, x);
  minHeight = std::min(minHeight, h);
  maxHeight = std::max(maxHeight, h);
}

// ---- Base ----------------------------------------------------------------------------------------------------

void RoadSystem::EnsureTerrainBaseCache() {
  const eng::Terrain* t = GetTerrain();
  if (!t) return;
  const eng::TerrainData& d = t->terrainData();
  // Only the grid sizes are compared. Terrain changed at the same size reaches the base through
  // CacheCurrentTerrainAsBase, or on the next pass after ClearTerrainBaseCache.
  if (terrainBaseCached && !cachedBaseHeights.empty() && d.heightmapResolution() == cachedHeightResolution &&
      d.alphamapWidth() == cachedAlphaWidth && d.alphamapHeight() == cachedAlphaHeight &&
      d.alphamapLayers() == cachedAlphaLayers)
    return;
  CacheCurrentTerrainAsBase();
}

void RoadSystem::CacheCurrentTerrainAsBase() {
  const eng::Terrain* t = GetTerrain();
  if (!t) {
    eng::log::warn("RoadSystem: Cannot cache terrain. Terrain is NULL.");
    return;
  }
  // Whatever the terrain holds at this moment becomes the base, including any road already pressed
  // into it. Call this only while the terrain carries no road stamps.
  const eng::TerrainData& d = t->terrainData();
  const int r = d.heightmapResolution();
  const int w = d.alphamapWidth(), h = d.alphamapHeight(), layers = d.alphamapLayers();
  // Rectangles remembered on other grid sizes would index outside the new base.
  if (r != cachedHeightResolution || w != cachedAlphaWidth || h != cachedAlphaHeight || layers != cachedAlphaLayers) {
    lastAppliedHeightRect = CreateInvalidTerrainRect();
    lastAppliedAlphaRect = CreateInvalidTerrainRect();
    hasLastAppliedHeightRect = false;
    hasLastAppliedAlphaRect = false;
  }
  cachedBaseHeights = d.getHeights(0, 0, r, r);
  // A terrain without layers gets an empty grid, which makes the pass skip all painting.
  cachedBaseAlphamaps = layers >= 1 ? d.getAlphamaps(0, 0, w, h) : eng::SplatGrid();
  cachedHeightResolution = r;
  cachedAlphaWidth = w;
  cachedAlphaHeight = h;
  cachedAlphaLayers = layers;
  terrainBaseCached = true;
  eng::log::info("RoadSystem: Terrain base cached.");
}

void RoadSystem::ClearTerrainBaseCache() {
  // The last applied rectangles are not touched here. The sizes set to 0 below differ from those
  // of a real terrain, so the next caching drops the rectangles.
  terrainBaseCached = false;
  cachedBaseHeights = eng::HeightGrid();
  cachedBaseAlphamaps = eng::SplatGrid();
  cachedHeightResolution = 0;
  cachedAlphaWidth = 0;
  cachedAlphaHeight = 0;
  cachedAlphaLayers = 0;
}

eng::HeightGrid RoadSystem::CopyHeightRectFromCache(const TerrainAreaRect& rect) const {
  if (!rect.valid) return {};
  // The buffer has the full size of the rectangle even where it reaches past the cache; those
  // cells stay 0. The pass clips its window first, so there every cell is filled.
  eng::HeightGrid out(rect.Height(), rect.Width(), 0.0f);
  const TerrainAreaRect in = clipToGrid(rect, cachedBaseHeights.columns, cachedBaseHeights.rows);
  if (!in.valid) return out;
  // Global indices become local by subtracting the rectangle's corner: with minX 10, column 12 of
  // the base lands in column 2.
  for (int z = in.minZ; z <= in.maxZ; ++z)
    for (int x = in.minX; x <= in.maxX; ++x) out.at(z - rect.minZ, x - rect.minX) = cachedBaseHeights.at(z, x);
  return out;
}

eng::SplatGrid RoadSystem::CopyAlphaRectFromCache(const TerrainAreaRect& rect) const {
  if (!rect.valid) return {};
  const eng::SplatGrid& base = cachedBaseAlphamaps;
  eng::SplatGrid out(rect.Height(), rect.Width(), base.layers, 0.0f);
  // Same scheme as for heights, with every layer of a cell copied so that its weights stay
  // together.
  const TerrainAreaRect in = clipToGrid(rect, base.columns, base.rows);
  if (!in.valid) return out;
  for (int z = in.minZ; z <= in.maxZ; ++z)
    for (int x = in.minX; x <= in.maxX; ++x)
      for (int l = 0; l < base.layers; ++l) out.at(z - rect.minZ, x - rect.minX, l) = base.at(z, x, l);
  return out;
}

// ---- Terrain curves --------------------------------------------------------------------------------------------

std::vector<RoadSample> RoadSystem::GenerateRoadCurveForTerrain(const Road* road, const RoadStyle* style) {
  if (!road) return {};
  std::vector<Vec3> points;
  std::vector<float> widths;
  for (const eng::Ref<RoadWaypoint>& r : road->_RoadWaypoints) {
    const RoadWaypoint* p = r.get();
    // Position and width are skipped together, which keeps the two lists parallel.
    if (!p) continue;
    points.push_back(p->transform().position());
    widths.push_back(p->WidthMultiplier());
  }
  // End connections are applied after sampling and reduction, so ReduceRoadSamplesForTerrain
  // cannot drop samples from their result.
  return ApplyRoadEndProfileConnectionsToCurve(road, style, GenerateRoadCurveForTerrain(points, widths, style),
                                               false);
}

std::vector<RoadSample> RoadSystem::GenerateRoadCurveForTerrain(const std::vector<Vec3>& points,
                                                                const std::vector<float>& widths,
                                                                const RoadStyle* style) const {
  // The floor of 0.25 stops a zero or negative setting from asking for endless samples.
  const float step = std::max(0.25f, terrainSampleStep);
  std::vector<RoadSample> samples;
  // Both style flags are needed. The curve is then sampled at the finer of the two steps before it
  // is simplified: a terrain step of 1 and a minimum distance of 0.5 sample at 0.5.
  if (style && style->useAdaptiveMeshShapeForTerrain && style->useAdaptiveMeshSampling) {
    samples = SimplifyRoadSamplesAdaptive(
        GenerateCatmullRomSamples(points, widths, std::min(step, std::max(0.25f, style->adaptiveMinDistance))),
        style->adaptiveAngleThreshold, style->adaptiveMinDistance, style->adaptiveMaxDistance);
  } else {
    samples = GenerateCatmullRomSamples(points, widths, step);
  }
  return ReduceRoadSamplesForTerrain(samples, style);
}

std::vector<RoadSample> RoadSystem::ReduceRoadSamplesForTerrain(const std::vector<RoadSample>& input,
                                                                const RoadStyle* style) {
  // A reduction of 1 or less turns thinning off, and two samples or fewer have no middle to thin.
  if (!style || input.size() <= 2 || style->terrainCurveReduction <= 1) return input;
  const float maxLength = std::max(0.25f, style->terrainCurveMaxSegmentLength);
  const float heightKeep = std::max(0.0f, style->terrainVerticalKeepHeightDelta);
  const float slopeKeep = std::max(0.0f, style->terrainVerticalKeepSlopeDelta);
  constexpr float kWidthKeep = 0.08f;
  constexpr float kEps = 0.001f;
  std::vector<RoadSample> out;
  out.push_back(input.front());
  // Index of the last sample kept. Length, height and width are compared with that one and not
  // with the direct neighbour, so slow changes add up until one of the limits is reached.
  size_t kept = 0;
  for (size_t i = 1; i + 1 < input.size(); ++i) {
    const RoadSample& p = input[i - 1];
    const RoadSample& c = input[i];
    const RoadSample& n = input[i + 1];
    const RoadSample& k = input[kept];
    const float dIn = std::sqrt(horizontalSqr(p.position, c.position));
    const float dOut = std::sqrt(horizontalSqr(c.position, n.position));
    // Slopes into and out of the sample. Coincident neighbours count as flat, which avoids a
    // division by zero.
    const float u = dIn > kEps ? (c.position.y - p.position.y) / dIn : 0.0f;
    const float v = dOut > kEps ? (n.position.y - c.position.y) / dOut : 0.0f;
    // One reason is enough to keep a sample. With a reduction of 4, at most three in a row are
    // dropped. A height or slope limit of 0 keeps every sample, since a difference is never below
    // 0. The last test keeps crests and dips, where the slope changes sign.
    const bool keep = glm::length(c.position - k.position) >= maxLength ||
                      static_cast<std::int64_t>(i - kept) >= style->terrainCurveReduction ||
                      std::fabs(c.position.y - k.position.y) >= heightKeep || std::fabs(v - u) >= slopeKeep ||
                      std::fabs(c.widthMultiplier - k.widthMultiplier) >= kWidthKeep ||
                      (std::fabs(u) > kEps && std::fabs(v) > kEps && sign(u) != sign(v));
    if (keep) {
      out.push_back(c);
      kept = i;
    }
  }
  // The first and last samples are kept without a test, so the thinned curve still reaches both
  // road ends.
  out.push_back(input.back());
  return out;
}

// ---- Stamping ----------------------------------------------------------------------------------------------------

void RoadSystem::ModifyHeightsForRoad(eng::HeightGrid& heights, eng::HeightGrid& editMask, int globalOffsetX,
                                      int globalOffsetZ, const std::vector<RoadSample>& curve,
                                      const RoadStyle* style) {
  // The height buffer and the mask are windows whose cell (0, 0) lies at the global offset. Both
  // must have the same size and are shared by all roads of a pass, so each call builds on what
  // earlier roads left.
  const eng::Terrain* t = GameTerrain();
  if (curve.size() < 2 || !t || heights.empty()) return;
  const eng::TerrainData& d = t->terrainData();
  const Vec3 p = t->position();
  const Vec3 s = d.size();
  const int res = d.heightmapResolution();
  const int baseStride = useFastBlockyTerrainEdit ? std::max(1, terrainEditStride) : 1;
  // New for each road. Within a road the nearer segment overrides the farther one, while a later
  // road blends over an earlier one without comparing distances.
  eng::HeightGrid distances = CreateDistanceBuffer(heights.rows, heights.columns);
  const float profileBlend = GetProfileConnectionTerrainBlendWidth(style);
  // Used only for custom profiles, where the ground is kept this far below the profile surface.
  // Plain segments take the curve height as it is. A negative clearance counts as 0.
  const float offset = GetRoadHeightOffset(style) + std::max(0.0f, roadEndProfileConnectionTerrainClearance);
  const float shoulder = GetShoulderWidth(style), width = GetRoadWidth(style), blend = GetTerrainBlendWidth(style);

  for (size_t i = 0; i + 1 < curve.size(); ++i) {
    const RoadSample& a = curve[i];
    const RoadSample& b = curve[i + 1];
    // The same limit as in ProjectPointToRoadSegment, so no rectangle is scanned for a segment
    // that cannot give a projection.
    if (horizontalSqr(a.position, b.position) < 0.0001f) continue;
    const bool custom = HasCompatibleCustomProfiles(a, b);
    // The larger influence of the two ends is used because the width changes along the segment.
    // Taking one end only would cut the wider side.
    const TerrainAreaRect segment =
        custom ? CalculateHeightRectForCustomProfileSegment(a, b, profileBlend)
               : CalculateHeightRectForSegment(a.position, b.position,
                                               std::max(GetRoadInfluenceWidthAtMultiplier(style, a.widthMultiplier),
                                                        GetRoadInfluenceWidthAtMultiplier(style, b.widthMultiplier)));
    const TerrainAreaRect r =
        IntersectRectWithLocalBuffer(segment, globalOffsetX, globalOffsetZ, heights.columns, heights.rows);
    if (!r.valid) continue;
    const int stride = std::max(1, GetTerrainStrideForSegment(a, b, r, style, baseStride));

    for (int z = r.minZ; z <= r.maxZ; z += stride) {
      for (int x = r.minX; x <= r.maxX; x += stride) {
        // One projection per block, taken at its low corner. With stride 4 the result fills 16
        // cells, which is where the fast mode saves its time.
        const Vec2 point(gridToWorld(x, res, p.x, s.x), gridToWorld(z, res, p.z, s.z));
        float distance = 0, target = 0, weight = 0;
        if (custom) {
          const RoadProfileTerrainProjection pr = ProjectPointToCustomRoadProfileTerrain(point, a, b);
          if (!pr.valid || pr.distance > profileBlend) continue;
          distance = pr.distance;
          target = pr.height - offset;
          // Full weight on the profile surface, then an eased fall to 0 at the blend width.
          weight = pr.insideProfile ? 1.0f : smoothStep01(profileBlend > 0 ? 1.0f - pr.distance / profileBlend : 0.0f);
        } else {
          const RoadProjection pr = ProjectPointToRoadSegment(point, a, b);
          if (!pr.valid) continue;
          // Full weight up to the shoulder's outer edge, then a fade over the blend width.
          // Shoulder 1, width 6 and blend 3 give inner 4 and outer 7, so a point 5.5 away gets
          // weight 0.5.
          const float inner = shoulder + width * pr.widthMultiplier * 0.5f;
          const float outer = inner + blend;
          if (pr.distance > outer) continue;
          distance = pr.distance;
          target = pr.height;
          weight = pr.distance <= inner
                       ? 1.0f
                       : smoothStep01(outer != inner ? (outer - pr.distance) / (outer - inner) : 0.0f);
        }
        // World height to the 0..1 fraction that the height grid stores. On a terrain at y 10 and
        // 200 high, a target of 60 becomes 0.25. Roads above or below the terrain's range are
        // flattened to its limit.
        const float h = std::clamp((target - p.y) / s.y, 0.0f, 1.0f);
        // The last block is cut at the rectangle's edge; a full block there could index past the
        // window.
        const int zEnd = static_cast<int>(std::min<std::int64_t>(std::int64_t{z} + stride - 1, r.maxZ));
        const int xEnd = static_cast<int>(std::min<std::int64_t>(std::int64_t{x} + stride - 1, r.maxX));
        for (int bz = z; bz <= zEnd; ++bz) {
          for (int bx = x; bx <= xEnd; ++bx) {
            const int row = bz - globalOffsetZ, column = bx - globalOffsetX;
            float& stored = distances.at(row, column);
            // A tie passes, so at a joint, where both segments are equally far, the later one
            // blends on top. A NaN distance fails the test and changes nothing.
            if (!(distance <= stored)) continue;
            stored = distance;
            float& cell = heights.at(row, column);
            // Moves the current value and not the base value, so stamps add up: 0.2 with target
            // 0.3 and weight 0.5 becomes 0.25.
            cell = cell + weight * (h - cell);
            float& mask = editMask.at(row, column);
            // The strongest weight over all segments and roads is kept, so a cell at the faint rim
            // of one road still counts as core if another road covers it.
            mask = std::max(mask, weight);
          }
        }
      }
    }
  }
}

// Pulls each masked cell towards the mean of its 3 x 3 neighbourhood. The outermost rows and
// columns of the window are never changed, as they lack neighbours, so the window still joins the
// terrain around it.
void RoadSystem::SmoothHeightBufferByMask(eng::HeightGrid& heights, const eng::HeightGrid& editMask) const {
  if (heights.empty() || editMask.empty() || heights.rows < 3 || heights.columns < 3) return;
  if (editMask.rows != heights.rows || editMask.columns != heights.columns) return;
  const int passes = std::max(1, terrainSmoothIterations);
  const float strength = std::clamp(terrainSmoothStrength, 0.0f, 1.0f);
  const float maxMask = std::clamp(terrainSmoothBlendZoneMaxMask, 0.0f, 1.0f);
  // Keeps the division below defined when the mask limit is 0.
  const float divisor = std::max(maxMask, 0.0001f);
  for (int pass = 0; pass < passes; ++pass) {
    // Each pass reads from a copy. Otherwise cells already smoothed would feed into the next ones
    // and the result would depend on the scan direction.
    const eng::HeightGrid snapshot = heights;
    for (int z = 1; z < heights.rows - 1; ++z) {
      for (int x = 1; x < heights.columns - 1; ++x) {
        const float mask = editMask.at(z, x);
        if (mask <= 0.0001f) continue;
        // Leaves the road surface itself alone, so smoothing does not round off its shape.
        if (smoothOnlyTerrainBlendZone && mask >= maxMask) continue;
        float weight = strength;
        // Smoothing grows with the mask: with a limit of 0.8 and strength 0.5, a mask of 0.4 gives
        // weight 0.25. Cells at the outer rim therefore hardly move.
        if (smoothOnlyTerrainBlendZone) weight *= std::clamp(mask / divisor, 0.0f, 1.0f);
        float sum = 0;
        for (int dz = -1; dz <= 1; ++dz)
          for (int dx = -1; dx <= 1; ++dx) sum += snapshot.at(z + dz, x + dx);
        const float centre = snapshot.at(z, x);
        heights.at(z, x) = centre + (sum / 9.0f - centre) * weight;
      }
    }
  }
}

// ---- Painting ------------------------------------------------------------------------------------------------------

void RoadSystem::PaintSplatmapForRoad(eng::SplatGrid& alphamaps, int globalOffsetX, int globalOffsetZ,
                                      const std::vector<RoadSample>& curve, const RoadStyle* style) {
  // Works like ModifyHeightsForRoad on the splat window: the nearest segment of the road decides,
  // in blocks of the edit stride. Slope does not refine the stride here.
  const int roadLayer = GetRoadTextureLayer();
  const eng::Terrain* t = GameTerrain();
  if (!t || roadLayer < 0 || curve.size() < 2 || alphamaps.empty()) return;
  const eng::TerrainData& d = t->terrainData();
  // The layer must exist both on the terrain and in the window, as it is used as an index into
  // each cell.
  if (roadLayer >= d.alphamapLayers() || roadLayer >= alphamaps.layers) return;
  const Vec3 p = t->position();
  const Vec3 s = d.size();
  const int stride = useFastBlockyTerrainEdit ? std::max(1, terrainEditStride) : 1;
  eng::HeightGrid distances = CreateDistanceBuffer(alphamaps.rows, alphamaps.columns);
  const float profileBlend = GetProfileConnectionTerrainBlendWidth(style);
  const float shoulder = GetShoulderWidth(style), width = GetRoadWidth(style), blend = GetTerrainBlendWidth(style);
  const float extra = GetSplatExtraWidth(style);
  // Fade range for custom profiles. It is kept above 0 because the distance is divided by it.
  const float paintBlend = std::max(0.001f, extra + blend * 0.5f);

  for (size_t i = 0; i + 1 < curve.size(); ++i) {
    const RoadSample& a = curve[i];
    const RoadSample& b = curve[i + 1];
    if (horizontalSqr(a.position, b.position) < 0.0001f) continue;
    const bool custom = HasCompatibleCustomProfiles(a, b);
    const TerrainAreaRect segment =
        custom ? CalculateAlphaRectForCustomProfileSegment(a, b, extra + profileBlend * 0.5f)
               : CalculateAlphaRectForSegment(
                     a.position, b.position,
                     std::max(GetRoadPaintInfluenceWidthAtMultiplier(style, a.widthMultiplier),
                              GetRoadPaintInfluenceWidthAtMultiplier(style, b.widthMultiplier)));
    const TerrainAreaRect r =
        IntersectRectWithLocalBuffer(segment, globalOffsetX, globalOffsetZ, alphamaps.columns, alphamaps.rows);
    if (!r.valid) continue;

    for (int z = r.minZ; z <= r.maxZ; z += stride) {
      for (int x = r.minX; x <= r.maxX; x += stride) {
        // Uses the splat map's own sample counts, so that one world point gets the same distance
        // here as in the height stamp.
        const Vec2 point(gridToWorld(x, d.alphamapWidth(), p.x, s.x), gridToWorld(z, d.alphamapHeight(), p.z, s.z));
        float distance = 0, strength = 0;
        if (custom) {
          const RoadProfileTerrainProjection pr = ProjectPointToCustomRoadProfileTerrain(point, a, b);
          if (!pr.valid || pr.distance > paintBlend) continue;
          distance = pr.distance;
          strength = pr.insideProfile ? 1.0f : smoothStep01(1.0f - pr.distance / paintBlend);
        } else {
          const RoadProjection pr = ProjectPointToRoadSegment(point, a, b);
          if (!pr.valid) continue;
          // The extra widens the part painted at full strength, and the fade takes half the blend
          // width. Shoulder 1, width 6, extra 0.5 and blend 3 give inner 4.5 and outer 6.
          const float inner = shoulder + width * pr.widthMultiplier * 0.5f + extra;
          const float outer = inner + blend * 0.5f;
          if (pr.distance > outer) continue;
          distance = pr.distance;
          strength = pr.distance <= inner
                         ? 1.0f
                         : smoothStep01(outer != inner ? (outer - pr.distance) / (outer - inner) : 0.0f);
        }
        const int zEnd = static_cast<int>(std::min<std::int64_t>(std::int64_t{z} + stride - 1, r.maxZ));
        const int xEnd = static_cast<int>(std::min<std::int64_t>(std::int64_t{x} + stride - 1, r.maxX));
        for (int bz = z; bz <= zEnd; ++bz) {
          for (int bx = x; bx <= xEnd; ++bx) {
            const int row = bz - globalOffsetZ, column = bx - globalOffsetX;
            float& stored = distances.at(row, column);
            // As with heights, a tie passes and the later segment paints over the earlier one.
            if (stored < distance) continue;
            stored = distance;
            ApplySplatPaint(alphamaps, column, row, roadLayer, strength);
          }
        }
      }
    }
  }
}

// Raises the road layer and shrinks the others in proportion, so the weights of a cell sum to 1.
// Weights 0.2 (road), 0.6 and 0.2 at strength 0.5 become 0.6, 0.3 and 0.1. Painting never lowers
// the road layer.
void RoadSystem::ApplySplatPaint(eng::SplatGrid& alphamaps, int x, int z, int roadLayer, float strength) {
  const int layers = alphamaps.layers;
  if (roadLayer < 0 || roadLayer >= layers) return;
  const float current = alphamaps.at(z, x, roadLayer);
  // Closes the given share of the gap to 1, so repeated painting approaches full cover but cannot
  // pass it.
  const float a = current + std::clamp(strength, 0.0f, 1.0f) * (1.0f - current);
  const float rest = 1.0f - a;
  float sum = 0;
  for (int l = 0; l < layers; ++l)
    if (l != roadLayer) sum += alphamaps.at(z, x, l);
  alphamaps.at(z, x, roadLayer) = a;
  for (int l = 0; l < layers; ++l) {
    if (l == roadLayer) continue;
    float& w = alphamaps.at(z, x, l);
    // With almost nothing in the other layers there are no proportions to keep and the division
    // would fail, so the rest is split evenly.
    w = sum <= 0.0001f ? rest / static_cast<float>(std::max(1, layers - 1)) : w * (rest / sum);
  }
}

// ---- The pass --------------------------------------------------------------------------------------------------------

void RoadSystem::RebuildTerrainFromBaseCache(bool includePlacingObject) {
  eng::Terrain* t = GetTerrain();
  // Comes before the terrain check, so the road registry is refreshed even when there is no
  // terrain to edit.
  CacheRoadsFromScene(includePlacingObject);
  if (!t) {
    eng::log::warn("RoadSystem: Terrain is not assigned.");
    return;
  }
  // The base must exist before the first stamp is written, since it is read from the live terrain.
  EnsureTerrainBaseCache();
  if (!terrainBaseCached || cachedBaseHeights.empty()) return;
  const bool hasSplat = !cachedBaseAlphamaps.empty() && cachedAlphaLayers > 0;

  std::vector<RoadTerrainBuildData> builds;
  TerrainAreaRect heightUnion = CreateInvalidTerrainRect();
  TerrainAreaRect alphaUnion = CreateInvalidTerrainRect();
  // A copy: the join lookups refresh the registry, which may drop entries from _Roads.
  const std::vector<std::shared_ptr<Road>> roads = _Roads;
  for (const std::shared_ptr<Road>& road : roads) {
    if (!road) continue;
    // Order matters: the curve follows the waypoints in their sorted order, and the style must be
    // refreshed before it is looked up by id below.
    road->SortWaypoints();
    if (!road->HasEnoughWaypoints()) continue;
    road->RefreshStyleFromWaypoints();
    // All curves are built before anything is stamped, because the window to copy from the base is
    // known only once every road's rectangle is in the union.
    RoadTerrainBuildData data;
    data.road = road;
    data.style = GetRoadStyle(road->_RoadStyleId);
    data.curve = GenerateRoadCurveForTerrain(road.get(), data.style.get());
    heightUnion = UnionTerrainRects(heightUnion, CalculateHeightRectForCurve(data.curve, data.style.get()));
    if (hasSplat) alphaUnion = UnionTerrainRects(alphaUnion, CalculateAlphaRectForCurve(data.curve, data.style.get()));
    builds.push_back(std::move(data));
  }

  eng::TerrainData& d = t->terrainData();
  // When no road is left the union is invalid and the window is just the last rectangle, which
  // then receives the plain base.
  TerrainAreaRect heightWrite = hasLastAppliedHeightRect ? UnionTerrainRects(heightUnion, lastAppliedHeightRect)
                                                         : heightUnion;
  heightWrite = clipToGrid(heightWrite, cachedBaseHeights.columns, cachedBaseHeights.rows);
  if (heightWrite.valid) {
    eng::HeightGrid heights = CopyHeightRectFromCache(heightWrite);
    // One mask for all roads, so the smoothing sees junctions as a whole.
    eng::HeightGrid mask = CreateMaskBuffer(heights.rows, heights.columns);
    for (const RoadTerrainBuildData& b : builds)
      ModifyHeightsForRoad(heights, mask, heightWrite.minX, heightWrite.minZ, b.curve, b.style.get());
    // Runs once, after every road is stamped; otherwise a later road would be pressed into ground
    // that was already smoothed. The iteration count is tested here because
    // SmoothHeightBufferByMask does at least one pass.
    if (smoothTerrainAfterStamp && terrainSmoothIterations > 0 && terrainSmoothStrength > 0)
      SmoothHeightBufferByMask(heights, mask);
    d.setHeights(heightWrite.minX, heightWrite.minZ, heights);
  }
  // Stores the area of the present roads and not the window just written. Storing the window would
  // carry old areas along for ever, and it could only grow.
  lastAppliedHeightRect = heightUnion;
  hasLastAppliedHeightRect = heightUnion.valid;

  if (!hasSplat) {
    // Without a splat map nothing was painted, so there is no area to restore at the next pass.
    hasLastAppliedAlphaRect = false;
    return;
  }
  TerrainAreaRect alphaWrite = hasLastAppliedAlphaRect ? UnionTerrainRects(alphaUnion, lastAppliedAlphaRect)
                                                       : alphaUnion;
  alphaWrite = clipToGrid(alphaWrite, cachedBaseAlphamaps.columns, cachedBaseAlphamaps.rows);
  if (alphaWrite.valid) {
    eng::SplatGrid alphamaps = CopyAlphaRectFromCache(alphaWrite);
    // With no road layer set, PaintSplatmapForRoad returns at once and the window gets the plain
    // base back.
    for (const RoadTerrainBuildData& b : builds)
      PaintSplatmapForRoad(alphamaps, alphaWrite.minX, alphaWrite.minZ, b.curve, b.style.get());
    d.setAlphamaps(alphaWrite.minX, alphaWrite.minZ, alphamaps);
    // Must follow setAlphamaps, as the grass is derived from the splat weights just written. It
    // covers the whole window, so grass also returns where a road has gone.
    if (Vellacraft::TerrainSetter* setter = Vellacraft::TerrainSetter::_I.get())
      setter->RegenerateGrassFromSplatMapsAlphaRect(alphaWrite.minX, alphaWrite.minZ, alphaWrite.Width(),
                                                    alphaWrite.Height());
  }
  // As for heights, only the present roads' area is remembered.
  lastAppliedAlphaRect = alphaUnion;
  hasLastAppliedAlphaRect = alphaUnion.valid;
}

}  // namespace game
