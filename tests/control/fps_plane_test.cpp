// The aircraft's first-person controller and its two buttons: the turn step with its scaled and clamped
// inputs, model roll and levelling; the bank and turbulence node; the alternating wing guns with their
// damage, effects, muzzle swap and sounds; the bomb drop; the bomb button's cooldowns, carry-over and
// hiding; and the strategy view's hand-over button.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "battlefield/explosive.hpp"
#include "battlefield/falling_bomb.hpp"
#include "control/bombarding_button.hpp"
#include "control/fps_controller_plane.hpp"
#include "control/switch_to_plane_control_button.hpp"
#include "control/weapon_parts.hpp"
#include "core/game_types.hpp"
#include "core/ranks.hpp"
#include "core/saved_values.hpp"
#include "engine/app/engine_types.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/physics/character_controller.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/rigid_body.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/particle_system.hpp"
#include "engine/render/sprite.hpp"
#include "engine/runtime/time.hpp"
#include "engine/ui/register.hpp"
#include "engine/ui/ui_graphic.hpp"
#include "engine/ui/ui_group.hpp"
#include "tests/control/fps_fixture.hpp"
#include "tests/control/recording_units.hpp"
#include "tests/core/hub_fixture.hpp"
#include "tests/core/sides_fixture.hpp"
#include "units/bone.hpp"
#include "units/soldier_ww1_fps.hpp"
#include "units/soldier_ww1_military_vehicle.hpp"
#include "units/soldier_ww1_plane.hpp"
#include "units/soldier_ww1_soldier.hpp"

namespace game {
namespace {

using Faction = GlobalEnums::Faction;
using State = BombardingButton::CooldownState;

using testing_units::Damage;
using testing_units::RecordingSoldier;
using testing_units::RecordingVehicle;

// Tests the plane controller, the bomb button and the hand-over button in small scenes built in
// code, and compares the results with formulas written out beside them. PlaneWorld holds a body
// that stands still in the air, so targets can be placed exactly in front of its guns. Tests
// either call a controller or button method directly or step the world, which lets reloads,
// cooldowns and easing run. The last tests use a world with two sides, where planes get their
// hand-over buttons. SavedValues is static and outlives a world, so tests set the values they
// depend on.
constexpr int kDamage = 40;
constexpr float kHeight = 60;     // the body flies here
// The constructor gives this layer the name Water, and the pond box of the gun test lies on it.
constexpr int kWaterLayer = 4;
// The body's layer, which is taken out of the gun's hitting layers so that the rays cannot strike
// the plane itself.
constexpr int kOwnLayer = 9;

using Extra = std::function<void(eng::CreationBatch&, std::map<std::string, eng::Ref<eng::Object>>&)>;

// A plane body high over flat ground in a hub scene, in the first-person mode: the body on its character
// controller with the plane controller and its unit record, the main camera (pitched) with the weapon camera
// and the two weapon positions, the camera mount carrying the plane, turbulence node and model (turned about
// as shipped), two muzzle effects with their shot sounds, a bomb bay with a bomb template, the hub's hit
// effects, and the overlay's bomb button with its cooldown overlay and text. The body does not fly on by
// itself (no forward speed) unless a test says so.
class PlaneWorld : public testing_hub::HubWorld {
 public:
  // Fifty steps a second: the 0.1 s reload spans 5 steps, the 0.5 s between bombs 25 and the 15 s
  // cooldown 750.
  static constexpr float kDt = 1.0f / 50.0f;

  explicit PlaneWorld(Extra extra = {}) : HubWorld(kDt) {
    eng::registerEngineTypes();
    registerGameTypes();
    // Held as a member so that the UI services last as long as the world that uses them.
    ui_ = std::make_unique<eng::UiServices>(eng::addUiServices(runtime()));
    runtime().layers().setName(kWaterLayer, "Water");
    testing_hub::HubOptions hub;
    // The extra part runs after the standard scene in the same batch, so a test can add targets
    // and still find the body or the hub in the map.
    hub.extra = [this, extra](eng::CreationBatch& batch, std::map<std::string, eng::Ref<eng::Object>>& objects) {
      build(batch, objects);
      if (extra) extra(batch, objects);
    };
    addHubScene("Scene_Plane", hub);
    start("Scene_Plane");
    step();
    // Comes after the first step because the mode manager sets its own opening mode when it
    // starts, which would replace this one.
    modes()->_GameMode = GlobalEnums::GameMode::Fps;
  }

  FpsController_Plane* plane() const { return component<FpsController_Plane>("Body"); }
  SoldierWW1_FPS* pilot() const { return component<SoldierWW1_FPS>("Body"); }
  BombardingButton* button() const { return component<BombardingButton>("Bomb Button"); }
  eng::UiImage* overlayImage() const { return component<eng::UiImage>("Cooldown Overlay"); }
  eng::UiText* cooldownText() const { return component<eng::UiText>("Cooldown Text"); }
  // Copies carry their template's name. The object in the name map is the template and is left
  // out, as are copies already on their way to destruction.
  int copies(const std::string& name) {
    int n = 0;
    for (const eng::Object* o : runtime().objects())
      if (o && o->name() == name && o != object(name) && !o->isDestroying()) ++n;
    return n;
  }
  std::vector<eng::Object*> all(const std::string& name) {
    std::vector<eng::Object*> out;
    for (eng::Object* o : runtime().objects())
      if (o && o->name() == name && o != object(name) && !o->isDestroying()) out.push_back(o);
    return out;
  }
  // Shows the bomb button as the overlay does when a first-person view opens.
  void openOverlay() { object("Bomb Button")->setActive(true); }
  // Hiding the button is what stores a running long cooldown, so tests use this as leaving the
  // plane.
  void closeOverlay() { object("Bomb Button")->setActive(false); }

 private:
  std::unique_ptr<eng::UiServices> ui_;

  void build(eng::CreationBatch& batch, std::map<std::string, eng::Ref<eng::Object>>& objects) {
    // The position is local to the parent. Names must be unique, because a second object of the
    // same name would take over the entry through which tests find the first.
    auto make = [&](const std::string& name, eng::Object* parent = nullptr, eng::Vec3 at = {0, 0, 0}) {
      eng::Object* obj = batch.createObject(name, parent);
      obj->transform().setLocalPosition(at);
      objects[name] = obj;
      return obj;
    };
    GameController* hub = objects["GameController"]->getComponent<GameController>();
    // Centred at -0.5 with a height of 1, so the ground's surface lies at y 0, 60 below the body.
    make("Ground", nullptr, {0, -0.5f, 0})->addComponent<eng::BoxCollider>()->setSize({400, 1, 400});
    make("Strategy Camera", nullptr, {0, 40, -40})->addComponent<eng::Camera>()->isMain = true;

    eng::Object* templates = make("Templates");
    // The inactive parent keeps the templates from acting in the scene themselves.
    templates->setActive(false);
    hub->_BloodParticle = make("Blood", templates)->addComponent<eng::ParticleSystem>();
    hub->_VehicleHitEffect = make("Vehicle Hit", templates);
    hub->_WaterHitEffect = make("Water Hit", templates);
    hub->_GroundHitEffectPlane = make("Ground Hit Plane", templates);
    hub->_GroundHitEffect = make("Ground Hit", templates);
    eng::Object* bomb = make("Bomb", templates);
    bomb->addComponent<eng::RigidBody>()->setUseGravity(false);
    auto* capsule = bomb->addComponent<eng::CapsuleCollider>();
    // Off in the template, so an enabled capsule on a copy shows that the drop switched it on.
    capsule->setEnabled(false);
    auto* falling = bomb->addComponent<FallingBomb>();
    falling->_CapsuleCollider = capsule;
    falling->_Rb = bomb->getComponent<eng::RigidBody>();

    eng::Object* body = make("Body", nullptr, {0, kHeight, 0});
    auto* cc = body->addComponent<eng::CharacterController>();
    cc->setRadius(1.2f);
    cc->setHeight(3);
    auto* soldier = body->addComponent<SoldierWW1_FPS>();
    soldier->_IsFpsPlane = true;
    soldier->_Damage = kDamage;
    soldier->_Health = 100000;
    auto* c = body->addComponent<FpsController_Plane>();
    c->_IsPlane = true;
    // Standing still keeps the rays at x 3, 0 and -3 on their boxes at z 30 from one shot to the
    // next.
    c->_PlaneMovementSpeed = 0;
    c->_Soldier = soldier;
    c->_FpsRange = 200;
    // Tests wait 6 steps, or 0.12 s, so the reload is over by a clear step.
    c->_AutoReloadTime = 0.1f;
    body->setLayer(kOwnLayer);
    // One bit for each layer: all are set but bit 9, the body's own.
    c->_HittingLayers = eng::kAllLayers & ~(eng::LayerMask(1) << kOwnLayer);
    c->_UnitSupportsShootingAssist = false;
    soldier->_FpsController = c;

    eng::Object* eyes = make("Eyes", body);
    eyes->addComponent<eng::Camera>()->isMain = true;
    c->_WeaponCamera = make("Weapon Camera", eyes)->addComponent<eng::Camera>();
    c->_WeaponAimingPosition = make("Aiming Position", &c->_WeaponCamera->object(), {0, -2, 8});
    c->_WeaponNormalPosition = make("Normal Position", &c->_WeaponCamera->object(), {0, -3, 12});
    // Starts at the same place as Normal Position, so the mount has no way to go until the player
    // aims.
    eng::Object* mount = make("Camera Mount", body, {0, -3, 12});
    c->_PlaneCamMover = mount;
    c->_PlaneObject = make("Plane", mount);
    c->_TurbulenceRoot = make("Turbulence", &c->_PlaneObject.get()->transform().object());
    eng::Object* visual = make("Visual", c->_TurbulenceRoot.get());
    // Tests that set or check the model's local angles have to carry this half turn along as y
    // 180.
    visual->transform().setLocalEulerAngles({0, 180, 0});
    c->_VisualObject = visual;
    c->_PlaneCollidersObject = make("Colliders", body);
    // The order counts: Gun L gets index 0 in the particle list and Gun R index 1, and the
    // controller's gun index points into that list.
    for (const char* side : {"Gun L", "Gun R"}) {
      eng::Object* gun = make(side, visual);
      c->_PlaneShootingParticles.emplace_back(gun->addComponent<eng::ParticleSystem>());
      // The letter at index 4 of the name, L or R, decides which of the pilot's two shot sounds
      // this source becomes.
      auto* source = gun->addComponent<eng::AudioSource>();
      source->playOnCreate = false;
      gun->addComponent<PitchChanger>()->_Audiosource = source;
      (side[4] == 'L' ? soldier->_ShotSoundAudioSource1 : soldier->_ShotSoundAudioSource2) = source;
    }
    c->_BombInstantiateTransform = make("Bomb Bay", visual, {0, -2.5f, 0});
    c->_BombTemplate = bomb;
    c->_IsBombardeur = true;

    eng::Object* canvas = make("FPSCanvas");
    eng::Object* button = make("Bomb Button", canvas);
    // Hidden at first, so that its enable step runs when a test opens the overlay and the plane is
    // already there.
    button->setActive(false);
    // Faint on purpose: the alpha of 1 seen after opening must then come from the button itself.
    button->addComponent<eng::UiGroup>()->alpha = 0.3f;
    auto* bombs = button->addComponent<BombardingButton>();
    bombs->_IsBombardingButton = true;
    eng::Object* overlay = make("Cooldown Overlay", button);
    // The overlay and the text start hidden, since they belong to the long cooldown and are hidden
    // again when it ends.
    overlay->setActive(false);
    bombs->_BombingCooldownOverlay = overlay->addComponent<eng::UiImage>();
    eng::Object* text = make("Cooldown Text", button);
    text->setActive(false);
    bombs->_BombingCooldownText = text->addComponent<eng::UiText>();
  }
};

// Folds the angle around 0, so a roll of 350 degrees reads as -10.
float localRoll(const eng::Object& o) { return eng::math::deltaAngle(0, o.transform().localEulerAngles().z); }
float yaw(const eng::Object& o) { return o.transform().eulerAngles().y; }

// --- Turning ------------------------------------------------------------------------------------------------

TEST(PlaneTurning, StickAndLookAreScaledAndClampedThenRollYawAndPitchTheirWay) {
  // Raw input beside what must be left after scaling and clamping. A look of 0.2 is cut to 0.16
  // and one of -0.3 to -0.045, while 0.01 passes unchanged.
  struct Case {
    const char* what;
    bool stick;  // through PlayerMovement, else straight into PlayerRotation
    float h, v;
    bool aiming;
    float turn, pitch;  // the inputs the turn step works with
  };
  // _Speed 2 makes a full stick 2: 0.102 of turn (under the clamp, over the levelling threshold).
  const Case cases[] = {
      {"full stick", true, 2, 2, false, 2 * 0.051f, 0.045f},
      {"look over the clamps", false, 0.2f, -0.3f, false, 0.16f, -0.045f},
      {"look while aiming", false, -0.2f, 0.01f, true, -0.16f, 0.01f},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // A new world for each case, so pitch and roll do not add up from one case to the next.
    PlaneWorld w;
    FpsController_Plane* c = w.plane();
    c->_IsAiming = k.aiming;
    const float dt = eng::Time::deltaTime();
    ASSERT_NEAR(dt, PlaneWorld::kDt, 1e-6f);
    eng::Object* visual = c->_VisualObject.get();
    // Measured as a change, because the turbulence may already have tilted the model a little.
    const float rollBefore = eng::math::deltaAngle(0, visual->transform().eulerAngles().z);
    const float yawBefore = yaw(*w.object("Body"));
    if (k.stick)
      c->PlayerMovement(k.h, k.v);
    else
      c->PlayerRotation(k.h, k.v);
    const float roll = eng::math::deltaAngle(rollBefore, visual->transform().eulerAngles().z);
    // Aiming cuts the roll to a quarter. A full stick gives 0.102 * 2 * 140 * 0.02, about 0.57
    // degrees; the aimed look gives -0.16 * 0.5 * 140 * 0.02, about -0.22.
    const float wantedRoll = k.turn * (k.aiming ? 0.5f : 2.0f) * 140 * dt;
    // Over the levelling threshold the roll stays as given.
    EXPECT_NEAR(roll, wantedRoll, 1e-3f);
    // The whole body yaws, not the model alone: about 1.96 degrees in this step for the full stick
    // and -0.9 for the aimed look.
    EXPECT_NEAR(eng::math::deltaAngle(yawBefore, yaw(*w.object("Body"))), k.turn * (k.aiming ? 3.5f : 12.0f) * 80 * dt,
                1e-3f);
    // Pitch gathers in rotation instead of being read back from the transform: 0.045 * 12 * 80 *
    // 0.02 is 0.864 degrees a step.
    EXPECT_NEAR(c->rotation, k.pitch * (k.aiming ? 4.5f : 12.0f) * 80 * dt, 1e-4f);
    // The eyes carry the pitch with its sign turned, because a negative x angle looks up.
    EXPECT_NEAR(eng::math::deltaAngle(0, w.object("Eyes")->transform().localEulerAngles().x), -c->rotation, 1e-3f);
  }
}

TEST(PlaneTurning, ASmallTurnLevelsTheModelThePitchStopsAt85AndAfterTheEndOnlyTheRollActs) {
  PlaneWorld w;
  FpsController_Plane* c = w.plane();
  const float dt = eng::Time::deltaTime();
  eng::Object* visual = c->_VisualObject.get();

  // Without the turbulence's shake the model's world and local roll read alike.
  w.object("Turbulence")->transform().setLocalRotation(eng::Quat(1, 0, 0, 0));
  w.object("Plane")->transform().setLocalRotation(eng::Quat(1, 0, 0, 0));
  visual->transform().setLocalEulerAngles({0, 180, 20});
  c->PlayerRotation(0.05f, 0);
  // The roll from the small input first, then a share of the way back to level.
  const float rolled = 20 + 0.05f * 2 * 140 * dt;
  // 0.05 lies under the levelling threshold. The roll goes from 20 to 20.28, then 0.04 of it is
  // taken back, which leaves about 19.47.
  EXPECT_NEAR(localRoll(*visual), rolled + eng::math::clamp01(2 * dt) * (0 - rolled), 1e-2f);
  // Levelling may change the roll alone; losing the half turn would make the model face backwards.
  EXPECT_NEAR(visual->transform().localEulerAngles().y, 180, 1e-3f);

  // The input of 1 is clamped to 0.045, so a call adds 0.864 degrees. 400 calls would reach about
  // 345 without the stop, and 800 are ample for the 170 degrees down to the other end.
  for (int i = 0; i < 400; ++i) c->PlayerRotation(0, 1);
  EXPECT_NEAR(c->rotation, 85, 1e-4f);
  for (int i = 0; i < 800; ++i) c->PlayerRotation(0, -1);
  EXPECT_NEAR(c->rotation, -85, 1e-4f);

  c->rotation = 0;
  // A call without input brings the eyes back in line with the reset rotation before the game
  // ends.
  c->PlayerRotation(0, 0);
  // From here input must leave heading and pitch alone, while the model still rolls by 0.16 * 2 *
  // 140 * 0.02, about 0.9 degrees.
  GameController::_I->_GameEnded = true;
  const float yawBefore = yaw(*w.object("Body"));
  const float rollBefore = visual->transform().eulerAngles().z;
  c->PlayerRotation(0.16f, 0.045f);
  EXPECT_NEAR(yaw(*w.object("Body")), yawBefore, 1e-4f);
  EXPECT_EQ(c->rotation, 0);
  EXPECT_NEAR(eng::math::deltaAngle(rollBefore, visual->transform().eulerAngles().z), 0.16f * 2 * 140 * dt, 1e-3f)
      << "the model still rolls, and without the levelling";
}

// --- Bank and turbulence --------------------------------------------------------------------------------------

TEST(PlaneBank, AFullHeadingChangeBanksFullyAndStraightFlightOnlyShakes) {
  PlaneWorld w;
  FpsController_Plane* c = w.plane();
  // A fixed seed lets the test work out the same noise values as the controller.
  c->_BankNoiseSeed = 3.25f;
  w.step(7);
  const float dt = eng::Time::deltaTime();
  const float t = eng::Time::time();
  // The noise runs from 0 to 1 and is stretched to -1 to 1, so this part of the bank stays within
  // about a quarter of a degree.
  const float turbulence = 0.25f * (2 * eng::math::perlin(3.25f, 0.7f * t) - 1);
  const eng::Vec3 forward = w.object("Body")->transform().forward();

  struct Case {
    const char* what;
    float headingChange;  // degrees this frame, clockwise seen from above
    float bank;           // the wanted bank
  };
  // The bank reaches its full 3 degrees at a heading change of 2.5 degrees and goes no further;
  // 1.25 gives half of it. A right turn banks negative.
  const Case cases[] = {
      {"straight", 0, turbulence},
      {"full right", 2.5f, turbulence - 3},
      {"more than full left", -4, turbulence + 3},
      {"half right", 1.25f, turbulence - 1.5f},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    c->_CurrentBank = 0;
    // The heading change is faked by turning the remembered direction back, so that the body seems
    // to have come round by that angle since the last frame.
    c->_PrevForward = eng::math::angleAxis(-k.headingChange, eng::math::kUp) * forward;
    c->UpdateVisualBankAndTurbulence();
    // One call covers 7 * 0.02 = 0.14 of the way from 0, so a wanted bank of -3 gives -0.42.
    EXPECT_NEAR(c->_CurrentBank, k.bank * eng::math::clamp01(7 * dt), 1e-4f);
    // The method must leave the present direction behind, or the next frame would count the same
    // turn again.
    EXPECT_NEAR(c->_PrevForward.x, forward.x, 1e-6f);
    EXPECT_NEAR(c->_PrevForward.z, forward.z, 1e-6f);
    // Pitch and yaw read the noise at the seed plus 50 and plus 100 and at other speeds, so the
    // axes do not shake in step. They reach about 0.45 and 1.5 degrees.
    const eng::Quat wanted = eng::math::euler((2 * eng::math::perlin(53.25f, 0.7f * t * 0.7f) - 1) * 1.5f * 0.3f,
                                              (2 * eng::math::perlin(103.25f, 0.7f * t * 1.1f) - 1) * 5 * 0.3f,
                                              c->_CurrentBank);
    EXPECT_LT(eng::math::angle(w.object("Turbulence")->transform().localRotation(), wanted), 1e-2f);
  }

  c->_TurbulenceRoot = nullptr;
  // A made-up direction that the method would overwrite if it got as far as its last step; finding
  // it unchanged shows the early return.
  c->_PrevForward = {1, 0, 0};
  c->UpdateVisualBankAndTurbulence();
  EXPECT_EQ(c->_PrevForward.x, 1) << "nothing without the node";
}

// --- Guns -----------------------------------------------------------------------------------------------------

eng::Object* box(eng::CreationBatch& batch, std::map<std::string, eng::Ref<eng::Object>>& objects,
                 const std::string& name, eng::Vec3 at) {
  // A cube with sides of 1, so a ray strikes it when it passes within half a unit of the centre.
  eng::Object* o = batch.createObject(name);
  o->transform().setPosition(at);
  o->addComponent<eng::BoxCollider>()->setSize({1, 1, 1});
  objects[name] = o;
  return o;
}

TEST(PlaneGuns, TheGunsAlternateWithTheRightOneAlsoDownTheMiddleAndDamageByWhatTheyStrike) {
  // Both pointers are filled while the world is being constructed and may be used from then on.
  RecordingSoldier* enemy = nullptr;
  RecordingVehicle* vehicle = nullptr;
  PlaneWorld w([&](eng::CreationBatch& batch, std::map<std::string, eng::Ref<eng::Object>>& objects) {
    enemy = batch.createObject("Enemy")->addComponent<RecordingSoldier>();
    enemy->_Faction = Faction::Enemy;
    // The ray finds a collider, its bone leads to the soldier, and the soldier records the damage;
    // chest and head therefore report to the same list.
    Bone* chest = box(batch, objects, "Chest", {3, kHeight, 30})->addComponent<Bone>();
    chest->_SoldierParent = enemy;
    // The body makes the push of the shot visible as speed; without gravity the chest does not
    // sink out of the ray.
    chest->object().addComponent<eng::RigidBody>()->setUseGravity(false);
    Bone* head = box(batch, objects, "Head", {0, kHeight, 30})->addComponent<Bone>();
    head->_SoldierParent = enemy;
    head->_IsHead = true;
    vehicle = box(batch, objects, "Vehicle", {-3, kHeight, 30})->addComponent<RecordingVehicle>();
  });
  FpsController_Plane* c = w.plane();
  SoldierWW1_FPS* pilot = w.pilot();
  w.step(2);
  // These counters are static, so shots from earlier tests would otherwise be counted in.
  SavedValues::_FpsHeadshots = 0;
  SavedValues::_FpsShotsFired = 0;
  // Far outside the range of 0.9 to 1.1, so a source that gets no new pitch is noticed.
  pilot->_ShotSoundAudioSource1->pitch = pilot->_ShotSoundAudioSource2->pitch = 5;

  c->PlayerFiring();  // gun 0: the right wing and the middle, both on the one soldier
  ASSERT_EQ(enemy->taken.size(), 2u);
  // 40 * 3 = 120 for the body hit, against 40 * 15 = 600 for the head below.
  EXPECT_EQ(enemy->taken[0].amount, kDamage * 3) << "the wing ray on the chest";
  EXPECT_EQ(enemy->taken[1].amount, kDamage * 15) << "the centre ray on the head";
  EXPECT_EQ(enemy->taken[1].kind, GlobalEnums::TypeOfDamage::FromFps);
  EXPECT_EQ(SavedValues::_FpsHeadshots, 1);
  EXPECT_EQ(SavedValues::_FpsShotsFired, 1);
  EXPECT_EQ(w.copies("Blood"), 2);
  EXPECT_GT(w.object("Chest")->getComponent<eng::RigidBody>()->velocity().z, 0) << "pushed against the normal";
  EXPECT_TRUE(vehicle->taken.empty());
  // The index already names the gun of the next shot, and the pilot's muzzle effect has moved
  // along with it.
  EXPECT_EQ(c->_ActualPlaneShootingParticle, 1);
  EXPECT_EQ(pilot->_ShotParticle.get(), c->_PlaneShootingParticles[1].get());
  EXPECT_TRUE(c->_PlaneShootingParticles[1]->isPlaying());
  for (const eng::AudioSource* s : {pilot->_ShotSoundAudioSource1.get(), pilot->_ShotSoundAudioSource2.get()}) {
    EXPECT_GE(s->pitch, 0.9f) << "a new pitch for both shot sounds";
    EXPECT_LE(s->pitch, 1.1f);
  }
  EXPECT_FALSE(c->_IsLoaded);

  c->PlayerFiring();
  EXPECT_EQ(SavedValues::_FpsShotsFired, 1) << "not loaded: no shot";
  // Firing unloaded the gun, which is why the call above did nothing. Six steps are 0.12 s.
  w.step(6);  // the base reloads after 0.1 s
  ASSERT_TRUE(c->_IsLoaded);
  c->PlayerFiring();  // gun 1: the left wing only
  ASSERT_EQ(vehicle->taken.size(), 1u);
  // A vehicle takes the plain damage, without the factor that applies to bones.
  EXPECT_EQ(vehicle->taken[0].amount, kDamage);
  EXPECT_EQ(w.copies("Vehicle Hit"), 1);
  // Still two hits: the second gun sends no ray down the middle, where the head is waiting.
  EXPECT_EQ(enemy->taken.size(), 2u);
  EXPECT_EQ(c->_ActualPlaneShootingParticle, 0);
  EXPECT_EQ(pilot->_ShotParticle.get(), c->_PlaneShootingParticles[0].get());
}

TEST(PlaneGuns, OnlyWingRaysShowGroundAndWaterAnExplosiveGoesOffAsThePlayersAndAnOrphanBoneShowsNothing) {
  PlaneWorld w([&](eng::CreationBatch& batch, std::map<std::string, eng::Ref<eng::Object>>& objects) {
    // Each ray gets its own target: the crate for the right wing, the bone for the middle, the
    // pond for the left wing. The rock stands behind the bone, hidden until that is removed.
    box(batch, objects, "Crate", {3, kHeight, 30})->addComponent<Explosive>();
    box(batch, objects, "Orphan Bone", {0, kHeight, 30})->addComponent<Bone>();
    box(batch, objects, "Pond", {-3, kHeight, 30})->setLayer(kWaterLayer);
    box(batch, objects, "Rock", {0, kHeight, 60});
  });
  FpsController_Plane* c = w.plane();
  w.step(2);
  c->PlayerFiring();
  const Explosive* crate = w.component<Explosive>("Crate");
  EXPECT_TRUE(crate->hasExploded());
  // The mark of ownership is what credits the blast to the player.
  EXPECT_TRUE(crate->_IsOwnedByFpsPlayer);
  EXPECT_EQ(w.copies("Ground Hit Plane"), 1) << "the wing ray on the crate";
  EXPECT_EQ(w.copies("Blood"), 0) << "a bone without a soldier";
  w.step(6);
  c->PlayerFiring();
  // The water layer picks the splash in place of the ground effect, whose count therefore stays at
  // 1 below.
  EXPECT_EQ(w.copies("Water Hit"), 1);
  EXPECT_EQ(w.copies("Ground Hit Plane"), 1);

  // With the bone gone the centre ray strikes the rock behind it: still no ground effect from the middle.
  w.runtime().destroy(w.object("Orphan Bone"));
  // With the crate gone the right wing ray has nothing in front of it, so a new ground effect
  // could come from the middle ray alone.
  w.runtime().destroy(w.object("Crate"));
  w.step(6);
  c->PlayerFiring();
  EXPECT_EQ(w.copies("Ground Hit Plane"), 1);
  EXPECT_EQ(w.copies("Ground Hit"), 0);

  // One muzzle effect only: the swap skips the missing one.
  c->_PlaneShootingParticles.resize(1);
  // The third shot left the index at 1, so this one fires the left gun and the next the right.
  w.step(6);
  c->PlayerFiring();
  EXPECT_EQ(c->_ActualPlaneShootingParticle, 0);
  w.step(6);
  c->PlayerFiring();
  // The index goes on changing although one effect is left, so the rays keep alternating between
  // the wings.
  EXPECT_EQ(c->_ActualPlaneShootingParticle, 1);
}

// --- Late step ------------------------------------------------------------------------------------------------

TEST(PlaneView, AimingZoomsAndEasesTheMountWhileTheCollidersKeepToThePlane) {
  PlaneWorld w;
  FpsController_Plane* c = w.plane();
  eng::Camera* eyes = w.component<eng::Camera>("Eyes");
  // Both places are read before the zoom starts, as they are the two ends between which the mount
  // must move.
  const eng::Vec3 normalAt = w.object("Normal Position")->transform().position();
  const eng::Vec3 aimingAt = w.object("Aiming Position")->transform().position();
  c->SetAiming(true);
  w.step();
  const float dt = eng::Time::deltaTime();
  // A step covers 0.04 of the way, so the view narrows from 60 to 58.8 degrees.
  EXPECT_NEAR(eyes->fieldOfView, 60 + (30 - 60) * eng::math::clamp01(2 * dt), 1e-3f);
  const eng::Vec3 mount = w.object("Camera Mount")->transform().position();
  // The mount moves faster, by a tenth of the way: from z 12 towards 8 it reaches 11.6.
  EXPECT_NEAR(mount.z, normalAt.z + (aimingAt.z - normalAt.z) * eng::math::clamp01(5 * dt), 1e-3f);
  // Easing closes in on its goal without quite landing on it; after 4 seconds the rest is far
  // below the tolerances.
  w.step(200);
  EXPECT_NEAR(eyes->fieldOfView, 30, 0.1f);
  EXPECT_NEAR(w.object("Camera Mount")->transform().position().z, aimingAt.z, 1e-2f);
  // The colliders hang on the body and not on the mount, so they stay behind unless the late step
  // moves them to the plane.
  EXPECT_LT(eng::math::distance(w.object("Colliders")->transform().position(),
                                w.object("Plane")->transform().position()),
            1e-4f);
  c->SetAiming(false);
  w.step(200);
  EXPECT_NEAR(eyes->fieldOfView, 60, 0.1f);
  EXPECT_NEAR(w.object("Camera Mount")->transform().position().z, normalAt.z, 1e-2f);
}

// --- Bombs ----------------------------------------------------------------------------------------------------

TEST(BombardingButton, ThreeBombsHalfASecondApartThenALongCooldownCountingDownThenThreeAgain) {
  PlaneWorld w;
  w.openOverlay();
  BombardingButton* b = w.button();
  ASSERT_TRUE(w.object("Bomb Button")->activeSelf());
  EXPECT_EQ(w.component<eng::UiGroup>("Bomb Button")->alpha, 1);
  // Opening the button links it to the plane, which it needs in order to drop anything.
  EXPECT_EQ(b->_FpsControllerPlane.get(), w.plane());

  // Presses every frame for 1.5 s: bombs at once, then each time the short cooldown has run out.
  std::vector<int> dropFrames;
  // 75 steps leave room for more than three drops at half-second spacing, so the limit must come
  // from the bomb count.
  for (int frame = 0; frame < 75; ++frame) {
    const int before = w.copies("Bomb");
    b->PressBombardingButton();
    if (w.copies("Bomb") > before) dropFrames.push_back(frame);
    w.step();
  }
  ASSERT_EQ(dropFrames.size(), 3u);
  EXPECT_EQ(dropFrames[0], 0);
  // The spacing is checked as a lower bound, with a little room for rounding, because a drop can
  // come just on a whole step.
  for (size_t i = 1; i < dropFrames.size(); ++i)
    EXPECT_GE((dropFrames[i] - dropFrames[i - 1]) * PlaneWorld::kDt, 0.5f - 1e-4f);
  for (eng::Object* bomb : w.all("Bomb")) {
    const FallingBomb* f = bomb->getComponent<FallingBomb>();
    EXPECT_TRUE(f->_CreatedByFpsPlayer);
    EXPECT_TRUE(f->_OwnedByFpsPlayer);
    EXPECT_TRUE(f->_CapsuleCollider->enabled()) << "armed at once";
  }
  // The third bomb starts the long cooldown in place of the short one.
  EXPECT_EQ(b->_State, State::Big);
  EXPECT_EQ(b->_HaveBombs, 0);

  // The long cooldown: the text counts whole seconds down and the fill follows the time left.
  std::vector<std::string> shown;
  // The limit on the list ends the loop if the cooldown should not.
  while (b->_State == State::Big && shown.size() < 100) {
    // The fill is the share of the 15 seconds still left, so 7.5 remaining would give a half.
    EXPECT_NEAR(w.overlayImage()->fillAmount, b->_CooldownRemaining / 15, 1e-5f);
    const eng::UiText* text = w.cooldownText();
    // A text is noted when it differs from the last one, which leaves one entry for each second
    // shown.
    if (text->object().activeSelf() && (shown.empty() || shown.back() != text->text)) shown.push_back(text->text);
    w.step();
  }
  std::vector<std::string> countdown;
  // The list ends at 1, since the text rounds up and the cooldown is over before a 0 could appear.
  for (int n = 15; n >= 1; --n) countdown.push_back(std::to_string(n));
  EXPECT_EQ(shown, countdown);
  EXPECT_FALSE(w.overlayImage()->object().activeSelf());
  EXPECT_FALSE(w.cooldownText()->object().activeSelf());
  EXPECT_EQ(b->_HaveBombs, 3);
  const int before = w.copies("Bomb");
  b->PressBombardingButton();
  // The refill is a full one: after one more bomb two are left and the short cooldown runs again.
  EXPECT_EQ(b->_State, State::Micro);
  EXPECT_EQ(b->_HaveBombs, 2);
  EXPECT_EQ(w.copies("Bomb"), before + 1);
}

TEST(BombardingButton, LeavingCarriesTheCooldownOverAndANewSceneStartsWithout) {
  {
    PlaneWorld w;
    w.openOverlay();
    BombardingButton* b = w.button();
    // With one bomb left a single press is enough to start the long cooldown.
    b->_HaveBombs = 1;
    b->PressBombardingButton();
    ASSERT_EQ(b->_State, State::Big);
    w.step(285);  // 5.7 s of the 15
    w.closeOverlay();
    // 285 steps are 5.7 seconds, which leaves 9.3 of the 15.
    EXPECT_NEAR(SavedValues::_BombardingCooldown, 9.3f, 1e-3f);
    w.step(100);  // time out of the plane does not count
    w.openOverlay();
    EXPECT_EQ(b->_State, State::Big);
    EXPECT_NEAR(b->_CooldownRemaining, 9.3f, 1e-3f);
    // 9.3 seconds round up to 10, while the fill follows the exact value, 0.62.
    EXPECT_EQ(w.cooldownText()->text, "10");
    EXPECT_NEAR(w.overlayImage()->fillAmount, 9.3f / 15, 1e-4f);
    // 464 steps are 9.28 seconds, just short of the 9.3; two more make 9.32 and end it.
    w.step(464);
    EXPECT_EQ(b->_State, State::Big) << "9.28 s";
    w.step(2);
    EXPECT_EQ(b->_State, State::None) << "9.32 s";
    EXPECT_EQ(b->_HaveBombs, 3);

    // A short cooldown left behind is not carried into the next plane.
    b->PressBombardingButton();
    // A tenth of a second is well inside the short cooldown, so the button is left while that is
    // still running.
    w.step(5);
    w.closeOverlay();
    w.openOverlay();
    EXPECT_EQ(b->_State, State::None);
    // The bomb that was dropped stays spent; leaving does away with the short wait but does not
    // refill.
    EXPECT_EQ(b->_HaveBombs, 2);
  }
  // Stands for a value left by an earlier battle. It is static, so the new scene has to clear it.
  SavedValues::_BombardingCooldown = 4;
  PlaneWorld fresh;
  EXPECT_EQ(SavedValues::_BombardingCooldown, 0);
}

TEST(BombardingButton, HidesOnAFighterAndOnAnyOtherControllerAndDropsNothingThere) {
  {
    PlaneWorld w;
    w.plane()->_IsBombardeur = false;
    w.openOverlay();
    EXPECT_FALSE(w.object("Bomb Button")->activeSelf());
    // Called directly, past the hidden button, to show that the drop itself also refuses on a
    // fighter.
    w.button()->PressBombardingButton();
    EXPECT_EQ(w.copies("Bomb"), 0);
  }
  // The first world ends with the block above, because the hub is reached through a static
  // instance that two worlds at once would share.
  testing_fps::FpsOptions o;
  o.extra = [](eng::CreationBatch& batch, std::map<std::string, eng::Ref<eng::Object>>& objects) {
    eng::Object* button = batch.createObject("Bomb Button");
    button->setActive(false);
    button->addComponent<BombardingButton>()->_IsBombardingButton = true;
    objects["Bomb Button"] = button;
  };
  testing_fps::FpsWorld<FpsController> w(o);
  w.object("Bomb Button")->setActive(true);
  EXPECT_FALSE(w.object("Bomb Button")->activeSelf());
  // A plain soldier's controller is not a plane, so the link stays empty and the button hides
  // itself.
  EXPECT_EQ(w.component<BombardingButton>("Bomb Button")->_FpsControllerPlane.get(), nullptr);
}

// --- Hand-over button ----------------------------------------------------------------------------------------

TEST(SwitchToPlaneControlButton, ShowsThePlanesPictureAndStartsTheTakeOverOfALivingPlaneOnly) {
  using testing_sides::SidesOptions;
  using testing_sides::SidesWorld;
  // Static so that it outlives the world, whose plane is given a pointer to it.
  static Ranks fighter;
  fighter._LightboxViewImage = std::make_shared<eng::Sprite>();
  SidesOptions o;
  o.units = {testing_sides::unit<SoldierWW1_Plane>("P1"), testing_sides::unit<SoldierWW1_Plane>("P2")};
  SidesWorld w(o);
  w.begin();
  w.modes()->_GameMode = GlobalEnums::GameMode::Strategy;
  auto* p1 = w.unit<SoldierWW1_Plane>("P1");
  p1->_Rank = eng::Asset<Ranks>(&fighter);

  auto* buttonTemplate = w.component<SwitchToPlaneControlButton>("PlaneButton");
  // The template needs a picture before the buttons are made, because they are copied from it.
  buttonTemplate->_PlaneImage = w.object("Text")->addComponent<eng::UiImage>();
  w.allyCommands()->CreatePlanesSlide();
  ASSERT_EQ(w.allyCommands()->_ListOfSwitchToPlaneButton.size(), 2u);
  SwitchToPlaneControlButton* button = w.allyCommands()->_ListOfSwitchToPlaneButton[0].get();
  ASSERT_EQ(button->_Plane.get(), p1);
  eng::UiImage* picture = button->_PlaneImage.get();
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->sprite, nullptr) << "the plane is filled in after the button's enable";
  const float made = eng::Time::time();
  // Checking up to 0.09 and again after 0.11 seconds brackets the delay of 0.1, so it does not
  // matter on which step the sum reaches it.
  while (eng::Time::time() - made < 0.09f) {
    w.step();
    ASSERT_EQ(picture->sprite, nullptr);
  }
  while (eng::Time::time() - made < 0.11f) w.step();
  EXPECT_EQ(picture->sprite, fighter._LightboxViewImage) << "0.1 s later";

  // Cleared again, so the picture seen after the next call must have been set by that call.
  picture->sprite = nullptr;
  button->SwitchToPlane();
  EXPECT_EQ(picture->sprite, fighter._LightboxViewImage);
  // The button merely schedules the change; the plane is still in the scene when the call returns.
  EXPECT_TRUE(p1->isScheduled("ChangeIntoSoldier"));

  // A plane gone since its button was made cannot be taken over: its button goes with it, and the buttons
  // made again name only the planes still there.
  const eng::Ref<SwitchToPlaneControlButton> second = w.allyCommands()->_ListOfSwitchToPlaneButton[1];
  auto* p2 = w.unit<SoldierWW1_Plane>("P2");
  w.runtime().destroy(&p2->object());
  // Destruction takes effect in the step, and the button of the lost plane has to be gone by the
  // end of it.
  w.step();
  EXPECT_EQ(second.get(), nullptr);
  for (const eng::Ref<SwitchToPlaneControlButton>& b : w.allyCommands()->_ListOfSwitchToPlaneButton) {
    // The list may not keep an empty entry for the button that went away.
    ASSERT_TRUE(b);
    EXPECT_NE(b->_Plane.get(), nullptr);
  }
}

}  // namespace
}  // namespace game

namespace game {
namespace {

TEST(SwitchToPlaneControlButton, AnOwnPlaneJoiningDuringTheFightGetsItsButtonButNotInTheBuildPhase) {
  using testing_sides::SidesOptions;
  using testing_sides::SidesWorld;
  SidesOptions o;
  // The later planes are of no side while the scene starts, so that they join the list only when told.
  o.units = {testing_sides::unit<SoldierWW1_Plane>("P1"),
             testing_sides::unit<SoldierWW1_Plane>("Early", Faction::Neutral),
             testing_sides::unit<SoldierWW1_Plane>("Handed Back", Faction::Neutral)};
  SidesWorld w(o);
  w.begin();
  BattleCommands_Ally* commands = w.allyCommands();
  // Starting the scene makes no buttons, even for P1, which has been on the allied side from the
  // beginning.
  ASSERT_TRUE(commands->_ListOfSwitchToPlaneButton.empty());
  auto* early = w.unit<SoldierWW1_Plane>("Early");
  early->_Faction = Faction::Ally;
  w.ally()->RegisterSoldier(early);
  EXPECT_TRUE(commands->_ListOfSwitchToPlaneButton.empty()) << "before the fight the battle start makes them";

  // Setting the flag by hand takes the place of a battle start, so no buttons exist yet when the
  // next plane registers.
  w.hub()->_BattleStarted = true;
  auto* back = w.unit<SoldierWW1_Plane>("Handed Back");
  back->_Faction = Faction::Ally;
  w.ally()->RegisterSoldier(back);
  // Three and not one: registering during the fight makes buttons for all the own planes,
  // including P1 and the early one that had none until now.
  ASSERT_EQ(commands->_ListOfSwitchToPlaneButton.size(), 3u);
  EXPECT_EQ(commands->_ListOfSwitchToPlaneButton.back()->_Plane.get(), back);
}

}  // namespace
}  // namespace game
