// The AI plane's search, its states (attack runs, climb-out, break-away, cruise break-off, leash and chase
// fail-safe), its aim point, the avoidance of other planes and the banking of its model.
#include <gtest/gtest.h>

#include <cmath>

#include "core/faction_controller.hpp"
#include "tests/units/plane_fixture.hpp"
#include "units/spatial_index.hpp"

namespace game {
namespace {

using namespace testing_plane;

// In the tests that set this mode the target is assigned by hand and the state, steering and
// fail-safe methods are called directly with chosen values. Tests that leave it out let the
// world's steps drive the plane.
constexpr auto kBuilding = GlobalEnums::GameMode::Building;

// Places a point around a plane that stands at the origin facing +z, with positive angles to its
// right. The distance is horizontal and the height does not change it: 45 degrees at 80 m gives x
// and z of about 56.6 each.
eng::Vec3 at(float degreesOffNose, float distance, float height) {
  const float r = degreesOffNose * 3.14159265f / 180.0f;
  return eng::Vec3{distance * std::sin(r), height, distance * std::cos(r)};
}

// Sets the two fields that belong together. The attack window, the climb-out and the aim point all
// depend on whether the target is a plane, so a target without its matching flag would be handled
// by the wrong rules.
void aimAt(SoldierWW1_Plane& p, Target& t) {
  p._TargetEnemy = &t;
  p._TargetIsPlane = t._IsPlane;
}

// --- Target search ------------------------------------------------------------------------------------------------

TEST(PlaneSearch, TakesTheNearestLivingEnemyOfAnyKindAndNeverLetsGoOnBothRoads) {
  // Both lookups, through the grid and by walking the list, must give the same answers for the
  // same set of units.
  for (bool grid : {true, false}) {
    SCOPED_TRACE(grid ? "grid" : "plain walk");
    SpatialIndexSettings::enabled = grid;
    PlaneOptions o;
    o.planes = {{"Fighter", Faction::Ally, {0, 60, 0}}};
    for (int i = 0; i < 10; ++i)  // enough entries for the grid to be used
      o.targets.push_back({"Far " + std::to_string(i), Faction::Enemy, {0, 0, 300.0f + 10 * static_cast<float>(i)}});
    // Seen from the fighter at 60 m height, three decoys are nearer than the right answer: the
    // dead unit at 10 m, the friend at 12 m and the wreck at 20 m. The enemy plane is 150 m away
    // and the first of the far ground units about 306 m, so a missing filter would show up as a
    // wrong pick.
    o.targets.push_back({"Wreck", Faction::Enemy, {0, 60, 20}, true});
    o.targets.push_back({"Dead", Faction::Enemy, {0, 50, 0}});
    o.targets.push_back({"Their plane", Faction::Enemy, {0, 60, 150}, true});
    o.targets.push_back({"Own", Faction::Ally, {0, 60, 12}});
    PlaneWorld w(o);
    w.begin();
    w.target("Wreck")->_IsDestroyedPlane = true;
    w.target("Dead")->_IsAlive = false;
    SoldierWW1_Plane* p = w.plane("Fighter");
    p->FindNearestEnemy();
    EXPECT_EQ(p->_TargetEnemy.get(), w.target("Their plane"));
    EXPECT_TRUE(p->_TargetIsPlane);
    EXPECT_FLOAT_EQ(p->_NearestEnemyDistance,
                    eng::math::distance(p->transform().position(), w.target("Their plane")->transform().position()));
    // Once the plane is gone from the list, the next nearest, a ground unit, is taken.
    w.enemy()->UnregisterSoldier(w.target("Their plane"));
    // The type flag has to follow the new target, so it falls back to false together with the
    // switch to a ground unit.
    p->FindNearestEnemy();
    EXPECT_EQ(p->_TargetEnemy.get(), w.target("Far 0"));
    EXPECT_FALSE(p->_TargetIsPlane);
    // A search that finds nobody keeps the target it has.
    for (int i = 0; i < 10; ++i) w.target("Far " + std::to_string(i))->_IsAlive = false;
    p->FindNearestEnemy();
    // The kept target is one that has just died; only the result of the search itself,
    // _NearestEnemySoldier, becomes null. Code that uses _TargetEnemy therefore can't take it as
    // proof of a living target.
    EXPECT_EQ(p->_TargetEnemy.get(), w.target("Far 0"));
    EXPECT_EQ(p->_NearestEnemySoldier.get(), nullptr);
  }
  // The switch is global and the loop leaves it off, so it is put back for the tests that run
  // afterwards.
  SpatialIndexSettings::enabled = true;
}

// --- Attack runs ----------------------------------------------------------------------------------------------

TEST(PlaneStates, AnAttackRunStartsInsideItsWindowAndConeOnly) {
  // A run needs a horizontal distance above 55 m and below 110 m for a ground target, with both
  // limits themselves excluded. A plane may be attacked from closer, as the 50 m row shows. The
  // cone's edge lies between 40 and 45 degrees off the nose for both kinds.
  struct Case {
    const char* name;
    bool plane;
    float distance, offNose;
    bool attacks;
  };
  const Case cases[] = {{"ground, 50 m", false, 50, 0, false},   {"ground, 55 m", false, 55, 0, false},
                        {"ground, 60 m", false, 60, 0, true},    {"ground, 109 m", false, 109, 0, true},
                        {"ground, 110 m", false, 110, 0, false}, {"plane, 50 m", true, 50, 0, true},
                        {"plane, 110 m", true, 110, 0, false},   {"ground, 45 degrees off", false, 80, 45, false},
                        {"ground, 40 degrees off", false, 80, 40, true}, {"plane, 45 degrees off", true, 80, 45, false},
                        {"plane, 40 degrees off", true, 80, 40, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlaneOptions o;
    o.mode = kBuilding;
    o.planes = {{"Fighter"}};
    o.targets = {{"Foe", Faction::Enemy, at(c.offNose, c.distance, c.plane ? 60.0f : 0.0f), c.plane}};
    PlaneWorld w(o);
    w.begin();
    SoldierWW1_Plane* p = w.plane("Fighter");
    aimAt(*p, *w.target("Foe"));
    // One call decides: the plane begins in Cruise and the state machine gets the horizontal
    // distance, so the 60 m of height between plane and ground target does not push it out of the
    // window.
    p->UpdateStateMachine(p->GetDistanceToTarget2D());
    EXPECT_EQ(p->_State, c.attacks ? PlaneState::AttackRun : PlaneState::Cruise);
    EXPECT_EQ(p->_IsAttacking, c.attacks);
    // The turning speed belongs to the state: 0.8 during a run and 0.15 while cruising.
    EXPECT_FLOAT_EQ(p->_ActualLerpingSpeed, c.attacks ? 0.8f : 0.15f);
  }
}

TEST(PlaneStates, AnAttackRunClimbsOutWhenTooLowOverAGroundTargetOrWhenTheProbeMeetsAnObstacle) {
  // The rows enclose the height limit from both sides, 17.4 m climbing at once and 17.6 m staying.
  // At 5 m a plane target shows that the limit applies to ground targets only. The last row flies
  // high enough, so only the probe can end its run.
  struct Case {
    const char* name;
    float height;
    bool obstacle, plane;
    // The probe's first look falls on frame 36 because 0.55 s times 64 is 35.2, rounded up to a
    // whole frame.
    int framesToClimb;  // -1: stays in the run
  };
  // The probe looks every 0.55 s: at the 36th frame of 1/64 s.
  const Case cases[] = {{"17.4 m over a ground target", 17.4f, false, false, 1},
                        {"17.6 m over a ground target", 17.6f, false, false, -1},
                        {"low over a plane", 5, false, true, -1},
                        {"obstacle ahead", 60, true, false, 36}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlaneOptions o;
    o.mode = kBuilding;
    o.planes = {{"Fighter", Faction::Ally, {0, c.height, 0}}};
    o.targets = {{"Foe", Faction::Enemy, {0, 0, 30}, c.plane}};  // inside 55 m: no new run starts
    if (c.obstacle)
      o.extra = [](eng::CreationBatch& batch, std::map<std::string, eng::Ref<eng::Object>>&) {
        eng::Object* hill = batch.createObject("Hill");
        // The box is 4 m deep, so its near face is at z 33, and it spans heights 50 to 70 around
        // the plane's 60.
        hill->transform().setPosition({0, 60, 35});
        hill->addComponent<eng::BoxCollider>()->setSize({20, 20, 4});
      };
    PlaneWorld w(o);
    w.begin();
    SoldierWW1_Plane* p = w.plane("Fighter");
    aimAt(*p, *w.target("Foe"));
    p->SwitchState(PlaneState::AttackRun);
    // The lock is set by hand before the run to show which kind of climb-out clears it.
    p->_AvoidingLock = true;
    int climbedAt = -1;
    // The hundred frames cover about 1.56 s, enough for two looks of the probe; climbedAt stays -1
    // when the run survives them.
    for (int frame = 1; frame <= 100 && climbedAt < 0; ++frame) {
      w.step();
      p->UpdateStateMachine(p->GetDistanceToTarget2D());
      if (p->_State == PlaneState::ClimbOut) climbedAt = frame;
    }
    EXPECT_EQ(climbedAt, c.framesToClimb);
    if (c.framesToClimb > 0) {
      EXPECT_TRUE(p->_IsGoingUpAfterAttack);
      EXPECT_FALSE(p->_IsShooting);
      EXPECT_FLOAT_EQ(p->_ActualLerpingSpeed, 1.9f);
    }
    // A climb-out caused by low height leaves the avoidance lock as it was.
    EXPECT_EQ(p->_AvoidingLock, !c.obstacle);  // an obstacle also ends an avoidance turn
  }
}

TEST(PlaneStates, AClimbOutEndsAtCruiseHeightInABreakAwayThatEndsBeyondTheExitDistance) {
  PlaneOptions o;
  o.planes = {{"Fighter", Faction::Ally, {0, 20, 0}}};
  o.targets = {{"Foe", Faction::Enemy, {0, 0, 200}}};
  PlaneWorld w(o);
  w.begin();
  SoldierWW1_Plane* p = w.plane("Fighter");
  // Start-up draws this height at random, so it is fixed afterwards to make the end of the climb
  // predictable.
  p->_NormalFlyHeight = 60;
  p->_MaxDistanceFromStart = 5000;  // the wide turn of the break-away stays on its leash
  p->SwitchState(PlaneState::ClimbOut);
  // stepUntil gives a positive frame count when the condition came true within the limit, here ten
  // seconds of 64 frames. Without the assertion the later checks would run against a plane still
  // climbing.
  ASSERT_GT(w.stepUntil([&] { return p->_State != PlaneState::ClimbOut; }, 64 * 10), 0);
  EXPECT_EQ(p->_State, PlaneState::BreakOff);
  EXPECT_TRUE(p->_HaveBreak);
  EXPECT_GT(p->transform().position().y, 59);
  const eng::Vec3 foe = w.target("Foe")->transform().position();
  ASSERT_GT(w.stepUntil([&] { return p->_State != PlaneState::BreakOff; }, 64 * 40), 0);
  EXPECT_EQ(p->_State, PlaneState::Cruise);
  EXPECT_FALSE(p->_HaveBreak);
  const eng::Vec3 here = p->transform().position();
  // Measured on the ground plane from the target. The one metre band proves that the break ends on
  // the first frames beyond 600 m and not some time later.
  EXPECT_GT(std::hypot(here.x - foe.x, here.z - foe.z), 600);
  EXPECT_LT(std::hypot(here.x - foe.x, here.z - foe.z), 601);
}

TEST(PlaneStates, ThirtyFiveSecondsOfCruisingBreakOffAndWithoutATargetTheBreakIsUndoneAtOnce) {
  // With a target the break lasts, while without one the same call goes into the break and out
  // again, so only Cruise can be observed. The cruising timer is reset on both paths, which keeps
  // the plane from trying again on every following frame.
  for (bool withTarget : {true, false}) {
    SCOPED_TRACE(withTarget ? "target 300 m ahead" : "no target");
    PlaneOptions o;
    o.planes = {{"Fighter"}};
    if (withTarget) o.targets = {{"Foe", Faction::Enemy, {0, 0, 300}}};
    PlaneWorld w(o);
    w.begin();
    SoldierWW1_Plane* p = w.plane("Fighter");
    // One frame of 1/64 s, about 0.0156 s, brings 34.99 to just over 35.
    p->_CruisingTime = 34.99f;
    p->UpdateBehavior();
    EXPECT_EQ(p->_State, withTarget ? PlaneState::BreakOff : PlaneState::Cruise);
    EXPECT_EQ(p->_HaveBreak, withTarget);
    EXPECT_FLOAT_EQ(p->_CruisingTime, 0);
  }
}

TEST(PlaneStates, BeyondTheLeashThePlaneTurnsHomeAndForgetsItsTargetOnArrival) {
  PlaneOptions o;
  o.planes = {{"Fighter"}};
  // At 3000 m the target lies far outside the 600 m leash, so chasing it is bound to lead the
  // plane over the limit.
  o.targets = {{"Foe", Faction::Enemy, {0, 0, 3000}}};
  PlaneWorld w(o);
  w.begin();
  SoldierWW1_Plane* p = w.plane("Fighter");
  ASSERT_EQ(p->_TargetEnemy.get(), w.target("Foe"));
  ASSERT_GT(w.stepUntil([&] { return p->_State == PlaneState::ReturnToStart; }, 64 * 30), 0);
  EXPECT_GT(p->DistanceFromStart2D(), 600);
  EXPECT_LT(p->DistanceFromStart2D(), 601);
  EXPECT_FLOAT_EQ(p->_ActualLerpingSpeed, 0.35f);
  ASSERT_GT(w.stepUntil([&] { return p->_State != PlaneState::ReturnToStart; }, 64 * 90), 0);
  EXPECT_EQ(p->_State, PlaneState::Cruise);
  // Arrival means coming within 120 m of the start, not reaching the point itself. The target is
  // dropped at that moment although it still lives, otherwise the plane would set off after it
  // again.
  EXPECT_LT(p->DistanceFromStart2D(), 120);
  EXPECT_EQ(p->_TargetEnemy.get(), nullptr);
  EXPECT_FALSE(p->_TargetIsPlane);
}

TEST(PlaneStates, AChaseOfAPlaneThatStaysAtOneDistanceBreaksOffAfterEightSeconds) {
  struct Case {
    const char* name;
    bool forceReturn;
    // Less than 4 m of change per two-second check counts as a stall and 4 m counts as progress,
    // so 3.5 and 4 sit on either side of the limit.
    float step;  // change of distance every 2 s
    PlaneState expected;
  };
  const Case cases[] = {{"stalled", false, 3.5f, PlaneState::BreakOff},
                        {"stalled, forced home", true, 3.5f, PlaneState::ReturnToStart},
                        {"closing 4 m every 2 s", false, 4, PlaneState::Cruise}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlaneOptions o;
    o.mode = kBuilding;
    o.planes = {{"Fighter"}};
    o.targets = {{"Their plane", Faction::Enemy, {0, 60, 300}, true}};
    PlaneWorld w(o);
    w.begin();
    SoldierWW1_Plane* p = w.plane("Fighter");
    // This option only picks where a stalled chase ends: on the way home instead of in a
    // break-away.
    p->_PlaneChaseForceReturnToStart = c.forceReturn;
    aimAt(*p, *w.target("Their plane"));
    int frame = 0;
    for (; frame < 64 * 12 && p->_State == PlaneState::Cruise; ++frame) {
      w.step();
      // Stalled: to and fro within 4 m; closing: 4 m nearer every 2 s.
      const int period = frame / 128;
      // Stalled, the distances run 300, 303.5, 300 and so on; closing, they run 300, 296, 292.
      // They are handed straight to the fail-safe, so where the two planes really are does not
      // matter.
      const float d = c.step < 4 ? 300 + static_cast<float>(period % 2) * c.step : 300 - static_cast<float>(period) * c.step;
      p->UpdatePlaneChaseFailSafe(d);
    }
    EXPECT_EQ(p->_State, c.expected);
    if (c.expected != PlaneState::Cruise) {
      // The counter rises after each pass, so it equals the number of calls made: 513, one more
      // than the 512 frames that make up exactly 8 s.
      EXPECT_EQ(frame, 8 * 64 + 1);  // more than 8 s
      EXPECT_TRUE(p->_HaveBreak);
      EXPECT_FLOAT_EQ(p->_PlaneChaseTimer, 0);
      // Here -1 means that no distance has been noted yet. Timer and distance are cleared together
      // so that the next chase is judged afresh.
      EXPECT_FLOAT_EQ(p->_LastPlaneDistance, -1);
    }
  }
}

// --- Aim point ------------------------------------------------------------------------------------------------

TEST(PlaneSteering, LeadPursuitAimsAlongTheTargetPlanesForwardClampedAtCruiseOrJustAboveItInARun) {
  // The expected leads fit half the distance held between 20 and 120 m: 30 m would give 15 and is
  // raised to 20, 100 m gives 50, and 400 m would give 200 and is cut to 120.
  struct Case {
    float distance;
    bool run;
    float lead;
  };
  const Case cases[] = {{30, false, 20}, {100, false, 50}, {400, false, 120}, {100, true, 50}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.distance) + (c.run ? " m, attack run" : " m"));
    PlaneOptions o;
    o.mode = kBuilding;
    o.planes = {{"Fighter"}};
    // Because the target flies toward +x, straight across the line of sight, the lead appears in x
    // alone and z keeps the plain distance.
    o.targets = {{"Their plane", Faction::Enemy, {0, 40, c.distance}, true, 90}};  // flying toward +x
    PlaneWorld w(o);
    w.begin();
    SoldierWW1_Plane* p = w.plane("Fighter");
    p->_NormalFlyHeight = 70;
    aimAt(*p, *w.target("Their plane"));
    if (c.run) p->SwitchState(PlaneState::AttackRun);
    p->UpdateSteering(p->GetDistanceToTarget2D());
    EXPECT_NEAR(p->_TargetPosition.x, c.lead, 1e-3f);
    EXPECT_NEAR(p->_TargetPosition.z, c.distance, 1e-3f);
    // While cruising the aim stays at the plane's own height of 70 although the target is at 40.
    // In a run it goes to the target's height plus 1.5 m.
    EXPECT_FLOAT_EQ(p->_TargetPosition.y, c.run ? 41.5f : 70);
    // Steering is also what asks for a burst: the shooting flag goes up during a run and stays
    // down otherwise.
    EXPECT_EQ(p->_IsShooting, c.run);
  }
}

// --- Avoidance ----------------------------------------------------------------------------------------------------

TEST(PlaneAvoidance, TwoPlanesWhoseVolumesMeetTurnApartUntilTheVolumesPart) {
  PlaneOptions o;
  // Thirty metres between the planes is close enough for their avoidance volumes to overlap from
  // the start.
  o.planes = {{"Left", Faction::Ally, {-15, 60, 0}}, {"Right", Faction::Ally, {15, 60, 0}}};
  o.targets = {{"Foe", Faction::Enemy, {0, 0, 500}}};
  PlaneWorld w(o);
  w.begin();
  // Hidden until the battle starts, and known to the hub.
  EXPECT_FALSE(w.object("Left Avoidance")->activeSelf());
  EXPECT_EQ(w.hub()->_PlanePathTriggers.size(), 2u);
  SoldierWW1_Plane* left = w.plane("Left");
  SoldierWW1_Plane* right = w.plane("Right");
  // Until the volumes are activated they can't meet, so the locks can only appear after this call.
  w.modes()->ActivatePlaneAvoidingTriggers();
  ASSERT_GT(w.stepUntil([&] { return left->_AvoidingLock && right->_AvoidingLock; }, 8), 0);
  EXPECT_FALSE(left->_AvoidingToRight);  // the other plane is on its right
  EXPECT_TRUE(right->_AvoidingToRight);
  const int frames = w.stepUntil([&] { return !left->_AvoidingLock; }, 64 * 4);
  ASSERT_GT(frames, 0);
  EXPECT_FALSE(right->_AvoidingLock);
  // A timer under 4 s shows that the parting of the volumes released the lock and not the time
  // limit.
  EXPECT_LT(left->_AvoidingLockTimer, 4);
  EXPECT_GT(eng::math::distance(left->transform().position(), right->transform().position()), 40);
  EXPECT_LT(PlaneWorld::yawOf(left->object()), 0);  // turned apart
  EXPECT_GT(PlaneWorld::yawOf(right->object()), 0);
}

TEST(PlaneAvoidance, AVolumeThatStartsDuringTheFightIsShownAtOnceAndListedOnce) {
  PlaneOptions o;
  o.planes = {{"Fighter"}};
  o.extra = [](eng::CreationBatch&, std::map<std::string, eng::Ref<eng::Object>>& objects) {
    GameController* hub = objects["GameController"]->getComponent<GameController>();
    hub->_BattleStarted = true;
    // The volume is registered by hand here as well as by its own start, so a list of one entry
    // proves that a repeated registration is ignored.
    hub->RegisterPlanePathTrigger(objects["Fighter Avoidance"]->getComponent<PlanePathTrigger>());
  };
  PlaneWorld w(o);
  w.begin();
  EXPECT_TRUE(w.object("Fighter Avoidance")->activeSelf());
  EXPECT_EQ(w.hub()->_PlanePathTriggers.size(), 1u);
  // A plane that goes takes its volume off the list.
  eng::destroy(w.object("Fighter"));
  // The list is read only after a step, which lets the destruction take effect.
  w.step();
  EXPECT_TRUE(w.hub()->_PlanePathTriggers.empty());
}

TEST(PlaneAvoidance, ALockWithoutAnExitEndsAfterFourSeconds) {
  PlaneOptions o;
  o.planes = {{"Fighter"}};
  o.targets = {{"Foe", Faction::Enemy, {0, 0, 500}}};
  PlaneWorld w(o);
  w.begin();
  SoldierWW1_Plane* p = w.plane("Fighter");
  // With no other volume present nothing can report a parting, so the time limit is the only way
  // out of this lock.
  p->_AvoidingLock = true;
  p->_AvoidingToRight = true;
  w.step(64);
  EXPECT_GT(PlaneWorld::yawOf(p->object()), 50);  // a right turn at 60 to 75 degrees a second
  EXPECT_LT(PlaneWorld::yawOf(p->object()), 76);
  const int frames = w.stepUntil([&] { return !p->_AvoidingLock; }, 64 * 5);
  // One second has already passed in the 64 frames above, so three more make up the four.
  EXPECT_EQ(frames, 3 * 64);
  EXPECT_FLOAT_EQ(p->_AvoidingLockTimer, 0);
}

// --- Bank ------------------------------------------------------------------------------------------------------

TEST(PlaneBank, WithoutTurbulenceARightTurnBanksByANegativeRollUpToTheLimit) {
  // The bank is a tenth of the turning rate with the sign reversed, limited to 45 degrees: 192
  // degrees a second gives -19.2, 450 reaches the limit exactly and 900 would give -90 but stays
  // at -45.
  struct Case {
    float degreesPerSecond;
    float bank;
  };
  const Case cases[] = {{0, 0}, {192, -19.2f}, {-192, 19.2f}, {450, -45}, {900, -45}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.degreesPerSecond);
    PlaneOptions o;
    o.mode = kBuilding;
    o.planes = {{"Fighter"}};
    o.extra = [](eng::CreationBatch&, std::map<std::string, eng::Ref<eng::Object>>& objects) {
      // Turbulence would add its own sway to the roll, so it is switched off before the plane
      // starts.
      objects["Fighter"]->getComponent<SoldierWW1_Plane>()->_TurbulenceAngle = 0;
    };
    PlaneWorld w(o);
    w.begin();
    SoldierWW1_Plane* p = w.plane("Fighter");
    float furthest = 0;
    for (int frame = 0; frame < 64 * 3; ++frame) {
      // The plane is turned from outside at a steady rate, 3 degrees a frame for the 192 row, and
      // the bank has to be derived from that motion.
      p->transform().rotate(eng::math::kUp, c.degreesPerSecond * PlaneWorld::kDt, eng::Space::World);
      w.step();
      furthest = std::max(furthest, std::fabs(p->_CurrentBank));
    }
    EXPECT_NEAR(p->_CurrentBank, c.bank, 0.05f);
    // The roll must approach its final value without overshooting on the way, which the last frame
    // alone would not reveal.
    EXPECT_LE(furthest, std::fabs(c.bank) + 0.05f);
    const eng::Vec3 roll = eng::math::eulerAngles(p->_VisualRoot->transform().localRotation());
    // The computed bank must really reach the model. Euler angles may come back as 340.8 for
    // -19.2, hence the conversion to a signed value.
    EXPECT_NEAR(PlaneWorld::signedDegrees(roll.z), c.bank, 0.05f);
    EXPECT_LE(std::fabs(PlaneWorld::signedDegrees(roll.x)), 1.5f);  // the small pitch noise stays
  }
}

}  // namespace
}  // namespace game
