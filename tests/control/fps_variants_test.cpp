// The emplaced machine gun, the small cannon and the item-list soldier on the first-person test body: the
// gun's traverse and pitch limits, its damage rule, kick and re-arm; the cannon's 4 s shot at soldiers only,
// its wheels, forward-only push and wheel sound; the item cycle and the monocular and drum on the aim button.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "battlefield/explosive.hpp"
#include "battlefield/hittable.hpp"
#include "control/fps_controller_cannon.hpp"
#include "control/fps_controller_soldier_brin2.hpp"
#include "control/fps_controller_soldier_static_machinegun.hpp"
#include "core/ranks.hpp"
#include "core/saved_values.hpp"
#include "engine/render/particle_system.hpp"
#include "tests/control/fps_fixture.hpp"
#include "tests/control/recording_units.hpp"
#include "units/bone.hpp"
#include "units/soldier_ww1_military_vehicle.hpp"
#include "units/soldier_ww1_soldier.hpp"
#include "units/weapons.hpp"

namespace game {
namespace {

using testing_fps::FpsOptions;
using testing_fps::FpsWorld;

using testing_units::Damage;
using testing_units::RecordingSoldier;
using testing_units::RecordingVehicle;

// Keeps each hit it is told of, so an empty list shows that no shot was reported to the crate
// through OnHit.
struct HittableProp : eng::Component, IHittable {
  std::vector<int> hits;
  void OnHit(int pDamage) override { hits.push_back(pDamage); }
};

// Base damage given to the shooter. The expected amounts are worked out from it, so a test keeps
// its meaning if the number changes.
constexpr int kDamage = 10;
constexpr float kAhead = 10;
// Centres lie 2 apart and the boxes are 1 wide, which leaves a gap of 1 between neighbours: a shot
// at one centre does not clip the next target.
constexpr float kChestX = 0, kHeadX = 2, kVehicleX = 4, kPropX = -2, kBarrelX = -4;

// What a test world holds beside the body; filled while the scene is built.
struct Things {
  // These pointers own nothing and stay null until the extra callback has created the objects, so
  // setup code must read them through the shared Things and not copy them earlier.
  RecordingSoldier* shooter = nullptr;
  RecordingSoldier* enemy = nullptr;
  RecordingVehicle* vehicle = nullptr;
  HittableProp* prop = nullptr;
  Explosive* barrel = nullptr;
  // The wheels are filled by CannonWorld alone and the items by ItemWorld alone; in the other
  // worlds they stay null or empty.
  eng::Object* leftWheel = nullptr;
  eng::Object* rightWheel = nullptr;
  std::vector<Weapons*> items;
};

// Unit type of the shooter: each level above the first adds 5 damage.
Ranks& shooterRank() {
  // Static because the shooter's asset holds its address, so it has to outlive every world. The
  // fields are written again on each call, which undoes changes left by an earlier test.
  static Ranks rank;
  rank._Rank = GlobalEnums::Rank::Infantryman;
  rank._Damage = 1;
  rank._DamageBonusPerLevel = 5;
  return rank;
}

// The shooter, targets 10 m ahead (a soldier's chest and head bones, a vehicle, a prop, a barrel), and the
// hub's blood effect.
FpsOptions targetsOptions(const std::shared_ptr<Things>& t, std::function<void(FpsController&)> more) {
  // Two callbacks share t: extra creates the objects and fills it, setup then hands them to the
  // controller. Setup reads t->shooter, so extra has to run first.
  FpsOptions o;
  o.extra = [t](eng::CreationBatch& batch, std::map<std::string, eng::Ref<eng::Object>>& objects) {
    // Each object is also entered in the fixture's map under its name, so two objects made with
    // the same name would replace one another there.
    auto make = [&](const std::string& name, eng::Vec3 at, eng::Object* parent = nullptr) {
      eng::Object* obj = batch.createObject(name, parent);
      obj->transform().setPosition(at);
      objects[name] = obj;
      return obj;
    };
    // The centre height of 1.05 is the one shootAt and the cannon tests aim at, so a level change
    // here has to be made there too.
    auto box = [&](const std::string& name, float x) {
      eng::Object* obj = make(name, {x, 1.05f, kAhead});
      obj->addComponent<eng::BoxCollider>()->setSize({1, 1, 1});
      return obj;
    };
    // A bone reaches its soldier through _SoldierParent and not through the object tree, so the
    // enemy's own object can stand far from its bones.
    auto bone = [&](const std::string& name, float x, bool head) {
      Bone* b = box(name, x)->addComponent<Bone>();
      b->_SoldierParent = t->enemy;
      b->_IsHead = head;
    };
    GameController* hub = objects["GameController"]->getComponent<GameController>();
    eng::Object* holder = make("Templates", {0, 0, 0});
    // Switched off before the blood effect is placed beneath it, so the template itself is not
    // active in the scene.
    holder->setActive(false);
    hub->_BloodParticle = make("Blood", {0, 0, 0}, holder)->addComponent<eng::ParticleSystem>();

    t->shooter = make("Shooter", {0, -50, 0})->addComponent<RecordingSoldier>();
    t->shooter->_Damage = kDamage;
    t->shooter->_Rank = eng::Asset<Ranks>(&shooterRank());
    // Far above the 21 shots that the longest burst here may fire, so the magazine does not decide
    // a result.
    t->shooter->_MagazineCapacity = 100;
    t->shooter->_MaxMagazineCapacity = 100;
    t->enemy = make("Enemy", {0, -50, 0})->addComponent<RecordingSoldier>();
    t->enemy->_Faction = GlobalEnums::Faction::Enemy;
    bone("Enemy Chest", kChestX, false);
    bone("Enemy Skull", kHeadX, true);
    t->vehicle = box("Tank", kVehicleX)->addComponent<RecordingVehicle>();
    t->prop = box("Crate", kPropX)->addComponent<HittableProp>();
    t->barrel = box("Barrel", kBarrelX)->addComponent<Explosive>();
  };
  o.setup = [t, more](FpsController& c) {
    c._Soldier = t->shooter;
    // Lets a shot meet each target whatever layer its object is on.
    c._HittingLayers = eng::kAllLayers;
    // With spread and recoil at zero a shot goes exactly where the camera looks, and the view is
    // not pushed off between shots.
    c._RecoilSpread = 0;
    c._RecoilKick = 0;
    c._ReturningAmount = 0;
    // Runs last, so a world can add to or override the settings above.
    if (more) more(c);
  };
  return o;
}

// The gun's mount is the body itself and its view the body's main camera.
class GunWorld : public FpsWorld<FpsController_Soldier_StaticMachinegun> {
 public:
  // The base class is built before things_, so the Things are made here and passed as an argument;
  // the private constructor can then give them to the options and afterwards move them into the
  // member.
  explicit GunWorld(float autoReload = 0.1f) : GunWorld(std::make_shared<Things>(), autoReload) {}
  Things& things() { return *things_; }
  // Aims by turning the weapon camera, then sets the loaded flag by hand so that several shots can
  // follow one another without stepping through the re-arm time.
  void shootAt(float x) {
    fps()->_WeaponCamera->transform().lookAt(eng::Vec3(x, 1.05f, kAhead));
    fps()->_IsLoaded = true;
    fps()->PlayerFiring();
  }

 private:
  std::shared_ptr<Things> things_;
  GunWorld(std::shared_ptr<Things> t, float autoReload)
      : FpsWorld(targetsOptions(t,
                                [autoReload](FpsController& c) {
                                  // Holds because FpsWorld is instantiated with this controller
                                  // type.
                                  auto& gun = static_cast<FpsController_Soldier_StaticMachinegun&>(c);
                                  gun.rotationTransform = &c.object();
                                  // The view is the weapon camera's parent: pitch turns the
                                  // parent, while the shot's kick shifts the weapon camera
                                  // locally, so the two can be measured apart.
                                  gun.cameraTransform = &c._WeaponCamera->transform().parent()->object();
                                  gun._AutoReloadTime = autoReload;
                                })),
        things_(std::move(t)) {}
};

class FpsVariants : public ::testing::Test {
 protected:
  // SavedValues are static and outlive a test, so the ones used here are put back to zero before
  // each.
  void SetUp() override {
    SavedValues::_Difficulty = 0;
    SavedValues::_FpsShotsFired = 0;
    SavedValues::_FpsHeadshots = 0;
    SavedValues::_ShootingAssist = 0;
    SavedValues::_Faction = 0;
  }
  // Level 1 gives no bonus; without this the level 3 set by the damage test would carry over into
  // later tests.
  void TearDown() override { SavedValues::_AlliesUnitLevels[0] = 1; }
};

TEST_F(FpsVariants, GunTraverseAndPitchStopAtTheirLimits) {
  GunWorld w;
  FpsController_Soldier_StaticMachinegun* gun = w.fps();
  eng::Transform& view = gun->cameraTransform->transform();
  // Euler angles are read as 0 to 360; this maps them to a signed angle, so 315 becomes -45 and
  // can be compared with the left limit.
  auto yaw = [&] {
    float y = gun->object().transform().localEulerAngles().y;
    return y > 180 ? y - 360 : y;
  };
  gun->PlayerRotation(5, 1);  // 20 degrees of traverse, 12 of pitch
  EXPECT_NEAR(yaw(), 20, 1e-3);
  EXPECT_NEAR(gun->rotation, 12, 1e-4);
  // Unlimited, this would give 20 + 40 = 60 of traverse and 12 + 120 = 132 of pitch; both stop at
  // their limits, 45 and 25.
  gun->PlayerRotation(10, 10);
  EXPECT_NEAR(yaw(), 45, 1e-3);
  EXPECT_NEAR(gun->rotation, 25, 1e-4);
  // A positive rotation is applied as a negative angle about x, so 25 reads back as 335.
  EXPECT_NEAR(view.localEulerAngles().x, 360 - 25, 1e-3);
  gun->PlayerRotation(-100, -100);
  EXPECT_NEAR(yaw(), -45, 1e-3);
  EXPECT_NEAR(gun->rotation, -25, 1e-4);
  EXPECT_NEAR(view.localEulerAngles().x, 25, 1e-3);
  // Aiming slows both.
  gun->_IsAiming = true;
  // Half speed: traverse moves 2 * 4 * 0.5 = 4 from -45 to -41, pitch 2 * 12 * 0.5 = 12 from -25
  // to -13.
  gun->_AimingSensitivityMultiplier = 0.5f;
  gun->PlayerRotation(2, 2);
  EXPECT_NEAR(yaw(), -41, 1e-3);
  EXPECT_NEAR(gun->rotation, -13, 1e-4);
}

TEST_F(FpsVariants, GunDamageIgnoresTheDifficultyAndPropsAreNotTold) {
  // The same amounts are expected at each difficulty. A new world per pass starts with empty hit
  // lists.
  for (const int difficulty : {0, 1, 2}) {
    SCOPED_TRACE(difficulty);
    GunWorld w;
    SavedValues::_Difficulty = difficulty;  // after the start, which reads the stored settings
    SavedValues::_AlliesUnitLevels[0] = 3;  // a bonus of 10
    // The headshot count is static, so it is cleared per pass for the expected value of 1 to hold.
    SavedValues::_FpsHeadshots = 0;
    Things& t = w.things();
    w.shootAt(kChestX);
    w.shootAt(kHeadX);
    w.shootAt(kVehicleX);
    w.shootAt(kPropX);
    w.shootAt(kBarrelX);
    // Stops the test here if a hit is missing, since the lines below index both entries.
    ASSERT_EQ(t.enemy->taken.size(), 2u);
    // Rank bonus plus three times the base damage: (3 - 1) * 5 + 3 * 10 = 40. The head bone
    // multiplies the whole sum by 5, giving 200.
    EXPECT_EQ(t.enemy->taken[0].amount, 10 + 3 * kDamage);
    EXPECT_EQ(t.enemy->taken[1].amount, (10 + 3 * kDamage) * 5);
    EXPECT_EQ(t.enemy->taken[1].kind, GlobalEnums::TypeOfDamage::FromFps);
    EXPECT_TRUE(t.enemy->_EnemySawFPS);
    EXPECT_EQ(SavedValues::_FpsHeadshots, 1);
    ASSERT_EQ(t.vehicle->taken.size(), 1u);
    // A vehicle takes the base damage alone, without the bonus or the factor of three.
    EXPECT_EQ(t.vehicle->taken[0].amount, kDamage);
    EXPECT_TRUE(t.prop->hits.empty());
    // A barrel is marked as the player's when struck, in contrast to the crate, which is told
    // nothing.
    EXPECT_TRUE(t.barrel->_IsOwnedByFpsPlayer);
    EXPECT_EQ(w.flashes("Headshot Marker"), 1);
  }
}

TEST_F(FpsVariants, GunShotKicksMountAndCameraWhichSpringBack) {
  GunWorld w;
  FpsController_Soldier_StaticMachinegun* gun = w.fps();
  // Read before the shot, because the body is itself the mount and its position is about to be
  // kicked.
  const eng::Vec3 rest = gun->_RotationTransformStartPosition;
  eng::Transform& weapon = gun->_WeaponCamera->transform();
  w.shootAt(kChestX);
  EXPECT_NEAR(gun->transform().localPosition().z, rest.z - 0.07f, 1e-4);
  const eng::Vec3 kicked = weapon.localPosition();
  EXPECT_NEAR(eng::math::distance(kicked, {0, 0, 0}), 0.07f, 1e-4);
  // The offset from the parent points along the line of sight: the camera moves forward by 0.07
  // while the mount moves back by the same amount.
  EXPECT_GT(glm::dot(weapon.forward(), weapon.position() - weapon.parent()->position()), 0);
  EXPECT_FALSE(gun->_IsLoaded);
  // 60 frames are 1.2 s, ample for both springs. The gun re-arms meanwhile but does not fire, as
  // no button is held.
  w.step(60);
  EXPECT_NEAR(eng::math::distance(gun->transform().localPosition(), rest), 0, 1e-3);
  EXPECT_NEAR(eng::math::distance(weapon.localPosition(), {0, 0, 0}), 0, 1e-3);
}

TEST_F(FpsVariants, GunFireHeldGivesOneShotPerReArmAndNoneWithoutTheTimer) {
  struct Case {
    // The bounds allow for whole frames: a re-arm that takes 6 frames gives shots at frames 0, 6
    // and so on to 96, which is 17; one that takes 5 gives 20, with one more allowed at the end. A
    // time of 0 means no re-arm at all.
    float autoReload;
    int minShots, maxShots;
  };
  // 100 frames of 0.02 s: a re-arm every 0.1 s, or only the first shot.
  for (const Case c : {Case{0.1f, 17, 21}, Case{0, 1, 1}}) {
    SCOPED_TRACE(c.autoReload);
    GunWorld w(c.autoReload);
    // Cleared after the world is built and before the button goes down, so each case counts its
    // own shots.
    SavedValues::_FpsShotsFired = 0;
    w.input().setVirtualButton("fireBtn", true);
    w.step(100);
    w.input().setVirtualButton("fireBtn", false);
    EXPECT_GE(SavedValues::_FpsShotsFired, c.minShots);
    EXPECT_LE(SavedValues::_FpsShotsFired, c.maxShots);
  }
}

TEST_F(FpsVariants, GunAimingZoomsBothCameras) {
  GunWorld w;
  FpsController_Soldier_StaticMachinegun* gun = w.fps();
  gun->_IsAiming = true;
  // The zoom is gradual, so 4 s are given for it to settle within 0.1 of the target.
  w.step(200);
  EXPECT_NEAR(w.weaponCamera()->fieldOfView, 34, 0.1);
  EXPECT_NEAR(w.eyes()->fieldOfView, gun->_ZoomedFieldOfView, 0.1);
  gun->_IsAiming = false;
  w.step(200);
  EXPECT_NEAR(w.weaponCamera()->fieldOfView, 60, 0.1);
}

// The cannon with its wheels and a wheel sound.
class CannonWorld : public FpsWorld<FpsController_Cannon> {
 public:
  CannonWorld() : CannonWorld(std::make_shared<Things>()) {}
  Things& things() { return *things_; }
  // Counts objects that bear the template's name, leaving out the template itself and those
  // already being destroyed, so a stopped sound drops out at once.
  int wheelSounds() {
    int n = 0;
    for (const eng::Object* o : runtime().objects())
      if (o && o->name() == "Cannon Wheels" && o != object("Cannon Wheels") && !o->isDestroying()) ++n;
    return n;
  }

 private:
  std::shared_ptr<Things> things_;
  explicit CannonWorld(std::shared_ptr<Things> t) : FpsWorld(options(t)), things_(std::move(t)) {}
  // Static because it runs while the base class is still being built, when no member of this class
  // may be used.
  static FpsOptions options(const std::shared_ptr<Things>& t) {
    // Captures t and not the wheels: they are still null when this lambda is made and are read
    // when it runs.
    FpsOptions o = targetsOptions(t, [t](FpsController& c) {
      auto& cannon = static_cast<FpsController_Cannon&>(c);
      cannon._LeftWheel = t->leftWheel;
      cannon._RightWheel = t->rightWheel;
      cannon._FpsRange = 50;
    });
    // A copy taken before extra is replaced, so that the new callback can run the old one first.
    auto targets = o.extra;
    o.extra = [t, targets](eng::CreationBatch& batch, std::map<std::string, eng::Ref<eng::Object>>& objects) {
      targets(batch, objects);
      // The struck soldier carries its own collider.
      eng::Object* enemy = &t->enemy->object();
      // Brings the soldier up from -50 into the line of fire, 4 to the side of the barrel. Its
      // collider sits on the soldier's own object, not on a bone.
      enemy->transform().setPosition({-8, 1.05f, kAhead});
      enemy->addComponent<eng::BoxCollider>()->setSize({1, 1, 1});
      t->leftWheel = batch.createObject("Left Wheel");
      t->rightWheel = batch.createObject("Right Wheel");
      eng::Object* sound = batch.createObject("Cannon Wheels");
      objects["Cannon Wheels"] = sound;
      // The inactive template makes no sound itself; what the tests count are further objects of
      // the same name.
      sound->setActive(false);
      sound->addComponent<eng::AudioSource>();
      objects["AudioManager"]->getComponent<AudioManager>()->_CannonWheels = sound;
    };
    return o;
  }
};

TEST_F(FpsVariants, CannonFireHeldStrikesASoldierEveryFourSecondsAndNothingElse) {
  CannonWorld w;
  FpsController_Cannon* cannon = w.fps();
  Things& t = w.things();
  cannon->_WeaponCamera->transform().lookAt(eng::Vec3(-8, 1.05f, kAhead));
  w.input().setVirtualButton("fireBtn", true);
  // 50 frames make a second, so 450 frames cover 9 s and the next shot, due at 12 s, is not
  // reached.
  w.step(50 * 9);  // shots at 0, 4 and 8 s
  w.input().setVirtualButton("fireBtn", false);
  ASSERT_EQ(t.enemy->taken.size(), 3u);
  // The soldier takes the base damage as it stands, not the tripled amount of the machine gun.
  EXPECT_EQ(t.enemy->taken[0].amount, kDamage);
  EXPECT_EQ(t.enemy->taken[0].kind, GlobalEnums::TypeOfDamage::FromFPSCannon);
  EXPECT_TRUE(t.enemy->_EnemySawFPS);
  EXPECT_EQ(cannon->_TargetTransform.get(), &t.enemy->object());
  EXPECT_TRUE(cannon->_FpsCannonBallStrike);
  EXPECT_EQ(SavedValues::_FpsShotsFired, 0);

  // A bone, a vehicle, a prop: nothing is struck and no counter moves.
  for (const float x : {kHeadX, kVehicleX, kPropX}) {
    // 205 frames are 4.1 s, just past the 4 s re-arm, so the next shot is ready whichever shot
    // came before.
    w.step(50 * 4 + 5);
    cannon->_WeaponCamera->transform().lookAt(eng::Vec3(x, 1.05f, kAhead));
    ASSERT_TRUE(cannon->_IsLoaded);
    cannon->PlayerFiring();
    // A shot that strikes nothing is spent all the same.
    EXPECT_FALSE(cannon->_IsLoaded);
  }
  // The skull bone belongs to this same enemy, yet the count stays at 3: the cannon needs the
  // soldier on the struck object.
  EXPECT_EQ(t.enemy->taken.size(), 3u);
  EXPECT_TRUE(t.vehicle->taken.empty());
  EXPECT_TRUE(t.prop->hits.empty());
  EXPECT_EQ(SavedValues::_FpsShotsFired, 0);
  EXPECT_EQ(SavedValues::_FpsHeadshots, 0);

  cannon->SetBallToStartPosition();
  EXPECT_FALSE(cannon->_FpsCannonBallStrike);
  EXPECT_FALSE(cannon->_TargetTransform);
}

TEST_F(FpsVariants, CannonRollsOnlyForwardWithSpinningWheelsAndItsSound) {
  CannonWorld w;
  FpsController_Cannon* cannon = w.fps();
  Things& t = w.things();
  w.step(10);  // settle on the ground
  const eng::Vec3 start = w.feet();
  w.script().keyDown(eng::Key::W);
  // Held together with W to show that sideways input is dropped: z grows while x stays at 0.
  w.script().keyDown(eng::Key::D);
  w.step(50);
  // One sound after a second of rolling: it is started once and not again each frame.
  EXPECT_EQ(w.wheelSounds(), 1);
  const eng::Vec3 moved = w.feet() - start;
  EXPECT_GT(moved.z, 1);
  EXPECT_NEAR(moved.x, 0, 1e-3);
  // Pushed, both wheels turned the same way about their axles.
  EXPECT_GT(t.leftWheel->transform().localEulerAngles().x, 1);
  EXPECT_NEAR(eng::math::distance(t.leftWheel->transform().localEulerAngles(),
                                  t.rightWheel->transform().localEulerAngles()),
              0, 1e-2);
  w.script().keyUp(eng::Key::W);
  w.script().keyUp(eng::Key::D);
  w.step(2);
  EXPECT_EQ(w.wheelSounds(), 0);

  // Turning spins the wheels against each other and turns the body on the spot.
  const eng::Vec3 here = w.feet();
  const eng::Quat leftBefore = t.leftWheel->transform().localRotation();
  // One unit gives 300 * 0.02 = 6 degrees of turn and 12 of pitch, the latter read back as 348.
  cannon->PlayerRotation(1, 1);
  EXPECT_NEAR(cannon->transform().eulerAngles().y, 300 * FpsWorld<FpsController_Cannon>::kDt, 1e-3);
  EXPECT_NEAR(cannon->_WeaponCamera->transform().parent()->localEulerAngles().x, 360 - 12, 1e-3);
  EXPECT_NE(t.leftWheel->transform().localRotation(), leftBefore);
  EXPECT_NEAR(eng::math::distance(w.feet(), here), 0, 1e-4);
}

// The officer's three hand items, each with its animator, on the body.
class ItemWorld : public FpsWorld<FpsController_Soldier_Brin2> {
 public:
  // Takes the first items of the fixed list of three, so the count must lie between 0 and 3.
  explicit ItemWorld(int items = 3) : ItemWorld(std::make_shared<Things>(), items) {}
  Things& things() { return *things_; }
  int drumSounds() {
    int n = 0;
    for (const eng::Object* o : runtime().objects())
      if (o && o->name() == "Drum" && o != object("Drum") && !o->isDestroying()) ++n;
    return n;
  }

 private:
  std::shared_ptr<Things> things_;
  ItemWorld(std::shared_ptr<Things> t, int items) : FpsWorld(options(t, items)), things_(std::move(t)) {}
  static FpsOptions options(const std::shared_ptr<Things>& t, int items) {
    FpsOptions o = targetsOptions(t, [t](FpsController& c) {
      auto& soldier = static_cast<FpsController_Soldier_Brin2&>(c);
      // The order of t->items becomes the order of the cycle, with the rifle at index 0.
      for (Weapons* w : t->items) soldier._Weapons.push_back(w);
    });
    auto targets = o.extra;
    o.extra = [t, targets, items](eng::CreationBatch& batch, std::map<std::string, eng::Ref<eng::Object>>& objects) {
      targets(batch, objects);
      // Has to come before the get calls below, which look up the animators by paths relative to
      // this root.
      eng::AnimGraphLibrary::instance().setRoot(WW_SOURCE_DIR "/content");
      struct Item {
        const char* name;
        GlobalEnums::Weapons kind;
        float range;
        const char* animator;
      };
      // The three ranges differ, so _FpsRange alone tells which item is in hand.
      const Item all[] = {{"Rifle", GlobalEnums::Weapons::Rifle, 80, "animators/fps_officer_rifle.anim.json"},
                          {"Monocular", GlobalEnums::Weapons::Monoculare, 5, "animators/fps_officer_monocular.anim.json"},
                          {"Drum Sticks", GlobalEnums::Weapons::Drum, 3, "animators/fps_officer_drum.anim.json"}};
      for (int i = 0; i < items; ++i) {
        eng::Object* obj = batch.createObject(all[i].name);
        objects[all[i].name] = obj;
        Weapons* w = obj->addComponent<Weapons>();
        w->_Weapon = all[i].kind;
        w->_FpsRange = all[i].range;
        // The library hands out const graphs while the asset wraps a mutable pointer, hence the
        // cast.
        w->_WeaponAnimator = eng::Asset<eng::AnimGraph>(
            const_cast<eng::AnimGraph*>(eng::AnimGraphLibrary::instance().get(all[i].animator)));
        // Each item has its own effect and sound, so the test can tell whose were passed to the
        // shooter.
        w->_ShotParticle = obj->addComponent<eng::ParticleSystem>();
        w->_GunshootAudio = obj->addComponent<eng::AudioSource>();
        t->items.push_back(w);
      }
      eng::Object* drum = batch.createObject("Drum");
      objects["Drum"] = drum;
      drum->setActive(false);
      drum->addComponent<eng::AudioSource>();
      objects["AudioManager"]->getComponent<AudioManager>()->_Drum = drum;
    };
    return o;
  }
};

TEST_F(FpsVariants, ItemListCyclesWithWrapAndOnlyWhileLoaded) {
  ItemWorld w;
  FpsController_Soldier_Brin2* officer = w.fps();
  Things& t = w.things();
  // The saved index is the value of the item's kind, 1 for the rifle, and not its position in the
  // list, which is 0 here.
  EXPECT_EQ(SavedValues::_FpsWeaponIndex, 1);
  EXPECT_EQ(officer->_FpsRange, 80);

  const GlobalEnums::Weapons order[] = {GlobalEnums::Weapons::Monoculare, GlobalEnums::Weapons::Drum,
                                        GlobalEnums::Weapons::Rifle};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    // Set before each change to show that taking up another item ends aiming.
    officer->_IsAiming = true;
    w.script().tapKey(eng::Key::L);
    w.step(2);
    // Runs 1, 2, 0: the third press wraps back to the rifle.
    const int index = (i + 1) % 3;
    EXPECT_EQ(officer->_ActualWeaponIndex, index);
    EXPECT_EQ(SavedValues::_FpsWeaponIndex, static_cast<int>(order[i]));
    Weapons* item = t.items[static_cast<size_t>(index)];
    for (Weapons* other : t.items) EXPECT_EQ(other->object().activeSelf(), other == item);
    EXPECT_EQ(w.arms()->controller(), item->_WeaponAnimator.get());
    EXPECT_TRUE(w.arms()->getBool("startUp"));
    EXPECT_EQ(officer->_FpsRange, item->_FpsRange);
    EXPECT_EQ(t.shooter->_ShotParticle.get(), item->_ShotParticle.get());
    EXPECT_EQ(t.shooter->_ShotSoundAudioSource1.get(), item->_GunshootAudio.get());
    EXPECT_FALSE(officer->_IsAiming);
  }

  // While the weapon is not loaded the key is ignored, so the index stays at the 0 it wrapped to.
  officer->_IsLoaded = false;
  w.script().tapKey(eng::Key::L);
  w.step(2);
  EXPECT_EQ(officer->_ActualWeaponIndex, 0);
}

TEST_F(FpsVariants, ItemListWithOneItemOrNoneIgnoresL) {
  for (const int items : {1, 0}) {
    SCOPED_TRACE(items);
    SavedValues::_FpsWeaponIndex = 1;
    ItemWorld w(items);
    w.script().tapKey(eng::Key::L);
    w.step(2);
    EXPECT_EQ(w.fps()->_ActualWeaponIndex, 0);
    w.fps()->AimingButtonPressed();
    // A lone rifle can still be aimed; with an empty list the button must do nothing, not even set
    // the flag.
    EXPECT_EQ(w.fps()->_IsAiming, items == 1);
  }
}

TEST_F(FpsVariants, AimButtonLooksThroughTheMonocularOrDrumsWhileStandingStill) {
  ItemWorld w;
  FpsController_Soldier_Brin2* officer = w.fps();
  // Called directly and not through the key, so the item changes without a frame being stepped.
  officer->ChangeWeapon();  // the monocular
  officer->AimingButtonPressed();
  EXPECT_TRUE(officer->_IsAiming);
  EXPECT_TRUE(w.arms()->getBool("aiming"));
  officer->AimingButtonPressed();
  EXPECT_FALSE(officer->_IsAiming);
  EXPECT_FALSE(w.arms()->getBool("aiming"));

  officer->ChangeWeapon();  // the drum
  officer->AimingButtonPressed();
  EXPECT_TRUE(officer->_Druming);
  EXPECT_TRUE(w.arms()->getBool("druming"));
  w.step(50);  // standing still: the walking step must not silence the drum
  EXPECT_EQ(w.drumSounds(), 1);
  officer->AimingButtonPressed();
  // One frame lets the stop take effect before the sounds are counted.
  w.step(1);
  EXPECT_FALSE(w.arms()->getBool("druming"));
  EXPECT_EQ(w.drumSounds(), 0);

  // Taking up the next item ends a beat too.
  officer->AimingButtonPressed();
  w.step(1);
  EXPECT_EQ(w.drumSounds(), 1);
  officer->ChangeWeapon();
  w.step(1);
  EXPECT_EQ(w.drumSounds(), 0);
}

}  // namespace
}  // namespace game
