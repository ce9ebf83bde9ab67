// The weapon presentation parts on a bare runtime stepped at 50 frames a second: kick and sway, bolt, case
// ejection, tracer, the animation-event relays, the AI gun placement and the shot sounds' pitch.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "control/fps_controller.hpp"
#include "control/fps_gun_animations.hpp"
#include "control/bolt_mechanism.hpp"
#include "control/fps_shot_trail.hpp"
#include "control/gun_positioning.hpp"
#include "control/shell_ejector.hpp"
#include "control/weapon_kick_back.hpp"
#include "control/weapon_parts.hpp"
#include "core/game_types.hpp"
#include "engine/anim/animator.hpp"
#include "engine/app/engine_types.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/content/content.hpp"
#include "engine/content/context.hpp"
#include "engine/content/methods.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/rigid_body.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/line_renderer.hpp"
#include "engine/runtime/runtime.hpp"
#include "engine/runtime/time.hpp"
#include "units/hand_parenting.hpp"

namespace game {
namespace {

// Builds each weapon part by hand on a fresh runtime, drives it by direct calls, by events sent by
// name or by stepped frames, and reads the result back from transforms, velocities, colours and
// flags. The fixture registers the types, then creates the runtime and makes it current; its
// helpers step that runtime and place objects in it. Except for the tracer, the part under test
// gets one step after it is wired and before the test acts on it. The last test does without the
// fixture: it writes a small project to the temporary directory and counts what the content check
// reports.
constexpr float kDt = 1.0f / 50.0f;

class Presentation : public ::testing::Test {
 protected:
  void SetUp() override {
    eng::registerEngineTypes();
    registerGameTypes();
    rt = std::make_unique<eng::Runtime>();
    rt->makeCurrent();
  }
  // Frames convert straight to time: 50 steps are one second, 17 are 0.34 s and 200 are 4 s.
  void step(int n = 1) {
    for (int i = 0; i < n; ++i) rt->step(kDt);
  }
  eng::Object* make(const char* name, eng::Vec3 at = {0, 0, 0}) {
    eng::Object* o = rt->createObject(name);
    o->transform().setPosition(at);
    return o;
  }

  // The test framework builds a new fixture object per test, so objects that share a name across
  // tests, such as "Gun", never live in the same runtime.
  std::unique_ptr<eng::Runtime> rt;
};

TEST_F(Presentation, KicksStackAndReturnToTheRestPosition) {
  // The rest position lies off the origin, so a gun that wrongly returned to zero would fail the
  // last check.
  eng::Object* gun = make("Gun", {0, 1, 0});
  auto* kick = gun->addComponent<WeaponKickBack>();
  step();
  kick->Kickback(false);
  kick->Kickback(false);
  // Both kicks add up before any return: 2 back, 0.6 up (the first late step has taken a share back).
  const eng::Vec3 after = gun->transform().localPosition();
  // The limits are loose on purpose. By the figures above, two full kicks would reach z = -2 and y
  // = 1 + 0.6 = 1.6, and the rest is left for the share already returned.
  EXPECT_LT(after.z, -1.0f);
  EXPECT_GT(after.y, 1.3f);
  kick->Kickback(true);
  // No frame runs between the two readings, so the difference is this one kick alone: 1 further
  // back.
  EXPECT_NEAR(gun->transform().localPosition().z, after.z - 1, 1e-4f);
  step(200);
  EXPECT_LT(eng::math::distance(gun->transform().localPosition(), eng::Vec3(0, 1, 0)), 1e-3f);
}

TEST_F(Presentation, SwayIsCappedAndDecaysForAStillCamera) {
  eng::Object* cam = make("Cam");
  auto* camera = cam->addComponent<eng::Camera>();
  eng::Object* gun = make("Gun");
  auto* sway = gun->addComponent<FpsGunMovement>();
  sway->_Camera = camera;
  gun->addComponent<WeaponKickBack>();
  step();
  // A fast turn: 40 degrees of yaw a frame for a while.
  for (int i = 0; i < 20; ++i) {
    // 40 degrees a frame is 2000 degrees a second, far more than the sway may follow. The axis is
    // the world's, so the turn stays pure yaw.
    cam->transform().rotate(eng::Vec3(0, 1, 0), 40, eng::Space::World);
    step();
    // Checked after every frame and not only at the end, so an overshoot during the build-up fails
    // too. The small margin only absorbs float rounding.
    EXPECT_LE(std::abs(sway->swayRotation.y), sway->maxSwayAngle + 1e-4f);
    EXPECT_LE(std::abs(sway->swayRotation.z), sway->maxSwayAngle + 1e-4f);
  }
  // The sway runs against the turn: positive yaw of the camera drives it to the negative cap.
  EXPECT_NEAR(sway->swayRotation.y, -sway->maxSwayAngle, 0.5f);
  // The camera is no longer turned, so these 4 seconds contain nothing but decay.
  step(200);
  EXPECT_LT(glm::length(sway->swayRotation), 1e-3f);
  // The gun settles on the camera's rotation.
  EXPECT_LT(eng::math::angle(gun->transform().rotation(), cam->transform().rotation()), 0.5f);
}

TEST_F(Presentation, BoltSpringsBack) {
  eng::Object* bolt = make("Bolt");
  auto* spring = bolt->addComponent<BoltMechanism>();
  spring->_BoltPressedTransform = make("Pressed", {0, 0, -0.1f});
  spring->_ReleasedTransform = make("Released", {0, 0, 0});
  step();
  spring->TriggerSpring();
  // Read without a step in between: the trigger itself must put the bolt in the pressed position,
  // and only the frames after it bring the bolt back.
  EXPECT_NEAR(bolt->transform().position().z, -0.1f, 1e-5f);
  step();
  EXPECT_GT(bolt->transform().position().z, -0.1f);
  step(50);
  EXPECT_NEAR(bolt->transform().position().z, 0, 1e-4f);
}

TEST_F(Presentation, WithoutSpreadACaseLeavesAlongTheDirectionWithAStrengthBetweenOneAndFive) {
  eng::Object* weapon = make("Weapon");
  auto* ejector = weapon->addComponent<ShellEjector>();
  eng::Object* holder = make("Templates");
  // The template hangs under an inactive holder, so it is inactive in the scene and only the
  // ejected cases take part in it.
  holder->setActive(false);
  eng::Object* shell = rt->createObject("Case", holder);
  // Without gravity the ejection is the only thing that gives a case velocity, which the direction
  // and speed checks below rely on.
  shell->addComponent<eng::RigidBody>()->setUseGravity(false);
  shell->addComponent<eng::SphereCollider>();
  ejector->_ShellTemplate = shell;
  ejector->_EjectInstantiateTransform = make("Port", {0.1f, 0, 0});
  eng::Object* direction = make("Direction");
  // The diagonal, about (0.71, 0.71, 0), differs from every axis, so a case that left along an
  // axis would fail the angle check.
  direction->transform().setForward(glm::normalize(eng::Vec3(1, 1, 0)));
  ejector->_EjectDirectionTransform = direction;
  ejector->_ActualDiretionTransform = make("Working");
  step();
  // The strength may differ from shot to shot, so the range is checked over 20 shots, and each
  // speed is compared with the strength of its own shot.
  for (int i = 0; i < 20; ++i) {
    ejector->EjectShell();
    ASSERT_NE(ejector->_Rigidbody.get(), nullptr);
    EXPECT_GE(ejector->_EjectStrength, 1);
    EXPECT_LE(ejector->_EjectStrength, 5);
    EXPECT_LT(eng::math::angle(ejector->_ActualDiretionTransform->transform().forward(),
                               direction->transform().forward()),
              1e-2f);
    const eng::Vec3 v = ejector->_Rigidbody->velocity();
    EXPECT_LT(eng::math::angle(v, direction->transform().forward()), 0.1f);
    EXPECT_NEAR(glm::length(v), ejector->_EjectStrength, 1e-3f);  // mass 1
  }
}

TEST_F(Presentation, TracerIsClearAfterAThirdOfASecondAndGoneAfterOne) {
  eng::Object* trail = make("Tracer");
  auto* line = trail->addComponent<eng::LineRenderer>();
  auto* tracer = trail->addComponent<FpsShotTrail>();
  tracer->_TrailRenderer = line;
  eng::Object* muzzle = make("Muzzle", {1, 2, 3});
  tracer->SetTrail(muzzle, {4, 5, 6});
  EXPECT_EQ(line->position(0), eng::Vec3(1, 2, 3));
  EXPECT_EQ(line->position(1), eng::Vec3(4, 5, 6));
  // The line must keep the start point it was given in SetTrail. If it followed the muzzle,
  // position 0 would read (9, 9, 9) after the steps.
  muzzle->transform().setPosition({9, 9, 9});
  step(17);  // 0.34 s
  EXPECT_LE(line->startColor.a, 0);
  EXPECT_LE(line->endColor.a, 0);
  EXPECT_EQ(line->position(0), eng::Vec3(1, 2, 3));
  EXPECT_FALSE(trail->isDestroying());
  // 17 + 35 = 52 frames are 1.04 s, just past the one second. The object is looked up by name from
  // here on, because the raw pointer may no longer be valid.
  step(35);
  EXPECT_TRUE(!rt->findByName("Tracer") || rt->findByName("Tracer")->isDestroying());
}

TEST_F(Presentation, RelaysReachTheControllerAndEventIndicesOutsideTheirListsDoNothing) {
  eng::Object* body = make("Body");
  auto* fps = body->addComponent<FpsController>();
  eng::Object* arms = make("Arms");
  auto* relay = arms->addComponent<FpsReloadingEnd>();
  relay->_FpsController = fps;
  relay->_Magazine = make("Magazine");
  relay->_EditableObjects = {make("Clip")};
  step();
  fps->_IsLoaded = false;
  // The call goes by method name to the object, as an animation event does, and a result above 0
  // shows that some component took it.
  EXPECT_GT(eng::callByName(*arms, "EndReloading", {}), 0);
  EXPECT_TRUE(fps->_IsLoaded);
  fps->_IsLoaded = false;
  // With the delay at 0 the controller must be loaded within the call itself, as no step follows
  // before the check.
  fps->MagazineReloadedDelay = 0;
  eng::callByName(*arms, "EndChangeMagazine", {});
  EXPECT_TRUE(fps->_IsLoaded);
  EXPECT_GT(eng::callByName(*arms, "EndShoot", {}), 0);

  relay->DeactiveMagazine();
  EXPECT_FALSE(relay->_Magazine->activeSelf());
  relay->ActiveMagazine();
  EXPECT_TRUE(relay->_Magazine->activeSelf());
  relay->DeactivateEditableObject(0);
  EXPECT_FALSE(relay->_EditableObjects[0]->activeSelf());
  // The list holds one entry, so 1 lies just past its end and -1 before its start. The calls only
  // have to return without harm.
  relay->DeactivateEditableObject(1);
  relay->ActivateEditableObject(-1);

  auto* sounds = arms->addComponent<FpsGunAnimations>();
  sounds->PlayReloadSound(3);  // no list, no sound
}

TEST_F(Presentation, GunPositioningRulesAndTheHandPosesEvents) {
  eng::Object* soldier = make("Soldier");
  auto* animator = soldier->addComponent<eng::Animator>();
  (void)animator;
  auto* placing = soldier->addComponent<GunPositioning>();
  eng::Object* gun = make("Gun");
  placing->_Gun = gun;
  placing->_RightHand = make("Right Hand");
  placing->_LeftHand = make("Left Hand");
  placing->_Back = make("Back");
  // Slot i stands at x = i, so the gun's x coordinate tells which slot was chosen: x = 7 means
  // slot 7.
  for (int i = 0; i < 10; ++i)
    placing->_GunPositions.push_back(make(("Slot " + std::to_string(i)).c_str(), {float(i), 0, 0}));
  step();

  struct Case {
    const char* name;
    bool carried, shooting, walking, crouching, back, loading, down;
    int slot;
    const char* parent;
  };
  // Several rows set more flags than the one they test, which pins the precedence. The first has
  // all seven on and still gets slot 9; "walking" also has crouching, back and loading on and
  // still gets slot 1.
  const Case cases[] = {
      {"carried wins", true, true, true, true, true, true, true, 9, "Back"},
      {"shooting walking", false, true, true, true, false, false, false, 0, "Right Hand"},
      {"shooting crouching", false, true, false, true, false, false, false, 2, "Right Hand"},
      {"shooting", false, true, false, false, false, false, false, 3, "Right Hand"},
      {"walking", false, false, true, true, true, true, false, 1, "Right Hand"},
      {"crouching", false, false, false, true, true, false, false, 2, "Right Hand"},
      {"walking back", false, false, false, false, true, true, false, 5, "Right Hand"},
      {"loading down", false, false, false, false, false, true, true, 7, "Left Hand"},
      {"rest", false, false, false, false, false, false, false, 4, "Right Hand"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // One component serves all rows, so each row has to write every state; a flag left from the
    // row before would choose another slot.
    placing->_CannonControll = c.carried;
    placing->_Shooting = c.shooting;
    placing->_Walking = c.walking;
    placing->_Crouching = c.crouching;
    placing->_WalkingBack = c.back;
    placing->_Loading = c.loading;
    placing->_CrouchLoading = false;
    placing->_DownPosition = c.down;
    placing->_SoldierAnimator = nullptr;  // the states as set, not read back
    placing->UpdateGunPosition();
    EXPECT_NEAR(gun->transform().position().x, float(c.slot), 1e-4f);
    ASSERT_NE(gun->transform().parent(), nullptr);
    EXPECT_EQ(gun->transform().parent()->object().name(), c.parent);
  }

  // Loading in the normal pose eases toward it from the component's own place rather than snapping.
  placing->_DownPosition = false;
  placing->_Loading = true;
  placing->UpdateGunPosition();
  // The soldier stands at x = 0 and slot 6 at x = 6. Strict bounds on both sides reject a gun that
  // stayed at the start as well as one that snapped to the slot.
  EXPECT_GT(gun->transform().position().x, 0);
  EXPECT_LT(gun->transform().position().x, 6);

  // A missing slot leaves the gun where it is.
  placing->_GunPositions.resize(3);
  // With all states off the gun belongs in slot 4, but only slots 0 to 2 are left.
  placing->_Loading = false;
  const eng::Vec3 was = gun->transform().position();
  placing->UpdateGunPosition();
  EXPECT_EQ(gun->transform().position(), was);

  // The arms' events still set the poses through HandParenting.
  auto* hands = make("Hands")->addComponent<HandParenting>();
  hands->_Gun = placing;
  hands->GunPositionDownOn();
  EXPECT_TRUE(placing->_DownPosition);
  EXPECT_FALSE(placing->_MidllePosition);
  // The two poses exclude each other, so switching one on must clear the other. The call that ends
  // the down pose clears both.
  hands->GunPositionMidlleOn();
  EXPECT_FALSE(placing->_DownPosition);
  EXPECT_TRUE(placing->_MidllePosition);
  placing->LoadingGunPositionDownOff();
  EXPECT_FALSE(placing->_DownPosition || placing->_MidllePosition);
  placing->ChangeHand(placing->_Back.get());
  EXPECT_EQ(gun->transform().parent()->object().name(), "Back");
}

TEST_F(Presentation, PitchStaysInItsRange) {
  eng::Object* o = make("Shot Sound");
  auto* source = o->addComponent<eng::AudioSource>();
  auto* pitch = o->addComponent<PitchChanger>();
  pitch->_Audiosource = source;
  step();
  // Both start outside the allowed range on the far side, so the first pitch read replaces them.
  float lo = 2, hi = 0;
  for (int i = 0; i < 200; ++i) {
    pitch->UpdatePitch();
    lo = std::min(lo, source->pitch);
    hi = std::max(hi, source->pitch);
  }
  EXPECT_GE(lo, 0.9f);
  EXPECT_LE(hi, 1.1f);
  // The allowed range is 0.2 wide. Demanding more than half of it makes a pitch that never changes
  // fail, although it would pass the two limits above.
  EXPECT_GT(hi - lo, 0.1f);
}

}  // namespace
}  // namespace game

namespace game {
namespace {

// The content check refuses a template made per shot that never goes, and accepts one that does.
TEST(ShotEffectLifetimeCheck, RefusesAPerShotTemplateWithoutALifetime) {
  eng::registerEngineTypes();
  registerGameTypes();
  const std::filesystem::path root = std::filesystem::temp_directory_path() / "shot_effect_lifetime_check";
  // A run that stopped early may have left its directory behind, and old templates there would
  // change the count of complaints.
  std::filesystem::remove_all(root);
  std::filesystem::create_directories(root / "templates");
  auto write = [&](const std::string& file, const std::string& text) {
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // before the content is read.
    std::ofstream(root / file) << text;
  };
  write("project.json", "{}");
  write("templates/case.tpl.json", R"({"id": 1, "name": "Case", "components": {}})");
  write("templates/flash.tpl.json",
        R"({"id": 1, "name": "Flash", "components": {"DestroyObject": {"_Time": 0.5}}})");
  // The gun names one template of each kind: the case has no lifetime component, the flash has one
  // of 0.5 s. Exactly one complaint is therefore right, and it must name the case's field.
  write("templates/gun.tpl.json", R"({"id": 1, "name": "Gun", "components": {"ShellEjector": {
      "_ShellTemplate": {"asset": "templates/case.tpl.json"}, "_NoAmmoClip": {"asset": "templates/flash.tpl.json"}}}})");
  eng::Runtime r;
  eng::Content content(r, root, eng::ContentOptions{false, true});
  content.checkAll();
  int complaints = 0;
  for (const std::string& line : content.diagnostics().lines())
    if (line.find("per shot") != std::string::npos) {
      ++complaints;
      EXPECT_NE(line.find("_ShellTemplate"), std::string::npos) << line;
    }
  EXPECT_EQ(complaints, 1);
  std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace game
