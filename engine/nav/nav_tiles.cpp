/*
 * Turns a triangle soup into a tiled Detour navigation mesh and re-cuts single tiles when
 * obstacles change. A build fixes the grid and voxel settings, sorts the triangles into tiles, and
 * voxelises each tile into a compact heightfield that stays in memory with a copy of its uncarved
 * area marks. A second stage restores those marks, stamps the obstacle footprints and makes the
 * polygons; a rebuild repeats this stage alone, so it needs no geometry. Both stages share the
 * settings, grid origin and tile sizes stored by the build, and without a mesh the tile lookup and
 * the rebuild do nothing.
 */
#include "engine/nav/nav_tiles.hpp"

#include <DetourAlloc.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/base/log.hpp"

namespace eng::detail {

namespace {

constexpr unsigned short kWalkFlag = 1;
// The most vertices Detour accepts in one polygon; dtCreateNavMeshData refuses a larger value.
constexpr int kVertsPerPoly = 6;

// Recast's messages go to the engine log; its timers stay off.
class BuildContext final : public rcContext {
 public:
  BuildContext() : rcContext(true) { enableTimer(false); }

 protected:
  void doLog(const rcLogCategory category, const char* msg, const int len) override {
    // A negative length would turn into a huge size_t, hence the clamp to 0.
    const std::string text = "Navigation build: " + std::string(msg, static_cast<std::size_t>(std::max(len, 0)));
    if (category == RC_LOG_ERROR)
      log::error(text);
    else if (category == RC_LOG_WARNING)
      log::warn(text);
  }
};

// Twice the signed area of triangle o, a, b: positive for a left turn, 0 when collinear. (0,0),
// (1,0), (1,1) gives 1.
float cross2(const Vec2& o, const Vec2& a, const Vec2& b) {
  return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// Monotone chain; collinear points are dropped.
std::vector<Vec2> convexHull(std::vector<Vec2> pts) {
  std::sort(pts.begin(), pts.end(),
            [](const Vec2& a, const Vec2& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
  // Duplicates are common: an upright box projects its top and bottom corners onto the same
  // points, and a zero radius makes the four offsets of a corner coincide.
  pts.erase(std::unique(pts.begin(), pts.end()), pts.end());
  if (pts.size() < 3) return pts;
  std::vector<Vec2> hull(pts.size() * 2);
  std::size_t k = 0;
  // Lower half, left to right: a point that no longer makes a left turn is popped before the next
  // one goes in.
  for (const Vec2& p : pts) {
    while (k >= 2 && cross2(hull[k - 2], hull[k - 1], p) <= 0) --k;
    hull[k++] = p;
  }
  // Upper half, back from the second-to-last point. The limit k + 1 keeps the finished lower half
  // from being popped.
  for (std::size_t i = pts.size() - 1, lower = k + 1; i-- > 0;) {
    while (k >= lower && cross2(hull[k - 2], hull[k - 1], pts[i]) <= 0) --k;
    hull[k++] = pts[i];
  }
  // The walk back ends on the starting point, so the last entry repeats the first: a square leaves
  // k at 5 and 4 points remain. Points all on one line end as 2, which carving skips.
  hull.resize(k - 1);
  return hull;
}

int ceilLog2(unsigned v) {
  int bits = 0;
  while ((1u << bits) < v) ++bits;
  return bits;
}

}  // namespace

NavCarve NavCarve::fromCorners(const Vec3 (&corners)[8], float radius, float agentHeight, float cellHeight) {
  NavCarve c;
  std::vector<Vec2> pts;
  pts.reserve(32);
  float lo = corners[0].y, hi = corners[0].y;
  // Widening every corner by a square of the radius is the Minkowski sum with that square: a little more room
  // than a round agent needs at the corners, never less.
  for (const Vec3& p : corners) {
    lo = std::min(lo, p.y);
    hi = std::max(hi, p.y);
    for (float dx : {-radius, radius})
      for (float dz : {-radius, radius}) pts.emplace_back(p.x + dx, p.z + dz);
  }
  c.footprint = convexHull(std::move(pts));
  // Floors less than an agent's height below the underside are blocked too, as the agent's head
  // would hit. With the underside at 3 and an agent 2 tall, floors from 1 upwards are marked and
  // one at 0.5 stays walkable.
  c.minY = lo - agentHeight;
  c.maxY = hi + cellHeight;
  c.min = c.max = c.footprint.empty() ? Vec2(0) : c.footprint[0];
  for (const Vec2& p : c.footprint) {
    c.min = glm::min(c.min, p);
    c.max = glm::max(c.max, p);
  }
  return c;
}

struct NavTiles::Config {
  rcConfig rc{};
};

// The tile owns its field but has no destructor, so freeTiles() must run before the tiles are
// dropped. A ref of 0 means the tile has no polygons in the mesh.
struct NavTiles::Tile {
  int x = 0, z = 0;
  rcCompactHeightfield* field = nullptr;  // null: nothing walkable here
  std::vector<unsigned char> areas;       // the field's marks before carving
  dtTileRef ref = 0;
  int polygons = 0;
};

NavTiles::NavTiles() = default;

NavTiles::~NavTiles() { clear(); }

void NavTiles::freeTiles() {
  for (Tile& t : tiles_)
    if (t.field) rcFreeCompactHeightfield(t.field);
  tiles_.clear();
}

void NavTiles::clear() {
  freeTiles();
  if (mesh_) dtFreeNavMesh(mesh_);
  mesh_ = nullptr;
  config_.reset();
  tilesX_ = tilesZ_ = 0;
}

// False leaves everything cleared, an earlier mesh included. True means that the mesh was set up;
// single tiles may still be blank.
bool NavTiles::build(const NavGeometry& geometry, const NavBuildSettings& s,
                     const std::vector<const NavCarve*>& carves) {
  clear();
  if (geometry.empty()) return false;
  // The negated comparisons also refuse NaN, which a plain "<=" would let through.
  if (!(s.cellSize > 0.001f) || !(s.cellHeight > 0.001f) || s.tileSize < 8 || !(s.agentHeight > 0) ||
      s.agentRadius < 0 || s.agentClimb < 0 || !(s.agentSlope >= 0 && s.agentSlope < 90)) {
    log::error(
        "Navigation build: unusable settings (cell size and height above 0, tile size 8 or more, agent "
        "height above 0, slope below 90)");
    return false;
  }
  settings_ = s;
  const Bounds box = geometry.bounds();
  const Vec3 lo = box.min(), hi = box.max();

  config_ = std::make_unique<Config>();
  rcConfig& c = config_->rc;
  c.cs = s.cellSize;
  c.ch = s.cellHeight;
  c.walkableSlopeAngle = s.agentSlope;
  // Rounded up so that the agent fits: height 2 with 0.3 cells gives 7. Recast needs at least 3.
  c.walkableHeight = std::max(3, static_cast<int>(std::ceil(s.agentHeight / c.ch)));
  // Climb rounds down and radius rounds up, so voxels never allow a higher step or a tighter gap
  // than the settings: climb 0.5 at cell height 0.2 gives 2, radius 0.5 at cell size 0.3 gives 2.
  c.walkableClimb = static_cast<int>(std::floor(s.agentClimb / c.ch));
  c.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / c.cs));
  c.maxEdgeLen = static_cast<int>(s.edgeMaxLength / c.cs);
  c.maxSimplificationError = s.edgeMaxError;
  // World area to cell count: 2 square units at cell size 0.3 is 2 / 0.09, so 22 cells.
  c.minRegionArea = static_cast<int>(s.minRegionArea / (c.cs * c.cs));
  c.mergeRegionArea = static_cast<int>(s.mergeRegionArea / (c.cs * c.cs));
  c.maxVertsPerPoly = kVertsPerPoly;
  c.tileSize = s.tileSize;
  // Erosion eats inwards from the field's edge, so each field overlaps its neighbours by more than
  // the radius. Radius 2 gives a border of 5, and a 64-cell tile a field of 74 cells.
  c.borderSize = c.walkableRadius + 3;
  c.width = c.height = c.tileSize + c.borderSize * 2;
  c.detailSampleDist = s.detailSampleDistance < 0.9f ? 0 : c.cs * s.detailSampleDistance;
  c.detailSampleMaxError = c.ch * s.detailSampleMaxError;

  tileWorld_ = static_cast<float>(c.tileSize) * c.cs;
  borderWorld_ = static_cast<float>(c.borderSize) * c.cs;
  originX_ = lo.x;
  originZ_ = lo.z;
  // A partly covered tile counts in full, and a scene with no extent along an axis still gets one
  // tile.
  tilesX_ = std::max(1, static_cast<int>(std::ceil((hi.x - lo.x) / tileWorld_)));
  tilesZ_ = std::max(1, static_cast<int>(std::ceil((hi.z - lo.z) / tileWorld_)));
  // A polygon reference packs salt, tile and polygon into 32 bits, and the salt needs at least 10 of them.
  const int tileBits = ceilLog2(static_cast<unsigned>(tilesX_ * tilesZ_));
  if (tileBits > 18) {
    log::error("Navigation build: " + std::to_string(tilesX_ * tilesZ_) +
               " tiles are too many; raise the tile size or the cell size");
    clear();
    return false;
  }
  // Tile and polygon share the 22 bits left by the salt: 100 tiles take 7 bits, leaving 15, or
  // 32768 polygons per tile. The limit of 18 tile bits above keeps at least 16 polygons per tile.
  const int polyBits = std::min(22 - tileBits, 16);
  maxPolysPerTile_ = 1 << polyBits;

  dtNavMeshParams params{};
  params.orig[0] = lo.x;
  params.orig[1] = lo.y;
  params.orig[2] = lo.z;
  params.tileWidth = tileWorld_;
  params.tileHeight = tileWorld_;
  params.maxTiles = 1 << tileBits;
  params.maxPolys = maxPolysPerTile_;
  mesh_ = dtAllocNavMesh();
  if (!mesh_ || dtStatusFailed(mesh_->init(&params))) {
    log::error("Navigation build: the navigation mesh could not be set up");
    clear();
    return false;
  }

  // Walkable triangles once for the whole soup, then each triangle goes to every tile whose field it reaches.
  const auto& verts = geometry.vertices;
  const int nv = static_cast<int>(verts.size());
  const int nt = static_cast<int>(geometry.triangleCount());
  std::vector<int> tris(geometry.triangles.begin(), geometry.triangles.end());
  std::vector<unsigned char> areas(static_cast<std::size_t>(nt), RC_NULL_AREA);
  BuildContext ctx;
  // Only triangles within the slope limit are marked; the others keep the null area but are still
  // rasterised, so they block. Vec3 has to be three tightly packed floats for this call.
  rcMarkWalkableTriangles(&ctx, c.walkableSlopeAngle, &verts[0].x, nv, tris.data(), nt, areas.data());

  std::vector<std::vector<int>> buckets(static_cast<std::size_t>(tilesX_ * tilesZ_));
  // Widened by the border because a tile's field reaches that far past its edges. With tiles of 10
  // and a border of 1, a triangle from 9.5 to 9.8 goes to tiles 0 and 1. The clamp keeps geometry
  // on the far edge in the last tile.
  auto tileRange = [&](float a, float b, float origin, int count, int& i0, int& i1) {
    i0 = std::clamp(static_cast<int>(std::floor((a - origin - borderWorld_) / tileWorld_)), 0, count - 1);
    i1 = std::clamp(static_cast<int>(std::floor((b - origin + borderWorld_) / tileWorld_)), 0, count - 1);
  };
  for (int t = 0; t < nt; ++t) {
    const Vec3& a = verts[tris[t * 3]];
    const Vec3& b = verts[tris[t * 3 + 1]];
    const Vec3& d = verts[tris[t * 3 + 2]];
    int x0, x1, z0, z1;
    tileRange(std::min({a.x, b.x, d.x}), std::max({a.x, b.x, d.x}), originX_, tilesX_, x0, x1);
    tileRange(std::min({a.z, b.z, d.z}), std::max({a.z, b.z, d.z}), originZ_, tilesZ_, z0, z1);
    for (int z = z0; z <= z1; ++z)
      for (int x = x0; x <= x1; ++x) buckets[static_cast<std::size_t>(z * tilesX_ + x)].push_back(t);
  }

  tiles_.resize(static_cast<std::size_t>(tilesX_ * tilesZ_));
  std::vector<int> tileTris;
  std::vector<unsigned char> tileAreas;
  for (int z = 0; z < tilesZ_; ++z) {
    for (int x = 0; x < tilesX_; ++x) {
      Tile& tile = tiles_[static_cast<std::size_t>(z * tilesX_ + x)];
      tile.x = x;
      tile.z = z;
      const auto& bucket = buckets[static_cast<std::size_t>(z * tilesX_ + x)];
      if (bucket.empty()) continue;
      tileTris.clear();
      tileAreas.clear();
      for (int t : bucket) {
        tileTris.insert(tileTris.end(), {tris[t * 3], tris[t * 3 + 1], tris[t * 3 + 2]});
        tileAreas.push_back(areas[static_cast<std::size_t>(t)]);
      }
      float bmin[3] = {originX_ + static_cast<float>(x) * tileWorld_ - borderWorld_, lo.y,
                       originZ_ + static_cast<float>(z) * tileWorld_ - borderWorld_};
      float bmax[3] = {originX_ + static_cast<float>(x + 1) * tileWorld_ + borderWorld_, hi.y + c.ch * 2,
                       originZ_ + static_cast<float>(z + 1) * tileWorld_ + borderWorld_};
      rcHeightfield* solid = rcAllocHeightfield();
      if (!solid || !rcCreateHeightfield(&ctx, *solid, c.width, c.height, bmin, bmax, c.cs, c.ch)) {
        if (solid) rcFreeHeightField(solid);
        continue;
      }
      rcRasterizeTriangles(&ctx, &verts[0].x, nv, tileTris.data(), tileAreas.data(), static_cast<int>(tileAreas.size()),
                           *solid, c.walkableClimb);
      // This filter makes low obstacles walkable again, so it must come before the two that take
      // marks away, or it would undo the ledge filter.
      rcFilterLowHangingWalkableObstacles(&ctx, c.walkableClimb, *solid);
      rcFilterLedgeSpans(&ctx, c.walkableHeight, c.walkableClimb, *solid);
      rcFilterWalkableLowHeightSpans(&ctx, c.walkableHeight, *solid);
      rcCompactHeightfield* field = rcAllocCompactHeightfield();
      const bool ok = field && rcBuildCompactHeightfield(&ctx, c.walkableHeight, c.walkableClimb, *solid, *field);
      rcFreeHeightField(solid);
      // Erosion happens once, before the marks are saved. Carving is not followed by erosion,
      // which is why footprints are widened by the radius themselves.
      if (ok && c.walkableRadius > 0) rcErodeWalkableArea(&ctx, c.walkableRadius, *field);
      if (!ok || field->spanCount == 0) {
        if (field) rcFreeCompactHeightfield(field);
        continue;
      }
      tile.field = field;
      // Carving overwrites the field's marks; this copy lets the ground come back when an obstacle
      // leaves.
      tile.areas.assign(field->areas, field->areas + field->spanCount);
      buildTileMesh(tile, carves);
    }
  }
  return true;
}

// Vec2's y is world z here. Indices are appended to out, and a box wholly outside the grid adds
// none, since the range is cut rather than clamped to the nearest tile.
void NavTiles::tilesOverlapping(const Vec2& min, const Vec2& max, std::vector<int>& out) const {
  if (!mesh_) return;
  const int x0 = static_cast<int>(std::floor((min.x - originX_ - borderWorld_) / tileWorld_));
  const int x1 = static_cast<int>(std::floor((max.x - originX_ + borderWorld_) / tileWorld_));
  const int z0 = static_cast<int>(std::floor((min.y - originZ_ - borderWorld_) / tileWorld_));
  const int z1 = static_cast<int>(std::floor((max.y - originZ_ + borderWorld_) / tileWorld_));
  for (int z = std::max(z0, 0); z <= std::min(z1, tilesZ_ - 1); ++z)
    for (int x = std::max(x0, 0); x <= std::min(x1, tilesX_ - 1); ++x) out.push_back(z * tilesX_ + x);
}

// The carves must be the full set in force, not just the changed ones, because each tile starts
// again from its uncarved marks. Repeated and out-of-range indices are dropped.
void NavTiles::rebuild(std::vector<int> tiles, const std::vector<const NavCarve*>& carves) {
  if (!mesh_) return;
  std::sort(tiles.begin(), tiles.end());
  tiles.erase(std::unique(tiles.begin(), tiles.end()), tiles.end());
  for (int i : tiles)
    if (i >= 0 && i < tileCount()) buildTileMesh(tiles_[static_cast<std::size_t>(i)], carves);
}

int NavTiles::tileCount() const { return static_cast<int>(tiles_.size()); }

int NavTiles::polygonCount() const {
  int n = 0;
  for (const Tile& t : tiles_) n += t.polygons;
  return n;
}

void NavTiles::buildTileMesh(Tile& tile, const std::vector<const NavCarve*>& carves) {
  if (tile.ref) {
    // Must come first: Detour refuses a second tile at an occupied grid place. Removal also frees
    // the tile's data, and any early return below then leaves the tile without polygons.
    mesh_->removeTile(tile.ref, nullptr, nullptr);
    tile.ref = 0;
    tile.polygons = 0;
  }
  if (!tile.field) return;
  const rcConfig& c = config_->rc;
  rcCompactHeightfield& field = *tile.field;
  BuildContext ctx;

  std::memcpy(field.areas, tile.areas.data(), tile.areas.size());
  const float fx0 = field.bmin[0], fz0 = field.bmin[2], fx1 = field.bmax[0], fz1 = field.bmax[2];
  std::vector<float> poly;
  for (const NavCarve* carve : carves) {
    // The field's bounds include the border, so an obstacle that only reaches the border is
    // stamped as well and neighbouring tiles agree along their seam.
    if (carve->footprint.size() < 3 || carve->max.x < fx0 || carve->min.x > fx1 || carve->max.y < fz0 ||
        carve->min.y > fz1)
      continue;
    poly.clear();
    for (const Vec2& p : carve->footprint) poly.insert(poly.end(), {p.x, 0.0f, p.y});
    rcMarkConvexPolyArea(&ctx, poly.data(), static_cast<int>(carve->footprint.size()), carve->minY, carve->maxY,
                         RC_NULL_AREA, field);
  }

  if (!rcBuildDistanceField(&ctx, field) ||
      !rcBuildRegions(&ctx, field, c.borderSize, c.minRegionArea, c.mergeRegionArea))
    return;
  rcContourSet* contours = rcAllocContourSet();
  rcPolyMesh* polys = rcAllocPolyMesh();
  rcPolyMeshDetail* detail = rcAllocPolyMeshDetail();
  // Each step needs the result of the one before, and the chain stops at the first failure. A
  // fully carved tile has no contours and simply ends without polygons.
  const bool ok =
      contours && polys && detail && rcBuildContours(&ctx, field, c.maxSimplificationError, c.maxEdgeLen, *contours) &&
      contours->nconts > 0 && rcBuildPolyMesh(&ctx, *contours, c.maxVertsPerPoly, *polys) && polys->npolys > 0 &&
      rcBuildPolyMeshDetail(&ctx, *polys, field, c.detailSampleDist, c.detailSampleMaxError, *detail);
  if (ok && polys->npolys > maxPolysPerTile_) {
    log::warn("Navigation build: tile (" + std::to_string(tile.x) + ", " + std::to_string(tile.z) + ") has " +
              std::to_string(polys->npolys) + " polygons, more than the " + std::to_string(maxPolysPerTile_) +
              " a tile can hold here; it is left out (raise the cell size or lower the tile size)");
  } else if (ok) {
    // Detour's standard filter passes no polygon whose flags are 0.
    for (int i = 0; i < polys->npolys; ++i) polys->flags[i] = polys->areas[i] == RC_WALKABLE_AREA ? kWalkFlag : 0;
    dtNavMeshCreateParams p{};
    p.verts = polys->verts;
    p.vertCount = polys->nverts;
    p.polys = polys->polys;
    p.polyAreas = polys->areas;
    p.polyFlags = polys->flags;
    p.polyCount = polys->npolys;
    p.nvp = polys->nvp;
    p.detailMeshes = detail->meshes;
    p.detailVerts = detail->verts;
    p.detailVertsCount = detail->nverts;
    p.detailTris = detail->tris;
    p.detailTriCount = detail->ntris;
    p.walkableHeight = settings_.agentHeight;
    p.walkableRadius = settings_.agentRadius;
    p.walkableClimb = settings_.agentClimb;
    p.tileX = tile.x;
    // Detour's second grid axis is called y but runs along world z.
    p.tileY = tile.z;
    p.tileLayer = 0;
    // A floor voxel's top lies up to a cell height above the ground it was rasterised from (half of one on
    // average): lower the surface by half a cell so that agents stand on the ground, not above it.
    const float lower = c.ch * 0.5f;
    for (int i = 0; i < detail->nverts; ++i) detail->verts[i * 3 + 1] -= lower;
    rcVcopy(p.bmin, polys->bmin);
    rcVcopy(p.bmax, polys->bmax);
    // Polygon vertices are stored in cells from bmin, so moving it lowers them all. The shift must
    // equal that of the detail vertices, which are in world units.
    p.bmin[1] -= lower;
    p.bmax[1] -= lower;
    p.cs = c.cs;
    p.ch = c.ch;
    p.buildBvTree = true;
    unsigned char* data = nullptr;
    int size = 0;
    if (dtCreateNavMeshData(&p, &data, &size)) {
      // On success the mesh owns the data and frees it with the tile; on failure it is still ours
      // to free.
      if (dtStatusSucceed(mesh_->addTile(data, size, DT_TILE_FREE_DATA, 0, &tile.ref)))
        tile.polygons = polys->npolys;
      else
        dtFree(data);
    }
  }
  if (detail) rcFreePolyMeshDetail(detail);
  if (polys) rcFreePolyMesh(polys);
  if (contours) rcFreeContourSet(contours);
}

}  // namespace eng::detail
