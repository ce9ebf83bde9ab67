// Rays, casts, overlaps, bounds and nearest points.
#include <cmath>
#include <tuple>

#include "tests/engine/physics/support.hpp"

namespace eng::test {
namespace {

using Queries = PhysicsTest;

// Rays and nearest points are held to this; the sphere, box and capsule casts below pass wider
// limits of their own, and the bounds checks tighter ones.
constexpr float kTol = 1e-4f;

// Compares axis by axis, so the allowed error is per component and not on the length of the
// difference. A failure is reported at these lines, not at the caller's.
void expectVec(const Vec3& got, const Vec3& want, float tol = kTol) {
  EXPECT_NEAR(got.x, want.x, tol);
  EXPECT_NEAR(got.y, want.y, tol);
  EXPECT_NEAR(got.z, want.z, tol);
}

TEST_F(Queries, RayIncludesTriggersUnlessToldOtherwise) {
  // A unit box centred at z = 5 has its near face at 4.5, and the wall behind it at 9.5; the
  // distances expected below are these faces, not the centres.
  box("trigger", {0, 0, 5}, Vec3(1), true);
  box("wall", {0, 0, 10});
  const Vec3 o(0), fwd(0, 0, 1);

  auto hit = world.raycast(o, fwd);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider->object().name(), "trigger");
  EXPECT_NEAR(hit->distance, 4.5f, kTol);
  expectVec(hit->point, {0, 0, 4.5f});
  expectVec(hit->normal, {0, 0, -1});

  // Distance and layers are spelled out only to reach the last parameter, so the trigger choice is
  // what changes the result.
  hit = world.raycast(o, fwd, kInfiniteDistance, kDefaultRaycastLayers, QueryTriggers::Ignore);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider->object().name(), "wall");
  EXPECT_NEAR(hit->distance, 9.5f, kTol);

  // The world's setting decides for queries that say nothing about triggers; an explicit Collide
  // still overrides it, as the second check shows.
  world.setQueriesHitTriggers(false);
  EXPECT_EQ(world.raycast(o, fwd)->collider->object().name(), "wall");
  EXPECT_EQ(world.raycast(o, fwd, 100, kAllLayers, QueryTriggers::Collide)->collider->object().name(), "trigger");
}

// Triggers are kept apart from the other colliders inside the world: every kind of query still takes them
// or leaves them as told, nearest first across both, and a collider that turns trigger or back follows.
TEST_F(Queries, ACollidersTurnToTriggerAndBackReachesEveryQuery) {
  BoxCollider* gate = box("gate", {0, 0, 5});
  box("wall", {0, 0, 10});
  box("far trigger", {0, 0, 15}, Vec3(1), true);
  const Vec3 o(0), fwd(0, 0, 1);
  auto names = [&](const std::vector<Collider*>& found) {
    std::vector<std::string> out;
    for (const Collider* c : found) out.push_back(c->object().name());
    return out;
  };
  // Puts one trigger choice through four kinds of query and packs the answers into one comparable
  // value, with "-" for a miss. A state in which one query disagrees with the others then fails as
  // a whole.
  auto seen = [&](QueryTriggers t) {
    const auto ray = world.raycast(o, fwd, kInfiniteDistance, kAllLayers, t);
    const auto cast = world.sphereCast(o, 0.2f, fwd, kInfiniteDistance, kAllLayers, t);
    std::vector<std::string> all;
    for (const RaycastHit& h : world.raycastAll(o, fwd, kInfiniteDistance, kAllLayers, t))
      all.push_back(h.collider->object().name());
    // The overlap box spans z from 4 to 16, which takes in all three boxes (4.5 to 15.5).
    return std::make_tuple(ray ? ray->collider->object().name() : "-", cast ? cast->collider->object().name() : "-",
                           all, names(world.overlapBox({0, 0, 10}, {1, 1, 6}, Quat(1, 0, 0, 0), kAllLayers, t)));
  };
  using Seen = std::tuple<std::string, std::string, std::vector<std::string>, std::vector<std::string>>;
  // The boxes are created in order of distance, so the ray's nearest-first list and the overlap's
  // creation-order list read the same.
  const Seen solid{"gate", "gate", {"gate", "wall", "far trigger"}, {"gate", "wall", "far trigger"}};
  EXPECT_EQ(seen(QueryTriggers::Collide), solid);
  gate->setTrigger(true);
  step();
  EXPECT_EQ(seen(QueryTriggers::Collide), solid);
  // Ignoring triggers now drops both the gate and the far trigger, leaving only the wall.
  EXPECT_EQ(seen(QueryTriggers::Ignore), (Seen{"wall", "wall", {"wall"}, {"wall"}}));
  gate->setTrigger(false);
  step();
  EXPECT_EQ(seen(QueryTriggers::Ignore), (Seen{"gate", "gate", {"gate", "wall"}, {"gate", "wall"}}));
}

TEST_F(Queries, AllHitsComeSortedByDistanceThenCreationOrder) {
  box("far", {0, 0, 9});
  box("near", {0, 0, 3});
  box("twinA", {0, 0, 6});
  box("twinB", {0, 0, 6});  // same place: the earlier collider first
  // The direction has length 2, yet the distances below are in world units: 2.5 to the near box,
  // not 1.25.
  const auto hits = world.raycastAll(Vec3(0), Vec3(0, 0, 2));
  ASSERT_EQ(hits.size(), 4u);
  EXPECT_EQ(hits[0].collider->object().name(), "near");
  EXPECT_EQ(hits[1].collider->object().name(), "twinA");
  EXPECT_EQ(hits[2].collider->object().name(), "twinB");
  EXPECT_EQ(hits[3].collider->object().name(), "far");
  EXPECT_NEAR(hits[0].distance, 2.5f, kTol);
  EXPECT_NEAR(hits[3].distance, 8.5f, kTol);
  // Starting at z = 4 puts the near box behind the ray, so the single-hit ray must settle the tie
  // of the twins by the same rule as the full list.
  EXPECT_EQ(world.raycast(Vec3(0, 0, 4), Vec3(0, 0, 1))->collider->object().name(), "twinA");

  // A limited ray stops short; a segment sees only what lies between its ends.
  EXPECT_EQ(world.raycastAll(Vec3(0), Vec3(0, 0, 1), 5.4f).size(), 1u);
  // 5.51 just passes the twins' faces at 5.5, giving three hits; 5.4 above reaches only the near
  // box at 2.5.
  EXPECT_EQ(world.raycastAll(Vec3(0), Vec3(0, 0, 1), 5.51f).size(), 3u);
  EXPECT_FALSE(world.linecast(Vec3(0), Vec3(0, 0, 2.4f)));
  EXPECT_TRUE(world.linecast(Vec3(0), Vec3(0, 0, 2.6f)));
}

TEST_F(Queries, MasksFilterByTheObjectsLayer) {
  BoxCollider* front = box("front", {0, 0, 3});
  box("back", {0, 0, 6});
  // The layer changes after the collider was made and no step follows, so the queries below must
  // pick it up by themselves.
  front->object().setLayer(8);
  const LayerMask notEight = kAllLayers & ~(1u << 8);
  EXPECT_EQ(world.raycast(Vec3(0), Vec3(0, 0, 1), 100, notEight)->collider->object().name(), "back");
  EXPECT_EQ(world.raycast(Vec3(0), Vec3(0, 0, 1), 100, 1u << 8)->collider->object().name(), "front");
  // Nothing is on layer 9, so the ray passes through both boxes.
  EXPECT_FALSE(world.raycast(Vec3(0), Vec3(0, 0, 1), 100, 1u << 9));

  // "Ignore Raycast" is left out of the default mask only.
  front->object().setLayer(rt.layers().layer("Ignore Raycast"));
  EXPECT_EQ(world.raycast(Vec3(0), Vec3(0, 0, 1))->collider->object().name(), "back");
  EXPECT_EQ(world.raycast(Vec3(0), Vec3(0, 0, 1), 100, kAllLayers)->collider->object().name(), "front");
  // No mask is given here and the box is still found: overlaps do not share the ray's narrower
  // default.
  EXPECT_EQ(world.overlapSphere(Vec3(0, 0, 3), 0.1f).size(), 1u);
}

TEST_F(Queries, HitNodeIsTheBodysObjectWhenThereIsABody) {
  Object* body = make("body", {0, 0, 5});
  RigidBody* rb = kinematic(*body);
  // The position is set in world space, so the limb sits at height 2 although its parent is at
  // height 0. Each ray below then meets just one collider.
  Object* limb = make("limb", {0, 2, 5}, body);
  limb->addComponent<BoxCollider>();
  box("loose", {0, 4, 5});

  auto hit = world.raycast(Vec3(0, 2, 0), Vec3(0, 0, 1));
  ASSERT_TRUE(hit);
  EXPECT_EQ(&hit->collider->object(), limb);
  EXPECT_EQ(hit->body, rb);
  // The collider still names the limb that was struck, while node and transform lead to the object
  // carrying the body. Without a body, node falls back to the collider's own object.
  EXPECT_EQ(hit->node, body);
  EXPECT_EQ(&hit->transform(), &body->transform());

  hit = world.raycast(Vec3(0, 4, 0), Vec3(0, 0, 1));
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->body, nullptr);
  EXPECT_EQ(hit->node->name(), "loose");
}

TEST_F(Queries, SeeWhatWasMovedOrSwitchedEarlierInTheSameFrame) {
  BoxCollider* mover = box("mover", {0, 0, 5});
  BoxCollider* blocker = box("blocker", {0, 0, 3});
  step();  // both are in Bullet now
  std::vector<std::string> seen;
  bool done = false;
  auto* hook = make("hook", Vec3(0))->addComponent<FrameHook>();
  hook->fn = [&] {
    // Two frames are stepped below; the guard keeps a second run from adding more names to the
    // list.
    if (done) return;
    done = true;
    auto name = [&] {
      auto h = world.raycast(Vec3(0), Vec3(0, 0, 1));
      return h ? h->collider->object().name() : std::string("-");
    };
    seen.push_back(name());
    // With the blocker off, the ray reaches the mover behind it; once that is moved to x = 5,
    // nothing is left on the ray.
    blocker->setEnabled(false);
    seen.push_back(name());
    mover->transform().setPosition({5, 0, 5});
    seen.push_back(name());
    blocker->setEnabled(true);
    // It comes back as a trigger and is hit again, because rays take triggers by default.
    blocker->setTrigger(true);
    seen.push_back(name());
    blocker->object().setLayer(8);
    // Only layer 0 is asked for and the blocker has just gone to layer 8, so this must miss.
    auto h = world.raycast(Vec3(0), Vec3(0, 0, 1), 100, 1u << 0);
    seen.push_back(h ? h->collider->object().name() : "-");
  };
  step(2);
  EXPECT_EQ(seen, (std::vector<std::string>{"blocker", "mover", "-", "blocker", "-"}));
}

TEST_F(Queries, NearestHitFollowsMovesOfAFewCentimetres) {
  // Moves this small mostly stay inside the broadphase's boxes: the nearest hit must still see them.
  BoxCollider* a = box("a", {0, 0, 5});
  // Shifted sideways by 0.2, so the two boxes differ in place while both still cover the x of
  // either ray below.
  BoxCollider* b = box("b", {0.2f, 0, 5.3f});
  step();
  for (int i = 1; i <= 10; ++i) {
    // The boxes pass each other between steps 3 and 4: at 3 they are at 5.12 and 5.18, at 4 at
    // 5.16 and 5.14. The nearest changes from a to b there, and the two are never closer in depth
    // than 0.02, well above the tolerance.
    const float za = 5 + 0.04f * static_cast<float>(i), zb = 5.3f - 0.04f * static_cast<float>(i);
    a->transform().setPosition({0, 0, za});
    b->transform().setPosition({0.2f, 0, zb});
    step();
    for (const Vec3& from : {Vec3(0, 0, 0), Vec3(0.1f, 0.2f, 1)}) {
      const auto hit = world.raycast(from, Vec3(0, 0, 1));
      ASSERT_TRUE(hit) << i;
      EXPECT_EQ(hit->collider->object().name(), za < zb ? "a" : "b") << i;
      // Half the box's depth comes off the centre, and the start's own z as well, since the second
      // ray begins at z = 1.
      EXPECT_NEAR(hit->distance, std::min(za, zb) - 0.5f - from.z, kTol) << i;
    }
  }
}

TEST_F(Queries, RaysStartingInsideMissThatShape) {
  box("box", Vec3(0), Vec3(2));
  sphere("ball", {0, 0, 5}, 1);
  auto hit = world.raycast(Vec3(0), Vec3(0, 0, 1));
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider->object().name(), "ball");
  // The ball's near side is at 5 - 1 = 4; the box around the start adds no hit, not even where the
  // ray leaves it.
  EXPECT_NEAR(hit->distance, 4, kTol);
  EXPECT_FALSE(world.raycast(Vec3(0), Vec3(0)));  // no direction
}

TEST_F(Queries, CapsuleRayHitsSideAndCaps) {
  auto* cap = make("cap", {0, 0, 5})->addComponent<CapsuleCollider>();  // radius 0.5, height 2, along Y
  // The height of 2 includes the caps, so the straight part spans y from -0.5 to 0.5. At 0.2 the
  // ray meets it squarely, which gives a normal without tilt.
  auto side = world.raycast(Vec3(0, 0.2f, 0), Vec3(0, 0, 1));
  ASSERT_TRUE(side);
  EXPECT_NEAR(side->distance, 4.5f, kTol);
  expectVec(side->normal, {0, 0, -1});
  auto top = world.raycast(Vec3(0, 10, 5), Vec3(0, -1, 0));
  ASSERT_TRUE(top);
  // From y = 10 down to the upper cap's top at y = 1.
  EXPECT_NEAR(top->distance, 9, kTol);
  cap->setDirection(2);  // now along Z: the cap faces the ray
  EXPECT_NEAR(world.raycast(Vec3(0), Vec3(0, 0, 1))->distance, 4, kTol);
}

TEST_F(Queries, SphereCastSkipsWhatItStartsIn) {
  box("around", Vec3(0), Vec3(2));
  box("ahead", {0, 0, 5});
  auto hit = world.sphereCast(Vec3(0), 0.5f, Vec3(0, 0, 1));
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider->object().name(), "ahead");
  // The distance is how far the sphere's centre travels: the face at 4.5 less the radius of 0.5.
  // The hit point lies on the face itself.
  EXPECT_NEAR(hit->distance, 4.0f, 2e-3f);
  EXPECT_NEAR(hit->point.z, 4.5f, 2e-3f);
  expectVec(hit->normal, {0, 0, -1}, 2e-3f);
  EXPECT_FALSE(world.sphereCast(Vec3(0), 0.5f, Vec3(0, 0, 1), 3.9f));
  const auto all = world.sphereCastAll(Vec3(0), 0.5f, Vec3(0, 0, 1));
  // The box around the start is left out of the full list too, not only passed over for the
  // nearest hit.
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0].collider->object().name(), "ahead");
}

TEST_F(Queries, BoxAndCapsuleCasts) {
  box("wall", {0, 0, 5}, {10, 10, 1});
  // A box turned 45 degrees about Y reaches forward by its half diagonal.
  auto hit = world.boxCast(Vec3(0), Vec3(0.5f), Vec3(0, 0, 1), math::euler(0, 45, 0));
  ASSERT_TRUE(hit);
  // The half diagonal is sqrt(0.5), about 0.707, so contact comes at about 3.793 instead of the
  // 4.0 of an unturned box.
  EXPECT_NEAR(hit->distance, 4.5f - std::sqrt(0.5f), 0.05f);
  // The two points are the centres of the end spheres, so the capsule reaches 0.5 beyond them and
  // also 0.5 forward.
  hit = world.capsuleCast(Vec3(0, -1, 0), Vec3(0, 1, 0), 0.5f, Vec3(0, 0, 1));
  ASSERT_TRUE(hit);
  EXPECT_NEAR(hit->distance, 4.0f, 2e-3f);
  EXPECT_FALSE(world.boxCast(Vec3(0), Vec3(0.5f), Vec3(0, 0, -1)));
}

TEST_F(Queries, OverlapsComeInCreationOrderAndTouchingCounts) {
  // Created as c, a, b on purpose: neither sorting by name nor by position along an axis would
  // give the order expected below.
  box("c", {0, 0, 2});
  box("a", {0, 0, -2});
  box("b", {2, 0, 0}, Vec3(1), true);
  box("far", {0, 0, 9});
  std::vector<std::string> names;
  // Each near box has its face at 2 - 0.5 = 1.5, exactly the sphere's radius, so this also checks
  // that touching counts.
  for (Collider* c : world.overlapSphere(Vec3(0), 1.5f)) names.push_back(c->object().name());
  EXPECT_EQ(names, (std::vector<std::string>{"c", "a", "b"}));
  EXPECT_EQ(world.overlapSphere(Vec3(0), 1.5f, kAllLayers, QueryTriggers::Ignore).size(), 2u);
  EXPECT_EQ(world.overlapBox(Vec3(0), Vec3(1.5f)).size(), 3u);  // faces touch at 1.5
  EXPECT_EQ(world.overlapBox(Vec3(0), Vec3(1.4f)).size(), 0u);
  // Turned 45 degrees about Y, the box's corners reach 1.4 * sqrt(2) along the axes.
  EXPECT_EQ(world.overlapBox(Vec3(0), Vec3(1.4f, 0.1f, 1.4f), math::euler(0, 45, 0)).size(), 3u);
  EXPECT_TRUE(world.checkCapsule(Vec3(0, 0, -5), Vec3(0, 0, 5), 0.1f));
  EXPECT_FALSE(world.checkCapsule(Vec3(0, 3, -5), Vec3(0, 3, 5), 0.1f));
  // Along x the capsule meets only b; a and c begin at z = -1.5 and 1.5, beyond its radius of 0.6.
  EXPECT_EQ(world.overlapCapsule(Vec3(-5, 0, 0), Vec3(5, 0, 0), 0.6f).size(), 1u);
  EXPECT_FALSE(world.checkSphere(Vec3(0), 1.4f));
}

TEST_F(Queries, BoundsAreExact) {
  BoxCollider* b = box("box", {1, 2, 3}, {2, 1, 4});
  b->transform().setRotation(math::euler(0, 45, 0));
  b->transform().setLocalScale({1, 2, 1});
  const float c = std::cos(math::kPi / 4);
  Bounds bb = world.bounds(*b);
  expectVec(bb.center, {1, 2, 3}, 1e-5f);
  // Half sizes after scaling are 1, 1 and 2. Turned 45 degrees about Y, the x and z halves each
  // add their share to both axes, about 0.707 + 1.414 = 2.121, while y stays 1.
  expectVec(bb.extents, {c * 1 + c * 2, 1, c * 1 + c * 2}, 1e-5f);

  SphereCollider* s = sphere("ball", Vec3(0), 0.5f);
  s->setCenter({0, 1, 0});
  // The radius follows the largest scale, 0.5 * 3 = 1.5, and stays equal on all axes; the centre's
  // offset is scaled by its own axis, from 1 to 3.
  s->transform().setLocalScale({1, 3, 2});
  bb = s->bounds();
  expectVec(bb.center, {0, 3, 0}, 1e-6f);
  expectVec(bb.extents, Vec3(1.5f), 1e-6f);

  auto* cap = make("cap", Vec3(0))->addComponent<CapsuleCollider>();
  cap->setRadius(0.5f);
  cap->setHeight(3);
  cap->setDirection(0);
  cap->transform().setRotation(math::euler(0, 0, 90));  // X axis turned onto Y
  bb = cap->bounds();
  expectVec(bb.extents, {0.5f, 1.5f, 0.5f}, 1e-5f);
  cap->setHeight(0.5f);  // shorter than its width: a sphere
  expectVec(cap->bounds().extents, Vec3(0.5f), 1e-5f);
}

TEST_F(Queries, ClosestPointOnTheSurfaceOrThePointItselfInside) {
  BoxCollider* b = box("box", Vec3(0), {2, 2, 2});
  b->transform().setRotation(math::euler(0, 45, 0));
  // A point inside comes back unchanged, not pushed out to the surface.
  expectVec(world.closestPoint(*b, {0.2f, 0.3f, 0}), {0.2f, 0.3f, 0});
  const Vec3 p = world.closestPoint(*b, {5, 0, 0});  // toward the edge at sqrt(2)
  expectVec(p, {std::sqrt(2.0f), 0, 0}, 1e-5f);
  SphereCollider* s = sphere("ball", {0, 10, 0}, 1);
  expectVec(s->closestPoint({0, 10, 4}), {0, 10, 1});
  auto* cap = make("cap", {10, 0, 0})->addComponent<CapsuleCollider>();
  // The default capsule's top is half its height above the centre, at y = 1; the next check meets
  // its side at radius 0.5, keeping the height of 0.2.
  expectVec(cap->closestPoint({10, 5, 0}), {10, 1, 0});
  expectVec(cap->closestPoint({12, 0.2f, 0}), {10.5f, 0.2f, 0});
}

TEST_F(Queries, MeshRaysHitFrontFacesAndFollowARecook) {
  auto* mc = make("ground", Vec3(0))->addComponent<MeshCollider>();
  Mesh plane = Mesh::primitive(PrimitiveType::Plane);  // 10 x 10 facing +Y
  mc->setMesh(plane);
  auto down = world.raycast({1, 5, 1}, {0, -1, 0});
  ASSERT_TRUE(down);
  EXPECT_NEAR(down->distance, 5, kTol);
  expectVec(down->normal, {0, 1, 0});
  EXPECT_FALSE(world.raycast({1, -5, 1}, {0, 1, 0}));  // from behind
  // The centre is 0.2 above the plane with a radius of 0.3, so the sphere dips 0.1 below it.
  EXPECT_TRUE(world.checkSphere({1, 0.2f, 1}, 0.3f));

  // A changed mesh counts once it is set again.
  std::vector<Vec3> v = plane.vertices();
  for (Vec3& p : v) p.y += 2;
  plane.setVertices(v);
  // The collider still answers with the shape from the earlier setMesh, so raising the vertices of
  // the caller's mesh does not show yet. After the next setMesh the ground is at y = 2 and the
  // distance 3.
  EXPECT_NEAR(world.raycast({1, 5, 1}, {0, -1, 0})->distance, 5, kTol);
  mc->setMesh(plane);
  EXPECT_NEAR(world.raycast({1, 5, 1}, {0, -1, 0})->distance, 3, kTol);
  expectVec(mc->bounds().center, {0, 2, 0});
  expectVec(mc->closestPoint({1, 7, 1}), {1, 2, 1});

  mc->setMesh(std::shared_ptr<const Mesh>());  // no mesh: nothing to hit
  EXPECT_FALSE(world.raycast({1, 5, 1}, {0, -1, 0}));
}

}  // namespace
}  // namespace eng::test

namespace eng::test {
namespace {

TEST(QueriesWithoutFixture, EachQueryIsCountedOnceUnderItsKindUntilTheReset) {
  Runtime rt;
  PhysicsWorld& world = PhysicsWorld::of(rt);
  BoxCollider* wall = rt.createObject("wall")->addComponent<BoxCollider>();
  const Vec3 o(0, 0, -5), fwd(0, 0, 1);
  // The results are dropped throughout; only the number of calls matters here.
  world.raycast(o, fwd);
  world.raycast(o, fwd);
  world.raycastAll(o, fwd);
  world.linecast(o, Vec3(0, 0, 5));  // a segment is not also counted as a ray
  world.sphereCast(o, 0.5f, fwd);
  world.sphereCastAll(o, 0.5f, fwd);
  world.boxCast(o, Vec3(0.5f), fwd);
  world.capsuleCast(o, o + Vec3(0, 1, 0), 0.5f, fwd);
  world.overlapSphere(Vec3(0), 1);
  world.overlapBox(Vec3(0), Vec3(1));
  world.overlapCapsule(Vec3(0), Vec3(0, 1, 0), 1);
  world.checkSphere(Vec3(0), 1);
  world.checkBox(Vec3(0), Vec3(1));
  world.checkCapsule(Vec3(0), Vec3(0, 1, 0), 1);
  world.closestPoint(*wall, o);
  world.bounds(*wall);  // not a query
  const PhysicsQueryCounts& n = world.queryCounts();
  EXPECT_EQ(n.rays, 2u);
  EXPECT_EQ(n.allHitRays, 1u);
  EXPECT_EQ(n.lineCasts, 1u);
  // The sphere, box and capsule casts share one counter, and the all-hits sphere cast counts once
  // like the others.
  EXPECT_EQ(n.sweeps, 4u);
  // Three overlaps and three checks, which share a counter.
  EXPECT_EQ(n.overlaps, 6u);
  EXPECT_EQ(n.closestPoints, 1u);
  // 2 + 1 + 1 + 4 + 6 + 1; the bounds call adds nothing.
  EXPECT_EQ(n.total(), 15u);
  world.resetQueryCounts();
  EXPECT_EQ(world.queryCounts().total(), 0u);
}

// Done without the fixture because its world member already exists when a test body starts, so no
// collider there could come first.
TEST(QueriesWithoutFixture, CollidersMadeBeforeTheWorldJoinIt) {
  Runtime rt;
  Object* o = rt.createObject("early");
  o->transform().setPosition({0, 0, 5});
  o->addComponent<BoxCollider>();
  Object* off = rt.createObject("off");
  // Switched off before the world exists, so the world must not count it when it gathers the
  // colliders.
  off->addComponent<BoxCollider>()->setEnabled(false);
  PhysicsWorld& world = PhysicsWorld::of(rt);
  EXPECT_EQ(&PhysicsWorld::of(rt), &world);
  EXPECT_EQ(world.colliderCount(), 1u);
  // No frame has been stepped: a collider that was there first can be hit as soon as the world is
  // made.
  auto hit = world.raycast(Vec3(0), {0, 0, 1});
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider->object().name(), "early");
  // Enabling it joins it to the world at once, again without a step.
  off->getComponent<BoxCollider>()->setEnabled(true);
  EXPECT_EQ(world.colliderCount(), 2u);
  EXPECT_EQ(&physics(), &world);
}

}  // namespace
}  // namespace eng::test
