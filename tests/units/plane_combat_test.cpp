// The AI plane's late start, guns, bomb runs, damage, death and the end of a fall.
#include <gtest/gtest.h>

#include "core/faction_controller.hpp"
#include "core/ranks.hpp"
#include "engine/terrain/terrain.hpp"
#include "tests/units/plane_fixture.hpp"
#include "units/soldier_ww1_fps.hpp"

namespace game {
namespace {

using namespace testing_plane;

// Set by the tests that work the guns, bombs and damage by hand. Those that leave it out run in
// Strategy, which the hand-over test reads back.
constexpr auto kBuilding = GlobalEnums::GameMode::Building;

// A seed whose next draw from 0..5 is (or is not) 5: a death that explodes at once, or one that falls.
int32_t seedFor(bool instantExplosion) {
  // The loop has no upper limit because a suitable seed turns up quickly: about one in six draws a
  // 5. The result controls only the first draw, so callers must seed the shared generator right
  // before the fatal damage, with no other random draw in between.
  for (int32_t s = 0;; ++s) {
    eng::Random r(s);
    if ((r.rangeIncl(0, 5) == 5) == instantExplosion) return s;
  }
}

// --- Late start -------------------------------------------------------------------------------------------------

TEST(PlaneStart, HealthAndDamageComeFromTheTypeByDifficultyOrUpgradesWhateverTheUnitHadAndTheSideIsJoined) {
  // An enemy's health follows the difficulty, 400 below the type's 900 at level 0 and 400 above it
  // at level 2, while its damage stays 40. An own plane uses upgrades, where the first level adds
  // nothing: level 3 gives 900 + 2 * 50 = 1000 health and 40 + 2 * 5 = 50 damage. A plane made
  // during the fight keeps the health it came with, 77, under the new maximum.
  struct Case {
    const char* name;
    Faction side;
    int difficulty;
    bool battleStarted;
    int health, maxHealth, damage;
  };
  // Type: 900 health, 40 damage; each upgrade level adds 50 health and 5 damage, the player's types are at 3.
  const Case cases[] = {{"enemy, difficulty 0", Faction::Enemy, 0, false, 500, 500, 40},
                        {"enemy, difficulty 2", Faction::Enemy, 2, false, 1300, 1300, 40},
                        {"own", Faction::Ally, 0, false, 1000, 1000, 50},
                        {"own, made during the fight", Faction::Ally, 0, true, 77, 1000, 50}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The plane's asset handle points at this local object, so it is declared before the world and
    // outlives it.
    Ranks type;
    type._Health = 900;
    type._Damage = 40;
    type._HealthBonusPerLevel = 50;
    type._DamageBonusPerLevel = 5;
    PlaneOptions o;
    o.planes = {{"Fighter", c.side}};
    const bool started = c.battleStarted;
    o.extra = [&type, started](eng::CreationBatch&, std::map<std::string, eng::Ref<eng::Object>>& objects) {
      auto* p = objects["Fighter"]->getComponent<SoldierWW1_Plane>();
      p->_Rank = eng::Asset<Ranks>(&type);
      p->_Health = 77;  // what an enemy formation may have left
      objects["GameController"]->getComponent<GameController>()->_BattleStarted = started;
    };
    PlaneWorld w(o);
    // Difficulty and upgrade levels must be in place before begin(), where the plane works out its
    // values.
    SavedValues::_Difficulty = c.difficulty;
    // Both nations' tables get the same level, so the result does not depend on which of them the
    // player leads.
    SavedValues::_GermanUnitLevels.fill(3);
    SavedValues::_AlliesUnitLevels.fill(3);
    w.begin();
    SoldierWW1_Plane* p = w.plane("Fighter");
    EXPECT_EQ(p->_Health, c.health);
    EXPECT_EQ(p->_MaxHealth, c.maxHealth);
    EXPECT_EQ(p->_Damage, c.damage);
    EXPECT_EQ(SidesWorld::listed(c.side == Faction::Ally ? *w.ally() : *w.enemy()), std::vector<std::string>{"Fighter"});
    EXPECT_TRUE(p->_Registered);
    // The cruising height is drawn around the level's.
    EXPECT_GE(p->_NormalFlyHeight, 50);
    EXPECT_LE(p->_NormalFlyHeight, 80);
    EXPECT_EQ(p->_StartPosition, (eng::Vec3{0, 60, 0}));
  }
}

TEST(PlaneStart, APlaneOfNeitherSideJoinsNoList) {
  PlaneOptions o;
  // With no side there is no controller to register with, so the plane must start without one and
  // leave both lists alone.
  o.planes = {{"Fighter", Faction::Neutral}};
  PlaneWorld w(o);
  w.begin();
  EXPECT_FALSE(w.plane("Fighter")->_Registered);
  EXPECT_FALSE(w.plane("Fighter")->_FactionController);
  EXPECT_TRUE(w.ally()->_FactionSoldiersWW1.empty());
  EXPECT_TRUE(w.enemy()->_FactionSoldiersWW1.empty());
}

// --- Guns -----------------------------------------------------------------------------------------------------

TEST(PlaneGuns, TheGunsAlternateAndEveryUnitHitDamagesTheTargetWhileOtherHitsOnlyStopTheBurst) {
  // The damages column tells whether the target is wounded, which is not the same as the shot
  // reaching it: a unit in the way stops the shot, yet the target still takes the wound. A wall,
  // too great a distance or a plane off to the side yields nothing.
  struct Case {
    const char* name;
    eng::Vec3 target;
    bool plane;
    const char* inTheWay;  // "unit", "box" or nothing
    bool damages;
  };
  const Case cases[] = {{"ground target ahead", {0, 0, 80}, false, "", true},
                        {"a unit in the way", {0, 0, 80}, false, "unit", true},
                        {"a wall in the way", {0, 0, 80}, false, "box", false},
                        {"ground target out of reach", {0, 0, 600}, false, "", false},
                        {"plane ahead", {0, 60, 40}, true, "", true},
                        {"plane to the side", {40, 60, 0}, true, "", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlaneOptions o;
    o.mode = kBuilding;
    o.planes = {{"Fighter"}};
    o.targets = {{"Foe", Faction::Enemy, c.target, c.plane}};
    const std::string way = c.inTheWay;
    // The point (0, 30, 40) is exactly halfway between the fighter at height 60 and the ground
    // target 80 m ahead, so the obstacle sits on the line of fire.
    if (way == "unit") o.targets.push_back({"Comrade of the foe", Faction::Enemy, {0, 30, 40}});
    if (way == "box")
      o.extra = [](eng::CreationBatch& batch, std::map<std::string, eng::Ref<eng::Object>>&) {
        eng::Object* wall = batch.createObject("Wall");
        wall->transform().setPosition({0, 30, 40});
        wall->addComponent<eng::BoxCollider>()->setSize({10, 10, 1});
      };
    PlaneWorld w(o);
    w.begin();
    SoldierWW1_Plane* p = w.plane("Fighter");
    Target* foe = w.target("Foe");
    p->_TargetEnemy = foe;
    p->_TargetIsPlane = c.plane;
    // Three shots are the fewest that show the guns going back to the first one: 0, 1, 0.
    for (int shot = 0; shot < 3; ++shot) {
      // The flag has to be raised again for every shot, since each shot that is fired, hit or
      // miss, lowers it and clears the timer.
      p->_IsShooting = true;
      p->_ShootTimer = 0.15f;
      p->UpdateShooting();  // not yet: the delay is 0.2 s
      EXPECT_TRUE(p->_IsShooting);
      // The call that is too early still adds its frame time, so the timer moves from 0.15 to
      // about 0.166 and the request stays pending.
      EXPECT_GT(p->_ShootTimer, 0.15f);
      p->_ShootTimer = 0.2f;
      p->UpdateShooting();
      EXPECT_FALSE(p->_IsShooting);
      EXPECT_FLOAT_EQ(p->_ShootTimer, 0);
      if (c.damages) {
        EXPECT_EQ(p->_ShotParticle.get(), p->_ShootingParticles[shot % 2].get());
      }
    }
    // One wound for each shot, so none is lost and none is counted twice when the guns change.
    EXPECT_EQ(foe->wounds.size(), c.damages ? 3u : 0u);
    if (c.damages) {
      EXPECT_EQ(foe->wounds[0], (std::pair<int, TypeOfDamage>{25, TypeOfDamage::Normal}));
    }
    // The unit that stopped the shots stays unhurt, because the damage goes to the chosen target
    // and not to whatever was hit.
    if (way == "unit") {
      EXPECT_TRUE(w.target("Comrade of the foe")->wounds.empty());
    }
  }
}

TEST(PlaneGuns, AnAttackRunFiresOnItsOwnAtTheTargetAndNotWithoutOne) {
  PlaneOptions o;
  o.planes = {{"Fighter", Faction::Ally, {0, 60, 0}}};
  // At 100 m the ground target already lies inside the attack window, so the run begins within the
  // first second.
  o.targets = {{"Foe", Faction::Enemy, {0, 0, 100}}};
  PlaneWorld w(o);
  w.begin();
  SoldierWW1_Plane* p = w.plane("Fighter");
  ASSERT_GT(w.stepUntil([&] { return p->_State == PlaneState::AttackRun; }, 64), 0);
  ASSERT_GT(w.stepUntil([&] { return !w.target("Foe")->wounds.empty(); }, 64 * 4), 0);
  EXPECT_EQ(p->_State, PlaneState::AttackRun);
  // Dead, it is dropped: cruising, no burst.
  w.target("Foe")->_IsAlive = false;
  // A single step is enough to notice the death, drop the target and leave the run. If the burst
  // flag stayed up, the plane would go on firing at nothing.
  w.step();
  EXPECT_EQ(p->_TargetEnemy.get(), nullptr);
  EXPECT_EQ(p->_State, PlaneState::Cruise);
  EXPECT_FALSE(p->_IsShooting);
}

// --- Bomb runs ------------------------------------------------------------------------------------------------

TEST(BomberRun, ABurstStartsOneRunOfThreeBombsAndOnlyTheFirstBurstAfterTheReloadStartsTheNext) {
  PlaneOptions o;
  o.mode = kBuilding;
  o.planes = {{"Bomber", Faction::Ally, {0, 60, 0}, 0, true}};
  PlaneWorld w(o);
  w.begin();
  SoldierWW1_Bomber* b = w.bomber("Bomber");
  std::vector<int> dropFrames;  // counted from the first burst
  int frame = 0;
  // Advances frame by frame and notes each frame in which the number of bombs rose. The counter is
  // not reset between calls, so drop times stay relative to the very first burst.
  auto run = [&](int frames) {
    for (int i = 0; i < frames; ++i) {
      const int before = w.copiesOf("Bomb");
      w.step();
      ++frame;
      if (w.copiesOf("Bomb") > before) dropFrames.push_back(frame);
    }
  };
  b->Shoot();
  EXPECT_TRUE(b->_BombingStarted);
  // This flag goes down with the burst itself and comes back only after the reload, so it outlasts
  // _BombingStarted, which drops with the last bomb.
  EXPECT_FALSE(b->_CanStartBombarding);
  run(64);
  // Had this burst restarted the run, the first bomb would fall at frame 192 instead of 128.
  b->Shoot();  // a burst during the run starts nothing new
  run(300 - 64);
  // 2 s after the burst, then every 1.25 s (frames of 1/64 s).
  EXPECT_EQ(dropFrames, (std::vector<int>{128, 208, 288}));
  EXPECT_FALSE(b->_BombingStarted);
  dropFrames.clear();
  b->Shoot();  // reloading
  // The reload ends at frame 288 + 960 = 1248. With 300 frames already run this advances 947,
  // stopping one frame short so that the next single frame can show the change.
  run(288 + 15 * 64 - 1 - frame);
  EXPECT_FALSE(b->_CanStartBombarding);
  run(1);
  EXPECT_TRUE(dropFrames.empty());
  EXPECT_TRUE(b->_CanStartBombarding);  // 15 s after the third bomb
  b->Shoot();
  // A new run again waits 2 s, so exactly its first bomb falls within these 128 frames.
  run(128);
  EXPECT_EQ(dropFrames.size(), 1u);
  // Each bomb falls from the bay.
  EXPECT_EQ(w.copiesOf("Bomb"), 4);
}

// --- Damage ------------------------------------------------------------------------------------------------------

TEST(PlaneDamage, EveryTypeCountsInFullAndOnlyAFirstPersonKillOfAnEnemyPlaneCountsForThePlayer) {
  // Amounts of 5 wound and amounts of 1000 kill a plane with 300 health. The hit effect depends
  // only on the type, being shown for both kinds of cannon whether the plane survives or not. The
  // kill counter needs three things together: a fatal hit, the FromFps type and an enemy plane.
  struct Case {
    const char* name;
    Faction side;
    TypeOfDamage type;
    int amount;
    bool effect;  // the hub's hit effect at the plane
    int fpsKills;
  };
  const Case cases[] = {{"bullet", Faction::Enemy, TypeOfDamage::Normal, 5, false, 0},
                        {"bomb", Faction::Enemy, TypeOfDamage::FromBomb, 5, false, 0},
                        {"cannon", Faction::Enemy, TypeOfDamage::FromCannon, 5, true, 0},
                        {"first-person cannon", Faction::Enemy, TypeOfDamage::FromFPSCannon, 5, true, 0},
                        {"first-person kill, enemy", Faction::Enemy, TypeOfDamage::FromFps, 1000, false, 1},
                        {"first-person kill, own", Faction::Ally, TypeOfDamage::FromFps, 1000, false, 0},
                        {"cannon kill, enemy", Faction::Enemy, TypeOfDamage::FromCannon, 1000, true, 0},
                        {"melee kill, enemy", Faction::Enemy, TypeOfDamage::FromMelee, 1000, false, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlaneOptions o;
    o.mode = kBuilding;
    o.planes = {{"Fighter", c.side}};
    o.extra = [](eng::CreationBatch& batch, std::map<std::string, eng::Ref<eng::Object>>& objects) {
      // The template's copies can be counted by name, which is how the test sees whether the hub's
      // effect was played.
      eng::Object* effect = batch.createObject("Hit Effect", objects["Templates"].get());
      objects["Hit Effect"] = effect;
      objects["GameController"]->getComponent<GameController>()->_BombParticle =
          effect->addComponent<eng::ParticleSystem>();
    };
    PlaneWorld w(o);
    w.begin();
    SoldierWW1_Plane* p = w.plane("Fighter");
    // Health is set after the start, because starting works out its own values from the type.
    p->_Health = p->_MaxHealth = 300;
    p->TakeDamage(c.amount, c.type);
    // Health is not held at zero: a hit of 1000 leaves -700.
    EXPECT_EQ(p->_Health, 300 - c.amount);
    EXPECT_EQ(w.copiesOf("Hit Effect"), c.effect ? 1 : 0);
    EXPECT_EQ(SavedValues::_FpsKills, c.fpsKills);
    EXPECT_EQ(p->_IsAlive, c.amount < 300);
    // Damage after death is ignored.
    p->TakeDamage(1, c.type);
    // The extra point of damage counts only while the plane lives, so a wounded one ends at 294
    // and a dead one stays at -700.
    EXPECT_EQ(p->_Health, 300 - c.amount - (c.amount < 300 ? 1 : 0));
  }
}

TEST(PlaneDamage, AFirstPersonCannonHitTurnsThePlaneToThePlayersBodyWhenThereIsOne) {
  for (bool withBody : {true, false}) {
    SCOPED_TRACE(withBody ? "body to the east" : "no body");
    PlaneOptions o;
    o.mode = kBuilding;
    o.planes = {{"Fighter", Faction::Enemy}};
    o.extra = [](eng::CreationBatch& batch, std::map<std::string, eng::Ref<eng::Object>>& objects) {
      eng::Object* body = batch.createObject("Gunner");
      body->transform().setPosition({100, 0, 0});
      objects["Gunner"] = body;
    };
    PlaneWorld w(o);
    w.begin();
    // The body stands due east, so facing it means a yaw of 90. Without a body in
    // _PlayingFpsCharacter the heading must not change.
    if (withBody) w.modes()->_PlayingFpsCharacter = w.object("Gunner")->addComponent<SoldierWW1_FPS>();
    SoldierWW1_Plane* p = w.plane("Fighter");
    p->TakeDamage(1, TypeOfDamage::FromFPSCannon);
    EXPECT_NEAR(PlaneWorld::yawOf(p->object()), withBody ? 90 : 0, 1e-3f);
    // The body is 60 m lower than the plane, yet the nose stays level: only the heading is taken
    // from its direction.
    EXPECT_NEAR(p->transform().forward().y, 0, 1e-5f);
  }
}

// --- Death ---------------------------------------------------------------------------------------------------------

TEST(PlaneDeath, AboutOneDeathInSixExplodesAtOnceTheRestFallSmokingWithTheirSoundRaised) {
  PlaneOptions o;
  o.mode = kBuilding;
  for (int i = 0; i < 36; ++i)
    o.planes.push_back({"P" + std::to_string(i), Faction::Enemy, {20.0f * static_cast<float>(i), 60, 0}});
  PlaneWorld w(o);
  w.begin();
  int exploded = 0;
  // Each death draws from 0..5, so about 6 of the 36 should explode at once. The limits of 2 and
  // 12 below leave room for chance.
  for (int i = 0; i < 36; ++i) {
    SoldierWW1_Plane* p = w.plane("P" + std::to_string(i));
    p->TakeDamage(100000, TypeOfDamage::Normal);
    EXPECT_TRUE(p->_IsDestroyedPlane);
    // An exploding plane is only marked for destruction at this point, so its fields could still
    // be read above. The checks that follow belong to a fall and are skipped for it.
    if (p->object().isDestroying()) {
      ++exploded;
      continue;
    }
    EXPECT_EQ(p->_State, PlaneState::Falling);
    EXPECT_TRUE(p->_FallingToGround);
    EXPECT_TRUE(p->_SmokeParticle->activeSelf());
    EXPECT_FLOAT_EQ(p->getComponent<eng::AudioSource>()->pitch, 3);
  }
  EXPECT_GE(exploded, 2);
  EXPECT_LE(exploded, 12);
  // One blast and one wreck for each immediate explosion; the planes still falling have left
  // neither so far.
  EXPECT_EQ(w.copiesOf("Air Blast"), exploded);
  EXPECT_EQ(w.copiesOf("Wreck"), exploded);
  EXPECT_EQ(SavedValues::_ActualLevelDeaths, 0);  // enemy losses
}

TEST(PlaneDeath, AnOwnLossCountsOnceAndADeadPlaneIsNotHandedOver) {
  PlaneOptions o;
  o.planes = {{"Fighter", Faction::Ally}};
  PlaneWorld w(o);
  w.begin();
  SoldierWW1_Plane* p = w.plane("Fighter");
  // Seeding must come directly before the damage, so that the death's draw is the one the seed was
  // picked for.
  eng::Random::shared().seed(seedFor(false));
  p->TakeDamage(100000, TypeOfDamage::FromBomb);
  ASSERT_EQ(p->_State, PlaneState::Falling);
  p->Die(TypeOfDamage::FromBomb);  // a second death call, as a blast might make
  EXPECT_EQ(SavedValues::_ActualLevelDeaths, 1);
  // This flag is what stops the second call from adding another loss.
  EXPECT_TRUE(p->_DeathCounted);
  p->ChangeIntoSoldier();
  // For a dead plane the hand-over does nothing: the mode stays as it was and the falling object
  // is kept.
  EXPECT_EQ(w.modes()->_GameMode, GlobalEnums::GameMode::Strategy);
  EXPECT_FALSE(p->object().isDestroying());
}

TEST(PlaneDeath, AFallingPlaneExplodesOnTheGroundLayerLeavingItsSmokeBehindAndLeavesItsList) {
  PlaneOptions o;
  o.planes = {{"Fighter", Faction::Enemy, {0, 30, 0}}};
  PlaneWorld w(o);
  w.begin();
  SoldierWW1_Plane* p = w.plane("Fighter");
  eng::Random::shared().seed(seedFor(false));
  p->TakeDamage(100000, TypeOfDamage::Normal);
  ASSERT_EQ(p->_State, PlaneState::Falling);
  // The smoke is fetched now because the plane, and with it the way to reach its smoke, is gone
  // after the fall.
  eng::Object* smoke = p->_SmokeParticle.get();
  // The reference turns false once the plane is destroyed, which ends the wait below; the plain
  // pointer could not tell.
  const eng::Ref<SoldierWW1_Plane> ref(p);
  ASSERT_GT(w.stepUntil([&] { return !ref; }, 64 * 20), 0);
  EXPECT_EQ(w.copiesOf("Air Blast"), 1);
  EXPECT_EQ(w.copiesOf("Wreck"), 1);
  EXPECT_TRUE(w.enemy()->_FactionSoldiersWW1.empty());
  ASSERT_TRUE(eng::Ref<eng::Object>(smoke));  // stays behind, stopped, until its particles are gone
  // Detached from the plane, the smoke is not destroyed along with it.
  EXPECT_EQ(smoke->transform().parent(), nullptr);
  EXPECT_FALSE(smoke->getComponent<eng::ParticleSystem>()->isPlaying());
  const eng::Ref<eng::Object> smokeRef(smoke);
  w.stepSeconds(3.1f);
  EXPECT_FALSE(smokeRef);
}

TEST(PlaneDeath, PlanesTouchingExplodeOnlyWhenTheyBelongToDifferentSides) {
  for (Faction other : {Faction::Ally, Faction::Enemy}) {
    SCOPED_TRACE(other == Faction::Ally ? "same side" : "other side");
    PlaneOptions o;
    o.mode = kBuilding;
    // Four metres apart the two planes already touch, so a few frames decide the outcome.
    o.planes = {{"A", Faction::Ally, {0, 60, 0}}, {"B", other, {0, 60, 4}}};
    PlaneWorld w(o);
    w.begin();
    // References are used because a collision destroys both planes, and they can still be tested
    // afterwards.
    const eng::Ref<SoldierWW1_Plane> a(w.plane("A")), b(w.plane("B"));
    w.step(4);
    const bool apart = other == Faction::Ally;
    EXPECT_EQ(static_cast<bool>(a), apart);
    EXPECT_EQ(static_cast<bool>(b), apart);
    EXPECT_EQ(w.copiesOf("Wreck"), apart ? 0 : 2);
    // Destroyed while alive: no death, no loss counted.
    EXPECT_EQ(SavedValues::_ActualLevelDeaths, 0);
  }
}

TEST(PlaneDeath, AFallThatMeetsNoExplodeLayerEndsOnTheTerrainOrAfterThirtySecondsWhereThereIsNone) {
  for (bool overTerrain : {true, false}) {
    SCOPED_TRACE(overTerrain ? "over terrain" : "beside it");
    PlaneOptions o;
    o.planes = {{"Fighter", Faction::Enemy, {0, 40, 0}}};
    PlaneWorld w(o);
    w.begin();
    // A flat terrain level with the ground box, under the plane or far beside it.
    eng::Object* ground = eng::createTerrainObject(w.runtime(), eng::TerrainData(), kTerrainLayer, "Terrain", nullptr);
    // Moved by -250 the terrain reaches under the plane at the origin; at 5000 there is no ground
    // height below it to find.
    ground->transform().setPosition(overTerrain ? eng::Vec3{-250, 0, -250} : eng::Vec3{5000, 0, 5000});
    SoldierWW1_Plane* p = w.plane("Fighter");
    // An empty mask means that no contact can set off the explosion, which leaves the terrain
    // height and the time limit as the only ways to end the fall.
    p->_ExplodeOnHitLayermask = 0;
    eng::Random::shared().seed(seedFor(false));
    p->TakeDamage(100000, TypeOfDamage::Normal);
    const eng::Ref<SoldierWW1_Plane> ref(p);
    float lastHeight = 0, lastFall = 0;
    // Height and falling time are noted on every frame because they can't be read once the plane
    // is gone. They hold the values from the last frame on which it was seen. The 40 s limit
    // leaves room for the 30 s fall.
    const int frames = w.stepUntil(
        [&] {
          if (!ref) return true;
          lastHeight = ref->transform().position().y;
          lastFall = ref->fallingTime();
          return false;
        },
        64 * 40);
    ASSERT_GT(frames, 0);
    EXPECT_EQ(w.copiesOf("Wreck"), 1);
    // However the fall ends, the plane must also leave its side's list.
    EXPECT_TRUE(w.enemy()->_FactionSoldiersWW1.empty());
    if (overTerrain) {
      EXPECT_LT(lastFall, 29);
      EXPECT_LT(lastHeight - 1.25f, 1.5f);  // the controller's bottom came within reach of the ground
    } else {
      // The last value noted comes from before the final frame, so it may lie slightly under 30.
      EXPECT_GT(lastFall, 29.9f);
    }
  }
}

}  // namespace
}  // namespace game
