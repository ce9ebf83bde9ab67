// A field gun's crew member: what each crew state asks of it, the walks to its posts, the loader's turn, the
// trail walk while the gun turns, following the player's gun, the falling death, the ground component,
// the refused and obeyed commands, and the way back onto the mesh before defending.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/base/log.hpp"
#include "tests/units/crew_fixture.hpp"

namespace game {
namespace {

using namespace testing_crew;
using Command = GlobalEnums::Command;

// The same four names as the bools in the fixture's serving graph; a name missing here would go
// unnoticed by servingBool.
const char* const kServingBools[] = {"walking", "crouching", "crouchingwalk", "crouchingwalkback"};

// The one serving bool that is on ("" for none; "several" when more than one is).
std::string servingBool(SoldierWW1_ArtilleryCrew& m) {
  std::string on;
  // The first bool found gives its name and a second turns the result into "several", which a
  // third leaves as it is. Walking and crouching both on therefore gives "several" and matches no
  // expected name.
  for (const char* b : kServingBools)
    if (m._Animator->getBool(b)) on = on.empty() ? b : "several";
  return on;
}

// In degrees. Angles wrap, so callers compare the result through deltaAngle, where 359.9 and 0 are
// 0.1 apart.
float yawOf(const eng::Quat& q) { return eng::math::eulerAngles(q).y; }

float horizontalDistance(const eng::Vec3& a, const eng::Vec3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

// Compares addresses without reading the unit, so the falling test can ask about a member whose
// component may already be freed.
bool listed(const FactionController& side, const SoldierWW1* unit) {
  for (const eng::Ref<SoldierWW1>& s : side._FactionSoldiersWW1)
    if (s.get() == unit) return true;
  return false;
}

// Like listed, this looks at the address alone, and a handle whose member is gone simply does not
// match.
bool inCrew(const ArtilleryUnit& gun, const SoldierWW1_ArtilleryCrew* m) {
  return std::any_of(gun.crewMembers.begin(), gun.crewMembers.end(),
                     [m](const eng::Ref<SoldierWW1_ArtilleryCrew>& r) { return r.get() == m; });
}

// --- Crew states --------------------------------------------------------------------------------------------

TEST(ArtilleryCrew, EachCrewStateSetsItsAnimationPostFlagRifleControllerAndAgent) {
  CrewWorld w({{"A", {5, 0, 5}}});
  w.begin();
  SoldierWW1_ArtilleryCrew& m = *w.member("A");
  ASSERT_EQ(m.crewState(), CrewState::Idle);
  // What must hold right after the change to `state`. The loop runs no frame between setting a
  // state and reading the results, so they have to be in place when SetCrewState returns.
  struct Row {
    CrewState state;
    const char* bools;
    bool inPosition;
    bool rifle;
    bool combat;
    bool agent;
  };
  // In this order each change leaves the one before, Defending included.
  const Row rows[] = {
      {CrewState::AtPosition, "crouching", true, false, false, true},
      {CrewState::MovingToAim, "walking", false, false, false, true},
      {CrewState::AtPosition, "crouching", true, false, false, true},
      {CrewState::Reloading, "crouching", true, false, false, true},
      {CrewState::MovingToReload, "walking", false, false, false, false},
      {CrewState::MovingFPS, "crouching", false, false, false, false},
      {CrewState::MovingToRotate, "walking", false, false, false, false},
      {CrewState::Defending, "", false, true, true, true},
      {CrewState::Idle, "", false, false, false, true},
      {CrewState::RecoveringToNavMesh, "walking", false, false, false, false},
      {CrewState::Defending, "", false, true, true, true},
      {CrewState::AtPosition, "crouching", true, false, false, true},
      {CrewState::Rotating, "crouching", true, false, false, true},  // stored; the animation stays
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(static_cast<int>(row.state));
    m.SetCrewState(row.state);
    EXPECT_EQ(m.crewState(), row.state);
    EXPECT_EQ(servingBool(m), row.bools);
    EXPECT_EQ(m.IsInPosition, row.inPosition);
    EXPECT_EQ(w.rifle("A")->activeSelf(), row.rifle);
    // Pointers are compared: the fixture hands out one shared graph for serving and one for
    // combat.
    EXPECT_EQ(m._Animator->controller(), row.combat ? testing_move::soldierGraph().get() : servingGraph().get());
    EXPECT_EQ(m._NavmeshAgent->enabled(), row.agent);
  }
  // The same state again changes nothing: the bool set by hand stays.
  m._Animator->setBool("walking", true);
  // Rotating is the last row, so the member is already in it. Going through the change again would
  // clear "walking".
  m.SetCrewState(CrewState::Rotating);
  EXPECT_TRUE(m._Animator->getBool("walking"));
}

TEST(ArtilleryCrew, AnAnimationTheAnimatorLacksIsWarnedOfAndLeavesEveryBoolOff) {
  CrewWorld w({{"A", {5, 0, 5}}});
  w.begin();
  SoldierWW1_ArtilleryCrew& m = *w.member("A");
  // Turns one bool on first; otherwise an empty result at the end would not show that the failed
  // call cleared anything.
  m.SetAnimation("crouchingwalk");
  ASSERT_EQ(servingBool(m), "crouchingwalk");
  // Has to exist before the call, since it is what catches the warning.
  eng::LogCapture log;
  m.SetAnimation("firing");
  EXPECT_TRUE(log.contains(eng::LogLevel::Warning, "Animator on A does not have a boolean parameter named 'firing'."));
  EXPECT_EQ(servingBool(m), "");
}

// --- Walking to the posts -------------------------------------------------------------------------------------

TEST(ArtilleryCrew, BeyondTwentyFiveMetresTheAgentWalksToTheAimPostThenTheMemberGoesStraight) {
  CrewWorld w({{"A", {-1, 0, 31}}});  // 30 m from its aim post
  w.begin();
  SoldierWW1_ArtilleryCrew& m = *w.member("A");
  eng::Object& post = *w.gunPost(crew_posts::kAimOfCrewIndex0);
  m.SetCrewState(CrewState::MovingToAim);
  // Half a second is enough to be under way but far too short to cover the first 5 m, so the agent
  // should still be leading.
  w.stepFor(0.5f);
  const eng::NavAgent& agent = *m._NavmeshAgent;
  EXPECT_TRUE(agent.enabled());
  EXPECT_FLOAT_EQ(agent.speed, SoldierWW1_ArtilleryCrew::kAgentWalkSpeed);
  EXPECT_LT(horizontalDistance(agent.destination(), post.transform().position()), 0.5f);
  EXPECT_LT(eng::math::distance(m.transform().position(), post.transform().position()), 30);

  // The agent being switched off marks the change from mesh walking to the straight walk. It is
  // due about 5 m into the 30 m.
  ASSERT_TRUE(w.stepUntil([&] { return !m._NavmeshAgent->enabled(); }, 64 * 5));
  EXPECT_LE(eng::math::distance(m.transform().position(), post.transform().position()), 25.1f);
  // The straight part is at most about 25 m; at 3.4 m/s that takes a little over seven seconds,
  // inside the ten allowed.
  ASSERT_TRUE(w.stepUntil([&] { return m.crewState() == CrewState::AtPosition; }, 64 * 10));
  EXPECT_LT(horizontalDistance(m.transform().position(), post.transform().position()), 0.25f);
  EXPECT_TRUE(m.IsInPosition);
}

// The wall fills z 4.75 to 5.25 across the member's line from z = 10 to the post at z = 1, so an
// agent's path would have to bend around it.
TEST(ArtilleryCrew, NearItsPostAMemberWalksStraightThroughAnObstacleAndTakesThePostsRotationExactly) {
  CrewWorld w({{"A", {-1, 0, 10}}}, [](CrewWorld& world) {
    eng::Object* wall = world.make("Wall");
    wall->transform().setPosition({-1, 1, 5});
    wall->addComponent<eng::BoxCollider>()->setSize({4, 2, 0.5f});
  });
  w.begin();
  SoldierWW1_ArtilleryCrew& m = *w.member("A");
  eng::Object& post = *w.gunPost(crew_posts::kAimOfCrewIndex0);
  // Turned away from the member's own facing, so that equal rotations at the end can't come about
  // by chance.
  post.transform().setRotation(eng::math::euler(0, 30, 0));
  m.SetCrewState(CrewState::MovingToAim);
  w.step();
  // 3.4 m/s over 1/64 s is about 0.053 m a frame, so the 8.75 m to be walked take about 165
  // frames.
  const float step = SoldierWW1_ArtilleryCrew::kPostWalkSpeed * MoveWorld::kDt;
  int frames = 1;
  while (m.crewState() == CrewState::MovingToAim && frames < 64 * 5) {
    const eng::Vec3 before = m.transform().position();
    w.step();
    ++frames;
    // The arriving frame is left out, as the member may stop in it before a full step is done.
    if (m.crewState() == CrewState::MovingToAim) {
      EXPECT_NEAR(horizontalDistance(before, m.transform().position()), step, 1e-3f);
    }
    EXPECT_FALSE(m._NavmeshAgent->enabled());
  }
  ASSERT_EQ(m.crewState(), CrewState::AtPosition);
  EXPECT_LT(m.transform().position().z, 4);  // through the wall
  EXPECT_EQ(m.transform().rotation(), post.transform().rotation());
  // 9 m less the 0.25 m it may stop short, at 3.4 m/s.
  EXPECT_NEAR(frames, std::ceil((9 - 0.25f) / step), 2);
}

// The member is 0.2 m beside the post, within the 0.25 m allowed, but about 2.01 m away when
// height is counted. Measured in three dimensions it would not arrive.
TEST(ArtilleryCrew, APostAboveOrBelowCountsAsReachedByHorizontalDistance) {
  for (const float height : {2.0f, -2.0f}) {
    SCOPED_TRACE(height);
    CrewWorld w({{"A", {-1.2f, 0, 1}}});  // 0.2 m beside its aim post
    w.begin();
    SoldierWW1_ArtilleryCrew& m = *w.member("A");
    eng::Object& post = *w.gunPost(crew_posts::kAimOfCrewIndex0);
    post.transform().setPosition({-1, height, 1});
    post.transform().setRotation(eng::math::euler(0, 200, 0));
    m.SetCrewState(CrewState::MovingToAim);
    w.step();
    EXPECT_EQ(m.crewState(), CrewState::AtPosition);
    EXPECT_EQ(m.transform().rotation(), post.transform().rotation());
    // Arriving takes over the rotation but not the height: the member stays near the ground and is
    // not lifted or sunk to the post.
    EXPECT_GT(std::fabs(m.transform().position().y - height), 1.5f);
  }
}

TEST(ArtilleryCrew, TheLoaderWalksToTheReloadPostAndTurnsThereUntilWithinFiveDegreesOfItsLevelForward) {
  // Three metres to the side of the reload post and facing it, so the walk needs no turn but the
  // loader ends up 90 degrees off the gun's forward.
  CrewWorld w({{"A", {3, 0, -2}, 0, Serves::AiGun, 270}});
  w.begin();
  SoldierWW1_ArtilleryCrew& m = *w.member("A");
  eng::Object& post = *w.gunPost(crew_posts::kReload);
  // A level member could come no nearer than 25 degrees to this full rotation, so comparing
  // against it would leave the loader turning for good.
  post.transform().setRotation(eng::math::euler(-25, 0, 0));  // tilted: only its level forward counts
  const eng::Quat level = eng::math::euler(0, 0, 0);
  m.SetCrewState(CrewState::MovingToReload);
  const eng::Vec3 start = m.transform().position();
  w.step();
  // The loader walks at 2 m/s, which is 0.03125 m in one frame, slower than the walk to an aim
  // post.
  EXPECT_NEAR(eng::math::distance(start, m.transform().position()), 2 * MoveWorld::kDt, 1e-4f);
  float lastAngle = 180;
  int frames = 0;
  while (m.crewState() == CrewState::MovingToReload && frames++ < 64 * 10) {
    // Read before the step, so after the loop it holds the angle from just before the last frame.
    // Together with the angle after it, this shows the state changing in the very frame the limit
    // is crossed.
    lastAngle = eng::math::angle(m.transform().rotation(), level);
    w.step();
    EXPECT_FALSE(m._NavmeshAgent->enabled());
  }
  ASSERT_EQ(m.crewState(), CrewState::Reloading);
  EXPECT_GE(lastAngle, SoldierWW1_ArtilleryCrew::kLoaderFacingWithin);
  EXPECT_LT(eng::math::angle(m.transform().rotation(), level), SoldierWW1_ArtilleryCrew::kLoaderFacingWithin);
  EXPECT_LE(horizontalDistance(m.transform().position(), post.transform().position()), 0.25f);
  EXPECT_EQ(servingBool(m), "crouching");
}

TEST(ArtilleryCrew, AtThePushPostTheAiGunsMemberStartsRotatingWhileThePlayersOnlyReportsInPosition) {
  // Each starts 3 m behind its own push post: the player's gun stands at x = 40, which puts its
  // post for crew index 1 at 41.2.
  CrewWorld w({{"Ai", {-1.2f, 0, -6}, 0, Serves::AiGun}, {"Player", {41.2f, 0, -6}, 1, Serves::PlayersGun}});
  w.begin();
  SoldierWW1_ArtilleryCrew& ai = *w.member("Ai");
  SoldierWW1_ArtilleryCrew& player = *w.member("Player");
  // Different angles for the two posts, so a member taking the wrong post's rotation is noticed.
  w.gunPost(crew_posts::kPushOfCrewIndex0)->transform().setRotation(eng::math::euler(0, 10, 0));
  w.playersPost(crew_posts::kPushOfCrewIndex1)->transform().setRotation(eng::math::euler(0, 20, 0));
  ai.SetCrewState(CrewState::MovingToRotate);
  player.SetCrewState(CrewState::MovingToRotate);
  ASSERT_TRUE(w.stepUntil([&] { return ai.crewState() == CrewState::Rotating; }, 64 * 3));
  EXPECT_EQ(ai.transform().rotation(), w.gunPost(crew_posts::kPushOfCrewIndex0)->transform().rotation());
  // The wait is on the flag, because the player's member stays in MovingToRotate after arriving
  // and a wait for Rotating would run out.
  ASSERT_TRUE(w.stepUntil([&] { return player.IsInPosition; }, 64 * 3));
  EXPECT_EQ(player.crewState(), CrewState::MovingToRotate);
  EXPECT_EQ(player.transform().rotation(), w.playersPost(crew_posts::kPushOfCrewIndex1)->transform().rotation());
}

TEST(ArtilleryCrew, WhileTheGunTurnsTheMemberWalksTheTrailAlongThePostsSideAxisTheWayTheGunTurns) {
  struct Row {
    float bearing;  // of the gun's target
    const char* bools;
    float yaw;  // facing reached
  };
  // The push post faces +Z, so its side axis is X: the trail walks toward -X for a positive turn.
  const Row rows[] = {{30, "crouchingwalk", 270}, {-30, "crouchingwalk", 90}, {0.5f, "crouching", 0}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.bearing);
    // The member starts at its push post facing 135 degrees, which is none of the expected
    // facings, so each row needs a real turn.
    CrewWorld w({{"A", {-1.2f, 0, -3}, 0, Serves::AiGun, 135}}, [&](CrewWorld& world) {
      // Bearing to a point 60 m out: 30 degrees gives x = 30 and z of about 52, to the right of
      // the gun's +Z.
      const float b = row.bearing * 3.14159265f / 180;
      eng::Object* o = world.make("Target");
      o->transform().setPosition({60 * std::sin(b), 0, 60 * std::cos(b)});
      o->addComponent<StillUnit>()->_Faction = Faction::Enemy;
    });
    w.begin();
    SoldierWW1_ArtilleryCrew& m = *w.member("A");
    // Set by hand because the fixture leaves the gun's component switched off.
    w.gun()->_TargetEnemy = w.component<StillUnit>("Target");
    EXPECT_NEAR(w.gun()->GetRotationSide(), row.bearing, 0.01f);
    m.SetCrewState(CrewState::Rotating);
    // Time for the whole turn, the longest being the 135 degrees from 135 to 270 or to 0.
    w.stepFor(3);
    EXPECT_EQ(servingBool(m), row.bools);
    EXPECT_NEAR(eng::math::deltaAngle(yawOf(m.transform().rotation()), row.yaw), 0, 0.5f);
    // The trail walk is an animation and a facing; the member itself must stay on its post.
    EXPECT_LT(horizontalDistance(m.transform().position(), w.gunPost(crew_posts::kPushOfCrewIndex0)->transform().position()),
              0.01f);
  }
}

TEST(ArtilleryCrew, FollowingThePlayersGunAMemberCrouchesWalksAlongWalksBackAndFlagsADropAhead) {
  CrewWorld w({{"A", {38.8f, 0, -3}, 0, Serves::PlayersGun}}, [](CrewWorld& world) {
    // Lower ground beyond the far edge of the battlefield, 6 m down.
    eng::Object* drop = world.make("Drop");
    drop->setLayer(eng::Layers::layer("Terrain"));
    // The box is 1 m thick, so its top lies at -6; along z it starts at 100, where the flat ground
    // ends.
    drop->transform().setPosition({0, -6.5f, 150});
    drop->addComponent<eng::BoxCollider>()->setSize({200, 1, 100});
  });
  w.begin();
  SoldierWW1_ArtilleryCrew& m = *w.member("A");
  eng::Object& gun = w.playersGun()->object();
  m.SetCrewState(CrewState::MovingFPS);
  w.stepFor(0.25f);
  EXPECT_EQ(servingBool(m), "crouching");
  EXPECT_TRUE(m._RotatingToBase);

  // The gun pushed on forward, the way the member faces, then pulled back.
  for (int i = 0; i < 16; ++i) {
    // 0.05 m a frame is 3.2 m/s, and 16 frames move the gun 0.8 m in a quarter of a second.
    gun.transform().setPosition(gun.transform().position() + eng::Vec3(0, 0, 0.05f));
    w.step();
  }
  EXPECT_EQ(servingBool(m), "crouchingwalk");
  EXPECT_FALSE(m._Walkback);
  EXPECT_FALSE(m._RotatingToBase);
  // The identity rotation, facing +Z, the way the gun is being pushed.
  EXPECT_NEAR(eng::math::angle(m.targetRotation, eng::Quat(1, 0, 0, 0)), 0, 0.01f);
  for (int i = 0; i < 16; ++i) {
    // The same steps backward, which return the gun to where it began. The member keeps facing
    // forward and walks back instead of turning round.
    gun.transform().setPosition(gun.transform().position() - eng::Vec3(0, 0, 0.05f));
    w.step();
  }
  EXPECT_EQ(servingBool(m), "crouchingwalkback");
  EXPECT_TRUE(m._Walkback);
  EXPECT_TRUE(m._RotatingToBase);
  EXPECT_FALSE(m._IsBlocked);

  // Up to the edge: 1.5 m ahead the ground is 6.5 m below the probe.
  gun.transform().setPosition({40, 0, 102});
  // With the gun at z = 102 the push post is at 99, so a point 1.5 m ahead is at 100.5, just past
  // the edge at 100.
  w.stepFor(0.5f);
  EXPECT_TRUE(m._IsBlocked);
}

// --- Falling ------------------------------------------------------------------------------------------------

TEST(ArtilleryCrew, AServingMemberWithoutGroundDiesOnceTheCappedFallingTimeReachesTheLimit) {
  // The rows vary the frame length, then whether the gun still exists, then whether the member is
  // serving at all; the last row must survive.
  struct Row {
    float dt;
    int fallingFrames;  // frames counted until death
    bool gunGone;
    bool defending;
  };
  // 0.22 s at 1/64 s takes 15 frames; frames of 0.25 s count 0.1 s each, so three.
  const Row rows[] = {{MoveWorld::kDt, 15, false, false},
                      {0.25f, 3, false, false},
                      {MoveWorld::kDt, 15, true, false},
                      {MoveWorld::kDt, 0, false, true}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.dt);
    CrewWorld w({{"A", {5, 0, 5}}});
    w.begin();
    SoldierWW1_ArtilleryCrew& m = *w.member("A");
    CrewGroundStick& stick = *w.stick("A");
    // Nothing is looked for in the level's first half second: the member counts as standing.
    stick.groundMask = 0;
    // Still inside the first half second, so the missing ground has not been looked for and the
    // falling time has not begun.
    w.stepFor(0.4f);
    EXPECT_FALSE(stick.hasSampled());
    EXPECT_FALSE(m._IsFalling);
    ArtilleryUnit* gun = w.gun();
    if (row.gunGone) {
      // A serving member whose gun is gone must still fall and die. The local pointer is cleared
      // so that the crew check further down is skipped.
      eng::destroy(&gun->object());
      gun = nullptr;
    }
    if (row.defending) m.SetCrewState(CrewState::Defending);
    ASSERT_TRUE(w.stepUntil([&] { return stick.hasSampled(); }, 64));
    ASSERT_FALSE(stick._IsHittingGround);
    if (row.defending) {
      // More than four times the 0.22 s limit, so a defending member that counted falling time
      // would be dead by now.
      w.stepFor(1);
      EXPECT_TRUE(m._IsAlive);
      continue;
    }
    // The dead member's component may be freed at the end of its last frame: read it through a handle.
    const eng::Ref<SoldierWW1_ArtilleryCrew> member = &m;
    // Copied now, since the member may no longer be readable after the loop.
    const float limit = m._DieAfterFallingTime;
    int frames = 0;
    float before = 0;
    while (member && member->_IsAlive && frames < 64) {
      // The timer as it stood before the frame that kills. Below the limit here and at or above it
      // afterwards means death came in the first frame it could.
      before = member->_FallingTimer;
      w.stepWith(row.dt, 1);
      ++frames;
    }
    EXPECT_TRUE(!member || !member->_IsAlive);
    EXPECT_EQ(frames, row.fallingFrames);
    EXPECT_LT(before, limit);
    if (member) {
      EXPECT_GE(member->_FallingTimer, limit);
    }
    if (gun) {
      EXPECT_FALSE(inCrew(*gun, &m));
    }
    EXPECT_FALSE(listed(*w.ally(), &m));
    eng::Object* bone = w.bone("A");
    // The fixture makes the bone kinematic and its collider a trigger; death turns both off, so
    // the bone becomes a solid body that physics moves.
    EXPECT_FALSE(bone->getComponent<eng::RigidBody>()->isKinematic());
    EXPECT_FALSE(bone->getComponent<eng::Collider>()->isTrigger());
    w.step();
    EXPECT_EQ(w.member("A"), nullptr);  // the crew component goes with its death
  }
}

TEST(ArtilleryCrew, ADeadMemberLeavesThePlayersGunItServes) {
  CrewWorld w({{"A", {41, 0, 1}, 0, Serves::PlayersGun}});
  w.begin();
  SoldierWW1_ArtilleryCrew* m = w.member("A");
  // The fixture tells the member about the player's gun but does not enter it in the gun's crew,
  // so the test does that itself; otherwise the empty list below would prove nothing.
  w.playersGun()->SetArtillerymen({m});
  m->Die(GlobalEnums::TypeOfDamage::Normal);
  // A second death must be harmless. No frame runs between these calls and the checks, so the
  // member can still be read.
  m->Die(GlobalEnums::TypeOfDamage::Normal);
  EXPECT_TRUE(w.playersGun()->GetCrewMembers().empty());
  EXPECT_FALSE(listed(*w.ally(), m));
  EXPECT_TRUE(m->_DeathCounted);
}

// --- Ground component -----------------------------------------------------------------------------------------

TEST(CrewGroundStick, KeepsItsObjectOnTheGroundUprightAboutItsYawFollowingItsStickAndSinkingWithoutGround) {
  CrewWorld w({});
  w.begin();
  w.stepFor(0.6f);  // the level has settled: a new component looks for the ground at once
  eng::Object* o = w.runtime().createObject("Member");
  o->transform().setPosition({10, 1.5f, 10});
  // Pitch 20 and roll 10 have to go while the yaw of 45 stays.
  o->transform().setRotation(eng::math::euler(20, 45, 10));
  auto* stick = o->addComponent<CrewGroundStick>();
  stick->groundMask = eng::layerMask({"Terrain"});
  // No frame has run since the component was added, so it put the object down from 1.5 m while
  // being added.
  EXPECT_TRUE(stick->_IsHittingGround);
  EXPECT_NEAR(o->transform().position().y, 0, 1e-4f);

  stick->heightOffset = 0.1f;
  eng::Object* anchor = w.runtime().createObject("Anchor");
  // The anchor's height of 5 must be ignored: x and z come from it, while y comes from the ground
  // plus the offset of 0.1.
  anchor->transform().setPosition({12, 5, 14});
  stick->_StickTransform = anchor;
  w.stepFor(0.35f);
  const eng::Vec3 p = o->transform().position();
  EXPECT_NEAR(p.x, 12, 1e-4f);
  EXPECT_NEAR(p.z, 14, 1e-4f);
  EXPECT_NEAR(p.y, 0.1f, 1e-4f);
  const eng::Vec3 e = eng::math::eulerAngles(o->transform().rotation());
  EXPECT_NEAR(eng::math::deltaAngle(e.x, 0), 0, 0.01f);
  EXPECT_NEAR(eng::math::deltaAngle(e.z, 0), 0, 0.01f);
  EXPECT_NEAR(eng::math::deltaAngle(e.y, 45), 0, 0.01f);  // the yaw is kept

  // An empty mask matches no layer, which takes the ground away without moving anything.
  stick->groundMask = 0;
  ASSERT_TRUE(w.stepUntil([&] { return !stick->_IsHittingGround; }, 64));
  // Read after the ground is reported lost, so the four frames that follow are falling frames in
  // full.
  const float y = o->transform().position().y;
  w.step(4);
  EXPECT_NEAR(o->transform().position().y, y - 4 * stick->_FallingSpeed * MoveWorld::kDt, 1e-4f);
}

// --- Commands -------------------------------------------------------------------------------------------------

TEST(ArtilleryCrew, CommandsAreRefusedWhileServingAndObeyedWhileDefending) {
  CrewWorld w({{"A", {5, 0, 5}}}, [](CrewWorld& world) {
    eng::Object* o = world.make("Enemy unit");
    o->transform().setPosition({5, 0, 15});
    o->addComponent<StillUnit>()->_Faction = Faction::Enemy;
  });
  w.begin();
  SoldierWW1_ArtilleryCrew& m = *w.member("A");
  m.SetCrewState(CrewState::AtPosition);
  const Command before = m._ActualCommand;
  for (const Command c : {Command::Offense, Command::TakeCover, Command::Defense, Command::Shoot})
    m.SetCommand(c);
  // An enemy in range: the member's own step asks to shoot, and is refused too.
  m._TargetEnemy = w.component<StillUnit>("Enemy unit");
  // Half a second of frames, checked one by one so that a shot that starts and ends again in
  // between is still seen.
  for (int i = 0; i < 32; ++i) {
    w.step();
    EXPECT_FALSE(m._IsShooting);
  }
  EXPECT_EQ(m._ActualCommand, before);
  // A refused command is not recorded either, so the list stays empty.
  EXPECT_TRUE(m.receivedCommands().empty());
  EXPECT_EQ(m.crewState(), CrewState::AtPosition);

  m.SetCrewState(CrewState::Defending);
  EXPECT_EQ(m._ActualCommand, Command::Offense);
  m.SetCommand(Command::TakeCover);
  EXPECT_EQ(m.receivedCommands().back(), Command::TakeCover);
  // Cleared so that a Shoot found below comes from the member's own steps while defending.
  m.clearReceivedCommands();
  m._TargetEnemy = w.component<StillUnit>("Enemy unit");
  w.stepFor(0.5f);
  const auto& got = m.receivedCommands();
  EXPECT_NE(std::find(got.begin(), got.end(), Command::Shoot), got.end());
}

TEST(ArtilleryCrew, DefendingOffTheMeshTheMemberWalksBackWarpsOntoItAndFightsOnOffense) {
  // The flat ground ends at x = 100. The ledge carries on from there at the same height to 110, so
  // the member at 102.5 has footing and does not die of falling.
  CrewWorld w({{"A", {102.5f, 0, 0}}}, [](CrewWorld& world) {
    // Ground beyond the mesh's edge: the member stands on it, but no agent can walk there.
    eng::Object* ledge = world.make("Ledge");
    ledge->setLayer(eng::Layers::layer("Terrain"));
    ledge->transform().setPosition({105, -0.5f, 0});
    ledge->addComponent<eng::BoxCollider>()->setSize({10, 1, 20});
  });
  w.begin();
  SoldierWW1_ArtilleryCrew& m = *w.member("A");
  ASSERT_FALSE(m._NavmeshAgent->onMesh());
  // Defending is asked for, but off the mesh the member enters the recovering state first: the
  // rifle stays hidden and the agent off until it is back.
  m.SetCrewState(CrewState::Defending);
  EXPECT_EQ(m.crewState(), CrewState::RecoveringToNavMesh);
  EXPECT_FALSE(w.rifle("A")->activeSelf());
  EXPECT_FALSE(m._NavmeshAgent->enabled());
  EXPECT_EQ(servingBool(m), "walking");
  // The way back leads to the mesh's edge near x = 100, about 2.5 m away; half a metre is left as
  // slack.
  EXPECT_LT(m._recoveryDestination.x, 100.5f);

  // The member changes to Defending by itself, without a second call from the test.
  ASSERT_TRUE(w.stepUntil([&] { return m.crewState() == CrewState::Defending; }, 64 * 3));
  EXPECT_TRUE(m._IsAlive);
  EXPECT_TRUE(m._NavmeshAgent->enabled());
  EXPECT_TRUE(m._NavmeshAgent->onMesh());
  EXPECT_TRUE(w.rifle("A")->activeSelf());
  EXPECT_EQ(m._Animator->controller(), testing_move::soldierGraph().get());
  const auto& got = m.receivedCommands();
  EXPECT_NE(std::find(got.begin(), got.end(), Command::Offense), got.end());
}

}  // namespace
}  // namespace game
