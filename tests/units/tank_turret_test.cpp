// Tank gunners: the arc and field of view of each mount, the target search and who may be chosen, what lets
// a gunner pick, level aim and firing, and the gunner's life with its tank.
#include <gtest/gtest.h>

#include <cmath>

#include "battlefield/artillery_unit.hpp"
#include "control/fps_controller_tank.hpp"
#include "engine/render/particle_system.hpp"
#include "tests/units/tank_fixture.hpp"
#include "units/soldier_ww1_fps.hpp"
#include "units/soldier_ww1_plane.hpp"
#include "units/spatial_index.hpp"
#include "units/tank_turret_controller.hpp"

namespace game {
namespace {

using namespace testing_tank;

constexpr float kDt = TankWorld::kDt;
constexpr eng::LayerMask kShotLayers = (1u << 0) | (1u << 10);  // Default and Terrain

eng::Vec3 heading(float yaw) {
  const float r = yaw * eng::math::kDeg2Rad;
  return eng::Vec3{std::sin(r), 0, std::cos(r)};
}

struct Mount {
  const char* name;
  bool tower;
  bool right;
};
constexpr Mount kTowerRight{"tower right", true, true};
constexpr Mount kTowerLeft{"tower left", true, false};
constexpr Mount kHullRight{"hull right", false, true};
constexpr Mount kHullLeft{"hull left", false, false};

struct GunnerSpec {
  std::string name;
  Mount mount;
  eng::Vec3 rest{0, 0, 0};
  eng::Vec3 at{2, 0.5f, 0};  // on the carrier
  float yaw = 0;             // the gun's local yaw at the start
  std::string carrier = "Body";
};

// The carrier is the player's tank body "Body" (own side, at the origin facing +Z) or an AI tank of the
// fixture that stands still and holds its fire. Each gun has a muzzle 1 m ahead with a flash and a sound.
struct GunnerOptions {
  bool bodyIsTank = true;  // the body also carries the tank flag
  std::vector<GunnerSpec> gunners;
  std::vector<TankSpec> tanks;
  std::vector<TargetSpec> targets;
  std::function<void(eng::CreationBatch&, std::map<std::string, eng::Ref<eng::Object>>&)> extra;
};

eng::AudioClip& shotClip() {
  static eng::AudioClip clip("shot", 0.3f);
  return clip;
}

void stillTank(SoldierWW1_Tank& t) {
  t._MaxTankSpeed = 0;
  t._ActualLerpingSpeed = 0;
  t._ShotDelay = 1e9f;
}

class GunnerWorld : public TankWorld {
 public:
  explicit GunnerWorld(GunnerOptions o) : TankWorld(tankOptions(o)) {}

  TankTurretController* gunner(const std::string& name) const { return component<TankTurretController>(name); }
  // Runs past the gunners' late start (0.5 s), before their first search (1 s).
  void beginGunners() {
    begin();
    while (runtime().timeState().time < 0.6f) step();
  }
  static float yaw(const TankTurretController& g) { return g.transform().localEulerAngles().y; }
  static void setYaw(TankTurretController& g, float y) { g.transform().setLocalRotation(eng::math::euler(0, y, 0)); }

 private:
  static TankOptions tankOptions(GunnerOptions o) {
    TankOptions t;
    for (TankSpec spec : o.tanks) {
      auto setup = spec.setup;
      spec.setup = [setup](SoldierWW1_Tank& tank) {
        stillTank(tank);
        if (setup) setup(tank);
      };
      t.tanks.push_back(spec);
    }
    t.targets = o.targets;
    t.extra = [o](eng::CreationBatch& batch, std::map<std::string, eng::Ref<eng::Object>>& objects) {
      eng::Object* body = batch.createObject("Body");
      objects["Body"] = body;
      body->transform().setPosition(eng::Vec3{0, kHullLift, 0});
      auto* b = body->addComponent<SoldierWW1_FPS>();
      b->_Faction = Faction::Ally;
      b->_IsFpsTank = true;
      b->_IsTank = o.bodyIsTank;
      b->_FpsController = body->addComponent<FpsController_Tank>();
      for (const GunnerSpec& spec : o.gunners) {
        eng::Object* carrier = objects[spec.carrier].get();
        eng::Object* gun = batch.createObject(spec.name, carrier);
        objects[spec.name] = gun;
        gun->transform().setLocalPosition(spec.at);
        gun->transform().setLocalRotation(eng::math::euler(0, spec.yaw, 0));
        eng::Object* muzzle = batch.createObject(spec.name + " Muzzle", gun);
        muzzle->transform().setLocalPosition(eng::Vec3{0, 0, 1});
        auto* g = gun->addComponent<TankTurretController>();
        g->_Tank = carrier->getComponent<SoldierWW1>();
        g->_Tower = spec.mount.tower;
        g->_RightCanon = spec.mount.right;
        g->_StartRotationVector = spec.rest;
        g->_RotationSpeed = 2;
        g->_Range = 50;
        g->_Damage = 7;
        g->_ShootingTransform = muzzle;
        g->_ShootingLayerMask = kShotLayers;
        auto* flash = muzzle->addComponent<eng::ParticleSystem>();
        flash->playOnCreate = false;
        g->_ShotParticle = flash;
        auto* sound = muzzle->addComponent<eng::AudioSource>();
        sound->clip = eng::Asset<eng::AudioClip>(&shotClip());
        g->_ShotSoundAudioSource1 = sound;
      }
      if (o.extra) o.extra(batch, objects);
    };
    return t;
  }
};

// A point `distance` metres from `from` along the yaw, at the same height.
eng::Vec3 along(const eng::Vec3& from, float yaw, float distance) { return from + heading(yaw) * distance; }

// --- Arcs and fields of view ------------------------------------------------------------------------------------

TEST(TankGunnerMount, TheArcIsReadOnTheGunsCurrentYawSoAGunOutsideItSwingsBackToRestAndInsideItTurnsToTheTarget) {
  struct Case {
    Mount mount;
    eng::Vec3 rest;
    float restYaw, targetYaw, outside, inside;
  };
  // Each rest lies beyond the arc edge next to the start yaws, so the two turns go opposite ways.
  const Case cases[] = {
      {kHullRight, {0, 0, 1}, 0, 60, 10, 20},            // arc (15, 165)
      {kHullLeft, {0, 0, 1}, 0, 300, 350, 340},          // arc (195, 345)
      {kTowerRight, heading(135), 135, 10, 110, 100},    // arc (0, 105)
      {kTowerLeft, heading(225), 225, 330, 265, 275},    // arc (270, 360)
  };
  for (const Case& c : cases) {
    for (bool inside : {false, true}) {
      SCOPED_TRACE(std::string(c.mount.name) + (inside ? ", inside" : ", outside"));
      GunnerOptions o;
      o.gunners = {{"Gun", c.mount, c.rest, {0, 1.2f, 0}, c.targetYaw}};
      o.targets = {{"Enemy", Faction::Enemy, along({0, 2, 0}, c.targetYaw, 20)}};
      GunnerWorld w(o);
      w.beginGunners();
      TankTurretController* g = w.gunner("Gun");
      g->FindNearestEnemy();
      ASSERT_EQ(g->_TargetEnemy.get(), w.target("Enemy"));
      const float from = inside ? c.inside : c.outside;
      GunnerWorld::setYaw(*g, from);
      w.step();
      const float moved = eng::math::deltaAngle(from, GunnerWorld::yaw(*g));
      const float wanted = eng::math::deltaAngle(from, inside ? c.targetYaw : c.restYaw);
      EXPECT_GT(std::abs(moved), 0.01f);
      EXPECT_EQ(moved > 0, wanted > 0) << "moved " << moved;
    }
  }
  // Only the gun's own yaw is tested: turning toward a target beyond the arc carries it past the edge, and
  // from there it swings back toward rest, so it hovers about the edge.
  GunnerOptions o;
  o.gunners = {{"Gun", kHullRight, {1, 0, 0}, {2, 0.5f, 0}, 20}};
  o.targets = {{"Ahead", Faction::Enemy, {2, 0, 15}}};
  GunnerWorld w(o);
  w.beginGunners();
  TankTurretController* g = w.gunner("Gun");
  g->_TargetEnemy = w.target("Ahead");
  GunnerWorld::setYaw(*g, 20);
  float lowest = 20;
  for (int i = 0; i < 200; ++i) {
    w.step();
    lowest = std::min(lowest, GunnerWorld::yaw(*g));
  }
  EXPECT_LT(lowest, 15);
  EXPECT_GT(GunnerWorld::yaw(*g), 13);
  EXPECT_LT(GunnerWorld::yaw(*g), 19);
}

TEST(TankGunnerMount, EachMountSeesWithinItsHalfAngleOfItsCentreAndNotBeyond) {
  struct Case {
    Mount mount;
    eng::Vec3 rest;
    float yaw;  // of the enemy, from the gun
    bool seen;
  };
  const Case cases[] = {
      {kHullRight, {}, 90 + 73, true},  {kHullRight, {}, 90 + 77, false}, {kHullRight, {}, 90 - 73, true},
      {kHullRight, {}, 90 - 77, false}, {kHullRight, {}, 90 + 80, false},  // a tank 80 degrees off the right
      {kHullLeft, {}, 270 + 73, true},  {kHullLeft, {}, 270 + 77, false},  {kHullLeft, {}, 270 - 73, true},
      {kHullLeft, {}, 270 - 77, false}, {kTowerRight, {}, 43, true},       {kTowerRight, {}, 47, false},
      {kTowerRight, {}, -43, true},     {kTowerLeft, {}, -47, false},      {kTowerLeft, {}, 43, true},
      // A tower's rest direction shifts its view: the right gun's centre is forward minus it, the left's plus.
      {kTowerRight, {1, 0, 0}, -85, true}, {kTowerRight, {1, 0, 0}, 5, false},
      {kTowerLeft, {1, 0, 0}, 85, true},   {kTowerLeft, {1, 0, 0}, -5, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.mount.name) + " at " + std::to_string(c.yaw));
    GunnerOptions o;
    o.gunners = {{"Gun", c.mount, c.rest, {0, 1.2f, 0}, 0}};
    o.targets = {{"Enemy", Faction::Enemy, {0, 0, 100}}};
    GunnerWorld w(o);
    w.beginGunners();
    TankTurretController* g = w.gunner("Gun");
    Target* enemy = w.target("Enemy");
    enemy->transform().setPosition(along(g->transform().position(), c.yaw, 30));
    EXPECT_EQ(g->TurretFieldOfView(enemy), c.seen);
    g->FindNearestEnemy();
    EXPECT_EQ(g->_TargetEnemy.get(), c.seen ? enemy : nullptr);
  }
}

// --- The search --------------------------------------------------------------------------------------------------

TEST(TankGunnerSearch, TheRangeItselfCountsTiesGoToTheEarlierEntryAndBothRoadsAgree) {
  for (bool grid : {true, false}) {
    SCOPED_TRACE(grid ? "grid" : "plain walk");
    SpatialIndexSettings::enabled = grid;
    GunnerOptions o;
    o.gunners = {{"Gun", kHullRight, {1, 0, 0}}};
    o.targets = {{"At range", Faction::Enemy, {0, 0, -100}}, {"Tie A", Faction::Enemy, {0, 0, -100}},
                 {"Tie B", Faction::Enemy, {0, 0, -100}}};
    for (int i = 0; i < 10; ++i)  // enough entries for the grid to be used; all out of range
      o.targets.push_back({"Far " + std::to_string(i), Faction::Enemy, {80, 0, 10.0f * static_cast<float>(i)}});
    GunnerWorld w(o);
    w.beginGunners();
    TankTurretController* g = w.gunner("Gun");
    const eng::Vec3 at = g->transform().position();
    Target* edge = w.target("At range");
    edge->transform().setPosition(at + eng::Vec3{50, 0, 0});
    ASSERT_EQ(eng::math::distance(at, edge->transform().position()), 50);
    g->FindNearestEnemy();
    EXPECT_EQ(g->_TargetEnemy.get(), edge);
    EXPECT_EQ(g->_NearestEnemyDistance, 50);
    g->_TargetEnemy = nullptr;
    edge->transform().setPosition(at + eng::Vec3{50.5f, 0, 0});
    g->FindNearestEnemy();
    EXPECT_EQ(g->_TargetEnemy.get(), nullptr);
    EXPECT_EQ(g->_NearestEnemySoldier.get(), nullptr);
    EXPECT_TRUE(std::isinf(g->_NearestEnemyDistance));

    // Equally far, mirrored about the gun's right: the earlier listed wins from either place.
    for (bool swapped : {false, true}) {
      w.target(swapped ? "Tie B" : "Tie A")->transform().setPosition(at + eng::Vec3{30, 0, 10});
      w.target(swapped ? "Tie A" : "Tie B")->transform().setPosition(at + eng::Vec3{30, 0, -10});
      g->FindNearestEnemy();
      EXPECT_EQ(g->_TargetEnemy.get(), w.target("Tie A"));
    }
  }
  SpatialIndexSettings::enabled = true;
}

// A crewless gun would turn into a wreck on its first step; this one stays a listed gun.
class StandingFieldGun : public ArtilleryUnit {
 public:
  void UpdateBehavior() override {}
  void UpdateShooting() override {}
};

TEST(TankGunnerSearch, PlanesListedFieldGunsAndThePlayersSoldierAreNeverChosenInfantryCrewsAndTanksAre) {
  enum class Kind { Infantry, Tank, PlayersTankBody, Plane, FieldGun, PlayersSoldier };
  struct Case {
    const char* name;
    Kind kind;
    bool chosen;
  };
  const Case cases[] = {{"infantry or crew", Kind::Infantry, true},  {"tank", Kind::Tank, true},
                        {"player's tank body", Kind::PlayersTankBody, true}, {"plane", Kind::Plane, false},
                        {"listed field gun", Kind::FieldGun, false}, {"player's soldier", Kind::PlayersSoldier, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The gun rides an Enemy AI tank, so the player's own units are its enemies.
    GunnerOptions o;
    o.tanks = {{"Tank", Faction::Enemy, {0, 0, 0}, 0, [](SoldierWW1_Tank& t) { t._ActualCommand = Command::Offense; }}};
    o.gunners = {{"Gun", kHullRight, {1, 0, 0}, {2, 0.5f, 0}, 90, "Tank"}};
    o.targets = {{"Fallback", Faction::Ally, {32, 0, 0}}};
    const Kind kind = c.kind;
    o.extra = [kind](eng::CreationBatch& batch, std::map<std::string, eng::Ref<eng::Object>>& objects) {
      eng::Object* near = batch.createObject("Near");
      objects["Near"] = near;
      near->transform().setPosition({15, 0, 0});
      SoldierWW1* unit = nullptr;
      switch (kind) {
        case Kind::Infantry: unit = near->addComponent<Target>(); break;
        case Kind::Tank:
          unit = near->addComponent<Target>();
          unit->_IsMilitaryEquipment = unit->_IsTank = true;
          break;
        case Kind::PlayersTankBody:
          unit = near->addComponent<SoldierWW1_FPS>();
          unit->_IsTank = true;
          break;
        case Kind::Plane: unit = near->addComponent<SoldierWW1_Plane>(); break;
        case Kind::FieldGun:
          unit = near->addComponent<StandingFieldGun>();
          unit->_IsTank = unit->_IsMilitaryEquipment = true;  // listed as a tank, as side-wide orders want it
          break;
        case Kind::PlayersSoldier: unit = near->addComponent<SoldierWW1_FPS>(); break;
      }
      unit->_Faction = Faction::Ally;
    };
    GunnerWorld w(o);
    w.beginGunners();
    TankTurretController* g = w.gunner("Gun");
    w.tank("Tank")->_ActualCommand = Command::Offense;
    g->FindNearestEnemy();
    const SoldierWW1* near = w.component<SoldierWW1>("Near");
    ASSERT_NE(near, nullptr);
    EXPECT_EQ(g->_TargetEnemy.get(), c.chosen ? near : static_cast<const SoldierWW1*>(w.target("Fallback")));
  }
}

TEST(TankGunnerSearch, AnAiTankLetsItsGunnerPickOnlyWhileAttackingOrFightingThePlayersBodyAlways) {
  const Command commands[] = {Command::Defense, Command::Offense, Command::HoldPosition, Command::InFight,
                              Command::TakeCover};
  {
    SCOPED_TRACE("AI tank");
    GunnerOptions o;
    o.tanks = {{"Tank", Faction::Ally}};
    o.gunners = {{"Gun", kHullRight, {1, 0, 0}, {2, 0.5f, 0}, 90, "Tank"}};
    o.targets = {{"Old", Faction::Enemy, {0, 0, -300}}, {"New", Faction::Enemy, {20, 0, 0}}};
    GunnerWorld w(o);
    w.beginGunners();
    TankTurretController* g = w.gunner("Gun");
    EXPECT_EQ(g->_FactionController.get(), w.ally());
    for (Command command : commands) {
      SCOPED_TRACE(static_cast<int>(command));
      g->_TargetEnemy = w.target("Old");
      w.tank("Tank")->_ActualCommand = command;
      g->FindNearestEnemy();
      EXPECT_EQ(g->_NearestEnemySoldier.get(), w.target("New"));
      const bool picks = command == Command::Offense || command == Command::InFight;
      EXPECT_EQ(g->_TargetEnemy.get(), w.target(picks ? "New" : "Old"));
    }
  }
  for (bool bodyIsTank : {true, false}) {
    SCOPED_TRACE(bodyIsTank ? "player's body flagged as a tank" : "player's body");
    GunnerOptions o;
    o.bodyIsTank = bodyIsTank;
    o.gunners = {{"Gun", kHullRight, {1, 0, 0}, {2, 0.5f, 0}, 90}};
    o.targets = {{"Old", Faction::Enemy, {0, 0, -300}}, {"New", Faction::Enemy, {20, 0, 0}}};
    GunnerWorld w(o);
    w.beginGunners();
    TankTurretController* g = w.gunner("Gun");
    g->_TargetEnemy = w.target("Old");
    w.stepSeconds(0.5f);  // the first search, on its own schedule
    EXPECT_EQ(g->_TargetEnemy.get(), w.target("New"));
  }
  {
    SCOPED_TRACE("tank of neither side");
    GunnerOptions o;
    o.tanks = {{"Tank", Faction::Neutral}};
    o.gunners = {{"Gun", kHullRight, {1, 0, 0}, {2, 0.5f, 0}, 90, "Tank"}};
    o.targets = {{"Enemy", Faction::Enemy, {20, 0, 0}}, {"Own", Faction::Ally, {20, 0, 2}}};
    GunnerWorld w(o);
    w.beginGunners();
    TankTurretController* g = w.gunner("Gun");
    w.tank("Tank")->_ActualCommand = Command::Offense;
    EXPECT_EQ(g->_FactionController.get(), nullptr);
    w.stepSeconds(1.5f);
    EXPECT_EQ(g->_TargetEnemy.get(), nullptr);
    // It never joins a list of its own either.
    EXPECT_FALSE(g->_Registered);
    EXPECT_TRUE(g->_IsTankTurret);
  }
}

// --- Aim and fire ------------------------------------------------------------------------------------------------

TEST(TankGunnerFire, AimStaysLevelWhateverTheTargetsHeight) {
  for (const Mount& mount : {kTowerRight, kHullRight}) {
    for (float height : {12.0f, -6.0f}) {
      SCOPED_TRACE(std::string(mount.name) + " " + std::to_string(height));
      GunnerOptions o;
      o.gunners = {{"Gun", mount, {}, {0, 1.2f, 0}, 60}};
      const eng::Vec3 ahead = mount.tower ? eng::Vec3{5, height, 20} : eng::Vec3{20, height, 5};
      o.targets = {{"Enemy", Faction::Enemy, ahead}};
      GunnerWorld w(o);
      w.beginGunners();
      TankTurretController* g = w.gunner("Gun");
      g->FindNearestEnemy();
      ASSERT_EQ(g->_TargetEnemy.get(), w.target("Enemy"));
      w.stepSeconds(3);
      EXPECT_NEAR(g->transform().forward().y, 0, 1e-5f);
      eng::Vec3 h = w.target("Enemy")->transform().position() - g->transform().position();
      h.y = 0;
      EXPECT_LT(eng::math::angle(h, g->transform().forward()), 2);
    }
  }
}

TEST(TankGunnerFire, ItFiresOnlyWithin30DegreesAndAHitOnAnyUnitWoundsTheTarget) {
  struct Case {
    const char* name;
    float offAim;     // degrees between the gun and the target
    bool blocker;     // another unit stands in the line of fire
    bool wall;        // terrain stands in the line of fire
    bool noLayers;    // the ray can hit nothing at all
    bool targetDead;
    int wounds;  // on the target in one second (a shot every 0.2 s)
  };
  const Case cases[] = {
      {"aimed", 25, false, false, false, false, 5},        {"too far off", 35, false, false, false, false, 0},
      {"another unit in front", 0, true, false, false, false, 5}, {"terrain in front", 0, false, true, false, false, 0},
      {"ray hits nothing", 0, false, false, true, false, 0},    {"dead target", 0, false, false, false, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GunnerOptions o;
    o.gunners = {{"Gun", kHullRight, {1, 0, 0}, {2, 0.5f, 0}, 90 - c.offAim}};
    o.targets = {{"Enemy", Faction::Enemy, {22, 0, 0}}};
    // One of the gun's own side, so that the search keeps to the target behind it.
    if (c.blocker) o.targets.push_back({"Blocker", Faction::Ally, {12, 0, 0}});
    const bool wall = c.wall;
    o.extra = [wall](eng::CreationBatch& batch, std::map<std::string, eng::Ref<eng::Object>>& objects) {
      if (!wall) return;
      eng::Object* w = batch.createObject("Wall");
      objects["Wall"] = w;
      w->setLayer(10);
      w->transform().setPosition({12, 2, 0});
      w->addComponent<eng::BoxCollider>()->setSize({0.5f, 4, 4});
    };
    GunnerWorld w(o);
    w.beginGunners();
    TankTurretController* g = w.gunner("Gun");
    Target* enemy = w.target("Enemy");
    g->FindNearestEnemy();
    ASSERT_EQ(g->_TargetEnemy.get(), enemy);
    g->_RotationSpeed = 0;  // holds its aim
    GunnerWorld::setYaw(*g, 90 - c.offAim);
    if (c.noLayers) g->_ShootingLayerMask = 0;
    if (c.targetDead) enemy->_IsAlive = false;
    w.stepSeconds(1.02f);
    EXPECT_EQ(static_cast<int>(enemy->wounds.size()), c.wounds);
    for (const auto& wound : enemy->wounds) EXPECT_EQ(wound, std::make_pair(7, TypeOfDamage::Normal));
    if (c.blocker) {
      EXPECT_TRUE(w.target("Blocker")->wounds.empty());
    }
    const bool fired = c.wounds > 0;
    EXPECT_EQ(g->_ShotParticle->isPlaying(), fired);
    EXPECT_EQ(g->_ShotSoundAudioSource1->isPlaying(), fired);
    if (c.offAim >= 30) {
      EXPECT_FALSE(g->_IsShooting);
      EXPECT_EQ(g->_ShootTimer, 0);
    } else if (c.wall) {
      EXPECT_LT(g->_ShootTimer, g->_ShotDelay);  // each attempt stopped by the wall restarts the wait
    } else if (c.noLayers || c.targetDead) {
      EXPECT_TRUE(g->_IsShooting);  // ready, trying again every frame
      EXPECT_GT(g->_ShootTimer, 0.9f);
    }
    // The search never drops a target, even a dead one.
    w.stepSeconds(1);
    EXPECT_EQ(g->_TargetEnemy.get(), enemy);
  }
}

TEST(TankGunnerFire, DamageSentToAGunnerChangesNothing) {
  GunnerOptions o;
  o.gunners = {{"Gun", kHullRight}};
  GunnerWorld w(o);
  w.beginGunners();
  TankTurretController* g = w.gunner("Gun");
  const int health = g->_Health;
  for (TypeOfDamage type : {TypeOfDamage::Normal, TypeOfDamage::FromBomb, TypeOfDamage::FromFps}) g->TakeDamage(1000, type);
  g->Die(TypeOfDamage::Normal);
  w.step();
  EXPECT_EQ(w.gunner("Gun"), g);
  EXPECT_TRUE(g->_IsAlive);
  EXPECT_EQ(g->_Health, health);
}

// --- Life with the tank ------------------------------------------------------------------------------------------

TEST(TankGunnerLife, TheGunnerGoesTheFrameAfterItsTankDiesAlsoWhenTheTanksComponentIsAlreadyGone) {
  for (bool componentOnly : {false, true}) {
    SCOPED_TRACE(componentOnly ? "tank component destroyed" : "tank killed");
    GunnerOptions o;
    o.tanks = {{"Tank", Faction::Enemy}};
    o.gunners = {{"Gun", kHullRight, {1, 0, 0}, {2, 0.5f, 0}, 90, "Tank"}};
    GunnerWorld w(o);
    w.beginGunners();
    eng::Ref<TankTurretController> g = w.gunner("Gun");
    SoldierWW1_Tank* t = w.tank("Tank");
    if (componentOnly) {
      eng::destroy(t);
      w.step();  // the component goes at the end of this frame; the gunner saw a living tank
      ASSERT_EQ(w.tank("Tank"), nullptr);
      EXPECT_TRUE(g);
      EXPECT_EQ(g->_Tank.get(), nullptr);
    } else {
      t->TakeDamage(100000, TypeOfDamage::FromBomb);
    }
    w.step();
    EXPECT_FALSE(g);
    EXPECT_NE(w.object("Gun"), nullptr);  // the gun itself stays on the wreck
  }
}

TEST(TankGunnerLife, NothingHappensInTheBuildPhase) {
  GunnerOptions o;
  o.gunners = {{"Gun", kHullRight, {1, 0, 0}, {2, 0.5f, 0}, 60}};
  o.targets = {{"Enemy", Faction::Enemy, {20, 0, 0}}, {"Other", Faction::Enemy, {20, 0, 5}}};
  GunnerWorld w(o);
  w.beginGunners();
  TankTurretController* g = w.gunner("Gun");
  g->FindNearestEnemy();
  ASSERT_EQ(g->_TargetEnemy.get(), w.target("Enemy"));
  w.modes()->_GameMode = GlobalEnums::GameMode::Building;
  const eng::Quat before = g->transform().localRotation();
  w.stepSeconds(1.5f);
  EXPECT_EQ(g->transform().localRotation(), before);
  EXPECT_TRUE(w.target("Enemy")->wounds.empty());
  EXPECT_EQ(g->_NearestEnemySoldier.get(), nullptr);  // the search is reset and looks no further
  EXPECT_EQ(g->_TargetEnemy.get(), w.target("Enemy"));
}

}  // namespace
}  // namespace game
