// Trigger pairs diffed after each physics step, exits when a collider goes away, and contact delivery.
#include <algorithm>
#include <bit>
#include <cmath>

#include "engine/base/prefetch.hpp"
#include "engine/physics/physics_internal.hpp"

#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/CollisionDispatch/btConvexConcaveCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btManifoldResult.h>
#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletCollision/CollisionShapes/btConcaveShape.h>
#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <BulletCollision/CollisionShapes/btSphereShape.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>

namespace eng::detail {

namespace {

PairKey keyOf(const ColliderState& a, const ColliderState& b) {
  return a.order < b.order ? PairKey{a.order, b.order} : PairKey{b.order, a.order};
}

// Overlap of two collision objects, touching included; Bullet's contact points say how far apart they are.
struct PairTest : btCollisionWorld::ContactResultCallback {
  bool hit = false;
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper*, int, int,
                           const btCollisionObjectWrapper*, int, int) override {
    if (cp.getDistance() <= 0) hit = true;
    return 0;
  }
};

// Two boxes by their separating axes (the three face normals of each and the nine cross products of their
// edges). Bullet's contact test takes each box as its core (the box less its margin) rounded by the
// margin, which lies between the core and the box as given: boxes as given that are clearly apart along
// one of the axes are apart for it too, and cores that overlap clearly along every axis overlap for it
// too. That settles nearly every pair a tank's or a soldier's boxes make, at a fraction of the contact
// test's cost; the narrow band between, where the rounded edges and corners decide, goes to the contact
// test itself. 0 or 1, or -1 where it is not clear-cut.
int boxBoxOverlap(const btCollisionObject& a, const btCollisionObject& b) {
  // Metres either way from the boundary a pair must lie to be told here: far more than the contact
  // test's rounding, far less than any box.
  constexpr double kSlack = 1e-3;
  const auto* sa = static_cast<const btBoxShape*>(a.getCollisionShape());
  const auto* sb = static_cast<const btBoxShape*>(b.getCollisionShape());
  const btVector3 coreA = sa->getHalfExtentsWithoutMargin(), coreB = sb->getHalfExtentsWithoutMargin();
  const double ma = sa->getMargin(), mb = sb->getMargin();
  const double ca[3] = {coreA.x(), coreA.y(), coreA.z()}, cb[3] = {coreB.x(), coreB.y(), coreB.z()};
  const double fa[3] = {ca[0] + ma, ca[1] + ma, ca[2] + ma}, fb[3] = {cb[0] + mb, cb[1] + mb, cb[2] + mb};
  const btMatrix3x3& basisA = a.getWorldTransform().getBasis();
  const btMatrix3x3& basisB = b.getWorldTransform().getBasis();
  const btVector3 d = b.getWorldTransform().getOrigin() - a.getWorldTransform().getOrigin();
  // b's axes and centre in a's frame.
  double r[3][3], ar[3][3], t[3];
  for (int i = 0; i < 3; ++i) {
    const btVector3 ai = basisA.getColumn(i);
    t[i] = static_cast<double>(ai.x()) * d.x() + static_cast<double>(ai.y()) * d.y() +
           static_cast<double>(ai.z()) * d.z();
    for (int j = 0; j < 3; ++j) {
      const btVector3 bj = basisB.getColumn(j);
      r[i][j] = static_cast<double>(ai.x()) * bj.x() + static_cast<double>(ai.y()) * bj.y() +
                static_cast<double>(ai.z()) * bj.z();
      ar[i][j] = std::fabs(r[i][j]);
    }
  }
  // The largest gap along any axis, for the boxes as given and for their cores.
  double gapFull = -1e30, gapCore = -1e30;
  const auto axis = [&](double apart, double reachCore, double reachFull, double length) {
    gapCore = std::max(gapCore, (apart - reachCore) / length);
    gapFull = std::max(gapFull, (apart - reachFull) / length);
  };
  for (int i = 0; i < 3; ++i) {  // a's faces
    const double apart = std::fabs(t[i]);
    axis(apart, ca[i] + cb[0] * ar[i][0] + cb[1] * ar[i][1] + cb[2] * ar[i][2],
         fa[i] + fb[0] * ar[i][0] + fb[1] * ar[i][1] + fb[2] * ar[i][2], 1);
  }
  for (int j = 0; j < 3; ++j) {  // b's faces
    const double apart = std::fabs(t[0] * r[0][j] + t[1] * r[1][j] + t[2] * r[2][j]);
    axis(apart, cb[j] + ca[0] * ar[0][j] + ca[1] * ar[1][j] + ca[2] * ar[2][j],
         fb[j] + fa[0] * ar[0][j] + fa[1] * ar[1][j] + fa[2] * ar[2][j], 1);
  }
  for (int i = 0; i < 3; ++i) {  // edge against edge
    const int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
    for (int j = 0; j < 3; ++j) {
      const int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
      // Edges near parallel make no axis of their own: the faces' axes cover them.
      const double length = std::sqrt(std::max(0.0, 1 - r[i][j] * r[i][j]));
      if (!(length > 1e-4)) continue;
      const double apart = std::fabs(t[i2] * r[i1][j] - t[i1] * r[i2][j]);
      axis(apart, ca[i1] * ar[i2][j] + ca[i2] * ar[i1][j] + cb[j1] * ar[i][j2] + cb[j2] * ar[i][j1],
           fa[i1] * ar[i2][j] + fa[i2] * ar[i1][j] + fb[j1] * ar[i][j2] + fb[j2] * ar[i][j1], length);
    }
  }
  if (!std::isfinite(gapFull) || !std::isfinite(gapCore)) return -1;
  if (gapFull > kSlack) return 0;
  if (gapCore < -kSlack) return 1;
  return -1;
}

// Overlap of two convex shapes, touching included, from the distance of their cores (each shape less its
// margin): the contact test's answer without working out how deep they go, which dominates the cost of
// crowds of overlapping hit zones. Two boxes are told by their separating axes above; two spheres are told
// here as that test tells them (centres no further apart than the radii together), without the contact
// manifold it builds for every call, which made the planes' overlapping avoidance volumes expensive.
// 0 or 1, or -1 where the distance could not be told.
int convexOverlap(const btCollisionObject& a, const btCollisionObject& b) {
  const btCollisionShape* sa = a.getCollisionShape();
  const btCollisionShape* sb = b.getCollisionShape();
  if (!sa || !sb || !sa->isConvex() || !sb->isConvex()) return -1;
  const int ta = sa->getShapeType();
  if (ta == sb->getShapeType() && ta == SPHERE_SHAPE_PROXYTYPE) {
    const btScalar reach = static_cast<const btSphereShape*>(sa)->getRadius() +
                           static_cast<const btSphereShape*>(sb)->getRadius();
    const btScalar apart = (a.getWorldTransform().getOrigin() - b.getWorldTransform().getOrigin()).length();
    return apart <= reach ? 1 : 0;  // false for NaN, as Bullet's test finds no contact then
  }
  if (ta == sb->getShapeType() && ta == BOX_SHAPE_PROXYTYPE) return boxBoxOverlap(a, b);
  const auto* ca = static_cast<const btConvexShape*>(sa);
  const auto* cb = static_cast<const btConvexShape*>(sb);
  const btTransform& wa = a.getWorldTransform();
  const btTransform& wb = b.getWorldTransform();
  btGjkEpaSolver2::sResults r;
  if (btGjkEpaSolver2::Distance(ca, wa, cb, wb, wb.getOrigin() - wa.getOrigin(), r))
    return r.distance <= ca->getMargin() + cb->getMargin() ? 1 : 0;
  return r.status == btGjkEpaSolver2::sResults::Penetrating ? 1 : -1;
}

// Overlap of a convex collider with a height field or a triangle mesh, as the contact test tells it: the
// same triangle tests in the same order, ended at the first triangle that touches. The contact test goes
// on through every triangle under the convex one's box, which for a tank's trigger resting in the ground
// is a hundred or more triangles a step, none of which can undo an overlap already found. The result
// stands in for the test's bridged one, which keeps no contact points either. 0 or 1, or -1 for other
// shapes.
struct TouchResult : btManifoldResult {
  using btManifoldResult::btManifoldResult;
  bool hit = false;
  void addContactPoint(const btVector3&, const btVector3&, btScalar depth) override {
    if (depth <= 0) hit = true;
  }
};

struct UntilTouch : btTriangleCallback {
  btConvexTriangleCallback* inner = nullptr;
  const TouchResult* result = nullptr;
  void processTriangle(btVector3* triangle, int partId, int triangleIndex) override {
    if (!result->hit) inner->processTriangle(triangle, partId, triangleIndex);
  }
};

bool triangleSoup(int type) { return type == TERRAIN_SHAPE_PROXYTYPE || type == TRIANGLE_MESH_SHAPE_PROXYTYPE; }

// A box sunk well into a height field (a tank's trigger, which reaches under its tracks) overlaps it for
// certain when the ground straight above or below the box's centre lies inside the box, clear of every
// face: the triangle holding that point cuts into the box, and the contact test finds every such
// triangle touching. Found from the one or two triangles at the centre instead of a test of each
// triangle under the box; anything less clear-cut goes to the full test.
struct GroundInsideBox : btTriangleCallback {
  btTransform toBox;     // the height field's frame into the box's
  btVector3 half;        // the box's half extents less its margin and the clearance
  btScalar x = 0, z = 0;  // the box's centre in the height field's frame
  bool inside = false;
  void processTriangle(btVector3* t, int, int) override {
    if (inside) return;
    // Where the vertical line through the centre meets the triangle, by its barycentric weights in x-z.
    const btScalar d = (t[1].z() - t[2].z()) * (t[0].x() - t[2].x()) + (t[2].x() - t[1].x()) * (t[0].z() - t[2].z());
    if (!(std::fabs(d) > 1e-12f)) return;
    const btScalar w0 = ((t[1].z() - t[2].z()) * (x - t[2].x()) + (t[2].x() - t[1].x()) * (z - t[2].z())) / d;
    const btScalar w1 = ((t[2].z() - t[0].z()) * (x - t[2].x()) + (t[0].x() - t[2].x()) * (z - t[2].z())) / d;
    const btScalar w2 = 1 - w0 - w1;
    if (!(w0 >= 0 && w1 >= 0 && w2 >= 0)) return;
    const btVector3 onGround(x, w0 * t[0].y() + w1 * t[1].y() + w2 * t[2].y(), z);
    const btVector3 q = toBox(onGround);
    inside = std::fabs(q.x()) <= half.x() && std::fabs(q.y()) <= half.y() && std::fabs(q.z()) <= half.z();
  }
};

bool boxSunkInGround(const btCollisionObject& box, const btCollisionObject& ground) {
  constexpr btScalar kClearance = 0.05f;  // metres the ground point must lie inside every face
  const auto* field = static_cast<const btHeightfieldTerrainShape*>(ground.getCollisionShape());
  if (field->getUpAxis() != 1) return false;
  const btVector3 half =
      static_cast<const btBoxShape*>(box.getCollisionShape())->getHalfExtentsWithoutMargin() -
      btVector3(kClearance, kClearance, kClearance);
  if (!(half.x() > 0 && half.y() > 0 && half.z() > 0)) return false;
  const btTransform boxInField = ground.getWorldTransform().inverseTimes(box.getWorldTransform());
  GroundInsideBox walk;
  walk.toBox = boxInField.inverse();
  walk.half = half;
  const btVector3 centre = boxInField.getOrigin();
  walk.x = centre.x();
  walk.z = centre.z();
  btVector3 lo, hi;
  box.getCollisionShape()->getAabb(boxInField, lo, hi);
  constexpr btScalar kThin = 1e-3f;
  field->processAllTriangles(&walk, btVector3(centre.x() - kThin, lo.y(), centre.z() - kThin),
                             btVector3(centre.x() + kThin, hi.y(), centre.z() + kThin));
  return walk.inside;
}

int concaveOverlap(btCollisionWorld& world, const btCollisionObject& a, const btCollisionObject& b) {
  const btCollisionShape* sa = a.getCollisionShape();
  const btCollisionShape* sb = b.getCollisionShape();
  if (!sa || !sb) return -1;
  const bool swapped = triangleSoup(sa->getShapeType()) && sb->isConvex();
  if (!swapped && !(sa->isConvex() && triangleSoup(sb->getShapeType()))) return -1;
  if (const btCollisionShape* soupShape = swapped ? sa : sb;
      soupShape->getShapeType() == TERRAIN_SHAPE_PROXYTYPE &&
      (swapped ? sb : sa)->getShapeType() == BOX_SHAPE_PROXYTYPE &&
      boxSunkInGround(swapped ? b : a, swapped ? a : b))
    return 1;
  const btCollisionObjectWrapper wa(nullptr, sa, &a, a.getWorldTransform(), -1, -1);
  const btCollisionObjectWrapper wb(nullptr, sb, &b, b.getWorldTransform(), -1, -1);
  const btCollisionObjectWrapper& convex = swapped ? wb : wa;
  const btCollisionObjectWrapper& soup = swapped ? wa : wb;
  const auto* concave = static_cast<const btConcaveShape*>(soup.getCollisionShape());
  TouchResult result(&wa, &wb);
  btConvexTriangleCallback triangles(world.getDispatcher(), &wa, &wb, swapped);
  result.setPersistentManifold(triangles.m_manifoldPtr);
  triangles.setTimeStepAndCounters(concave->getMargin(), world.getDispatchInfo(), &convex, &soup, &result);
  triangles.m_manifoldPtr->setBodies(convex.getCollisionObject(), soup.getCollisionObject());
  UntilTouch walk;
  walk.inner = &triangles;
  walk.result = &result;
  concave->processAllTriangles(&walk, triangles.getAabbMin(), triangles.getAabbMax());
  triangles.clearWrapperData();
  return result.hit ? 1 : 0;
}

// Trigger grid cells are 2 m on a side (a unit's colliders span one to four); a box wider than 12 cells on
// a side, or too far out for the grid, is a wide box. A bomber's hull trigger (16 m long, up to 18 m
// across its box as it turns) stays in the grid: as a wide box it walked every box of the busy layers it
// meets, and every trigger meeting its layer walked it in turn.
constexpr float kCell = 2.0f;
constexpr float kWideCells = 12.0f;
constexpr float kGridLimit = 1e8f;

TriggerGrid::CellRange cellsOf(const TriggerBox& b) {
  TriggerGrid::CellRange r;
  const float x0 = std::floor(b.min.x() / kCell), x1 = std::floor(b.max.x() / kCell);
  const float z0 = std::floor(b.min.z() / kCell), z1 = std::floor(b.max.z() / kCell);
  // Written to be false for NaN too.
  if (!(x1 - x0 <= kWideCells && z1 - z0 <= kWideCells && std::fabs(x0) < kGridLimit && std::fabs(x1) < kGridLimit &&
        std::fabs(z0) < kGridLimit && std::fabs(z1) < kGridLimit))
    return r;
  r = {static_cast<int>(x0), static_cast<int>(z0), static_cast<int>(x1), static_cast<int>(z1), false};
  return r;
}

size_t bucketOf(int x, int z, int layer, size_t mask) {
  return ((static_cast<uint32_t>(x) * 73856093u) ^ (static_cast<uint32_t>(z) * 19349663u) ^
          (static_cast<uint32_t>(layer) * 83492791u)) &
         mask;
}

// Boxes that touch overlap: the query objects' boxes enclose their shapes, margins included, so boxes
// apart leave the shapes apart.
bool boxesMeet(const TriggerBox& a, const TriggerBox& b) {
  for (int i = 0; i < 3; ++i)
    if (a.min[i] > b.max[i] || b.min[i] > a.max[i]) return false;
  return true;
}

// Every listening component of the object, in component order.
template <class F>
void deliver(Object& object, bool includeDying, F&& call) {
  for (Component* c : object.getComponents<Component>()) {
    if (!includeDying && c->isDestroying()) continue;
    if (auto* l = dynamic_cast<PhysicsListener*>(c)) call(*l);
  }
}

}  // namespace

void TriggerGrid::collect(const std::vector<TriggerBox>& boxes, const std::array<LayerMask, 32>& matrix) {
  pairs.clear();
  items.clear();
  std::vector<CellRange>& ranges = ranges_;
  ranges.resize(boxes.size());
  size_t cells = 0;
  LayerMask present = 0;  // layers with boxes in the grid
  LayerMask anyLayers = 0, wideLayers = 0;
  bool wideTrigger = false;
  for (std::vector<int>& slots : wideSlots_) slots.clear();
  for (size_t i = 0; i < boxes.size(); ++i) {
    ranges[i] = cellsOf(boxes[i]);
    if (ranges[i].wide) {
      const int layer = boxes[i].layer & 31;
      wideSlots_[static_cast<size_t>(layer)].push_back(static_cast<int>(i));
      wideLayers |= 1u << layer;
      wideTrigger |= boxes[i].trigger;
    } else {
      cells += static_cast<size_t>(ranges[i].x1 - ranges[i].x0 + 1) * (ranges[i].z1 - ranges[i].z0 + 1);
      present |= 1u << (boxes[i].layer & 31);
    }
  }
  // Only a wide trigger walks boxes by layer.
  if (wideTrigger) {
    for (std::vector<int>& slots : layerSlots_) slots.clear();
    for (size_t i = 0; i < boxes.size(); ++i) {
      const int layer = boxes[i].layer & 31;
      layerSlots_[static_cast<size_t>(layer)].push_back(static_cast<int>(i));
      anyLayers |= 1u << layer;
    }
  }
  // Buckets hold the boxes of one layer in one cell (and whatever shares its hash): a trigger looks only
  // at the layers it meets.
  size_t buckets = 16;
  while (buckets < cells * 2) buckets *= 2;
  const size_t mask = buckets - 1;
  start.assign(buckets + 1, 0);
  for (size_t i = 0; i < boxes.size(); ++i) {
    const CellRange& r = ranges[i];
    if (r.wide) continue;
    const int layer = boxes[i].layer & 31;
    for (int x = r.x0; x <= r.x1; ++x)
      for (int z = r.z0; z <= r.z1; ++z) ++start[bucketOf(x, z, layer, mask) + 1];
  }
  for (size_t b = 0; b < buckets; ++b) start[b + 1] += start[b];
  items.resize(cells);
  fill_.assign(start.begin(), start.end() - 1);
  for (size_t i = 0; i < boxes.size(); ++i) {
    const CellRange& r = ranges[i];
    if (r.wide) continue;
    const TriggerBox& box = boxes[i];
    Item it;
    it.slot = static_cast<int>(i);
    it.x0 = r.x0;
    it.z0 = r.z0;
    it.layer = box.layer & 31;
    it.trigger = box.trigger;
    it.body = box.body;
    it.fresh = box.fresh;
    for (int k = 0; k < 3; ++k) {
      it.min[k] = box.min[k];
      it.max[k] = box.max[k];
    }
    for (int x = r.x0; x <= r.x1; ++x)
      for (int z = r.z0; z <= r.z1; ++z) {
        it.x = x;
        it.z = z;
        items[fill_[bucketOf(x, z, it.layer, mask)]++] = it;
      }
  }

  for (size_t t = 0; t < boxes.size(); ++t) {
    const TriggerBox& a = boxes[t];
    if (!a.trigger) continue;
    const int ti = static_cast<int>(t);
    const LayerMask meets = matrix[a.layer & 31];
    // Two boxes that both kept their place and state since the last diff make the pair they made then;
    // two triggers meet from both sides, and the lower slot takes the pair.
    auto wanted = [&](int e, bool fresh, bool trigger, bool body, int layer) {
      return e != ti && (a.fresh || fresh) && !(trigger && e < ti) && (a.body || body) && ((meets >> layer) & 1u);
    };
    // The boxes of the layers the trigger meets, in slot order as a walk over all of them would give them
    // (a plane's avoidance volume, wide as it is, meets only its own layer's few).
    auto meetLayers = [&](const std::array<std::vector<int>, 32>& bySlot, LayerMask layers) {
      const size_t first = pairs.size();
      int walked = 0;
      for (; layers; layers &= layers - 1) {
        const int layer = std::countr_zero(layers);
        ++walked;
        for (const int e : bySlot[static_cast<size_t>(layer)]) {
          const TriggerBox& b = boxes[static_cast<size_t>(e)];
          if (wanted(e, b.fresh, b.trigger, b.body, layer) && boxesMeet(a, b)) pairs.emplace_back(ti, e);
        }
      }
      if (walked > 1) std::sort(pairs.begin() + static_cast<std::ptrdiff_t>(first), pairs.end());
    };
    const CellRange& r = ranges[t];
    if (r.wide) {
      meetLayers(layerSlots_, meets & anyLayers);
      continue;
    }
    float lo[3], hi[3];
    for (int k = 0; k < 3; ++k) {
      lo[k] = a.min[k];
      hi[k] = a.max[k];
    }
    for (LayerMask layers = meets & present; layers; layers &= layers - 1) {
      const int layer = std::countr_zero(layers);
      for (int x = r.x0; x <= r.x1; ++x)
        for (int z = r.z0; z <= r.z1; ++z) {
          const size_t b = bucketOf(x, z, layer, mask);
          for (uint32_t k = start[b]; k < start[b + 1]; ++k) {
            const Item& it = items[k];
            // A pair of boxes is met in one cell only: the one holding the corner where both begin.
            if (it.x != x || it.z != z || it.layer != layer || std::max(r.x0, it.x0) != x ||
                std::max(r.z0, it.z0) != z)
              continue;
            if (!wanted(it.slot, it.fresh, it.trigger, it.body, layer)) continue;
            if (it.min[0] > hi[0] || lo[0] > it.max[0] || it.min[1] > hi[1] || lo[1] > it.max[1] ||
                it.min[2] > hi[2] || lo[2] > it.max[2])
              continue;
            pairs.emplace_back(ti, it.slot);
          }
        }
    }
    if (meets & wideLayers) meetLayers(wideSlots_, meets & wideLayers);
  }
}

size_t PairTests::index(const PairKey& k) const {
  return PairKeyHash()(k) & (entries_.size() - 1);
}

void PairTests::prefetch(const PairKey& k) const {
  if (!entries_.empty()) eng::prefetch(&entries_[index(k)]);
}

PairTests::Entry* PairTests::find(const PairKey& k) {
  if (entries_.empty()) return nullptr;
  for (size_t i = index(k);; i = (i + 1) & (entries_.size() - 1)) {
    Entry& e = entries_[i];
    if (e.key == k) return &e;
    if (e.key.first == 0) return nullptr;
  }
}

PairTests::Entry& PairTests::add(const PairKey& k, uint32_t serial) {
  if ((used_ + 1) * 2 > entries_.size()) {
    // Drop what only spares tests first; grow if the rest still fills a quarter of the table, so that a
    // table near its limit is not worked through again every few entries.
    rebuild(entries_.size(), serial);
    if ((used_ + 1) * 4 > entries_.size()) rebuild(std::max<size_t>(64, entries_.size() * 2), serial);
  }
  for (size_t i = index(k);; i = (i + 1) & (entries_.size() - 1)) {
    Entry& e = entries_[i];
    if (e.key.first == 0) {
      e = Entry{};
      e.key = k;
      ++used_;
      return e;
    }
  }
}

void PairTests::rebuild(size_t capacity, uint32_t keepSeen) {
  std::vector<Entry> old = std::move(entries_);
  entries_.assign(capacity, Entry{});
  used_ = 0;
  if (capacity == 0) return;
  for (const Entry& e : old) {
    if (e.key.first == 0 || (!e.hit && e.seen != keepSeen)) continue;
    for (size_t i = index(e.key);; i = (i + 1) & (capacity - 1))
      if (entries_[i].key.first == 0) {
        entries_[i] = e;
        ++used_;
        break;
      }
  }
}

void PairTests::leave(const PairKey& k) {
  if (Entry* e = find(k)) {
    e->hit = false;
    e->tested = 0;
  }
}

void WorldImpl::addPair(ColliderState& a, ColliderState& b) {
  TriggerPair p;
  p.a = a.order < b.order ? &a : &b;
  p.b = a.order < b.order ? &b : &a;
  pairs.emplace(keyOf(a, b), p);
  a.partners.push_back(&b);
  b.partners.push_back(&a);
  for (const ColliderState* c : {&a, &b})
    if (c->boxSlot >= 0) triggerBoxes[c->boxSlot].partners = static_cast<uint32_t>(c->partners.size());
}

void WorldImpl::dropPair(PairMap::iterator it, bool send) {
  const TriggerPair p = it->second;
  pairTests.leave(it->first);
  pairs.erase(it);
  std::erase(p.a->partners, p.b);
  std::erase(p.b->partners, p.a);
  for (const ColliderState* c : {p.a, p.b})
    if (c->boxSlot >= 0) triggerBoxes[c->boxSlot].partners = static_cast<uint32_t>(c->partners.size());
  if (send && p.delivered) {
    // Handlers may end other pairs (or these colliders) in turn; the pair is already gone from the books.
    const Ref<Collider> a = p.a->collider, b = p.b->collider;
    sendTrigger(*p.a, *p.b, false);
    if (a && b && b->state_ && a->state_) sendTrigger(*b->state_, *a->state_, false);
  }
}

void WorldImpl::exitAll(ColliderState& c, bool send) {
  std::vector<PairKey> keys;
  for (const ColliderState* p : c.partners) keys.push_back(keyOf(c, *p));
  std::sort(keys.begin(), keys.end());
  for (const PairKey& k : keys)
    if (auto it = pairs.find(k); it != pairs.end()) dropPair(it, send);
}

void WorldImpl::sendTrigger(ColliderState& self, ColliderState& other, bool enter) {
  Collider& otherCollider = *other.collider;
  Object& own = self.collider->object();
  Object* bodyObject = self.body ? &self.body->rb->object() : nullptr;
  auto call = [&](PhysicsListener& l) {
    if (enter)
      l.onTriggerEnter(otherCollider);
    else
      l.onTriggerExit(otherCollider);
  };
  // Exits also reach components that are going away: they caused them.
  deliver(own, !enter, call);
  if (bodyObject && bodyObject != &own) deliver(*bodyObject, !enter, call);
}

void WorldImpl::diffTriggers() {
  sync();
  // The query broadphase is never asked for pairs, which is when Bullet would tidy its trees: done here.
  for (btDbvtBroadphase* bp : {&queryBroadphase, &triggerQueryBroadphase}) {
    btDbvt& moving = bp->m_sets[0];
    moving.optimizeIncremental(1 + moving.m_leaves * bp->m_dupdates / 100);
  }
  const uint32_t serial = ++diffSerial;
  // Only pairs with a fresh side can have changed: a box that moved or changed, or that has just become
  // eligible; a new layer matrix makes every box fresh.
  const Runtime* r = runtime();
  const int frame = r ? r->timeState().frameCount : 0;
  const bool allFresh = triggerMatrixVersion != matrixVersion;
  triggerMatrixVersion = matrixVersion;
  bool anyFresh = false;
  for (TriggerBox& b : triggerBoxes) {
    const bool eligibleNow = frame > b.liveFrame || (frame == b.liveFrame && b.liveBeforePhysics);
    b.fresh = allFresh || b.stamp == serial || !b.eligible;
    b.eligible = eligibleNow;
    b.metInside = 0;
    anyFresh |= b.fresh;
  }
  if (!anyFresh) return;
  triggerGrid.collect(triggerBoxes, matrix);
  // A pair found inside by an earlier diff is in the books, so only changes need the books; and a test
  // is reused while neither side's query object changed since, or while both lie under one root and
  // neither moved relative to it.
  std::vector<PairKey> fresh, gone;
  const std::vector<std::pair<int, int>>& met = triggerGrid.pairs;
  for (size_t k = 0; k < met.size(); ++k) {
    // The boxes of a pair lie anywhere in the list and its entry anywhere in the table: both are asked
    // for a few pairs ahead.
    if (k + 8 < met.size()) {
      prefetch(&triggerBoxes[met[k + 8].first], 2);
      prefetch(&triggerBoxes[met[k + 8].second], 2);
    }
    if (k + 4 < met.size()) {
      const uint64_t oa = triggerBoxes[met[k + 4].first].order, ob = triggerBoxes[met[k + 4].second].order;
      pairTests.prefetch(oa < ob ? PairKey{oa, ob} : PairKey{ob, oa});
    }
    const auto [i, j] = met[k];
    // The grid has checked the layers and that a trigger and a body take part.
    TriggerBox* ba = &triggerBoxes[i];
    TriggerBox* bb = &triggerBoxes[j];
    if (bb->order < ba->order) std::swap(ba, bb);
    if (ba->owner && ba->owner == bb->owner) continue;  // parts of one body
    const PairKey key{ba->order, bb->order};
    PairTests::Entry* last = pairTests.find(key);
    const bool wasInside = last && last->hit;
    if (!wasInside && (!ba->eligible || !bb->eligible)) continue;
    PairTests::Entry& entry = last ? *last : pairTests.add(key, serial);
    const uint32_t tested = entry.tested;
    const bool sameObjects = tested > 0 && tested >= ba->addedAt && tested >= bb->addedAt;
    const bool unchanged = tested >= ba->stamp && tested >= bb->stamp;
    const bool heldTogether = ba->frameRoot && ba->frameRoot == bb->frameRoot && tested >= ba->frameChangedAt &&
                              tested >= bb->frameChangedAt;
    bool hit;
    if (sameObjects && (unchanged || heldTogether)) {
      hit = entry.hit;
    } else {
      ColliderState* a = ba->state;
      ColliderState* b = bb->state;
      int overlap = convexOverlap(a->query, b->query);
      if (overlap < 0) overlap = concaveOverlap(query, a->query, b->query);
      if (overlap >= 0) {
        hit = overlap == 1;
      } else {
        PairTest test;
        query.contactPairTest(&a->query, &b->query, test);
        hit = test.hit;
      }
      entry.tested = serial;
    }
    entry.hit = hit;
    entry.seen = serial;
    if (wasInside) {
      ++ba->metInside;
      ++bb->metInside;
      if (!hit) gone.push_back(key);
    } else if (hit) {
      addPair(*ba->state, *bb->state);
      ++ba->metInside;
      ++bb->metInside;
      fresh.push_back(key);
    }
  }
  // A pair in the books with a fresh side that was not met at all (its boxes parted, or it no longer
  // qualifies) is gone too: looked for on the fresh boxes that met fewer of their pairs than they have.
  for (const TriggerBox& box : triggerBoxes) {
    if (!box.fresh || box.metInside == box.partners) continue;
    for (const ColliderState* p : box.state->partners) {
      const PairKey key = keyOf(*box.state, *p);
      PairTests::Entry* e = pairTests.find(key);
      if (e && e->seen != serial) {
        e->hit = false;
        gone.push_back(key);
      }
    }
  }
  // Exits first, then entries, each in creation order of the colliders.
  std::sort(gone.begin(), gone.end());
  gone.erase(std::unique(gone.begin(), gone.end()), gone.end());
  std::sort(fresh.begin(), fresh.end());
  for (const PairKey& k : gone)
    if (auto it = pairs.find(k); it != pairs.end()) dropPair(it, true);
  // Entries: a handler may have ended a pair before its turn, which then never reports.
  for (const PairKey& k : fresh) {
    auto it = pairs.find(k);
    if (it == pairs.end() || it->second.delivered) continue;
    it->second.delivered = true;
    ColliderState* a = it->second.a;
    ColliderState* b = it->second.b;
    const Ref<Collider> ra = a->collider, rb = b->collider;
    sendTrigger(*a, *b, true);
    if (ra && rb && ra->state_ && rb->state_ && pairs.count(k)) sendTrigger(*rb->state_, *ra->state_, true);
  }
}

void WorldImpl::sendContacts() {
  std::vector<ContactEvent> events = std::move(contactEvents);
  contactEvents.clear();
  for (ContactEvent& e : events)
    deliver(*e.receiver, false, [&](PhysicsListener& l) { l.onContact(e.contact); });
}

}  // namespace eng::detail
