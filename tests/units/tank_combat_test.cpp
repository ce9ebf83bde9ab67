// The tank's late start, aim and fire, damage and its shooting distance, death, take-over, the run-over
// trigger, and its tracks and wheels.
#include <gtest/gtest.h>

#include <cmath>

#include "control/fps_controller_tank.hpp"
#include "core/battle_commands.hpp"
#include "core/faction_controller.hpp"
#include "core/ranks.hpp"
#include "core/tutorial_controller.hpp"
#include "frontend/audio_manager.hpp"
#include "tests/units/tank_fixture.hpp"
#include "units/soldier_ww1_fps.hpp"
#include "units/tank_turret_controller.hpp"

namespace game {
namespace {

using namespace testing_tank;

// The angle checks on the wheels turn a rate per second into the change expected from one frame
// with this. 64 such frames make one second.
constexpr float kDt = TankWorld::kDt;

// --- Late start and the engine ------------------------------------------------------------------------------

TEST(TankStart, HealthAndDamageComeFromTheTypeByDifficultyOrUpgradesAndTheSideIsJoined) {
  // The last three values are what the tank must show after begin(), which is when its late start
  // has run.
  struct Case {
    const char* name;
    // An enemy's health comes from the difficulty: 700 - 500 = 200 at 0 and 700 + 500 = 1200 at 2.
    // Its damage stays at the type's 90. An own tank at level 3 is two upgrades above the first
    // level: 700 + 2 x 40 = 780 health and 90 + 2 x 10 = 110 damage. Once the battle has started
    // only the maximum is raised, and the health it was made with stays.
    Faction side;
    int difficulty;
    bool battleStarted;
    int health, maxHealth, damage;
  };
  // Type: 700 health, 90 damage; each upgrade level adds 40 health and 10 damage, the player's types are at 3.
  const Case cases[] = {{"enemy, difficulty 0", Faction::Enemy, 0, false, 200, 200, 90},
                        {"enemy, difficulty 2", Faction::Enemy, 2, false, 1200, 1200, 90},
                        {"own", Faction::Ally, 0, false, 780, 780, 110},
                        {"own, made during the fight", Faction::Ally, 0, true, 333, 780, 110}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Declared before the world because the tank keeps a pointer to it. Locals are destroyed in
    // reverse order, so the world goes first.
    Ranks type;
    type._Health = 700;
    type._Damage = 90;
    type._HealthBonusPerLevel = 40;
    type._DamageBonusPerLevel = 10;
    TankOptions o;
    o.tanks = {{"Tank", c.side, {0, 0, 0}, 0, [&type](SoldierWW1_Tank& t) {
                  t._Rank = eng::Asset<Ranks>(&type);
                  // A value that no rule produces, so the checks show whether the late start
                  // replaced the health or left it alone.
                  t._Health = 333;
                }}};
    const bool started = c.battleStarted;
    o.extra = [started](eng::CreationBatch&, std::map<std::string, eng::Ref<eng::Object>>& objects) {
      objects["GameController"]->getComponent<GameController>()->_BattleStarted = started;
    };
    TankWorld w(o);
    // These are statics that outlive each world, so every case writes all the ones it depends on,
    // and does so before begin() reads them.
    SavedValues::_Difficulty = c.difficulty;
    SavedValues::_GermanUnitLevels.fill(3);
    SavedValues::_AlliesUnitLevels.fill(3);
    w.begin();
    SoldierWW1_Tank* t = w.tank("Tank");
    EXPECT_EQ(t->_Health, c.health);
    EXPECT_EQ(t->_MaxHealth, c.maxHealth);
    EXPECT_EQ(t->_Damage, c.damage);
    EXPECT_FLOAT_EQ(t->_Acceleration, 1);  // halved
    EXPECT_EQ(t->_ActualShootingDistance, 100);
    // Only the tank made during the fight starts with a partly empty bar: 333 / 780, about 0.43.
    // The others start full.
    EXPECT_FLOAT_EQ(t->_HealthBar->fillAmount, static_cast<float>(c.health) / static_cast<float>(c.maxHealth));
    EXPECT_EQ(t->_HealthBar->color, c.side == Faction::Ally ? eng::Color(0, 1, 0, 1) : eng::Color(1, 0, 0, 1));
    const FactionController* side = c.side == Faction::Ally ? w.ally() : w.enemy();
    EXPECT_EQ(SidesWorld::listed(*side), std::vector<std::string>{"Tank"});
    EXPECT_TRUE(t->_Registered);
    EXPECT_GE(t->_ShotDelay, 2);  // a random second more
    EXPECT_LE(t->_ShotDelay, 3);
  }
}

TEST(TankStart, TheEngineStartsOnceTheFightIsOnAndATankOfNeitherSideJoinsNoList) {
  for (auto mode : {GlobalEnums::GameMode::Building, GlobalEnums::GameMode::Sandbox, GlobalEnums::GameMode::Strategy,
                    GlobalEnums::GameMode::Fps}) {
    SCOPED_TRACE(static_cast<int>(mode));
    TankOptions o;
    o.mode = mode;
    o.tanks = {{"Tank", Faction::Neutral}};
    TankWorld w(o);
    w.begin();
    SoldierWW1_Tank* t = w.tank("Tank");
    // The qualified name runs the vehicle class's own version of the update, even where the tank
    // overrides it, so the engine rule is tested apart from the tank's behaviour.
    t->SoldierWW1_MilitaryVehicle::UpdateBehavior();
    // Building and Sandbox are the two modes here in which the engine must stay silent.
    const bool fighting = mode == GlobalEnums::GameMode::Strategy || mode == GlobalEnums::GameMode::Fps;
    EXPECT_EQ(t->_EngineSoundPlay, fighting);
    EXPECT_FALSE(t->_Registered);
    EXPECT_TRUE(w.ally()->_FactionSoldiersWW1.empty());
    EXPECT_TRUE(w.enemy()->_FactionSoldiersWW1.empty());
  }
}

// --- Aim ---------------------------------------------------------------------------------------------------------

TEST(TankAim, TheTurretTurnsAtItsCapRateAboutItsOwnYOnly) {
  TankOptions o;
  // The hull faces 30 degrees, so the turret's local angle and its bearing on the map differ, and
  // turning by the wrong one would show.
  o.tanks = {{"Tank", Faction::Ally, {0, 0, 0}, 30}};
  o.targets = {{"Foe", Faction::Enemy, {60, 1.1f, 0}}};  // its aim point level with the turret
  TankWorld w(o);
  w.begin();
  eng::Transform& turret = w.tank("Tank")->_TankTurret->transform();
  const float before = turret.localEulerAngles().y;
  // One second of frames. The turret still has far to go, so the change measured is the capped
  // rate of 16 degrees a second and not the distance to the target.
  w.step(64);
  EXPECT_NEAR(turret.localEulerAngles().y - before, 16, 0.05f);
  EXPECT_EQ(turret.localEulerAngles().x, 0);
  EXPECT_EQ(turret.localEulerAngles().z, 0);
  // Turning 60 degrees at 16 a second takes 3.75 s. The seven seconds in all leave time to settle,
  // and to reveal any overshoot.
  w.stepSeconds(6);
  EXPECT_NEAR(turret.localEulerAngles().y, 60, 0.01f);  // 90 degrees right of the map, 30 right of the hull
}

TEST(TankAim, TheGunLiftsTowardItsTargetUpToItsLimitsMeasuredInAFrameThatDoesNotPitchWithIt) {
  struct Case {
    float elevation;  // of the aim point, seen from the gun's pivot; up is positive
    float settles;    // the gun's local x angle; negative lifts it
  };
  // The first and third aims lie within the gun's travel and are matched exactly. The other two go
  // past it, and the gun stops at its limits: 30 degrees up (-30) and 15 degrees down (15).
  const Case cases[] = {{20, -20}, {40, -30}, {-10, 10}, {-20, 15}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.elevation);
    // The gun's pivot in world space: the hull's height above the ground plus the turret's and the
    // gun's own offsets. It must agree with the fixture's tank, or the elevations below are
    // measured from the wrong point.
    const eng::Vec3 pivot{0, kHullLift + 1.1f + 0.3f, 1};
    const float reach = 30;
    // The height that gives the wanted angle at this reach. For 20 degrees it is 30 x tan 20,
    // about 10.9 above the pivot.
    const eng::Vec3 aim = pivot + eng::Vec3{0, reach * std::tan(c.elevation * eng::math::kDeg2Rad), reach};
    TankOptions o;
    o.tanks = {{"Tank", Faction::Ally, {0, 0, 0}, 0, [](SoldierWW1_Tank& t) { t._TankTurretCannonSpeed = 20; }}};
    // The point aimed at is one unit above the target's position, so the target is placed one unit
    // lower.
    o.targets = {{"Foe", Faction::Enemy, aim - eng::Vec3{0, 1, 0}}};
    TankWorld w(o);
    w.begin();
    w.stepSeconds(3);
    const eng::Transform& gun = w.tank("Tank")->_TankTurretCannon->transform();
    float x = gun.localEulerAngles().x;
    // Euler angles are read back as 0 to 360, so a gun lifted by 20 degrees reads 340. This brings
    // it to -20, the sign convention of the table.
    if (x > 180) x -= 360;
    EXPECT_NEAR(x, c.settles, 0.05f);
    EXPECT_EQ(gun.localEulerAngles().y, 0);
    EXPECT_EQ(gun.localEulerAngles().z, 0);
  }
}

// --- Fire --------------------------------------------------------------------------------------------------------

TEST(TankFire, ItFiresOnlyAlignedWithinNineDegreesAndInsideTheShootingDistanceTheBlastCarryingItsDamage) {
  struct Case {
    const char* name;
    float bearing;  // degrees right of the muzzle
    float distance;
    bool fires;
  };
  // Each case breaks at most one condition. 8 and 10 degrees lie on either side of the nine degree
  // limit, and 105 lies just past the default shooting distance of 100.
  const Case cases[] = {{"8 degrees off, 50 m", 8, 50, true},
                        {"10 degrees off", 10, 50, false},
                        {"aligned, beyond the shooting distance", 0, 105, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The muzzle sits 2.5 ahead of the gun's pivot. Bearing and distance are both taken from here,
    // not from the tank's centre.
    const eng::Vec3 muzzle{0, kHullLift + 1.1f + 0.3f, 1 + 2.5f};
    const float b = c.bearing * eng::math::kDeg2Rad;
    TankOptions o;
    o.tanks = {{"Tank", Faction::Ally, {0, 0, 0}, 0, [](SoldierWW1_Tank& t) {
                  t._TankTurretSpeed = 0;  // the gun keeps its bearing
                  t._TankTurretCannonSpeed = 0;
                }}};
    // At 8 degrees and 50 m the target stands about 7.0 to the right and 49.5 ahead of the muzzle,
    // so a shot straight ahead passes it and goes on to the backstop.
    o.targets = {{"Foe", Faction::Enemy,
                  eng::Vec3{muzzle.x, 0, muzzle.z} + c.distance * eng::Vec3{std::sin(b), 0, std::cos(b)}}};
    o.extra = [](eng::CreationBatch& batch, std::map<std::string, eng::Ref<eng::Object>>&) {
      eng::Object* wall = batch.createObject("Backstop");
      // The wall is 1 thick and centred at 130, so its near face is at 129.5, where the blast is
      // expected.
      wall->transform().setPosition({0, 5, 130});
      wall->addComponent<eng::BoxCollider>()->setSize({200, 10, 1});
    };
    TankWorld w(o);
    w.begin();
    SoldierWW1_Tank* t = w.tank("Tank");
    t->_IsShooting = true;
    // The first delay is between 2 and 3 seconds, so by now one shot is due, but not yet a second.
    w.stepSeconds(3.1f);  // past the longest first delay
    const int blasts = w.copiesOf("Blast");
    if (!c.fires) {
      EXPECT_EQ(blasts, 0);
      if (c.distance > 100) {
        // Had the timer simply run on, it would stand at about 3.1 and be past any delay. A
        // smaller value means it ran out and was set back without a shot.
        EXPECT_LT(t->_ShootTimer, t->_ShotDelay);  // aligned: the timer restarts, no shot
      }
      continue;
    }
    ASSERT_EQ(blasts, 1);
    // A copy keeps its template's name, so the template itself has to be left out by its address.
    for (const eng::Object* obj : w.runtime().objects())
      if (obj && obj->name() == "Blast" && obj != w.object("Blast")) {
        EXPECT_EQ(obj->getComponent<Explosion>()->_ExplosionDamage, 120);
        EXPECT_NEAR(obj->transform().position().z, 129.5f, 0.01f);  // where the ray met the backstop
      }
    // The identity rotation (w comes first): the shot leaves no turn behind on the muzzle.
    EXPECT_EQ(t->_ShootingTransform->transform().localRotation(), eng::Quat(1, 0, 0, 0));
  }
}

// --- Damage ------------------------------------------------------------------------------------------------------

struct DamageWorld {
  // A world with one tank of 1000 health out of 1000, so that losses are easy to read, plus the
  // hit spark and metal sound templates whose copies the tests count.
  explicit DamageWorld(Faction side = Faction::Enemy) {
    TankOptions o;
    o.tanks = {{"Tank", side, {0, 0, 0}, 0, [](SoldierWW1_Tank& t) { t._Health = t._MaxHealth = 1000; }}};
    o.extra = [](eng::CreationBatch& batch, std::map<std::string, eng::Ref<eng::Object>>& objects) {
      eng::Object* templates = objects["Templates"].get();
      GameController* hub = objects["GameController"]->getComponent<GameController>();
      hub->_VehicleHitEffect = objects["Spark"] = batch.createObject("Spark", templates);
      hub->_AudioManager->_HitBulletMetal = objects["Clank"] = batch.createObject("Clank", templates);
    };
    w = std::make_unique<TankWorld>(o);
    w->begin();
    t = w->tank("Tank");
  }
  std::unique_ptr<TankWorld> w;
  // Owned by the world. A killed tank loses this component at the next step, so whatever is needed
  // afterwards, such as its object, must be fetched before stepping.
  SoldierWW1_Tank* t = nullptr;
};

TEST(TankDamage, BulletsHurtByHalfInWholePointsHeavierHitsInFullEachWithASoundAndASpark) {
  struct Case {
    int damage;
    TypeOfDamage type;
    int lost;
  };
  // Halving is integer division: 5 / 2 costs 2 and 1 / 2 costs nothing. The other types take their
  // full damage, odd numbers included.
  const Case cases[] = {{1, TypeOfDamage::Normal, 0},   {5, TypeOfDamage::Normal, 2},
                        {40, TypeOfDamage::Normal, 20}, {5, TypeOfDamage::FromCannon, 5},
                        {7, TypeOfDamage::FromFps, 7},  {9, TypeOfDamage::FromMelee, 9}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.damage) + " of type " + std::to_string(static_cast<int>(c.type)));
    DamageWorld d;
    d.t->TakeDamage(c.damage, c.type);
    EXPECT_EQ(d.t->_Health, 1000 - c.lost);
    EXPECT_FLOAT_EQ(d.t->_HealthBar->fillAmount, (1000.0f - static_cast<float>(c.lost)) / 1000);
    // Holds for the bullet of damage 1 as well: a hit that costs no health is still heard and
    // seen.
    EXPECT_EQ(d.w->copiesOf("Clank"), 1);
    ASSERT_EQ(d.w->copiesOf("Spark"), 1);
    for (const eng::Object* obj : d.w->runtime().objects())
      if (obj && obj->name() == "Spark" && obj != d.w->object("Spark")) {
        const eng::Vec3 at = obj->transform().position() - d.t->transform().position();
        // The spark is placed at random on the tank, so only its range is checked: up to 1.5 to
        // either side and 2 to 3.8 above the tank's origin.
        EXPECT_LE(std::abs(at.x), 1.5f);
        EXPECT_GE(at.y, 2);
        EXPECT_LE(at.y, 3.8f);
      }
  }
}

TEST(TankDamage, AWoundedTanksHealthBarFadesIn) {
  DamageWorld d;
  d.w->step(32);
  EXPECT_EQ(d.t->_HealthCanvasGroup->alpha, 0);  // unhurt: hidden
  d.t->TakeDamage(10, TypeOfDamage::FromBomb);
  d.w->step(32);
  // Half a second of fading at 0.6 a second.
  EXPECT_NEAR(d.t->_HealthCanvasGroup->alpha, 0.3f, 1e-4f);
  d.w->stepSeconds(3);
  EXPECT_GE(d.t->_HealthCanvasGroup->alpha, 0.99f);
  // At that pace the bar would reach 1 in under two seconds, yet after 3.5 it is still just short
  // of it: the fade stops once it has come within 0.01 of full.
  EXPECT_LT(d.t->_HealthCanvasGroup->alpha, 1);
}

// The shooting distance at given seconds after the first hit, for a list of hits at given seconds.
std::vector<float> distanceTimeline(const std::vector<std::pair<float, TypeOfDamage>>& hits,
                                    const std::vector<float>& probes) {
  // Plays the hits and probes as one timeline in a single world. Both lists must be in ascending
  // time, since the world can only be stepped forward.
  DamageWorld d(Faction::Ally);  // an own tank: its searches never change its command
  std::vector<float> out;
  float now = 0;
  size_t next = 0;
  for (float probe : probes) {
    // Hits due by this probe are applied first, each after stepping exactly to its own time. A hit
    // at the same second as a probe therefore counts in it.
    while (next < hits.size() && hits[next].first <= probe) {
      d.w->stepSeconds(hits[next].first - now);
      now = hits[next].first;
      // Small enough for the tank to outlive every list: a bullet costs 1 point and a heavy hit 2,
      // out of 1000.
      d.t->TakeDamage(2, hits[next].second);
      ++next;
    }
    d.w->stepSeconds(probe - now);
    now = probe;
    out.push_back(d.t->_ActualShootingDistance);
  }
  return out;
}

TEST(TankDamage, TheShootingDistanceFollowsItsHitsAndFallsBackOnItsOwnTimetable) {
  const TypeOfDamage bullet = TypeOfDamage::Normal;
  const TypeOfDamage heavy = TypeOfDamage::FromCannon;
  // The rules behind the numbers: a bullet adds 50 up to 250 and takes 50 off again 6 s later,
  // never below 100. A heavy hit sets 300 and goes back to 100 after 12 s. Pending changes are not
  // cancelled by later hits.
  struct Case {
    const char* name;
    std::vector<std::pair<float, TypeOfDamage>> hits;
    std::vector<float> probes;
    std::vector<float> expected;
  };
  // In the first case the distance climbs to 250 by the third bullet, then falls at 6, 7 and 8 s
  // to 100, where the last two calls change nothing. In the fourth, the bullet's call at 6 s takes
  // 300 down to 250, and the heavy hit's reset comes at 3 + 12 = 15 s. In the last, the first
  // reset at 12 s ends the second hit's 300 after only 6 s.
  const Case cases[] = {
      {"five bullets a second apart, each falling back 6 s later",
       {{0, bullet}, {1, bullet}, {2, bullet}, {3, bullet}, {4, bullet}},
       {0.5f, 1.5f, 2.5f, 3.5f, 4.5f, 6.5f, 7.5f, 8.5f, 9.5f, 10.5f},
       {150, 200, 250, 250, 250, 200, 150, 100, 100, 100}},
      {"a heavy hit: 300 for 12 s", {{0, heavy}}, {0.5f, 11.5f, 12.5f}, {300, 300, 100}},
      {"a bullet after a heavy hit lowers it",
       {{0, heavy}, {1, bullet}},
       {0.5f, 1.5f, 7.5f, 12.5f},
       {300, 250, 200, 100}},
      {"an earlier bullet's call lowers a later heavy hit's distance",
       {{0, bullet}, {3, heavy}},
       {0.5f, 3.5f, 6.5f, 14.5f, 15.5f},
       {150, 300, 250, 250, 100}},
      {"an earlier heavy hit's reset cuts a later one short", {{0, heavy}, {6, heavy}}, {11.5f, 12.5f}, {300, 100}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Comparing the floats exactly works because the distances are whole multiples of 50.
    EXPECT_EQ(distanceTimeline(c.hits, c.probes), c.expected);
  }
}

TEST(TankDamage, OnlyAFirstPersonKillOfAnEnemyTankCountsForThePlayer) {
  struct Case {
    Faction side;
    TypeOfDamage type;
    int kills;
  };
  // The cannon fired in first person is a separate damage type and does not count, and neither
  // does a first-person kill of an own tank.
  const Case cases[] = {{Faction::Enemy, TypeOfDamage::FromFps, 1},
                        {Faction::Enemy, TypeOfDamage::FromFPSCannon, 0},
                        {Faction::Enemy, TypeOfDamage::Normal, 0},
                        {Faction::Ally, TypeOfDamage::FromFps, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.type));
    DamageWorld d(c.side);
    // The counter is static and would carry over from the case before.
    SavedValues::_FpsKills = 0;
    // Deadly for every type: even a halved bullet takes 2500 of the 1000 health.
    d.t->TakeDamage(5000, c.type);
    d.t->TakeDamage(5000, c.type);  // dead already: ignored
    EXPECT_FALSE(d.t->_IsAlive);
    EXPECT_EQ(SavedValues::_FpsKills, c.kills);
  }
}

TEST(TankDeath, ADeadTankIsASmokingWreckOffItsListWithoutTracksColliderSoundOrBrains) {
  for (Faction side : {Faction::Enemy, Faction::Ally}) {
    SCOPED_TRACE(static_cast<int>(side));
    DamageWorld d(side);
    SavedValues::_ActualLevelDeaths = 0;
    // The object outlives its tank component, so the wreck is followed through this pointer and
    // d.t is not used after the step.
    eng::Object* tankObject = &d.t->object();
    d.t->TakeDamage(2000, TypeOfDamage::FromBomb);
    // A second death must not count again: the deaths stay at 1 for an own tank.
    d.t->Die(TypeOfDamage::FromBomb);  // runs once
    EXPECT_EQ(SavedValues::_ActualLevelDeaths, side == Faction::Ally ? 1 : 0);
    // Destroyed components and objects are gone only after a step, so the checks on what is
    // missing come after it.
    d.w->step();
    ASSERT_NE(d.w->object("Tank"), nullptr);
    EXPECT_EQ(tankObject->getComponent<SoldierWW1_Tank>(), nullptr);
    EXPECT_TRUE(d.w->object("Tank Smoke")->activeSelf());
    EXPECT_EQ(d.w->object("Tank Health Canvas"), nullptr);
    EXPECT_EQ(d.w->object("Tank Track L")->getComponent<VehicleTrack>(), nullptr);
    EXPECT_EQ(d.w->object("Tank Track R")->getComponent<VehicleTrack>(), nullptr);
    EXPECT_EQ(tankObject->getComponent<eng::Collider>(), nullptr);
    EXPECT_EQ(tankObject->getComponent<eng::AudioSource>(), nullptr);
    // The hull is a child with its own collider, which the wreck keeps, while the one on the root
    // is removed.
    EXPECT_NE(d.w->object("Tank Hull")->getComponent<eng::Collider>(), nullptr);
    EXPECT_TRUE(d.w->ally()->_FactionSoldiersWW1.empty());
    EXPECT_TRUE(d.w->enemy()->_FactionSoldiersWW1.empty());
    // The wreck lies where it stopped, and the heading object goes with it.
    d.w->stepSeconds(2);
    EXPECT_NEAR(tankObject->transform().position().y, kHullLift, 0.02f);
    eng::destroy(tankObject);
    d.w->step(2);
    EXPECT_EQ(d.w->object("Tank Heading"), nullptr);
  }
}

// --- Take-over ---------------------------------------------------------------------------------------------------

TEST(TankTakeOver, AnOwnTankInTheStrategyModeBecomesTheBodyWithItsTurretAndLeavesNoHeadingBehind) {
  struct Case {
    const char* name;
    Faction side;
    GlobalEnums::GameMode mode;
    bool takenOver;
  };
  // Each refused case differs from the first in one thing only, the side or the mode.
  const Case cases[] = {{"own, strategy", Faction::Ally, GlobalEnums::GameMode::Strategy, true},
                        {"enemy", Faction::Enemy, GlobalEnums::GameMode::Strategy, false},
                        {"own, first person", Faction::Ally, GlobalEnums::GameMode::Fps, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Ranks type;
    TankOptions o;
    o.mode = c.mode;
    o.tanks = {{"Tank", c.side, {0, 0, 0}, 0, [&type](SoldierWW1_Tank& t) { t._Rank = eng::Asset<Ranks>(&type); }}};
    o.extra = [&type](eng::CreationBatch& batch, std::map<std::string, eng::Ref<eng::Object>>& objects) {
      eng::Object* b = batch.createObject("Tank Body", objects["Templates"].get());
      // The body is made under the templates and reached through the tank's type. The take-over
      // has to put a copy of it into play.
      auto* body = b->addComponent<SoldierWW1_FPS>();
      body->_IsFpsTank = true;
      auto* controller = b->addComponent<FpsController_Tank>();
      controller->_TankTurret = batch.createObject("Body Turret", b);
      body->_FpsController = controller;
      type._TemplateForFPS = body;
    };
    TankWorld w(o);
    w.begin();
    SoldierWW1_Tank* t = w.tank("Tank");
    // Values that differ from the defaults, so finding them on the new body proves they were
    // carried over from this tank.
    t->_Health = 444;
    t->_Damage = 55;
    t->_TankTurret->transform().setLocalEulerAngles({0, 35, 0});
    // Steps may have been reported already, so the check below looks at the first one added by the
    // take-over.
    const size_t tutorialSteps = w.tutorial()->reportedSteps().size();
    t->ChangeIntoSoldier();
    w.step();
    SoldierWW1_FPS* body = w.modes()->_PlayingFpsCharacter.get();
    if (!c.takenOver) {
      EXPECT_EQ(body, nullptr);
      EXPECT_NE(w.tank("Tank"), nullptr);
      EXPECT_NE(w.heading("Tank"), nullptr);
      continue;
    }
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(w.object("Tank"), nullptr);
    EXPECT_EQ(w.heading("Tank"), nullptr);
    EXPECT_EQ(w.modes()->_GameMode, GlobalEnums::GameMode::Fps);
    EXPECT_EQ(body->_Health, 444);
    EXPECT_EQ(body->_Damage, 55);
    // The body holds its controller by a more general type. The cast also confirms that the copy
    // has the tank's kind.
    const auto* controller = dynamic_cast<FpsController_Tank*>(body->_FpsController.get());
    ASSERT_NE(controller, nullptr);
    EXPECT_NEAR(controller->_TankTurret->transform().localEulerAngles().y, 35, 1e-3f);
    ASSERT_GT(w.tutorial()->reportedSteps().size(), tutorialSteps);
    EXPECT_EQ(w.tutorial()->reportedSteps()[tutorialSteps], 7);
  }
}

// --- Running over the player ---------------------------------------------------------------------------------------

TEST(TankRunOver, APlayerInTheTriggerIsFlaggedUntilItLeavesOrTheTankIsGone) {
  enum class End { Leaves, Dies, Destroyed };
  for (End end : {End::Leaves, End::Dies, End::Destroyed}) {
    SCOPED_TRACE(static_cast<int>(end));
    TankOptions o;
    o.tanks = {{"Tank", Faction::Enemy}};
    TankWorld w(o);
    w.begin();
    eng::Object* player = w.runtime().createObject("Player Body");
    player->setTag("Player");
    player->transform().setPosition({0, 0, 20});
    auto* capsule = player->addComponent<eng::CharacterController>();
    capsule->setRadius(0.3f);
    capsule->setCenter({0, 0.9f, 0});
    auto* body = player->addComponent<SoldierWW1_FPS>();
    body->_Faction = Faction::Ally;
    w.step(2);
    EXPECT_FALSE(body->_ContinuousDamageDuration);
    player->transform().setPosition({0, 0, 3.4f});  // in the trigger, just clear of the hull
    w.step(2);
    EXPECT_TRUE(body->_ContinuousDamageDuration);
    // Only the first way has the player walk out of the trigger. In the other two the tank goes
    // while the player is still inside, so the flag must be cleared without the player moving.
    switch (end) {
      case End::Leaves:
        player->transform().setPosition({0, 0, 8});
        break;
      case End::Dies:
        w.tank("Tank")->TakeDamage(100000, TypeOfDamage::FromBomb);
        break;
      case End::Destroyed:
        eng::destroy(w.object("Tank"));
        break;
    }
    // Two frames last about 31 ms, longer than a physics step of 20 ms, so at least one physics
    // step falls within them.
    w.step(2);
    EXPECT_FALSE(body->_ContinuousDamageDuration);
  }
}

// --- Tracks and wheels ---------------------------------------------------------------------------------------------

TEST(TankTracks, DriveSetsTheTrackScrollAndTurnsTheWheelsWithIt) {
  struct Case {
    const char* name;
    int direction;
    float speed;
    float left, right;
  };
  // Direction 2 turns right and 1 left, with the tracks running against each other; 0 goes
  // straight, with both at the same scroll. Below a crawl two things differ: at 0.05 the old
  // scroll stays, at 0.005 it is set to 0.
  const Case cases[] = {{"turning right", 2, 7, -0.55f, 0.55f},
                        {"turning left", 1, 7, 0.55f, -0.55f},
                        {"straight on", 0, 5, -0.5f, -0.5f},
                        {"crawling: kept", 0, 0.05f, 0.3f, 0.3f},
                        {"still", 0, 0.005f, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TankOptions o;
    o.tanks = {{"Tank", Faction::Ally}};
    TankWorld w(o);
    w.begin();
    SoldierWW1_Tank* t = w.tank("Tank");
    // A start value that Drive would not set in any of these cases, so keeping the scroll can be
    // told apart from setting it.
    t->Tread_L->scrollSpeed = t->Tread_R->scrollSpeed = 0.3f;
    t->_TankSpeed = c.speed;
    eng::Transform& wheelL = t->_Wheels_L.front()->transform();
    eng::Transform& wheelR = t->_Wheels_R.front()->transform();
    const eng::Quat l0 = wheelL.localRotation();
    const eng::Quat r0 = wheelR.localRotation();
    // Called once, directly and without stepping the world, so the wheels turn by exactly one
    // frame's worth.
    t->Drive(c.direction);
    EXPECT_FLOAT_EQ(t->Tread_L->scrollSpeed, c.left);
    EXPECT_FLOAT_EQ(t->Tread_R->scrollSpeed, c.right);
    // Wheels turn about their x axis by scroll x -200 degrees a second.
    const eng::Quat dl = glm::inverse(l0) * wheelL.localRotation();
    // Taking out the starting rotation leaves the turn in the wheel's own frame, however the wheel
    // is mounted.
    const eng::Quat dr = glm::inverse(r0) * wheelR.localRotation();
    const float l =
        eng::math::signedAngle(eng::math::kForward, eng::math::rotate(dl, eng::math::kForward), eng::math::kRight);
    const float r =
        eng::math::signedAngle(eng::math::kForward, eng::math::rotate(dr, eng::math::kForward), eng::math::kRight);
    // For a scroll of -0.55 this is -0.55 x -200 / 64, about 1.72 degrees.
    EXPECT_NEAR(l, c.left * -200 * kDt, 1e-3f);
    EXPECT_NEAR(r, c.right * -200 * kDt, 1e-3f);
  }
}

TEST(TankTracks, OffsetsAdvanceEachPhysicsStepOnEveryTextureOfTheRenderersOwnMaterial) {
  struct Case {
    const char* name;
    bool parallax;
    VehicleTrack::OffsetAxis axis;
    bool invert;
  };
  const Case cases[] = {{"along x", false, VehicleTrack::OffsetAxis::X, false},
                        {"along y, with a parallax map", true, VehicleTrack::OffsetAxis::Y, false},
                        {"inverted", true, VehicleTrack::OffsetAxis::X, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto shared = std::make_shared<eng::Material>();
    // Setting a null texture is enough to give the material the property, which is what the track
    // looks for; no image is needed.
    shared->setTexture("_MainTex", nullptr);
    shared->setTexture("_BumpMap", nullptr);
    if (c.parallax) shared->setTexture("_ParallaxMap", nullptr);
    TankOptions o;
    o.extra = [&](eng::CreationBatch& batch, std::map<std::string, eng::Ref<eng::Object>>& objects) {
      eng::Object* track = batch.createObject("Track");
      objects["Track"] = track;
      track->addComponent<eng::MeshRenderer>()->setSharedMaterial(shared);
      auto* scroller = track->addComponent<VehicleTrack>();
      scroller->scrollSpeed = 0.5f;
      scroller->offset_factor = 0.25f;
      scroller->_OffsettingAxis = c.axis;
      scroller->_Invert = c.invert;
    };
    TankWorld w(o);
    w.begin();
    auto* track = w.component<VehicleTrack>("Track");
    EXPECT_EQ(track->Parallax, c.parallax);
    // Measured as a difference, because the offset may already have moved during begin().
    const float before = track->offset;
    const int steps = 50;
    w.step(64);  // one second: fifty physics steps
    // 0.5 x 0.02 x 50 = 0.5, or -0.5 when inverted. The tolerance is one physics step, as the
    // frames may take in one more or one fewer.
    EXPECT_NEAR(track->offset - before, (c.invert ? -1 : 1) * 0.5f * 0.02f * steps, 0.5f * 0.02f + 1e-5f);
    // The fixed factor is added only when the offset is written to the textures: an offset of 0.5
    // shows as 0.75, an inverted -0.5 as -0.25.
    const float o2 = track->offset + 0.25f;
    const eng::Vec2 want = c.axis == VehicleTrack::OffsetAxis::X ? eng::Vec2{o2, 0} : eng::Vec2{0, o2};
    const eng::Material* own = track->rend->material();
    EXPECT_EQ(own->textureOffset("_MainTex"), want);
    EXPECT_EQ(own->textureOffset("_BumpMap"), want);
    // Scrolling must not add a parallax map to a material that came without one.
    EXPECT_EQ(own->hasProperty("_ParallaxMap"), c.parallax);
    if (c.parallax) {
      EXPECT_EQ(own->textureOffset("_ParallaxMap"), want);
    }
    EXPECT_EQ(shared->textureOffset("_MainTex"), eng::Vec2(0, 0));  // other users of the material keep theirs
  }
}

// --- Helpers bound in content
// -----------------------------------------------------------------------------------------

TEST(TankHelpers, DriveAgainTakesTheSidesMovingOrderAndTurretsShootingSaysWhetherAnyGunnerFires) {
  TankOptions o;
  o.tanks = {{"Tank", Faction::Ally}};
  o.extra = [](eng::CreationBatch& batch, std::map<std::string, eng::Ref<eng::Object>>& objects) {
    auto* t = objects["Tank"]->getComponent<SoldierWW1_Tank>();
    for (const char* name : {"Gunner 1", "Gunner 2"})
      t->_TankTurrets.emplace_back(
          batch.createObject(name, objects["Tank"].get())->addComponent<TankTurretController>());
  };
  TankWorld w(o);
  w.begin();
  SoldierWW1_Tank* t = w.tank("Tank");
  // Only Defense and Offense are orders to move. For the other two the tank keeps the command it
  // had.
  for (Command order : {Command::Defense, Command::Offense, Command::HoldPosition, Command::TakeCover}) {
    // Set anew for each order, so a command left from the pass before cannot be taken for the
    // result.
    t->_ActualCommand = Command::InFight;
    w.allyCommands()->_ActualCommand = order;
    t->DriveAgain();
    EXPECT_EQ(t->_ActualCommand, order == Command::Defense || order == Command::Offense ? order : Command::InFight);
  }
  t->TankTurretsShooting();
  EXPECT_FALSE(t->_TurretShooting);
  // The second gunner alone, so the answer must come from looking at all of them and not just the
  // first.
  t->_TankTurrets[1]->_IsShooting = true;
  t->TankTurretsShooting();
  EXPECT_TRUE(t->_TurretShooting);
  EXPECT_TRUE(w.ally()->_FactionSoldiersWW1.size() == 1);  // gunners never join the side
}

}  // namespace
}  // namespace game
