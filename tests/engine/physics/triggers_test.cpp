// Trigger entry and exit: the pair rule, timing, and exits when a side goes away.
#include <algorithm>
#include <cmath>

#include "engine/base/random.hpp"
#include "engine/math/math.hpp"
#include "tests/engine/physics/support.hpp"

namespace eng::test {
namespace {

using Triggers = PhysicsTest;

Log only(const Log& log, const std::string& prefix) {
  Log out;
  std::copy_if(log.begin(), log.end(), std::back_inserter(out),
               [&](const std::string& s) { return s.rfind(prefix, 0) == 0; });
  return out;
}

TEST_F(Triggers, BlastOverThreeBodiesEntersAtItsFirstStepAndExitsWhenThingsGo) {
  Object* bones[3];
  const char* names[] = {"b1", "b2", "b3"};
  for (int i = 0; i < 3; ++i) {
    bones[i] = make(names[i], {float(i) - 1, 0, 0});
    kinematic(*bones[i]);
    bones[i]->addComponent<SphereCollider>()->setRadius(0.3f);
    listen(*bones[i]);
  }
  step();
  log.clear();

  // Created in one call with its fields set right after: nothing fires inside the creating call.
  Object* blast = make("blast", Vec3(0));
  auto* trigger = blast->addComponent<SphereCollider>();
  trigger->setRadius(3);
  trigger->setTrigger(true);
  listen(*blast);
  EXPECT_TRUE(log.empty());

  step();
  EXPECT_EQ(only(log, "blast"), (Log{"blast start", "blast enter b1", "blast enter b2", "blast enter b3"}));
  EXPECT_EQ(only(log, "b2"), (Log{"b2 enter blast"}));
  EXPECT_EQ(world.triggerPairCount(), 3u);

  // Destroying one sends its exit at the end of that frame, before its own onDisable; each pair goes out
  // to its earlier-made side first.
  log.clear();
  rt.destroy(bones[1]);
  EXPECT_TRUE(log.empty());
  step();
  EXPECT_EQ(log, (Log{"b2 exit blast", "blast exit b2", "b2 disable"}));

  // Disabling the trigger sends the rest at once.
  log.clear();
  trigger->setEnabled(false);
  EXPECT_EQ(log, (Log{"b1 exit blast", "blast exit b1", "b3 exit blast", "blast exit b3"}));
  EXPECT_EQ(world.triggerPairCount(), 0u);

  // Switched on again over what is still there: entries at the next step.
  log.clear();
  trigger->setEnabled(true);
  EXPECT_TRUE(log.empty());
  step();
  EXPECT_EQ(only(log, "blast"), (Log{"blast enter b1", "blast enter b3"}));
}

TEST_F(Triggers, WhichPairsReport) {
  rt.layers().setCollides(8, 9, false);
  struct Case {
    const char* name;
    bool aTrigger, aBody, bTrigger, bBody;
    int aLayer, bLayer;
    bool reports;
  } cases[] = {
      {"trigger-body", true, false, false, true, 0, 0, true},
      {"body-trigger", false, true, true, false, 0, 0, true},
      {"trigger-trigger-with-body", true, true, true, false, 0, 0, true},
      {"no-body", true, false, false, false, 0, 0, false},
      {"no-trigger", false, true, false, true, 0, 0, false},
      {"matrix-excludes", true, false, false, true, 8, 9, false},
      {"matrix-other-layers", true, false, false, true, 8, 10, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Log events;
    Runtime local;
    PhysicsWorld& w = PhysicsWorld::of(local);
    local.layers().setCollides(8, 9, false);
    auto side = [&](const char* name, bool trigger, bool body, int layer, float x) {
      Object* o = local.createObject(name);
      o->transform().setPosition({x, 0, 0});
      o->setLayer(layer);
      if (body) o->addComponent<RigidBody>()->setKinematic(true);
      o->addComponent<BoxCollider>()->setTrigger(trigger);
      o->addComponent<Listener>()->log = &events;
    };
    side("a", c.aTrigger, c.aBody, c.aLayer, 0);
    side("b", c.bTrigger, c.bBody, c.bLayer, 0.5f);
    local.step(kStep);
    EXPECT_EQ(w.triggerPairCount(), c.reports ? 1u : 0u);
    EXPECT_EQ(only(events, "a enter").size(), c.reports ? 1u : 0u);
  }
}

// Pairs are met through a grid of 2 m cells: boxes across cell borders, below zero, wider than the grid
// takes or too far out for it meet what they overlap, once.
TEST_F(Triggers, BoxesMeetWhateverTheirSizeOrPlace) {
  struct Case {
    const char* name;
    Vec3 triggerAt, triggerSize;
    Vec3 bodyAt;
    bool bodyIsTrigger;
    bool meets;
  } cases[] = {
      {"across a cell corner", {2, 0, 2}, Vec3(0.5f), {1.6f, 0, 1.6f}, false, true},
      {"below zero", {-1, 0, -1}, Vec3(0.5f), {-0.6f, 0, -1}, false, true},
      {"apart in one cell", {0.5f, 0, 0.5f}, Vec3(0.5f), {1.5f, 0, 1.5f}, false, false},
      {"above in one cell", {0.5f, 0, 0.5f}, Vec3(1), {0.5f, 3, 0.5f}, false, false},
      {"wider than the grid takes", Vec3(0), Vec3(100), {40, 0, -40}, false, true},
      {"long along x", Vec3(0), {60, 1, 1}, {25, 0, 0}, false, true},
      {"long along x, beside", Vec3(0), {60, 1, 1}, {25, 0, 3}, false, false},
      {"far out", {1e9f, 0, 0}, Vec3(200), {1e9f, 0, 0}, false, true},
      {"two triggers with bodies", {4, 0, 4}, Vec3(1), {4.6f, 0, 4}, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Log events;
    Runtime local;
    PhysicsWorld& w = PhysicsWorld::of(local);
    Object* zone = local.createObject("zone");
    zone->transform().setPosition(c.triggerAt);
    auto* box = zone->addComponent<BoxCollider>();
    box->setSize(c.triggerSize);
    box->setTrigger(true);
    zone->addComponent<Listener>()->log = &events;
    Object* bone = local.createObject("bone");
    bone->transform().setPosition(c.bodyAt);
    bone->addComponent<RigidBody>()->setKinematic(true);
    auto* ball = bone->addComponent<SphereCollider>();
    ball->setRadius(0.3f);
    ball->setTrigger(c.bodyIsTrigger);
    local.step(kStep);
    EXPECT_EQ(w.triggerPairCount(), c.meets ? 1u : 0u);
    EXPECT_EQ(only(events, "zone enter"), c.meets ? Log{"zone enter bone"} : Log{});
  }
}

// The layer matrix changing under a pair ends it at the next step, and it starts again when the layers
// meet again.
TEST_F(Triggers, ALayerMatrixChangeEndsAndRestartsPairs) {
  Object* gas = make("gas", Vec3(0));
  gas->setLayer(8);
  gas->addComponent<BoxCollider>()->setTrigger(true);
  listen(*gas);
  Object* bone = make("bone", {0.5f, 0, 0});
  bone->setLayer(9);
  kinematic(*bone);
  bone->addComponent<SphereCollider>();
  step();
  ASSERT_EQ(world.triggerPairCount(), 1u);
  log.clear();
  rt.layers().setCollides(8, 9, false);
  step();
  EXPECT_EQ(log, (Log{"gas exit bone"}));
  log.clear();
  rt.layers().setCollides(8, 9, true);
  step();
  EXPECT_EQ(log, (Log{"gas enter bone"}));
}

TEST_F(Triggers, PartsOfOneBodyDoNotTriggerEachOther) {
  Object* body = make("body", Vec3(0));
  kinematic(*body);
  body->addComponent<BoxCollider>();
  make("zone", Vec3(0), body)->addComponent<SphereCollider>()->setTrigger(true);
  listen(*body);
  step();
  EXPECT_EQ(world.triggerPairCount(), 0u);
}

TEST_F(Triggers, ChangesAtRunTimeEndPairsAtTheNextStep) {
  Object* gas = make("gas", Vec3(0));
  gas->addComponent<BoxCollider>()->setTrigger(true);
  listen(*gas);
  Object* bone = make("bone", {0.5f, 0, 0});
  RigidBody* rb = kinematic(*bone);
  auto* boneCollider = bone->addComponent<SphereCollider>();
  boneCollider->setTrigger(true);  // a living soldier's hit zone
  step();
  ASSERT_EQ(world.triggerPairCount(), 1u);

  // Death: the bone becomes a solid part of a falling ragdoll; trigger against body still counts.
  boneCollider->setTrigger(false);
  rb->setKinematic(false);
  rb->setUseGravity(false);
  step();
  EXPECT_EQ(world.triggerPairCount(), 1u);

  log.clear();
  rt.layers().setCollides(0, 11, false);
  bone->setLayer(11);
  step();
  EXPECT_EQ(log, (Log{"gas exit bone"}));
  bone->setLayer(0);
  step();
  EXPECT_EQ(world.triggerPairCount(), 1u);

  // Moved away by its transform.
  log.clear();
  rb->setKinematic(true);
  bone->transform().setPosition({5, 0, 0});
  step();
  EXPECT_EQ(log, (Log{"gas exit bone"}));
}

TEST_F(Triggers, DeactivatingAnObjectSendsExitsToBothSidesFirst) {
  Object* wire = make("wire", Vec3(0));
  wire->addComponent<BoxCollider>()->setTrigger(true);
  listen(*wire);
  Object* player = make("player", Vec3(0));
  kinematic(*player);
  player->addComponent<BoxCollider>();
  listen(*player);
  step();
  log.clear();
  player->setActive(false);
  EXPECT_EQ(log, (Log{"wire exit player", "player exit wire", "player disable"}));
}

TEST_F(Triggers, EntriesOfAColliderMadeDuringAPhysicsStepWaitForTheNextFrame) {
  // A frame of two physics steps: the second step must not report a collider created in the first.
  Object* body = make("body", Vec3(0));
  kinematic(*body);
  body->addComponent<BoxCollider>();
  listen(*body);
  struct Spawner : Component {
    bool armed = false;
    std::function<void()> spawn;
    void onPhysicsStep() override {
      if (armed) spawn();
      armed = false;
    }
  };
  auto* s = make("spawner", Vec3(0))->addComponent<Spawner>();
  s->spawn = [&] {
    Object* z = make("zone", Vec3(0));
    z->addComponent<BoxCollider>()->setTrigger(true);
    listen(*z);
  };
  step();  // the spawner starts
  log.clear();
  s->armed = true;
  rt.step(2 * kStep);
  EXPECT_TRUE(only(log, "body enter").empty());
  step();
  EXPECT_EQ(only(log, "body enter"), (Log{"body enter zone"}));
  EXPECT_EQ(only(log, "zone"), (Log{"zone start", "zone enter body"}));
}

// A soldier's hit zone and its upright controller under one root: the pair holds while the root walks and
// turns about the vertical, and follows every change of how the two lie to each other.
TEST_F(Triggers, PartsUnderOneRootFollowEveryChangeOfHowTheyLie) {
  Object* soldier = make("soldier", Vec3(0));
  auto* controller = soldier->addComponent<CharacterController>();
  controller->setRadius(0.35f);
  controller->setHeight(1.8f);
  controller->setCenter({0, 0.9f, 0});
  Object* zone = make("zone", Vec3(0), soldier);
  zone->transform().setLocalPosition({0.3f, 1.6f, 0});
  kinematic(*zone);
  auto* ball = zone->addComponent<SphereCollider>();
  ball->setRadius(0.1f);
  ball->setTrigger(true);
  listen(*zone);
  step();
  EXPECT_EQ(only(log, "zone enter"), (Log{"zone enter soldier"}));

  struct Move {
    const char* name;
    std::function<void()> apply;
    Log events;
  } moves[] = {
      {"walks and turns about the vertical",
       [&] { soldier->transform().setPose({7, 0, -3}, math::euler({0, 90, 0})); }, {}},
      {"turns again", [&] { soldier->transform().setRotation(math::euler({0, 200, 0})); }, {}},
      {"zone moves on the body", [&] { zone->transform().setLocalPosition({1.5f, 1.6f, 0}); }, {"zone exit soldier"}},
      {"zone comes back", [&] { zone->transform().setLocalPosition({0.3f, 1.6f, 0}); }, {"zone enter soldier"}},
      {"controller shifts", [&] { controller->setCenter({0, 3, 0}); }, {"zone exit soldier"}},
      {"controller returns", [&] { controller->setCenter({0, 0.9f, 0}); }, {"zone enter soldier"}},
      // Just off the capsule's rounded top, within its box.
      {"zone shrinks above the shoulder",
       [&] {
         zone->transform().setLocalPosition({0.3f, 1.76f, 0});
         ball->setRadius(0.03f);
       },
       {"zone exit soldier"}},
      // The controller stays upright while the zone goes round with the root, over the capsule's top.
      {"leans over", [&] { soldier->transform().setRotation(math::euler({0, 0, 20})); }, {"zone enter soldier"}},
      {"zone in front",
       [&] {
         soldier->transform().setRotation(Quat(1, 0, 0, 0));
         zone->transform().setLocalPosition({0, 1, 0.5f});
         ball->setRadius(0.1f);
       },
       {"zone exit soldier"}},
      // The controller's radius follows the wider of x and z; the zone comes along with the squeezed z.
      {"root squeezed", [&] { soldier->transform().setLocalScale({1, 1, 0.5f}); }, {"zone enter soldier"}},
  };
  for (const Move& m : moves) {
    SCOPED_TRACE(m.name);
    log.clear();
    m.apply();
    step();
    EXPECT_EQ(only(log, "zone "), m.events);
  }
}

// Wide volumes (planes' avoidance spheres) meet only the layers their own layer collides with, and two
// spheres meet when their centres are no further apart than their radii together, touching included.
TEST_F(Triggers, WideSpheresMeetByTheirRadiiOnTheLayersTheyCollideWith) {
  struct Case {
    const char* name;
    float apart;  // along x
    int otherLayer;
    bool meets;
  } cases[] = {
      {"overlapping", 40, 8, true},
      {"touching", 50, 8, true},
      {"apart", 50.01f, 8, false},
      {"on a layer the matrix keeps away", 40, 9, false},
      {"on another layer that collides", 40, 10, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Log events;
    Runtime local;
    PhysicsWorld::of(local);
    local.layers().setCollides(8, 9, false);
    auto volume = [&](const char* name, float x, int layer) {
      Object* o = local.createObject(name);
      o->transform().setPosition({x, 60, 0});
      o->setLayer(layer);
      o->addComponent<RigidBody>()->setKinematic(true);
      auto* s = o->addComponent<SphereCollider>();
      s->setRadius(25);
      s->setTrigger(true);
      o->addComponent<Listener>()->log = &events;
    };
    volume("a", 0, 8);
    volume("b", c.apart, c.otherLayer);
    // A small box beside them on a layer the volume meets is met too, and one on a kept-away layer is not.
    Object* near = local.createObject("near");
    near->transform().setPosition({0, 60, 20});
    near->setLayer(c.otherLayer);
    near->addComponent<RigidBody>()->setKinematic(true);
    near->addComponent<BoxCollider>();
    local.step(kStep);
    EXPECT_EQ(only(events, "a enter b").size(), c.meets ? 1u : 0u);
    EXPECT_EQ(only(events, "a enter near").size(), c.otherLayer == 9 ? 0u : 1u);
  }
}

// Two boxes of many sizes, turned every way, overlapping, apart, and a hair either side of touching (found
// by halving along the line between them): the trigger pair is there exactly when the overlap query says
// the boxes meet.
TEST_F(Triggers, TwoBoxesMeetExactlyWhenTheOverlapTestSaysSo) {
  struct Pairs : Component, PhysicsListener {
    int inside = 0;
    void onTriggerEnter(Collider&) override { ++inside; }
    void onTriggerExit(Collider&) override { --inside; }
  };
  Object* tank = make("tank", {0, 50, 0});
  kinematic(*tank);
  auto* trigger = tank->addComponent<BoxCollider>();
  trigger->setTrigger(true);
  auto* pairs = tank->addComponent<Pairs>();
  Object* zone = make("zone", {0, 50, 0});
  kinematic(*zone);
  auto* solid = zone->addComponent<BoxCollider>();
  Random rng(23);
  auto size = [&](int i) {
    return i % 3 == 0 ? Vec3(rng.rangeClosed(2, 5), rng.rangeClosed(1.5f, 4), rng.rangeClosed(4, 8))
                      : Vec3(rng.rangeClosed(0.15f, 0.8f), rng.rangeClosed(0.15f, 1.8f), rng.rangeClosed(0.15f, 0.8f));
  };
  auto turn = [&](int i) {
    return i % 4 == 0 ? math::euler(0, rng.rangeClosed(0, 360), 0)
                      : math::euler(rng.rangeClosed(-90, 90), rng.rangeClosed(0, 360), rng.rangeClosed(-90, 90));
  };
  const Vec3 centre{0, 50, 0};
  int met = 0, apart = 0;
  for (int i = 0; i < 600; ++i) {
    trigger->setSize(size(i));
    solid->setSize(size(i + 1));
    const Quat ownTurn = turn(i), otherTurn = turn(i + 1);
    Vec3 way{rng.rangeClosed(-1, 1), rng.rangeClosed(-1, 1), rng.rangeClosed(-1, 1)};
    if (glm::length(way) < 0.1f) way = {1, 0, 0};
    way = glm::normalize(way);
    zone->transform().setPose(centre, otherTurn);
    auto meetsAt = [&](float distance) {
      const std::vector<Collider*> found = world.overlapBox(centre + way * distance, trigger->size() * 0.5f, ownTurn);
      return std::find(found.begin(), found.end(), solid) != found.end();
    };
    const float reach = 0.5f * (glm::length(trigger->size()) + glm::length(solid->size())) + 0.1f;
    float distance = rng.rangeClosed(0, reach);
    if (i % 2 == 1) {
      // Where they touch along this line, and a little inside or outside of it.
      float lo = 0, hi = reach;
      for (int k = 0; k < 40; ++k) (meetsAt(0.5f * (lo + hi)) ? lo : hi) = 0.5f * (lo + hi);
      const float offsets[] = {-0.02f, -0.003f, -0.0015f, -0.0005f, 0.0005f, 0.0015f, 0.003f, 0.02f};
      distance = std::max(0.0f, lo + offsets[(i / 2) % 8]);
    }
    tank->transform().setPose(centre + way * distance, ownTurn);
    step();
    const bool expected = meetsAt(distance);
    SCOPED_TRACE(i);
    ASSERT_EQ(pairs->inside, expected ? 1 : 0);
    (expected ? met : apart)++;
  }
  EXPECT_GT(met, 200);
  EXPECT_GT(apart, 200);
}

// A box sunk into a non-convex mesh (the ground) is inside it; lifted clear, it leaves.
TEST_F(Triggers, ABoxInTheGroundMeshIsInsideUntilLiftedClear) {
  auto* ground = make("ground", Vec3(0))->addComponent<MeshCollider>();
  ground->setMesh(Mesh::primitive(PrimitiveType::Plane));  // 10 x 10 facing +Y
  listen(ground->object());
  Object* tank = make("tank", {1, 0.5f, 1});
  kinematic(*tank);
  auto* trigger = tank->addComponent<BoxCollider>();
  trigger->setSize({4, 3, 6});
  trigger->setTrigger(true);
  listen(*tank);
  step();
  EXPECT_EQ(only(log, "tank enter"), (Log{"tank enter ground"}));
  log.clear();
  tank->transform().setPosition({1, 3, 1});
  step();
  EXPECT_EQ(only(log, "tank exit"), (Log{"tank exit ground"}));
  log.clear();
  tank->transform().setPosition({1, 1.4f, 1});  // its bottom 0.1 m below the ground
  step();
  EXPECT_EQ(only(log, "tank enter"), (Log{"tank enter ground"}));
}

}  // namespace
}  // namespace eng::test
