// First-person fire: what a hit-scan shot does to each kind of target, the rocket, the reload and magazine
// cycle, and the shooting assist. Every target stands 10 m ahead of the body at its own place; a shot is
// aimed by turning the weapon camera at it, without spread or recoil.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "battlefield/explosive.hpp"
#include "battlefield/flying_rocket.hpp"
#include "battlefield/hittable.hpp"
#include "control/fps_controller_soldier_ww1.hpp"
#include "control/fps_shot_trail.hpp"
#include "core/saved_values.hpp"
#include "core/voiceover_manager.hpp"
#include "engine/physics/rigid_body.hpp"
#include "engine/render/line_renderer.hpp"
#include "engine/render/particle_system.hpp"
#include "tests/control/fps_fixture.hpp"
#include "tests/control/recording_units.hpp"
#include "units/auto_shoot_target.hpp"
#include "units/bone.hpp"
#include "units/soldier_ww1_military_vehicle.hpp"
#include "units/soldier_ww1_soldier.hpp"

namespace game {
namespace {

using testing_fps::FpsOptions;
using testing_fps::FpsWorld;
using Faction = GlobalEnums::Faction;

using testing_units::Damage;
using testing_units::RecordingSoldier;
using testing_units::RecordingVehicle;

struct HittableProp : eng::Component, IHittable {
  std::vector<int> hits;
  void OnHit(int pDamage) override { hits.push_back(pDamage); }
};

constexpr int kDamage = 10;
constexpr float kAhead = 10;

// Target places, x across the view at kAhead metres.
constexpr float kEnemyX = 0, kEnemyHeadX = 2, kFriendX = -2, kLoneBoneX = 4, kBodylessBoneX = -4, kVehicleX = 6,
                kPropX = -6, kBarrelX = 8, kWaterX = -8, kEmptyX = 30;

struct Targets {
  RecordingSoldier* shooter = nullptr;
  RecordingSoldier* enemy = nullptr;
  RecordingSoldier* friendly = nullptr;
  RecordingVehicle* vehicle = nullptr;
  HittableProp* prop = nullptr;
  Explosive* barrel = nullptr;
  eng::RigidBody* enemyBody = nullptr;
  eng::RigidBody* enemyHead = nullptr;
  eng::RigidBody* loneBone = nullptr;
  eng::Object* spread = nullptr;
  eng::Object* muzzle = nullptr;
};

// The rifleman with a shooter record, a spread node, a muzzle with a tracer and a muzzle effect, the hub's
// hit effects and the targets.
class FireWorld : public FpsWorld<FpsController_Soldier_WW1> {
 public:
  explicit FireWorld(std::function<void(FpsController&)> more = {}, bool animator = true)
      : FireWorld(std::make_shared<Targets>(), std::move(more), animator) {}

  Targets& targets() { return *targets_; }

  // Aims the weapon camera at a point and fires once.
  void shootAt(eng::Vec3 at) {
    fps()->_WeaponCamera->transform().lookAt(at);
    fps()->_IsLoaded = true;
    fps()->PlayerFiring();
  }
  void shootAt(float x, float y = 1.05f) { shootAt({x, y, kAhead}); }

  int live(const std::string& name) {
    int n = 0;
    for (const eng::Object* o : runtime().objects())
      if (o && o->name() == name && o != object(name) && !o->isDestroying()) ++n;
    return n;
  }
  // Live copies made at the root (the templates sit under their holder).
  std::vector<eng::Object*> copies(const std::string& name) {
    std::vector<eng::Object*> found;
    for (eng::Object* o : runtime().objects())
      if (o && o->name() == name && !o->transform().parent() && !o->isDestroying()) found.push_back(o);
    return found;
  }

 private:
  std::shared_ptr<Targets> targets_;

  FireWorld(std::shared_ptr<Targets> t, std::function<void(FpsController&)> more, bool animator)
      : FpsWorld(options(t, std::move(more), animator)), targets_(std::move(t)) {}

  static FpsOptions options(const std::shared_ptr<Targets>& t, std::function<void(FpsController&)> more,
                            bool animator) {
    FpsOptions o;
    o.withAnimator = animator;
    o.extra = [t](eng::CreationBatch& batch, std::map<std::string, eng::Ref<eng::Object>>& objects) {
      auto make = [&](const std::string& name, eng::Vec3 at, eng::Object* parent = nullptr) {
        eng::Object* obj = batch.createObject(name, parent);
        obj->transform().setPosition(at);
        objects[name] = obj;
        return obj;
      };
      auto box = [&](const std::string& name, float x, float y = 1.05f) {
        eng::Object* obj = make(name, {x, y, kAhead});
        obj->addComponent<eng::BoxCollider>()->setSize({1, 1, 1});
        return obj;
      };
      auto body = [](eng::Object* obj) {
        auto* rb = obj->addComponent<eng::RigidBody>();
        rb->setUseGravity(false);
        return rb;
      };
      auto bone = [&](const std::string& name, float x, SoldierWW1_Soldier* parent, bool head, bool withBody) {
        eng::Object* obj = box(name, x);
        Bone* b = obj->addComponent<Bone>();
        b->_SoldierParent = parent;
        b->_IsHead = head;
        return withBody ? body(obj) : nullptr;
      };
      auto soldier = [&](const std::string& name, Faction side) {
        eng::Object* obj = make(name, {0, -50, 0});
        auto* s = obj->addComponent<RecordingSoldier>();
        s->_Faction = side;
        s->_Head = make(name + " Head", {0, -50, 0});
        return s;
      };
      GameController* hub = objects["GameController"]->getComponent<GameController>();
      hub->_VoiceoverManager = make("Voices", {0, 0, 0})->addComponent<VoiceoverManager>();
      // Templates live under an inactive holder, so their copies are live.
      eng::Object* holder = make("Templates", {0, 0, 0});
      holder->setActive(false);
      auto effect = [&](const std::string& name) { return make(name, {0, 0, 0}, holder); };
      hub->_GroundHitEffect = effect("Ground Hit");
      hub->_VehicleHitEffect = effect("Vehicle Hit");
      hub->_WaterHitEffect = effect("Water Hit");
      hub->_BloodParticle = effect("Blood")->addComponent<eng::ParticleSystem>();

      t->shooter = soldier("Shooter", Faction::Ally);
      t->shooter->_Damage = kDamage;
      t->shooter->_MagazineCapacity = 5;
      t->shooter->_MaxMagazineCapacity = 5;
      t->enemy = soldier("Enemy", Faction::Enemy);
      t->friendly = soldier("Friend", Faction::Ally);
      t->enemyBody = bone("Enemy Chest", kEnemyX, t->enemy, false, true);
      t->enemyHead = bone("Enemy Skull", kEnemyHeadX, t->enemy, true, true);
      bone("Friend Chest", kFriendX, t->friendly, false, true);
      t->loneBone = bone("Lone Bone", kLoneBoneX, nullptr, false, true);
      bone("Bodyless Bone", kBodylessBoneX, t->enemy, true, false);
      t->vehicle = box("Tank", kVehicleX)->addComponent<RecordingVehicle>();
      t->prop = box("Crate", kPropX)->addComponent<HittableProp>();
      t->barrel = box("Barrel", kBarrelX)->addComponent<Explosive>();
      box("Pond", kWaterX)->setLayer(4);  // "Water"

      eng::Object* trail = effect("Tracer");
      auto* tracer = trail->addComponent<FpsShotTrail>();
      tracer->_TrailRenderer = trail->addComponent<eng::LineRenderer>();
      objects["Tracer"] = trail;
      effect("Muzzle Flash");
    };
    o.setup = [t, more](FpsController& c) {
      c._Soldier = t->shooter;
      c._HittingLayers = eng::kAllLayers;
      c._RecoilSpread = 0;
      c._RecoilKick = 0;
      c._ReturningAmount = 0;
      if (more) more(c);
    };
    return o;
  }
};

// Finishes the world's wiring that needs the body's nodes: the spread node under the weapon camera and the
// muzzle with its tracer and effect.
void wire(FireWorld& w) {
  FpsController* fps = w.fps();
  eng::Object* weapon = &fps->_WeaponCamera->object();
  eng::Object* spread = w.runtime().createObject("Spread");
  spread->transform().setParent(&weapon->transform(), false);
  eng::Object* muzzle = w.runtime().createObject("Muzzle");
  muzzle->transform().setParent(&weapon->transform(), false);
  muzzle->transform().setLocalPosition({0.1f, -0.1f, 0.6f});
  fps->_ShootingSpreadTransform = spread;
  fps->_FpsShotTransform = muzzle;
  fps->_FpsShotTrailTemplate = w.object("Tracer")->getComponent<FpsShotTrail>();
  fps->_FpsShotParticle = w.object("Muzzle Flash");
  w.targets().spread = spread;
  w.targets().muzzle = muzzle;
  w.step();
  SavedValues::_Difficulty = 0;
  SavedValues::_FpsShotsFired = 0;
  SavedValues::_FpsHeadshots = 0;
}

class FpsFire : public ::testing::Test {
 protected:
  void SetUp() override {
    SavedValues::_Difficulty = 0;
    SavedValues::_FpsShotsFired = 0;
    SavedValues::_FpsHeadshots = 0;
    SavedValues::_ShootingAssist = 0;
  }
};

TEST_F(FpsFire, BoneDamageGoesByDifficultyAndHeadWhileVehiclesAndPropsTakeItPlain) {
  struct Case {
    int difficulty;
    int body, head;
  };
  for (const Case c : {Case{0, 30, 150}, Case{1, 30, 150}, Case{2, 20, 100}}) {
    SCOPED_TRACE(c.difficulty);
    FireWorld w;
    wire(w);
    SavedValues::_Difficulty = c.difficulty;  // after the start, which reads the stored settings
    SavedValues::_FpsShotsFired = 0;
    SavedValues::_FpsHeadshots = 0;
    Targets& t = w.targets();
    w.shootAt(kEnemyX);
    w.shootAt(kEnemyHeadX);
    w.shootAt(kVehicleX);
    w.shootAt(kPropX);
    ASSERT_EQ(t.enemy->taken.size(), 2u);
    EXPECT_EQ(t.enemy->taken[0].amount, c.body);
    EXPECT_EQ(t.enemy->taken[1].amount, c.head);
    EXPECT_EQ(t.enemy->taken[0].kind, GlobalEnums::TypeOfDamage::FromFps);
    EXPECT_TRUE(t.enemy->_EnemySawFPS);
    ASSERT_EQ(t.vehicle->taken.size(), 1u);
    EXPECT_EQ(t.vehicle->taken[0].amount, kDamage);
    EXPECT_EQ(t.prop->hits, std::vector<int>{kDamage});
    EXPECT_EQ(SavedValues::_FpsShotsFired, 4);
    EXPECT_EQ(SavedValues::_FpsHeadshots, 1);
    EXPECT_EQ(w.flashes("Hit Marker"), 2);
    EXPECT_EQ(w.flashes("Headshot Marker"), 1);
    EXPECT_EQ(w.live("Blood"), 2);
    EXPECT_EQ(w.live("Vehicle Hit"), 1);
    EXPECT_EQ(w.live("Ground Hit"), 1);
    // No friendly-fire call on an enemy.
    EXPECT_EQ(w.hub()->_VoiceoverManager->FriendlyFireVoiceTimer, 0);
    // The pushes: a head shot pushes further, along the body's forward.
    w.step();
    const float chest = t.enemyBody->velocity().z, skull = t.enemyHead->velocity().z;
    EXPECT_GT(chest, 0);
    EXPECT_NEAR(skull / chest, (1500.0f + 12000.0f) / 1500.0f, 0.05f);
  }
}

TEST_F(FpsFire, FriendlyFireLoneAndBodylessBones) {
  FireWorld w;
  wire(w);
  Targets& t = w.targets();

  w.shootAt(kFriendX);
  ASSERT_EQ(t.friendly->taken.size(), 1u);
  EXPECT_EQ(t.friendly->taken[0].amount, 30);
  EXPECT_GT(w.hub()->_VoiceoverManager->FriendlyFireVoiceTimer, 0);

  // A bone without a soldier shows the marker and nothing more.
  w.shootAt(kLoneBoneX);
  EXPECT_EQ(w.flashes("Hit Marker"), 2);
  EXPECT_EQ(w.live("Blood"), 1);
  w.step();
  EXPECT_EQ(t.loneBone->velocity().z, 0);

  // A head bone without a body: damage, markers and blood, no push to read.
  w.shootAt(kBodylessBoneX);
  ASSERT_EQ(t.enemy->taken.size(), 1u);
  EXPECT_EQ(t.enemy->taken[0].amount, 150);
  EXPECT_EQ(w.flashes("Headshot Marker"), 1);
  EXPECT_EQ(w.live("Blood"), 2);
}

TEST_F(FpsFire, ExplosiveWaterMissTracerAndEffectPose) {
  FireWorld w;
  wire(w);
  Targets& t = w.targets();

  // The barrel blows up as the player's, and is then met like any other collider.
  w.shootAt(kBarrelX);
  EXPECT_TRUE(t.barrel->hasExploded());
  EXPECT_TRUE(t.barrel->_IsOwnedByFpsPlayer);
  EXPECT_EQ(w.live("Ground Hit"), 1);

  w.runtime().layers().setName(4, "Water");
  w.shootAt(kWaterX);
  EXPECT_EQ(w.live("Water Hit"), 1);
  EXPECT_EQ(w.live("Ground Hit"), 1);

  // Beyond the range: a miss, the tracer ends range metres along the spread node's forward.
  w.fps()->_FpsRange = 5;
  w.step(60);  // the earlier tracers are gone
  w.shootAt(kEnemyX);
  EXPECT_TRUE(t.enemy->taken.empty());
  std::vector<eng::Object*> tracers = w.copies("Tracer");
  ASSERT_EQ(tracers.size(), 1u);
  const eng::LineRenderer* line = tracers[0]->getComponent<eng::LineRenderer>();
  const eng::Transform& s = t.spread->transform();
  EXPECT_LT(eng::math::distance(line->position(1), s.position() + s.forward() * 5.0f), 1e-3f);
  EXPECT_LT(eng::math::distance(line->position(0), t.muzzle->transform().position()), 1e-3f);

  // A hit effect sits at the hit point, turned by the normal read as Euler degrees: the crate's near face
  // faces the body, normal (0, 0, -1).
  w.fps()->_FpsRange = 70;
  w.shootAt(kPropX);
  std::vector<eng::Object*> hits = w.copies("Ground Hit");
  ASSERT_EQ(hits.size(), 2u);
  const eng::Object* atCrate = hits[0]->transform().position().x < 0 ? hits[0] : hits[1];
  EXPECT_NEAR(atCrate->transform().position().z, kAhead - 0.5f, 1e-3f);
  EXPECT_LT(eng::math::angle(atCrate->transform().rotation(), eng::math::euler(0, 0, -1)), 0.05f);
  EXPECT_EQ(w.live("Muzzle Flash"), 4);
}

TEST_F(FpsFire, EmptyMagazineRefusesAHitScanShotWhileARocketFiresWhateverTheCount) {
  FireWorld w;
  wire(w);
  Targets& t = w.targets();
  t.shooter->_MagazineCapacity = 0;
  w.shootAt(kEnemyX);
  EXPECT_TRUE(t.enemy->taken.empty());
  EXPECT_EQ(SavedValues::_FpsShotsFired, 0);
  EXPECT_TRUE(w.fps()->_IsLoaded);

  // Refused too while the magazine change runs.
  t.shooter->_MagazineCapacity = 5;
  w.arms()->setBool("changeMagazine", true);
  w.shootAt(kEnemyX);
  EXPECT_EQ(SavedValues::_FpsShotsFired, 0);
  w.arms()->setBool("changeMagazine", false);

  // The rocket: made at the spread node, launched along it with its own damage, its explosive the player's.
  eng::Object* rocket = w.runtime().createObject("Rocket", w.object("Templates"));
  auto* flying = rocket->addComponent<FlyingRocket>();
  flying->_RocketDamage = 900;
  flying->_Explosive = rocket->addComponent<Explosive>();
  w.fps()->_RocketTemplate = rocket;
  t.shooter->_MagazineCapacity = 0;
  w.fps()->_ShootsRockets = true;
  w.shootAt(kEnemyX);
  EXPECT_EQ(SavedValues::_FpsShotsFired, 1);
  EXPECT_FALSE(w.fps()->_IsLoaded);
  EXPECT_EQ(t.shooter->_MagazineCapacity, 0);
  EXPECT_EQ(w.live("Muzzle Flash"), 1);
  std::vector<eng::Object*> rockets = w.copies("Rocket");
  ASSERT_EQ(rockets.size(), 1u);
  const Explosive* warhead = rockets[0]->getComponent<Explosive>();
  EXPECT_TRUE(warhead->_IsOwnedByFpsPlayer);
  EXPECT_EQ(warhead->_Damage, 900);
  EXPECT_LT(eng::math::distance(rockets[0]->transform().position(), t.spread->transform().position()), 1e-4f);
  EXPECT_LT(eng::math::angle(rockets[0]->transform().rotation(), t.spread->transform().rotation()), 0.01f);
  // Not loaded: no second rocket until the change has run.
  w.fps()->PlayerFiring();
  EXPECT_EQ(w.copies("Rocket").size(), 1u);
}

// The last cartridge: the change starts StartReloadingDelay after the shot and refills the magazine then;
// the weapon loads when the change animation ends (after MagazineReloadedDelay when set), or 1.5 s later
// on an animator without "changeMagazine".
TEST_F(FpsFire, LastCartridgeCycle) {
  struct Case {
    bool animator;
    float reloadedDelay;
  };
  for (const Case c : {Case{true, 0}, Case{true, 0.5f}, Case{false, 0}}) {
    SCOPED_TRACE(testing::Message() << c.animator << " " << c.reloadedDelay);
    FireWorld w([c](FpsController& f) { f.MagazineReloadedDelay = c.reloadedDelay; }, c.animator);
    wire(w);
    FpsController* fps = w.fps();
    Targets& t = w.targets();
    t.shooter->_MagazineCapacity = 1;
    w.shootAt(kPropX);
    EXPECT_EQ(t.shooter->_MagazineCapacity, 0);
    EXPECT_FALSE(fps->_IsLoaded);
    if (c.animator) {
      EXPECT_TRUE(w.arms()->getBool("shoot"));
    }
    w.step(2);  // 0.04 s: not yet
    EXPECT_EQ(t.shooter->_MagazineCapacity, 0);
    w.step(2);
    EXPECT_EQ(t.shooter->_MagazineCapacity, 5);
    if (!c.animator) {
      w.step(70);  // 1.4 s
      EXPECT_FALSE(fps->_IsLoaded);
      w.step(10);
      EXPECT_TRUE(fps->_IsLoaded);
      continue;
    }
    EXPECT_TRUE(w.arms()->getBool("changeMagazine"));
    w.step(50);
    EXPECT_FALSE(fps->_IsLoaded);
    fps->EndChangeMagazine();  // the clip's end event
    EXPECT_FALSE(w.arms()->getBool("changeMagazine"));
    if (c.reloadedDelay == 0) {
      EXPECT_TRUE(fps->_IsLoaded);
      continue;
    }
    EXPECT_FALSE(fps->_IsLoaded);
    EXPECT_TRUE(fps->_LoadingBlocked);
    w.step(20);
    EXPECT_FALSE(fps->_IsLoaded);
    w.step(10);
    EXPECT_TRUE(fps->_IsLoaded);
    EXPECT_FALSE(fps->_LoadingBlocked);
  }
}

// A shot that is not the last: with a shoot animation only "shoot" is set; without one the reload starts
// StartReloadingDelay later and its end loads the weapon (refilling it when told to).
TEST_F(FpsFire, ShotCycleWithAndWithoutShootAnimation) {
  {
    FireWorld w;
    wire(w);
    w.shootAt(kPropX);
    EXPECT_TRUE(w.arms()->getBool("shoot"));
    w.step(5);
    EXPECT_FALSE(w.arms()->getBool("reloading"));
    w.fps()->EndShoot();
    EXPECT_FALSE(w.arms()->getBool("shoot"));
  }
  {
    FireWorld w([](FpsController& f) { f._ResetAmmoOnEndReloading = true; }, false);
    wire(w);
    FpsController* fps = w.fps();
    w.shootAt(kPropX);
    EXPECT_EQ(w.targets().shooter->_MagazineCapacity, 4);
    fps->EndReloading();
    EXPECT_TRUE(fps->_IsLoaded);
    EXPECT_EQ(w.targets().shooter->_MagazineCapacity, 5);
  }
}

// The assist fires after resting _RequiredAutoShootingTime on the assist layer at an enemy's target, never
// at an own or neutral one, and a miss starts the rest again.
TEST_F(FpsFire, AssistFiresOnlyAtEnemiesAfterItsRestTime) {
  FireWorld w([](FpsController& f) { f._RequiredAutoShootingTime = 0.2f; });
  wire(w);
  SavedValues::_ShootingAssist = 1;
  FpsController* fps = w.fps();
  Targets& t = w.targets();
  w.hub()->_FpsAutoShootLayermask = 1u << 22;
  auto marker = [&](const std::string& name, float x, SoldierWW1* of) {
    eng::Object* o = w.runtime().createObject(name);
    o->transform().setPosition({x * (kAhead - 2) / kAhead, 1.05f, kAhead - 2});
    o->addComponent<eng::BoxCollider>()->setSize({1, 1, 0.2f});
    o->setLayer(22);
    o->addComponent<AutoShootTarget>()->_Soldier = of;
  };
  marker("Enemy Mark", kEnemyX, t.enemy);
  marker("Friend Mark", kFriendX, t.friendly);
  t.shooter->_Faction = Faction::Ally;
  RecordingSoldier* neutral = w.runtime().createObject("Neutral")->addComponent<RecordingSoldier>();
  neutral->_Faction = Faction::Neutral;
  marker("Neutral Mark", kVehicleX, neutral);
  w.step();

  auto aim = [&](float x) { fps->_WeaponCamera->transform().lookAt({x, 1.05f, kAhead}); };
  for (float x : {kFriendX, kVehicleX}) {
    aim(x);
    w.step(30);
    EXPECT_EQ(SavedValues::_FpsShotsFired, 0);
    EXPECT_GE(fps->_RequiredAutoShootingTimer, 0.2f);
  }
  aim(kEmptyX);
  w.step();
  EXPECT_EQ(fps->_RequiredAutoShootingTimer, 0);

  aim(kEnemyX);
  w.step(9);  // 0.18 s of rest
  EXPECT_EQ(SavedValues::_FpsShotsFired, 0);
  w.step(3);
  EXPECT_EQ(SavedValues::_FpsShotsFired, 1);
  EXPECT_EQ(w.live("Ground Hit"), 1);  // the marker is not a bone: the shot meets it as a plain collider
}

}  // namespace
}  // namespace game
