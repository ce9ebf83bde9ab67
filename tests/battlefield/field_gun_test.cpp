// The AI field gun: its random target pick, the ballistic elevation, laying the barrel and carriage, the
// whole-gun turn on its ground points, and the shot.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "engine/base/log.hpp"
#include "engine/base/random.hpp"
#include "engine/render/particle_system.hpp"
#include "engine/runtime/time.hpp"
#include "tests/battlefield/gun_fixture.hpp"
#include "units/soldier_ww1_artillery_crew.hpp"

namespace game {
namespace {

using namespace testing_gun;
using eng::math::angleAxis;
using eng::math::kRight;
using eng::math::kUp;

// The angle between two rotations without the engine's "equal within 0.16 degrees" rounding, taken from
// the relative rotation's vector part so that small angles keep their precision.
float exactAngle(const eng::Quat& a, const eng::Quat& b) {
  // The relative rotation has a vector part of length sin(angle / 2) and a w of cos(angle / 2).
  // Taking |w| makes q and -q, which are the same rotation, give the same angle of at most 180.
  // For a quarter turn both are 0.707, atan2 gives 45 degrees and twice that is 90.
  const eng::Quat q = glm::inverse(a) * b;
  const double s = std::sqrt(double(q.x) * q.x + double(q.y) * q.y + double(q.z) * q.z);
  return static_cast<float>(2 * std::atan2(s, std::fabs(double(q.w))) * 180 / 3.14159265358979323846);
}

// ---- Target choice --------------------------------------------------------------------------------------

TEST(FieldGunTarget, NeverTakesAPlaneAndSpendsItsSixteenPicksOnThem) {
  GunWorld w;
  GunParts p = w.gun();
  for (const char* name : {"Plane 1", "Plane 2", "Plane 3"}) w.target(name, {0, 80, 300}, Faction::Enemy, true);
  w.step();
  // A copy of the shared generator, taken after the step so that draws made while the objects
  // start are already behind it. Drawing 16 times from the copy gives the state the gun must
  // leave.
  eng::Random expected = eng::Random::shared();
  for (int i = 0; i < 16; ++i) expected.rangeBelow(0, 3);

  p.gun->FindNearestEnemy();
  EXPECT_FALSE(p.gun->_TargetEnemy);
  EXPECT_EQ(p.gun->_FindingNearestEnemyCounter, 16);
  EXPECT_EQ(eng::Random::shared().state(), expected.state());  // 16 picks, all from the shared generator
  EXPECT_FLOAT_EQ(p.gun->targetDist, 100);                     // planes leave it alone
  EXPECT_FLOAT_EQ(p.gun->muzzleVelocity, 65);
}

TEST(FieldGunTarget, TakesOnlyAUnitStrictlyInsideItsRangeAndNotesTheDistanceEitherWay) {
  struct Case {
    float distance;
    bool taken;
  };
  // The range is 250 and the bound is exclusive: a unit at exactly 250 is refused, one at 249.9 is
  // taken.
  for (const Case c : {Case{250, false}, Case{249.9f, true}, Case{600, false}}) {
    SCOPED_TRACE(c.distance);
    GunWorld w;
    GunParts p = w.gun();
    p.gun->_Range = 250;
    Target* t = w.target("Foe", {0, 0, c.distance});
    w.step();
    p.gun->FindNearestEnemy();
    EXPECT_EQ(p.gun->_TargetEnemy.get(), c.taken ? t : nullptr);
    EXPECT_FLOAT_EQ(p.gun->targetDist, c.distance);
    EXPECT_EQ(p.gun->_FindingNearestEnemyCounter, 1);  // an out-of-range pick ends the search too
    // A taken unit gives 249.9 / 10 + 40 = 64.99. A refused one leaves the starting 65; the case
    // at 600 proves it, as the formula would give 100 there, while at 250 it would give 65 anyway.
    EXPECT_FLOAT_EQ(p.gun->muzzleVelocity, c.taken ? 64.99f : 65);
  }
}

TEST(FieldGunTarget, KeepsAnExistingTargetWithoutPicking) {
  GunWorld w;
  GunParts p = w.gun();
  // Far beyond the nearer unit, so a new search would have a better choice to switch to.
  Target* kept = w.target("Kept", {0, 0, 1500});
  w.target("Near", {0, 0, 50});
  w.step();
  p.gun->_TargetEnemy = kept;
  const eng::Random::State before = eng::Random::shared().state();
  p.gun->FindNearestEnemy();
  EXPECT_EQ(p.gun->_TargetEnemy.get(), kept);
  // An unchanged generator state shows that no pick was made at all, not merely that the same unit
  // came out again.
  EXPECT_EQ(eng::Random::shared().state(), before);
  EXPECT_FLOAT_EQ(p.gun->targetDist, 100);
}

TEST(FieldGunTarget, MuzzleVelocityFollowsTheDistanceBetweenItsBounds) {
  struct Case {
    float distance;
    float velocity;
  };
  // The rule is distance / 10 + 40, held between 60 and 130. So 450 gives 85, 100 gives 50 and is
  // raised to 60, and 1400 gives 180 and is cut to 130; 200 and 900 are where the bounds begin.
  const Case cases[] = {{100, 60}, {200, 60}, {450, 85}, {900, 130}, {1400, 130}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.distance);
    GunWorld w;
    GunParts p = w.gun();
    w.target("Foe", {0, 0, c.distance});
    w.step();
    p.gun->FindNearestEnemy();
    ASSERT_TRUE(p.gun->_TargetEnemy);
    EXPECT_NEAR(p.gun->muzzleVelocity, c.velocity, 1e-4f);
  }
}

TEST(FieldGunTarget, PicksAtRandomFromTheOpposingListSoThatTheFirstUnitPickedDecides) {
  // The list in registration order: a plane, a unit out of range, a unit in range, another plane.
  GunWorld w;
  GunParts p = w.gun();
  p.gun->_Range = 500;
  w.target("Plane", {0, 90, 100}, Faction::Enemy, true);
  w.target("Far", {0, 0, 800});
  Target* near = w.target("Near", {0, 0, 300});
  w.target("Plane 2", {0, 90, 200}, Faction::Enemy, true);
  w.step();
  // The replay below draws from 0 to 3 and reads the results as places in this list, so it holds
  // only while the list has these four units and nothing else.
  ASSERT_EQ(w.enemy()->_FactionSoldiersWW1.size(), 4u);
  int taken = 0, missed = 0;
  for (int32_t seed = 1; seed <= 40; ++seed) {
    SCOPED_TRACE(seed);
    eng::Random::shared().seed(seed);
    eng::Random replay = eng::Random::shared();
    int picks = 0, first = -1;
    // Replays the search: 0 and 3 are planes and cost a pick, 1 or 2 ends it whether or not the
    // unit is in range. If first stays -1, all 16 picks fell on planes.
    while (picks < 16 && first < 0) {
      ++picks;
      const int i = replay.rangeBelow(0, 4);
      if (i == 1 || i == 2) first = i;
    }
    // A target left from the previous seed would make the gun skip the search.
    p.gun->_TargetEnemy = nullptr;
    p.gun->FindNearestEnemy();
    EXPECT_EQ(p.gun->_FindingNearestEnemyCounter, picks);
    EXPECT_EQ(p.gun->_TargetEnemy.get(), first == 2 ? near : nullptr);
    // After 16 planes no distance is noted, and the value still stems from an earlier seed, so
    // there is nothing to compare.
    if (first >= 0) {
      EXPECT_FLOAT_EQ(p.gun->targetDist, first == 2 ? 300 : 800);
    }
    (first == 2 ? taken : missed)++;
  }
  // Both outcomes must turn up among the 40 seeds, or the loop would have tested one branch alone.
  EXPECT_GT(taken, 0);
  EXPECT_GT(missed, 0);
}

TEST(FieldGunTarget, AnAllyGunFightsTheEnemySideAndAnyOtherGunTheAllySide) {
  for (const Faction side : {Faction::Ally, Faction::Enemy, Faction::Neutral}) {
    SCOPED_TRACE(static_cast<int>(side));
    GunWorld w;
    // The list a gun picks from holds a single unit in each case, so the random pick cannot change
    // the result. A neutral gun is expected to fight the ally side too.
    GunParts p = w.gun({0, 0, 0}, side);
    Target* ally = w.target("Ally unit", {0, 0, 100}, Faction::Ally);
    Target* enemy = w.target("Enemy unit", {0, 0, 200}, Faction::Enemy);
    w.step();
    p.gun->FindNearestEnemy();
    EXPECT_EQ(p.gun->_TargetEnemy.get(), side == Faction::Ally ? static_cast<SoldierWW1*>(enemy) : ally);
  }
}

// ---- Ballistics -----------------------------------------------------------------------------------------

// The flatter of the two elevations that reach (x, y) at speed v under gravity g, in degrees.
double lowArc(double v, double g, double x, double y) {
  // The root of d separates the two arcs; subtracting it gives the flatter one. For v = 80, x =
  // 300, y = 0: d is about 32.3 million, its root 5683, and (6400 - 5683) / 2943 = 0.244, or 13.7
  // degrees. Needs d >= 0 and x > 0, so call it for targets within reach and not overhead.
  const double d = v * v * v * v - g * (g * x * x + 2 * y * v * v);
  return std::atan((v * v - std::sqrt(d)) / (g * x)) * 180 / 3.14159265358979323846;
}

TEST(FieldGunBallistics, TheFlatterArcForLevelRaisedAndLoweredTargetsAndNoneOutOfReachOrOverhead) {
  GunWorld w;
  // Off the origin and turned by 30 degrees, so that mixing up local and world coordinates would
  // show in the angles.
  GunParts p = w.gun({3, 1, -2}, Faction::Ally, 30);
  w.step();
  p.gun->muzzleVelocity = 80;
  const eng::Vec3 m = p.muzzle->transform().position();
  for (const eng::Vec3& offset : {eng::Vec3{0, 0, 300}, eng::Vec3{150, 20, 200}, eng::Vec3{-120, -30, 320}}) {
    SCOPED_TRACE(testing::Message() << offset.x << "," << offset.y << "," << offset.z);
    const std::optional<float> e = p.gun->CalculateFiringAngle(m + offset);
    ASSERT_TRUE(e.has_value());
    EXPECT_NEAR(*e, lowArc(80, 9.81, std::hypot(offset.x, offset.z), offset.y), 2e-3);
  }
  p.gun->muzzleVelocity = 60;  // reaches some 367 m on the level
  EXPECT_FALSE(p.gun->CalculateFiringAngle(m + eng::Vec3{0, 0, 400}).has_value());
  // At 60 m/s a shell climbs some 180 m, so height is not what rules this target out: with no
  // horizontal distance the formula has nothing to divide by.
  EXPECT_FALSE(p.gun->CalculateFiringAngle(m + eng::Vec3{0, 50, 0}).has_value());
}

TEST(FieldGunBallistics, TheLeadAimsWhereTheTargetsBodyWillBeAfterTheStraightFlightTime) {
  GunWorld w;
  GunParts p = w.gun();
  Target* plane = w.target("Plane", {40, 60, 250}, Faction::Enemy, true);
  auto* body = plane->object().addComponent<eng::RigidBody>();
  body->setUseGravity(false);
  Target* still = w.target("Still", {-40, 0, 250});
  w.step();
  body->setVelocity({-30, 0, 5});
  p.gun->muzzleVelocity = 90;
  const eng::Vec3 m = p.muzzle->transform().position();

  // The point is passed in, but the lead comes from the body of _TargetEnemy, so the target must
  // be set before the call.
  p.gun->_TargetEnemy = plane;
  const eng::Vec3 t = plane->transform().position();
  // Flight time is the straight distance over muzzle velocity, without the curve of the arc. A
  // target 270 m off gets 3 s, so 30 m/s sideways moves the aim point by 90 m.
  const eng::Vec3 ahead = t + eng::Vec3{-30, 0, 5} * (eng::math::distance(t, m) / 90);
  EXPECT_NEAR(*p.gun->CalculatePredictiveFiringAngle(t), *p.gun->CalculateFiringAngle(ahead), 1e-4f);

  p.gun->_TargetEnemy = still;  // no body: no lead
  const eng::Vec3 s = still->transform().position();
  // Compares the optionals themselves, exactly: without a body both calls must do the same
  // calculation on the same point.
  EXPECT_EQ(p.gun->CalculatePredictiveFiringAngle(s), p.gun->CalculateFiringAngle(s));
}

// ---- Laying ---------------------------------------------------------------------------------------------

TEST(FieldGunLaying, TurnsAtItsRateSpinsEachWheelOnlyWithItsPartAndIsLaidOnceBothAreWithinADegree) {
  GunWorld w;
  GunParts p = w.gun();
  const float bearing = 20;
  Target* foe = w.target(
      "Foe", {300 * std::sin(bearing * eng::math::kDeg2Rad), 0, 300 * std::cos(bearing * eng::math::kDeg2Rad)});
  w.step();
  ArtilleryUnit& gun = *p.gun;
  gun.muzzleVelocity = 80;  // about 13 degrees up: the barrel is laid long before the carriage
  gun._TargetEnemy = foe;
  int frame = 0, firstLaid = -1, wheelTurns = 0;
  w.drive([&] {
    ++frame;
    eng::Transform& barrel = p.barrel->transform();
    eng::Transform& carriage = p.carriage->transform();
    // Rotations are noted just before the call, so the differences below are what this one
    // AlignToTarget did.
    const eng::Quat barrelBefore = barrel.localRotation(), carriageBefore = carriage.localRotation();
    const eng::Quat vBefore = p.elevationWheel->transform().localRotation();
    const eng::Quat hBefore = p.traverseWheel->transform().localRotation();
    const bool laid = gun.AlignToTarget();
    const float dt = eng::Time::deltaTime();
    // The turn is measured in single precision, as acos of a dot product near 1: a few thousandths of a
    // degree either way.
    EXPECT_LE(exactAngle(barrelBefore, barrel.localRotation()), 20 * dt + 5e-3f) << "frame " << frame;
    EXPECT_LE(exactAngle(carriageBefore, carriage.localRotation()), 20 * dt + 5e-3f) << "frame " << frame;
    // Uses the engine's angle, which rounds tiny turns to zero, and not exactAngle. A last
    // correction of a fraction of a degree thus counts as no movement, and the wheel is expected
    // to stand still for it.
    const bool barrelMoved = eng::math::angle(barrelBefore, barrel.localRotation()) > 0.001f;
    const bool carriageMoved = eng::math::angle(carriageBefore, carriage.localRotation()) > 0.001f;
    // 2400 degrees a second is 48 a frame at 0.02 s, against at most 0.4 for the part itself. The
    // wheel turns at full rate even when the part has less than that left to go.
    EXPECT_NEAR(exactAngle(vBefore, p.elevationWheel->transform().localRotation()), barrelMoved ? 2400 * dt : 0, 0.01f);
    EXPECT_NEAR(exactAngle(hBefore, p.traverseWheel->transform().localRotation()), carriageMoved ? 2400 * dt : 0,
                0.01f);
    wheelTurns += barrelMoved;
    // deltaAngle takes the short way round, so a heading read as 359 counts as 1 degree from 0.
    const float carriageLeft = std::fabs(eng::math::deltaAngle(carriage.localEulerAngles().y, bearing));
    // The carriage alone can stand for both parts here: the barrel's 13 degrees or so are done
    // while the carriage still has more than a degree left.
    EXPECT_EQ(laid, carriageLeft < 1) << "frame " << frame;
    if (laid && firstLaid < 0) firstLaid = frame;
  });
  w.step(80);
  // 0.4 degrees a frame: 19 degrees of the 20 are turned after 47.5 frames.
  EXPECT_EQ(firstLaid, 48);
  EXPECT_GT(wheelTurns, 20);
  EXPECT_NEAR(p.carriage->transform().localEulerAngles().y, bearing, 1e-3f);
}

TEST(FieldGunLaying, ElevationsOutsideTheLimitsAreLaidAtTheLimits) {
  struct Case {
    const char* what;
    eng::Vec3 offset;  // target from the muzzle, straight ahead
    float velocity;
    float laidAt;
  };
  // The flat shot needs under 2 degrees and is held at 5; the steep one has its target at 73
  // degrees above the muzzle and is held at 45.
  const Case cases[] = {{"flat", {0, 0, 100}, 130, 5}, {"steep", {0, 100, 30}, 80, 45}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GunWorld w;
    GunParts p = w.gun();
    w.step();
    p.gun->muzzleVelocity = c.velocity;
    const eng::Vec3 at = p.muzzle->transform().position() + c.offset;
    const float needed = *p.gun->CalculateFiringAngle(at);
    // Makes sure the case really asks for an angle outside the limits, else the laying below would
    // prove nothing about them.
    EXPECT_TRUE(c.laidAt == 5 ? needed < 5 : needed > 45) << needed;
    p.gun->_TargetEnemy = w.target("Foe", at);
    bool laid = false;
    w.drive([&] { laid = p.gun->AlignToTarget(); });
    // At 0.4 degrees a frame 150 frames allow 60 degrees, enough to reach 45 from level.
    w.step(150);
    // The gun counts as laid at the limit, although the shot cannot reach its target from there.
    EXPECT_TRUE(laid);
    // A negative turn about the right axis raises the barrel.
    EXPECT_LT(exactAngle(p.barrel->transform().localRotation(), angleAxis(-c.laidAt, kRight)), 1e-3f);
  }
}

TEST(FieldGunLaying, ATargetBeyondTheTraverseAsksOnceForTheWholeGunTurnAndLeavesTheCarriage) {
  using CS = GlobalEnums::CrewState;
  struct Case {
    bool canRotateBase;
    CS before;
    CS after;
  };
  // Idle and aiming guns ask for the turn; one already rotating must not be sent back to
  // MovingToRotate, and one that cannot turn its base stays as it is.
  const Case cases[] = {{true, CS::Idle, CS::MovingToRotate},
                        {true, CS::Aiming, CS::MovingToRotate},
                        {true, CS::Rotating, CS::Rotating},
                        {false, CS::Aiming, CS::Aiming}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.canRotateBase << " from " << static_cast<int>(c.before));
    GunWorld w;
    GunParts p = w.gun();
    Target* foe =
        w.target("Foe", {200 * std::sin(46 * eng::math::kDeg2Rad), 0, 200 * std::cos(46 * eng::math::kDeg2Rad)});
    w.step();
    ArtilleryUnit& gun = *p.gun;
    gun.canRotateBase = c.canRotateBase;
    gun.crewState = c.before;
    gun._TargetEnemy = foe;
    const eng::Quat carriage = p.carriage->transform().localRotation();
    int trues = 0, asks = 0;
    w.drive([&] {
      const CS was = gun.crewState;
      trues += gun.AlignToTarget();
      // Counts the frames in which the state changed. The target stays out of traverse for all 30
      // frames, so a total of 1 means the request is not repeated.
      asks += gun.crewState != was;
    });
    w.step(30);
    EXPECT_EQ(trues, 0);
    EXPECT_EQ(gun.crewState, c.after);
    EXPECT_EQ(asks, c.after != c.before ? 1 : 0);
    // Exact equality: the carriage must not even creep towards its limit while the whole gun has
    // to turn.
    EXPECT_EQ(p.carriage->transform().localRotation(), carriage);
  }
}

TEST(FieldGunLaying, WithoutABallisticSolutionNothingMoves) {
  GunWorld w;
  GunParts p = w.gun();
  Target* foe = w.target("Foe", {0, 0, 1000});
  w.step();
  // At 60 m/s the reach is about 367 m, far short of the 1000 m to the target.
  p.gun->muzzleVelocity = 60;
  p.gun->_TargetEnemy = foe;
  int trues = 0;
  w.drive([&] { trues += p.gun->AlignToTarget(); });
  w.step(10);
  EXPECT_EQ(trues, 0);
  EXPECT_EQ(p.barrel->transform().localRotation(), eng::Quat(1, 0, 0, 0));
  EXPECT_EQ(p.carriage->transform().localRotation(), eng::Quat(1, 0, 0, 0));
}

// ---- Whole-gun turn -------------------------------------------------------------------------------------

TEST(FieldGunTurn, TurnsAtItsRateWithOpposedWheelsTowardTheSideItReportsAndSettlesOnFlatGround) {
  for (const float side : {1.0f, -1.0f}) {
    SCOPED_TRACE(side);
    GunWorld w;
    w.ground(0, kGroundLayer);
    GunParts p = w.gun({0, 0.5f, 0});
    Target* foe = w.target("Foe", {side * 100, 0, 30});
    w.step();
    ArtilleryUnit& gun = *p.gun;
    gun._TargetEnemy = foe;
    int frame = 0, firstDone = -1;
    w.drive([&] {
      ++frame;
      const float yaw = gun.transform().eulerAngles().y;
      // Read before the turn, because RotateBaseToTarget judges whether it is done by the angle it
      // finds and not by the one it leaves.
      const float reported = gun.GetRotationSide();
      const bool done = gun.RotateBaseToTarget();
      const float dt = eng::Time::deltaTime();
      const float turned = eng::math::deltaAngle(yaw, gun.transform().eulerAngles().y);
      EXPECT_LE(std::fabs(turned), 20 * dt + 1e-3f);
      // Close to the target heading the remaining turn is tiny and its sign is not dependable, so
      // the direction is compared above half a degree.
      if (std::fabs(reported) > 0.5f) {
        EXPECT_EQ(turned > 0, reported > 0);
      }
      EXPECT_EQ(done, std::fabs(reported) < 1) << "frame " << frame;
      if (done && firstDone < 0) firstDone = frame;
      if (frame == 1) {
        // The wheels turn 20 times as fast as the gun: 0.4 degrees a frame becomes 8. The left
        // wheel goes one way and the right the other, and both swap with the side.
        const float spin = 20 * dt * 20;
        EXPECT_LT(exactAngle(p.leftWheel->transform().localRotation(), angleAxis(-side * spin, kRight)), 1e-3f);
        EXPECT_LT(exactAngle(p.rightWheel->transform().localRotation(), angleAxis(side * spin, kRight)), 1e-3f);
      }
    });
    // Read before any driven frame has run, so it is the whole angle: 90 - 16.7 = 73.3 degrees,
    // positive to the right. At 0.4 a frame that takes about 184 of the 300 frames.
    EXPECT_NEAR(gun.GetRotationSide(), side * (90 - std::atan2(30.0f, 100.0f) * eng::math::kRad2Deg), 1e-2f);
    w.step(300);
    EXPECT_GT(firstDone, 0);
    EXPECT_LT(std::fabs(gun.GetRotationSide()), 1);
    // On the level the highest contact less its point's height is the trail's 0.1 m.
    EXPECT_NEAR(gun.transform().position().y, 0.1f + 0.2f, 1e-4f);
    EXPECT_LT(eng::math::angle(gun.transform().up(), kUp), 0.2f);
  }
}

TEST(FieldGunTurn, OnASlopeTheGunSitsOnItsHighestContactWithItsUpAlongTheGround) {
  GunWorld w;
  eng::Object* slope = w.object("Slope");
  slope->setLayer(kGroundLayer);
  slope->addComponent<eng::BoxCollider>()->setSize({200, 1, 200});
  // Tilted about two axes, so pitch and roll both have to come from the ground.
  slope->transform().setRotation(eng::math::euler(4, 0, 10));
  const eng::Vec3 n = slope->transform().up();
  slope->transform().setPosition(-n * 0.5f);  // the top face passes through the origin
  // Starts well above the slope, so the height checked below must come from settling and not from
  // where the gun was put.
  GunParts p = w.gun({0, 3, 0});
  Target* foe = w.target("Foe", {0, 0, 200});
  w.step();
  p.gun->_TargetEnemy = foe;
  w.drive([&] { p.gun->RotateBaseToTarget(); });
  w.step(400);

  // Each ground point is sampled at its place turned by the gun's heading alone.
  const eng::Vec3 at = p.gun->transform().position();
  const eng::Quat heading = angleAxis(p.gun->transform().eulerAngles().y, kUp);
  float highest = -1e9f;
  for (const eng::Vec3& local : kGroundPointsLocal) {
    const eng::Vec3 flat = heading * local;
    const float x = at.x + flat.x, z = at.z + flat.z;
    // On a plane through the origin the ground height at x, z is -(n.x * x + n.z * z) / n.y. Less
    // the point's own height it is where the root must be for that point to touch: ground 0 and a
    // point at -0.1 give 0.1. The largest value wins, as a lower root would push that point into
    // the ground.
    highest = std::max(highest, -(n.x * x + n.z * z) / n.y - local.y);
  }
  EXPECT_NEAR(at.y, highest + 0.2f, 2e-3f);
  // Compares up directions alone, so the gun's heading on the slope plays no part.
  EXPECT_LT(exactAngle(eng::math::fromToRotation(p.gun->transform().up(), n), eng::Quat(1, 0, 0, 0)), 0.05f);
}

TEST(FieldGunTurn, WithAGroundRayMissingItTurnsWithoutSettling) {
  GunWorld w;
  eng::Object* ground = w.ground(0, kGroundLayer);
  ground->transform().setPosition({0, -0.5f, 99});  // ends at z = -1: the trail's points are off the edge
  GunParts p = w.gun({0, 0.5f, 0});
  Target* foe = w.target("Foe", {100, 0, 0});
  w.step();
  p.gun->_TargetEnemy = foe;
  w.drive([&] { p.gun->RotateBaseToTarget(); });
  w.step(50);
  // One missing ray is enough to skip settling altogether: the gun keeps its height and stays
  // upright instead of fitting itself to the remaining points.
  EXPECT_FLOAT_EQ(p.gun->transform().position().y, 0.5f);
  EXPECT_LT(exactAngle(eng::math::fromToRotation(p.gun->transform().up(), kUp), eng::Quat(1, 0, 0, 0)), 1e-3f);
  // 50 frames at 0.4 degrees make 20, and the target is 90 degrees away, so the gun is still
  // turning at full rate.
  EXPECT_NEAR(p.gun->transform().eulerAngles().y, 50 * 20 * 0.02f, 1e-2f);
}

TEST(FieldGunTurn, WithoutATargetThereIsNoTurnAndNoSide) {
  GunWorld w;
  GunParts p = w.gun();
  w.step();
  // Having no target counts as finished, so a caller that waits for true is not held up.
  EXPECT_TRUE(p.gun->RotateBaseToTarget());
  EXPECT_EQ(p.gun->GetRotationSide(), 0);
  EXPECT_EQ(p.gun->transform().rotation(), eng::Quat(1, 0, 0, 0));
}

// ---- Firing ---------------------------------------------------------------------------------------------

TEST(FieldGunShot, OneShellFromTheMuzzleAtMuzzleVelocityWithASpreadThatWidensBeyond120m) {
  struct Case {
    float targetDist;
    float spread;
  };
  // With an accuracy of 3 the spread is 1 up to and including 120 m and the full 3 beyond it.
  for (const Case c : {Case{100, 1}, Case{120, 1}, Case{121, 3}}) {
    SCOPED_TRACE(c.targetDist);
    GunWorld w;
    GunParts p = w.gun({5, 0, 5}, Faction::Ally, 30);
    p.gun->projectileTemplate = w.shellTemplate(0, nullptr);
    p.gun->_VelocityAccuracy = 3;
    auto* flash = p.muzzle->addComponent<eng::ParticleSystem>();
    w.step();
    // Raises the barrel after the start, so the muzzle's forward has an upward part and a shell
    // sent along the gun's own heading would fail.
    p.barrel->transform().setLocalRotation(angleAxis(-10, kRight));
    p.gun->muzzleVelocity = 70;
    p.gun->targetDist = c.targetDist;
    eng::Random replay = eng::Random::shared();
    // The draws must come in the order x, y, z, since the same three numbers on other axes would
    // give another velocity.
    const float rx = replay.rangeClosed(-c.spread, c.spread);
    const float ry = replay.rangeClosed(-c.spread, c.spread);
    const float rz = replay.rangeClosed(-c.spread, c.spread);

    p.gun->Shoot();
    const std::vector<ArtilleryProjectile*> shells = w.shells();
    ASSERT_EQ(shells.size(), 1u);
    const ArtilleryProjectile& shell = *shells[0];
    const eng::Transform& m = p.muzzle->transform();
    EXPECT_EQ(shell.transform().position(), m.position());
    EXPECT_LT(exactAngle(shell.transform().rotation(), m.rotation()), 1e-3f);
    EXPECT_TRUE(shell.isInitialized);
    EXPECT_EQ(shell.shooterTransform.get(), &p.gun->object());
    // The spread is added along the world axes, not along the muzzle's, and comes on top of the
    // full muzzle velocity.
    const eng::Vec3 expected = m.forward() * 70.0f + eng::Vec3{rx, ry, rz};
    EXPECT_EQ(shell.velocity, expected);
    // Equal states mean the shot drew exactly these three numbers; one more draw would shift what
    // follows for other users of the shared generator.
    EXPECT_EQ(eng::Random::shared().state(), replay.state());
    EXPECT_TRUE(flash->isPlaying());
  }
}

TEST(FieldGunShot, TheBarrelSpringIsKnockedBackOnlyWithARecoilingPartThatIsNotRecoiling) {
  struct Case {
    bool part;
    bool recoiling;
    bool knocked;
  };
  for (const Case c : {Case{true, false, true}, Case{false, false, false}, Case{true, true, false}}) {
    SCOPED_TRACE(testing::Message() << c.part << c.recoiling);
    GunWorld w;
    GunParts p = w.gun();
    p.gun->projectileTemplate = w.shellTemplate(0, nullptr);
    if (!c.part) p.gun->recoilingBarrelPart = nullptr;
    p.gun->isRecoiling = c.recoiling;
    w.step();
    // Taken after the first step and before the shot, as the place the spring has to return to.
    const eng::Vec3 rest = p.recoilPart->transform().position();
    p.gun->Shoot();
    // The recoil has no say in the shot: a shell leaves in all three cases.
    EXPECT_EQ(w.shells().size(), 1u);
    // The knock is immediate and goes all the way to the pressed position within Shoot; the spring
    // acts in the frames after it.
    EXPECT_EQ(p.recoilPart->transform().position(), c.knocked ? p.pressed->transform().position() : rest);
    // The spring brings it back.
    w.step(60);
    EXPECT_LT(eng::math::distance(p.recoilPart->transform().position(), rest), 1e-3f);
  }
}

TEST(FieldGunShot, WithoutAShellTemplateOrAMuzzleNothingHappens) {
  for (const bool muzzle : {false, true}) {
    SCOPED_TRACE(muzzle);
    GunWorld w;
    GunParts p = w.gun();
    if (muzzle) p.gun->projectileTemplate = w.shellTemplate(0, nullptr);
    w.step();
    // Done after the step on purpose: at its start the gun replaces a missing muzzle with its own
    // root, so clearing it earlier would not leave the gun without one.
    if (muzzle) eng::destroyNow(p.muzzle);
    const eng::Vec3 rest = p.recoilPart->transform().position();
    const eng::Random::State before = eng::Random::shared().state();
    p.gun->Shoot();
    EXPECT_TRUE(w.shells().empty());
    // Shoot must give up before drawing its spread, so a failed shot does not disturb the random
    // sequence.
    EXPECT_EQ(eng::Random::shared().state(), before);
    if (!muzzle) {
      EXPECT_EQ(p.recoilPart->transform().position(), rest);
    }
  }
}

// ---- Start ----------------------------------------------------------------------------------------------

TEST(FieldGunStart, IsAMachineThatJoinsItsSideAndFallsBackToItsRootForAMissingMuzzle) {
  GunWorld w;
  GunParts p = w.gun({0, 0, 0}, Faction::Enemy);
  // Cleared before the first step, because the fallback and both warnings belong to the gun's
  // start.
  p.gun->_ShootingTransform = nullptr;
  p.gun->recoilingBarrelPart = nullptr;
  p.recoilPart->transform().setLocalPosition({0, 0.05f, 0.4f});
  // Has to exist before the step, or the warnings logged during it would be missed.
  eng::LogCapture log;
  w.step();
  EXPECT_TRUE(p.gun->_IsMilitaryEquipment);
  EXPECT_TRUE(p.gun->_IsTank);
  EXPECT_EQ(p.gun->_ShootingTransform.get(), &p.gun->object());
  ASSERT_EQ(w.enemy()->_FactionSoldiersWW1.size(), 1u);
  EXPECT_EQ(w.enemy()->_FactionSoldiersWW1[0].get(), p.gun);
  EXPECT_TRUE(
      log.contains(eng::LogLevel::Warning,
                   "Shooting Transform not set on Gun. Defaulting to root transform. Please assign the fire point."));
  EXPECT_TRUE(
      log.contains(eng::LogLevel::Warning, "Recoiling Barrel Part not set on Gun. Recoil animation will not play."));

  // A fully wired gun beside the first: its start keeps the assigned muzzle and notes the barrel
  // part's local rest position.
  GunParts q = w.gun({20, 0, 0});
  w.step();
  EXPECT_EQ(q.gun->originalBarrelPosition, q.recoilPart->transform().localPosition());
  EXPECT_EQ(q.gun->_ShootingTransform.get(), q.muzzle);
}

// ---- Crew -----------------------------------------------------------------------------------------------

TEST(FieldGunCrew, ADyingMemberLeavesTheListAndTheRestKeepTheirOrder) {
  GunWorld w;
  GunParts p = w.gun();
  std::vector<eng::Ref<SoldierWW1_ArtilleryCrew>> crew;
  for (const char* name : {"First", "Second", "Third"})
    crew.emplace_back(w.object(name)->addComponent<SoldierWW1_ArtilleryCrew>());
  p.gun->SetCrewMembers(crew);
  // The local list still holds all three members, so crew[1] can be passed again below although
  // the gun has dropped it.
  p.gun->UnregisterCrewMember(crew[1].get());
  EXPECT_EQ(p.gun->crewMembers, (std::vector<eng::Ref<SoldierWW1_ArtilleryCrew>>{crew[0], crew[2]}));
  p.gun->UnregisterCrewMember(crew[1].get());  // no longer there: nothing changes
  // Null is accepted and removes nothing.
  p.gun->UnregisterCrewMember(nullptr);
  EXPECT_EQ(p.gun->crewMembers.size(), 2u);
}

}  // namespace
}  // namespace game
