#include "engine/terrain/terrain_collider.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "engine/geom/triangle.hpp"
#include "engine/physics/collider_shape.hpp"
#include "engine/terrain/terrain.hpp"
#include "engine/terrain/terrain_data.hpp"

namespace eng {

struct TerrainCollider::Field {
  int resolution = 0;
  Vec3 size{0, 0, 0};
  std::vector<float> heights;  // normalised, [row z][column x]: the layout Bullet reads with up axis Y
  // The lowest and highest sample, refreshed on demand after writes.
  mutable bool rangeStale = true;
  mutable float low = 0, high = 0;

  bool usable() const { return resolution >= 2 && size.x > 0 && size.z > 0; }
  int cells() const { return resolution - 1; }
  float cellX() const { return size.x / static_cast<float>(cells()); }
  float cellZ() const { return size.z / static_cast<float>(cells()); }
  float at(int x, int z) const { return heights[static_cast<std::size_t>(z) * resolution + x]; }
  Vec3 vertex(int x, int z) const { return {x * cellX(), at(x, z) * size.y, z * cellZ()}; }

  void range() const {
    if (!rangeStale) return;
    const auto [lo, hi] = std::minmax_element(heights.begin(), heights.end());
    low = lo == heights.end() ? 0 : *lo;
    high = hi == heights.end() ? 0 : *hi;
    rangeStale = false;
  }

  // The surface over local (x, z), clamped onto the field. Each cell is split along the diagonal from
  // (x, z + 1) to (x + 1, z), as Bullet splits it.
  float surface(float lx, float lz) const {
    const int n = cells();
    const float gx = std::clamp(lx / cellX(), 0.0f, static_cast<float>(n));
    const float gz = std::clamp(lz / cellZ(), 0.0f, static_cast<float>(n));
    const int x = std::min(static_cast<int>(gx), n - 1), z = std::min(static_cast<int>(gz), n - 1);
    const float fx = gx - x, fz = gz - z;
    float h;
    if (fx + fz <= 1)
      h = at(x, z) + (at(x + 1, z) - at(x, z)) * fx + (at(x, z + 1) - at(x, z)) * fz;
    else
      h = at(x + 1, z + 1) + (at(x, z + 1) - at(x + 1, z + 1)) * (1 - fx) + (at(x + 1, z) - at(x + 1, z + 1)) * (1 - fz);
    return h * size.y;
  }
};

namespace {

// Front faces only (normal = cross(b - a, c - a), which faces up on the field): distance along the unit
// direction, when below `best`.
bool rayTriangle(const Vec3& o, const Vec3& dir, const Vec3& a, const Vec3& b, const Vec3& c, float& best,
                 Vec3& normal) {
  constexpr float kEdge = 1e-6f;  // so that a ray through a shared edge cannot slip between two triangles
  const Vec3 e1 = b - a, e2 = c - a, pv = glm::cross(dir, e2);
  const float det = glm::dot(e1, pv);
  if (!(det > 0)) return false;  // parallel, or seen from below
  const float inv = 1.0f / det;
  const Vec3 tv = o - a;
  const float u = glm::dot(tv, pv) * inv;
  if (u < -kEdge || u > 1 + kEdge) return false;
  const Vec3 qv = glm::cross(tv, e1);
  const float v = glm::dot(dir, qv) * inv;
  if (v < -kEdge || u + v > 1 + kEdge) return false;
  const float t = glm::dot(e2, qv) * inv;
  if (!(t >= 0) || !(t < best)) return false;
  best = t;
  normal = glm::normalize(glm::cross(e1, e2));
  return true;
}

float lengthSquared(const Vec3& v) { return glm::dot(v, v); }

bool finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

TerrainCollider::TerrainCollider() : Collider(ShapeKind::Custom) {}

TerrainCollider::~TerrainCollider() {
  if (data_ && listener_) data_->removeHeightListener(listener_);
}

void TerrainCollider::setTerrainData(std::shared_ptr<TerrainData> data) {
  explicit_ = data != nullptr;
  if (!data)
    if (const Terrain* t = getComponent<Terrain>()) data = t->sharedData();
  follow(std::move(data));
}

void TerrainCollider::onCreate() {
  if (!data_ && !explicit_)
    if (const Terrain* t = getComponent<Terrain>()) follow(t->sharedData());
}

void TerrainCollider::onEnable() { onCreate(); }

void TerrainCollider::follow(std::shared_ptr<TerrainData> data) {
  if (data == data_) return;
  if (data_ && listener_) data_->removeHeightListener(listener_);
  listener_ = 0;
  data_ = std::move(data);
  if (data_) listener_ = data_->addHeightListener([this](const HeightChange& change) { onHeights(change); });
  refill();
}

void TerrainCollider::refill() {
  if (!data_) {
    field_.reset();
  } else {
    // A new field, never the old one rewritten: shapes built on the old one may still be in use until the
    // physics world's next sync.
    auto f = std::make_shared<Field>();
    f->resolution = data_->heightmapResolution();
    f->size = data_->size();
    f->heights = data_->heights().values;
    field_ = std::move(f);
  }
  shapeChanged();
}

void TerrainCollider::onHeights(const HeightChange& change) {
  if (change.kind == HeightChange::Kind::LodSync) return;  // drawing only
  Field* f = field_.get();
  if (change.kind == HeightChange::Kind::Reshaped || !f || f->resolution != data_->heightmapResolution() ||
      f->size != data_->size()) {
    refill();
    return;
  }
  // In place: rays read the field at once, and the Bullet shape points into it.
  const HeightGrid& h = data_->heights();
  const int x0 = std::max(change.rect.x, 0), z0 = std::max(change.rect.y, 0);
  const int x1 = std::min(change.rect.x + change.rect.width, f->resolution);
  const int z1 = std::min(change.rect.y + change.rect.height, f->resolution);
  for (int z = z0; z < z1 && x0 < x1; ++z)
    std::copy(h.values.begin() + static_cast<std::ptrdiff_t>(h.index(z, x0)),
              h.values.begin() + static_cast<std::ptrdiff_t>(h.index(z, x1)),
              f->heights.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(z) * f->resolution + x0));
  f->rangeStale = true;
  // The shape itself is made again at the next sync, so that bodies resting on the old ground wake up and
  // Bullet drops the contacts it kept there.
  shapeChanged();
}

ColliderPose TerrainCollider::computePose() const {
  ColliderPose p;
  p.position = transform().position() + center();
  return p;
}

float TerrainCollider::surfaceHeight(const Vec3& worldPosition) const {
  const ColliderPose p = computePose();
  if (!field_ || !field_->usable() || !finite(worldPosition)) return p.position.y;
  return p.position.y + field_->surface(worldPosition.x - p.position.x, worldPosition.z - p.position.z);
}

bool TerrainCollider::buildShape(const Vec3& /*scale*/, ColliderShape& out) const {
  if (!field_ || !field_->usable()) return false;
  const Field& f = *field_;
  // Heights stay normalised and the full 0..1 range is declared, so writes never leave the shape's box;
  // the local scaling carries cells and the height range to metres.
  auto shape = std::make_unique<btHeightfieldTerrainShape>(f.resolution, f.resolution, f.heights.data(), 0.0f, 1.0f,
                                                           1, false);
  shape->setLocalScaling(btVector3(f.cellX(), std::max(f.size.y, 1e-4f), f.cellZ()));
  // A millimetre of margin grows the box the broadphase keeps, so that a ray right along the terrain's edge
  // still reaches the exact test (bodies rest that much higher, which nobody sees).
  shape->setMargin(1e-3f);
  // Bullet centres the field on its extent and height range; our origin is its low corner.
  out.offset.setOrigin(btVector3(f.size.x * 0.5f, f.size.y * 0.5f, f.size.z * 0.5f));
  out.shape = std::move(shape);
  out.data = field_;
  return true;
}

Bounds TerrainCollider::computeBounds(const ColliderPose& pose) const {
  if (!field_ || !field_->usable()) return Bounds::fromMinMax(pose.position, pose.position);
  const Field& f = *field_;
  f.range();
  return Bounds::fromMinMax(pose.position + Vec3(0, f.low * f.size.y, 0),
                            pose.position + Vec3(f.size.x, f.high * f.size.y, f.size.z));
}

Vec3 TerrainCollider::computeClosestPoint(const ColliderPose& pose, const Vec3& point) const {
  if (!field_ || !field_->usable() || !finite(point)) return pose.position;
  const Field& f = *field_;
  const Vec3 p = point - pose.position;
  // The point straight above or below (on the edge when outside) bounds the search: only cells within that
  // distance, and whose height span comes that near, can hold a nearer point.
  const float cx = std::clamp(p.x, 0.0f, f.size.x), cz = std::clamp(p.z, 0.0f, f.size.z);
  Vec3 best(cx, f.surface(cx, cz), cz);
  float bestD2 = lengthSquared(best - p);
  const float reach = std::sqrt(bestD2);
  const int n = f.cells();
  const int x0 = std::clamp(static_cast<int>(std::floor((p.x - reach) / f.cellX())), 0, n - 1);
  const int x1 = std::clamp(static_cast<int>(std::floor((p.x + reach) / f.cellX())), 0, n - 1);
  const int z0 = std::clamp(static_cast<int>(std::floor((p.z - reach) / f.cellZ())), 0, n - 1);
  const int z1 = std::clamp(static_cast<int>(std::floor((p.z + reach) / f.cellZ())), 0, n - 1);
  for (int z = z0; z <= z1; ++z)
    for (int x = x0; x <= x1; ++x) {
      const float lo = std::min({f.at(x, z), f.at(x + 1, z), f.at(x, z + 1), f.at(x + 1, z + 1)}) * f.size.y;
      const float hi = std::max({f.at(x, z), f.at(x + 1, z), f.at(x, z + 1), f.at(x + 1, z + 1)}) * f.size.y;
      const Vec3 boxLo(x * f.cellX(), lo, z * f.cellZ()), boxHi((x + 1) * f.cellX(), hi, (z + 1) * f.cellZ());
      if (lengthSquared(glm::clamp(p, boxLo, boxHi) - p) >= bestD2) continue;
      const Vec3 a = f.vertex(x, z), b = f.vertex(x, z + 1), c = f.vertex(x + 1, z), d = f.vertex(x + 1, z + 1);
      for (const Vec3& q : {closestOnTriangle(p, a, b, c), closestOnTriangle(p, c, b, d)})
        if (const float d2 = lengthSquared(q - p); d2 < bestD2) {
          bestD2 = d2;
          best = q;
        }
    }
  return pose.position + best;
}

RayTestResult TerrainCollider::exactRaycast(const ColliderPose& pose, const Vec3& origin, const Vec3& dir,
                                           float maxDistance) const {
  // A walk over the cells under the ray, in order, ending at the first hit. (Bullet's own heightfield ray
  // test visits every cell to the ray's end, which makes long rays several times dearer.)
  RayTestResult r;
  r.exact = true;
  if (!field_ || !field_->usable() || !(maxDistance >= 0) || !finite(origin) || !finite(dir)) return r;
  const Field& f = *field_;
  const float inf = std::numeric_limits<float>::infinity();
  const Vec3 o = origin - pose.position;

  // Clip to the box over the field, a little larger so that ground at the very edge or top is not lost.
  constexpr float kPad = 1e-3f;
  float t0 = 0, t1 = std::isfinite(maxDistance) ? maxDistance : std::numeric_limits<float>::max();
  const Vec3 hi = f.size + Vec3(kPad);
  for (int a = 0; a < 3; ++a) {
    if (dir[a] == 0) {
      if (o[a] < -kPad || o[a] > hi[a]) return r;
      continue;
    }
    float ta = (-kPad - o[a]) / dir[a], tb = (hi[a] - o[a]) / dir[a];
    if (ta > tb) std::swap(ta, tb);
    t0 = std::max(t0, ta);
    t1 = std::min(t1, tb);
    if (t0 > t1) return r;
  }

  const int n = f.cells();
  const float cx = f.cellX(), cz = f.cellZ();
  const Vec3 start = o + dir * t0;
  int x = std::clamp(static_cast<int>(std::floor(start.x / cx)), 0, n - 1);
  int z = std::clamp(static_cast<int>(std::floor(start.z / cz)), 0, n - 1);
  const int sx = dir.x > 0 ? 1 : -1, sz = dir.z > 0 ? 1 : -1;
  float nextX = dir.x == 0 ? inf : ((x + (sx > 0 ? 1 : 0)) * cx - o.x) / dir.x;
  float nextZ = dir.z == 0 ? inf : ((z + (sz > 0 ? 1 : 0)) * cz - o.z) / dir.z;
  const float stepX = dir.x == 0 ? inf : cx / std::fabs(dir.x);
  const float stepZ = dir.z == 0 ? inf : cz / std::fabs(dir.z);
  float enter = t0;
  for (;;) {
    const float leave = std::min({nextX, nextZ, t1});
    // Only a cell whose height span the ray's own span over it meets can be hit.
    const float ya = o.y + dir.y * enter, yb = o.y + dir.y * leave;
    const float h00 = f.at(x, z), h01 = f.at(x, z + 1), h10 = f.at(x + 1, z), h11 = f.at(x + 1, z + 1);
    const float lo = std::min({h00, h01, h10, h11}) * f.size.y, top = std::max({h00, h01, h10, h11}) * f.size.y;
    if (std::min(ya, yb) <= top + kPad && std::max(ya, yb) >= lo - kPad) {
      float best = std::nextafter(maxDistance, inf);  // a hit right at maxDistance counts
      Vec3 normal(0, 1, 0);
      bool hit = false;
      const Vec3 a(x * cx, h00 * f.size.y, z * cz), b(x * cx, h01 * f.size.y, (z + 1) * cz),
          c((x + 1) * cx, h10 * f.size.y, z * cz), d((x + 1) * cx, h11 * f.size.y, (z + 1) * cz);
      hit |= rayTriangle(o, dir, a, b, c, best, normal);
      hit |= rayTriangle(o, dir, c, b, d, best, normal);
      if (hit) {
        r.hit = true;
        r.distance = best;
        r.normal = normal;
        return r;
      }
    }
    if (leave >= t1) return r;
    if (nextX < nextZ) {
      x += sx;
      enter = nextX;
      nextX += stepX;
    } else {
      z += sz;
      enter = nextZ;
      nextZ += stepZ;
    }
    if (x < 0 || x >= n || z < 0 || z >= n) return r;
  }
}

}  // namespace eng
