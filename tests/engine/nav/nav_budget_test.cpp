// The shared path budget: iterations per frame for all pending requests, in request order; and replays.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/base/random.hpp"
#include "tests/engine/nav/support.hpp"

namespace eng::test {
namespace {

// A field of 5 x 5 posts between two lines of agents, so that paths take many search steps.
class Field {
 public:
  explicit Field(int agents) {
    ground.setHeightmapResolution(65);
    ground.setSize({64, 10, 64});
    rt.createObject("Terrain")->addComponent<NavSource>()->setTerrain(&ground);
    rt.createObject("NavBuilder")->addComponent<NavBuilder>();
    for (int i = 0; i < 5; ++i) {
      for (int j = 0; j < 5; ++j) {
        Object* o = rt.createObject("Post");
        // Post centres stand at 16, 24, 32, 40 and 48 on both axes; being 3 m wide, they leave 5 m
        // between them.
        o->transform().setPosition({16 + 8.0f * i, 1, 16 + 8.0f * j});
        o->addComponent<NavObstacle>()->size = {3, 2, 3};
      }
    }
    for (int i = 0; i < agents; ++i) {
      Object* o = rt.createObject("Agent" + std::to_string(i));
      // Spreads the agents along x = 3 from z = 3 to z = 61. The max keeps a single agent from
      // dividing zero by zero.
      o->transform().setPosition(
          {3, 0, 3 + 58.0f * static_cast<float>(i) / static_cast<float>(std::max(agents - 1, 1))});
      list.push_back(o->addComponent<NavAgent>());
    }
    // Runs the first frame here, so the frames the tests count start with the scene in place.
    rt.step(kDt);
  }
  NavSystem& nav() { return NavSystem::of(rt); }

  // Members are destroyed in reverse order, so rt goes before the terrain data whose address its
  // NavSource was given. Keep ground above rt.
  LogCapture logs;
  TerrainData ground;
  Runtime rt;
  std::vector<NavAgent*> list;
};

struct BudgetRun {
  std::vector<int> servedAt;  // frame each agent's path arrived, in request order
  int mostInAFrame = 0;
  int framesWithWork = 0;
};

BudgetRun runWithBudget(int budget) {
  Field f(50);
  f.nav().setPathBudget(budget);
  // Targets mirror the starts: agent 0 goes from z = 3 to 61 and agent 49 from 61 to 3, so the
  // routes cross among the posts. The 49 is the agent count less one and has to change with it.
  for (size_t i = 0; i < f.list.size(); ++i)
    EXPECT_TRUE(f.list[i]->setDestination({61, 0, 61 - 58.0f * static_cast<float>(i) / 49.0f}));
  BudgetRun r;
  // -1 marks an agent whose path has not arrived; the caller checks that none is left.
  r.servedAt.assign(f.list.size(), -1);
  for (int frame = 1; frame <= 600; ++frame) {
    f.rt.step(kDt);
    const NavStats s = f.nav().stats();
    r.mostInAFrame = std::max(r.mostInAFrame, s.iterationsLastFrame);
    if (s.iterationsLastFrame > 0) ++r.framesWithWork;
    for (size_t i = 0; i < f.list.size(); ++i)
      if (r.servedAt[i] < 0 && !f.list[i]->planning()) r.servedAt[i] = frame;
    // Comes after the recording loop, so paths delivered in the last busy frame are still noted.
    if (s.pendingPaths == 0) break;
  }
  for (NavAgent* a : f.list) EXPECT_EQ(a->pathStatus(), NavPathStatus::Complete);
  return r;
}

TEST(NavBudget, FiftyRequestsShareTheBudgetInRequestOrderAndALargerBudgetServesSooner) {
  const BudgetRun tight = runWithBudget(100);
  for (int at : tight.servedAt) EXPECT_GT(at, 0) << "every agent got its path";
  EXPECT_LE(tight.mostInAFrame, 100);
  EXPECT_EQ(tight.mostInAFrame, 100) << "a frame with work left spends the whole budget";
  EXPECT_GT(tight.framesWithWork, 5);
  // Equal frames are allowed, since several short searches can finish within one budget; a later
  // request just may not be served earlier.
  for (size_t i = 1; i < tight.servedAt.size(); ++i) EXPECT_LE(tight.servedAt[i - 1], tight.servedAt[i]);

  const BudgetRun wide = runWithBudget(1000);
  EXPECT_LE(wide.mostInAFrame, 1000);
  EXPECT_LT(wide.servedAt.back(), tight.servedAt.back());
  EXPECT_LT(wide.framesWithWork, tight.framesWithWork);
}

TEST(NavBudget, ADestinationSetEveryFrameDoesNotStarveTheQueue) {
  Field f(2);
  f.nav().setPathBudget(20);  // a path across the posts takes several frames of this
  NavAgent* restless = f.list[0];
  NavAgent* patient = f.list[1];
  ASSERT_TRUE(restless->setDestination({61, 0, 61}));
  ASSERT_TRUE(patient->setDestination({61, 0, 3}));
  int patientServed = -1;
  for (int frame = 1; frame <= 120 && patientServed < 0; ++frame) {
    f.rt.step(kDt);
    // The target shifts by 2 cm each frame, so this agent keeps asking again while the other one
    // waits.
    ASSERT_TRUE(restless->setDestination({61, 0, 61 - 0.02f * static_cast<float>(frame)}));
    if (!patient->planning()) patientServed = frame;
  }
  // Being served after the first frame shows that the search really spanned frames, so the queue
  // was put to the test.
  EXPECT_GT(patientServed, 1);
  EXPECT_TRUE(restless->hasPath());
  EXPECT_EQ(patient->pathStatus(), NavPathStatus::Complete);
}

TEST(NavBudget, BudgetIsAtLeastOneIteration) {
  Field f(0);
  f.nav().setPathBudget(0);
  // Zero is raised to 1; with no iterations at all, pending paths would never finish.
  EXPECT_EQ(NavMesh::pathBudget(), 1);
  // Set through NavMesh and read through the system, the reverse of the lines above: both reach
  // the same budget.
  NavMesh::setPathBudget(370);
  EXPECT_EQ(f.nav().pathBudget(), 370);
}

// Agents sent to seeded random points and on to new ones when they arrive.
std::vector<Vec3> replay(int seed) {
  Field f(20);
  Random rng(seed);
  auto pick = [&] { return Vec3(rng.rangeClosed(2, 62), 0, rng.rangeClosed(2, 62)); };
  for (NavAgent* a : f.list) {
    a->speed = rng.rangeClosed(2, 5);
    // A refused point is replaced by the next draw. All agents draw from one generator in list
    // order, so a single arrival in a different frame would shift the later draws and show up in
    // the final positions.
    while (!a->setDestination(pick())) {
    }
  }
  for (int frame = 0; frame < 600; ++frame) {
    f.rt.step(kDt);
    for (NavAgent* a : f.list)
      if (!a->planning() && !a->hasPath())
        while (!a->setDestination(pick())) {
        }
  }
  std::vector<Vec3> out;
  for (NavAgent* a : f.list) out.push_back(a->transform().position());
  return out;
}

TEST(NavReplay, TwoRunsWithOneSeedGiveIdenticalPositions) {
  // Each replay builds its own scene, so nothing carries over from the first run to the second.
  const std::vector<Vec3> a = replay(7), b = replay(7);
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i], b[i]) << "agent " << i;
  // Guards against a replay that ignores its seed, which would pass the comparison above.
  EXPECT_NE(a, replay(8)) << "the seed matters";
}

}  // namespace
}  // namespace eng::test
