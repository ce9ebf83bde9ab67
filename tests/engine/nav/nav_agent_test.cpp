// Agents: attaching, walking round obstacles, stopping, warping, disabling and re-planning.
#include <gtest/gtest.h>

#include "tests/engine/nav/support.hpp"

namespace eng::test {
namespace {

// Gives each test a terrain with a navigation mesh. Tests place agents on it, step the runtime
// frame by frame and read back position, velocity and path state.
class NavAgentTest : public NavTest {
 protected:
  void SetUp() override {
    // The terrain goes in before the builder, so the mesh has ground to be built from.
    terrainSource();
    builder();
  }
  // Steps until the agent rests at its end, at most `seconds`; the time taken.
  float walk(NavAgent* a, float seconds) {
    float t = 0;
    while (t < seconds) {
      rt.step(kDt);
      t += kDt;
      // Both checks are needed: while a request is being planned the agent may have no path yet,
      // and that is not arrival. Running out of time is not reported as a failure, so callers
      // check the final position or status themselves.
      if (!a->planning() && !a->hasPath()) break;
    }
    return t;
  }
};

TEST_F(NavAgentTest, AttachesOnEnableAndWalksRoundAnObstacleToStopWithinItsStoppingDistance) {
  const Vec3 box(32, 1, 32), half(3, 1, 3);
  // obstacle() takes the full size, hence the doubling. The box covers 29..35 in x and z, right
  // across the straight line from (10, 32) to (54, 32).
  obstacle(box, half * 2.0f);
  NavAgent* a = agent({10, 0.3f, 32});
  a->stoppingDistance = 1.5f;
  ASSERT_TRUE(a->onMesh());
  EXPECT_NEAR(a->transform().position().y, 0.0f, 0.15f) << "set onto the mesh";
  const Vec3 goal(54, 0, 32);
  ASSERT_TRUE(a->setDestination(goal));
  // The request is only queued here; the path arrives during a later step.
  EXPECT_TRUE(a->planning());

  float t = 0, topSpeed = 0;
  bool entered = false;
  // The 30 s cap ends the loop for an agent that never arrives; the time check below then fails.
  while (t < 30 && (a->planning() || a->hasPath())) {
    rt.step(kDt);
    t += kDt;
    const Vec3 p = a->transform().position();
    // Height is ignored, and the flag stays set once any frame has the agent's centre inside the
    // box.
    entered |= std::abs(p.x - box.x) < half.x && std::abs(p.z - box.z) < half.z;
    topSpeed = std::max(topSpeed, math::magnitude(a->velocity()));
  }
  EXPECT_FALSE(entered) << "walked round, not through";
  // 44 m at 3.5 m/s is about 12.6 s, so 20 s leaves room for the detour and for speeding up and
  // slowing down.
  EXPECT_LT(t, 20.0f) << "44 m and a detour at 3.5 m/s";
  EXPECT_NEAR(topSpeed, a->speed, 0.01f);
  const float left = flatDistance(a->transform().position(), goal);
  EXPECT_LE(left, a->stoppingDistance + 0.05f);
  // With the check above, the agent must rest between 1.2 and 1.55 m from the goal.
  EXPECT_GT(left, a->stoppingDistance - 0.3f) << "it stops at the distance, not at the goal";
  EXPECT_EQ(a->velocity(), Vec3(0));
  EXPECT_EQ(a->pathStatus(), NavPathStatus::Complete);
  // Facing the way it walked last.
  EXPECT_GT(a->transform().forward().x, 0.9f);
}

TEST_F(NavAgentTest, StopZeroesVelocityAndHoldsUntilResumed) {
  NavAgent* a = agent({10, 0, 10});
  ASSERT_TRUE(a->setDestination({50, 0, 10}));
  steps(60);
  // Makes sure the agent is really moving, or the zero velocity after stop() would prove nothing.
  ASSERT_GT(math::magnitude(a->velocity()), 1.0f);
  a->stop();
  EXPECT_TRUE(a->isStopped());
  EXPECT_EQ(a->velocity(), Vec3(0));
  const Vec3 held = a->transform().position();
  steps(30);
  // Exact equality: a stopped agent may not drift at all.
  EXPECT_EQ(a->transform().position(), held);
  EXPECT_TRUE(a->hasPath()) << "the path is kept";
  a->resume();
  steps(30);
  // resume() is enough to go on along the kept path; no new destination is set.
  EXPECT_GT(a->transform().position().x, held.x + 0.5f);
}

TEST_F(NavAgentTest, SpeedZeroAndZeroVelocityHaltsLikeTheGameStopsAnAgent) {
  NavAgent* a = agent({10, 0, 10});
  ASSERT_TRUE(a->setDestination({50, 0, 10}));
  steps(60);
  // Halts without stop(): the speed limit goes to 0 and the current velocity is cleared, after
  // which ten frames may not move the agent.
  a->speed = 0;
  a->setVelocity(Vec3(0));
  const Vec3 held = a->transform().position();
  steps(10);
  EXPECT_EQ(a->transform().position(), held);
  EXPECT_LT(math::sqrMagnitude(a->velocity()), 0.1f);
}

TEST_F(NavAgentTest, WarpMovesOntoTheMeshAndRefusesPlacesAwayFromIt) {
  NavAgent* a = agent({10, 0, 10});
  // Set before the warp, which adds it to the height of the mesh point.
  a->baseOffset = 0.9f;
  ASSERT_TRUE(a->warp({40, 0.4f, 20}));
  const Vec3 p = a->transform().position();
  EXPECT_NEAR(p.x, 40, 1e-3f);
  EXPECT_NEAR(p.z, 20, 1e-3f);
  EXPECT_NEAR(p.y, 0.9f, 0.15f) << "the mesh point raised by the base offset";
  // 20 m above the ground is too far from the mesh; the refusal must leave the agent where it was.
  EXPECT_FALSE(a->warp({40, 20, 20}));
  EXPECT_EQ(a->transform().position(), p);
  a->setEnabled(false);
  // This point is on open ground, so the refusal comes from the agent being disabled.
  EXPECT_FALSE(a->warp({30, 0, 30}));
}

TEST_F(NavAgentTest, DisablingLeavesTheObjectWhereItStandsAndDestinationsAreRefusedOnce) {
  NavAgent* a = agent({10, 0, 10});
  ASSERT_TRUE(a->setDestination({50, 0, 10}));
  steps(40);
  a->setEnabled(false);
  const Vec3 held = a->transform().position();
  steps(30);
  EXPECT_EQ(a->transform().position(), held);
  EXPECT_FALSE(a->hasPath());
  EXPECT_FALSE(a->onMesh());
  EXPECT_EQ(a->velocity(), Vec3(0));
  // Cleared so that the count below covers just the two refusals that follow; the second one must
  // not be logged again.
  logs.clear();
  EXPECT_FALSE(a->setDestination({20, 0, 20}));
  EXPECT_FALSE(a->setDestination({20, 0, 20}));
  EXPECT_EQ(logs.count("NavAgent on \"Agent\": destination refused, the agent is disabled"), 1);
  // Enabled again it attaches where it stands and walks on request.
  a->setEnabled(true);
  EXPECT_TRUE(a->onMesh());
  EXPECT_EQ(a->transform().position().x, held.x);
  EXPECT_TRUE(a->setDestination({20, 0, 20}));
}

TEST_F(NavAgentTest, AnAgentOffTheMeshStaysOffAndRefusesDestinations) {
  // 6 m up is too far from the mesh to attach, and the agent is not pulled down to it.
  NavAgent* a = agent({10, 6, 10}, "Flyer");
  EXPECT_FALSE(a->onMesh());
  EXPECT_EQ(a->transform().position(), Vec3(10, 6, 10));
  EXPECT_FALSE(a->setDestination({20, 0, 20}));
  EXPECT_TRUE(logs.contains(LogLevel::Warning,
                            "NavAgent on \"Flyer\": destination refused, the agent is not on the navigation mesh"));
  NavAgent* b = agent({10, 0, 10});
  // This agent stands on the mesh, so the refusal is due to the destination.
  EXPECT_FALSE(b->setDestination({20, 30, 20})) << "no mesh near the destination";
  steps(5);
  EXPECT_EQ(a->transform().position(), Vec3(10, 6, 10));
  ASSERT_TRUE(a->warp({10, 0, 10}));
  EXPECT_TRUE(a->onMesh());
}

TEST_F(NavAgentTest, AnUnreachableDestinationWalksToTheNearestReachablePoint) {
  boxSource("Island", {75, 1.5f, 32}, {10, 1, 10});
  // Takes the island into the mesh before the agent is created. The island starts at x = 70 and
  // the terrain ends at 64, so nothing joins them.
  rt.findObjectOfType<NavBuilder>()->rebuild();
  NavAgent* a = agent({50, 0, 32});
  ASSERT_TRUE(a->setDestination({75, 2, 32}));
  walk(a, 20);
  EXPECT_EQ(a->pathStatus(), NavPathStatus::Partial);
  // The terrain's edge at 64 less an agent radius of 0.5.
  EXPECT_NEAR(a->transform().position().x, 63.5f, 0.3f);
}

TEST_F(NavAgentTest, AnObstacleDroppedOnThePathMakesTheAgentRePlanRoundIt) {
  NavAgent* a = agent({10, 0, 32});
  ASSERT_TRUE(a->setDestination({54, 0, 32}));
  steps(60);  // under way along z = 32
  const Vec3 box(32, 1, 32), half(3, 1, 3);
  // The agent already holds a path through this spot. No destination is set again, so the detour
  // has to come from its own re-planning.
  obstacle(box, half * 2.0f);
  bool entered = false;
  for (float t = 0; t < 30 && (a->planning() || a->hasPath()); t += kDt) {
    rt.step(kDt);
    const Vec3 p = a->transform().position();
    entered |= std::abs(p.x - box.x) < half.x && std::abs(p.z - box.z) < half.z;
  }
  EXPECT_FALSE(entered);
  EXPECT_LT(flatDistance(a->transform().position(), {54, 0, 32}), 0.05f);
}

TEST_F(NavAgentTest, ARebuildReattachesWalkingAgentsAndTheyArrive) {
  NavAgent* a = agent({10, 0, 10});
  ASSERT_TRUE(a->setDestination({50, 0, 50}));
  steps(60);
  Object& b = rt.findObjectOfType<NavBuilder>()->object();
  b.setActive(false);
  b.setActive(true);  // the game's rebake: off and on in one go
  // The destination was set before the rebuild and must survive it.
  walk(a, 30);
  EXPECT_TRUE(a->onMesh());
  EXPECT_LT(flatDistance(a->transform().position(), {50, 0, 50}), 0.05f);
  // One build from the set-up and one from switching the builder back on.
  EXPECT_EQ(nav().stats().builds, 2);
}

TEST_F(NavAgentTest, AnObjectMovedFromOutsideIsFollowed) {
  NavAgent* a = agent({10, 0, 10});
  steps(1);
  // Writes the transform directly instead of calling warp(); the next step has to notice the jump
  // and move the agent's mesh position along.
  a->transform().setPosition({30, 0, 30});
  steps(1);
  EXPECT_TRUE(a->onMesh());
  EXPECT_NEAR(a->meshPosition().x, 30, 1e-3f);
  ASSERT_TRUE(a->setDestination({30, 0, 40}));
  walk(a, 10);
  EXPECT_LT(flatDistance(a->transform().position(), {30, 0, 40}), 0.05f);
}

}  // namespace
}  // namespace eng::test
