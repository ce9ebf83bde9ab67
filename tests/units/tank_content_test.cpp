// The shipped tanks as built: body, triggers, hull, tracks, turret, health bar and shell are wired so that
// a German and an Allied tank facing each other fight until one is a smoking wreck.
#include <gtest/gtest.h>

#include "battlefield/explosion.hpp"
#include "core/faction_controller.hpp"
#include "core/ranks.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/content/content.hpp"
#include "engine/content/instantiate.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/particle_system.hpp"
#include "engine/runtime/layers.hpp"
#include "engine/ui/ui_canvas.hpp"
#include "engine/ui/ui_graphic.hpp"
#include "tests/units/combat_fixture.hpp"
#include "control/fps_controller_tank.hpp"
#include "control/tps_raycast_camera.hpp"
#include "engine/render/camera.hpp"
#include "units/auto_shoot_target.hpp"
#include "units/soldier_ww1_fps.hpp"
#include "units/soldier_ww1_tank.hpp"
#include "units/tank_gyro.hpp"
#include "units/tank_random_number.hpp"
#include "units/tank_turret_controller.hpp"
#include "units/vehicle_track.hpp"

namespace game {
namespace {

using namespace testing_combat;

// Builds a tank from its template at a point, turned by yaw degrees about the vertical. The result
// is null when the template has no root or the root carries no SoldierWW1_Tank, so callers assert
// on it first. The side is set once the object exists, and it replaces whatever the template held.
SoldierWW1_Tank* spawn(eng::Content& content, const char* path, Faction side, const eng::Vec3& at, float yaw) {
  eng::Object* root = content.templateRoot(path);
  if (!root) return nullptr;
  eng::Object* unit = eng::instantiate(*root, at, eng::math::euler(0, yaw, 0));
  auto* t = unit ? unit->getComponent<SoldierWW1_Tank>() : nullptr;
  if (t) t->_Faction = side;
  return t;
}

// The order matters: the tests below take index 0 as the German tank and index 1 as the Allied
// one. The word "german" in the path also picks the expected values in the first test.
const char* const kTanks[] = {"templates/units/german/tank1.tpl.json", "templates/units/allied/tank1.tpl.json"};

// Reads the wiring straight after instantiation. The world is not stepped inside the loop, so the
// values are those of a tank that has not yet moved, aimed or fired.
TEST(ShippedTanks, AreDynamicBodiesWithARunOverTriggerAHullTaggedTankTracksTurretGunAndHealthBar) {
  CombatWorld w(CombatOptions{});
  w.begin();
  eng::Content content(w.runtime(), WW_SOURCE_DIR "/content");
  ASSERT_TRUE(content.loadProject());
  for (const char* path : kTanks) {
    SCOPED_TRACE(path);
    // Both types are put on the same spot. That does no harm here, since no step follows in which
    // the overlapping bodies could push each other.
    SoldierWW1_Tank* t = spawn(content, path, Faction::Enemy, {0, 0, 0}, 0);
    ASSERT_NE(t, nullptr);
    ASSERT_TRUE(t->_RB);
    EXPECT_FALSE(t->_RB->isKinematic());
    // The body has to sit on the root itself, so that moving it carries the hull, tracks and
    // turret below it.
    EXPECT_EQ(&t->_RB->object(), &t->object());
    // The root's collider is the run-over trigger: it meets blasts but no hit zone.
    const auto* trigger = t->getComponent<eng::Collider>();
    ASSERT_NE(trigger, nullptr);
    EXPECT_TRUE(trigger->isTrigger());
    EXPECT_FALSE(eng::Layers::collides(t->object().layer(), eng::Layers::layer("HitZone")));
    EXPECT_TRUE(eng::Layers::collides(t->object().layer(), eng::Layers::layer("Default")));
    int solidParts = 0;
    for (const eng::Collider* c : t->getComponentsInChildren<eng::Collider>()) {
      // The search returns the root's own collider too. That one is the trigger checked above, so
      // it is left out of the solid parts.
      if (&c->object() == &t->object()) continue;
      EXPECT_FALSE(c->isTrigger());
      EXPECT_TRUE(c->object().compareTag("Tank")) << c->object().name();
      // A hull part with a body of its own would move apart from the tank, so each solid collider
      // must belong to the root's body.
      EXPECT_EQ(c->attachedBody(), t->_RB.get());
      ++solidParts;
    }
    EXPECT_GE(solidParts, 1);
    // Tracks scroll their own materials: both carry the main and bump maps, one a parallax map too.
    int parallax = 0;
    for (const VehicleTrack* track : {t->Tread_L.get(), t->Tread_R.get()}) {
      ASSERT_NE(track, nullptr);
      const auto* renderer = track->object().getComponent<eng::MeshRenderer>();
      ASSERT_NE(renderer, nullptr);
      const auto material = renderer->sharedMaterial();
      ASSERT_NE(material, nullptr);
      EXPECT_TRUE(material->hasProperty("_MainTex"));
      EXPECT_TRUE(material->hasProperty("_BumpMap"));
      // The bool adds 0 or 1 per track, so the sum of 1 expected below means that exactly one of
      // the two has the map. Both having it would give 2.
      parallax += material->hasProperty("_ParallaxMap");
    }
    EXPECT_EQ(parallax, 1);
    EXPECT_FALSE(t->_Wheels_L.empty());
    EXPECT_FALSE(t->_Wheels_R.empty());
    ASSERT_TRUE(t->_TankTurret);
    ASSERT_TRUE(t->_TankTurretCannon);
    // Turret, gun and muzzle form one chain of parents. Turning the turret carries the gun, and
    // tilting the gun carries the muzzle that shots leave from.
    EXPECT_TRUE(t->_TankTurretCannon->transform().isChildOf(t->_TankTurret->transform()));
    ASSERT_TRUE(t->_ShootingTransform);
    EXPECT_TRUE(t->_ShootingTransform->transform().isChildOf(t->_TankTurretCannon->transform()));
    EXPECT_TRUE(t->_TankDirectionTransform);
    EXPECT_EQ(t->_TankDirectionTransform->parent(), nullptr);  // detached at creation
    // The German tank carries a gun on a small tower, the Allied one a pair in the hull's sides; each gun
    // rests inside its traverse arc and in its own view, so that it can take up a target at all.
    const bool german = std::string(path).find("german") != std::string::npos;
    ASSERT_EQ(t->_TankTurrets.size(), german ? 1u : 2u);
    for (size_t i = 0; i < t->_TankTurrets.size(); ++i) {
      const TankTurretController* g = t->_TankTurrets[i].get();
      ASSERT_NE(g, nullptr);
      EXPECT_EQ(g->_Tank.get(), t);
      EXPECT_EQ(g->_Tower, german);
      // The first gun in the list counts as the right one, and this includes the German tank's
      // single gun. The Allied tank's second gun must have the flag off.
      EXPECT_EQ(g->_RightCanon, i == 0);
      EXPECT_GT(g->_Range, 0);
      EXPECT_GT(g->_Damage, 0);
      EXPECT_GT(g->_ShotDelay, 0);
      EXPECT_NE(g->_ShootingLayerMask, 0u);
      ASSERT_TRUE(g->_ShootingTransform);
      EXPECT_TRUE(g->_ShootingTransform->transform().isChildOf(g->transform()));
      EXPECT_TRUE(g->_ShotParticle);
      EXPECT_TRUE(g->_ShotSoundAudioSource1);
      const float yaw = g->transform().localEulerAngles().y;
      // Lower end of the arc in degrees, in the parent's frame. The German gun must rest between 0
      // and 105, the first Allied gun between 15 and 165 and the second between 195 and 345. The
      // bounds themselves do not pass.
      const float from = german ? 0.0f : (i == 0 ? 15.0f : 195.0f);
      EXPECT_GT(yaw, from);
      EXPECT_LT(yaw, german ? 105.0f : from + 150);
      // Turns the stored rest direction back into a yaw to compare it with the gun's actual pose.
      // The difference goes through deltaAngle because yaws wrap: 359.9 and 0.1 are 0.2 degrees
      // apart, not 359.8.
      const float restYaw = eng::math::eulerAngles(eng::math::lookRotation(g->_StartRotationVector)).y;
      EXPECT_NEAR(eng::math::deltaAngle(yaw, restYaw), 0, 0.5f);
    }
    // One type also carries the gyro and the number painted on its hull.
    EXPECT_EQ(t->getComponent<TankGyro>() != nullptr, german);
    const auto numbers = t->object().getComponentsInChildren<TankRandomNumber>();
    ASSERT_EQ(numbers.size(), german ? 1u : 0u);
    if (german) {
      ASSERT_TRUE(numbers[0]->_TankNumberText);
      EXPECT_TRUE(numbers[0]->_GenerateNumberOnStart);
    }
    ASSERT_TRUE(t->_ExplosionTemplate);
    EXPECT_NE(t->_ExplosionTemplate->getComponent<Explosion>(), nullptr);
    ASSERT_TRUE(t->_SmokeParticle);
    // The smoke starts switched off, so that finding it active on a wreck later shows that the
    // tank's destruction turned it on.
    EXPECT_FALSE(t->_SmokeParticle->activeSelf());
    ASSERT_TRUE(t->_HealthCanvas);
    const auto* canvas = t->_HealthCanvas->getComponent<eng::UiCanvas>();
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(canvas->renderMode, eng::UiRenderMode::WorldSpace);
    ASSERT_TRUE(t->_HealthBar);
    EXPECT_EQ(t->_HealthBar->fillMethod, eng::UiFillMethod::Horizontal);
    EXPECT_TRUE(t->_HealthCanvasGroup);
    EXPECT_TRUE(t->_EngineSound);
    ASSERT_TRUE(t->_MyAutoShootTarget);
    // An Enemy tank keeps some health even at the lowest difficulty, which takes 500 off its type's.
    ASSERT_TRUE(t->_Rank);
    // The bound is strict: a type with exactly 500 would be left with 0, while 501 still leaves 1.
    EXPECT_GT(t->_Rank->_Health, 500);
  }
}

// Lets the two tanks find and shoot each other with no help from the test, then checks the
// survivor and what is left of the loser. Either side may win, so the checks are written for both
// outcomes.
TEST(ShippedTanks, AGermanAndAnAlliedTankFightUntilOneIsASmokingWreck) {
  CombatWorld w(CombatOptions{});
  w.begin();
  eng::Content content(w.runtime(), WW_SOURCE_DIR "/content");
  ASSERT_TRUE(content.loadProject());
  SoldierWW1_Tank* german = spawn(content, kTanks[0], Faction::Enemy, {0, 0, 0}, 0);
  // Stands 80 units ahead of the German tank and is turned by 180 degrees, so the two face each
  // other along z.
  SoldierWW1_Tank* allied = spawn(content, kTanks[1], Faction::Ally, {0, 0, 80}, 180);
  ASSERT_NE(german, nullptr);
  ASSERT_NE(allied, nullptr);
  // The Refs turn empty once a tank component is destroyed, which is how the end of the fight is
  // noticed. The plain pointers above must not be used after that.
  const eng::Ref<SoldierWW1_Tank> germanRef = german, alliedRef = allied;
  // The objects are fetched while both components still exist. The loser's object outlives its
  // component and is examined as the wreck.
  eng::Object* germanObject = &german->object();
  eng::Object* alliedObject = &allied->object();
  w.step();
  EXPECT_GT(german->_Health, 0);
  // Allows at most 64 * 60 = 3840 frames, and the assertion below fails if neither tank has fallen
  // by then.
  const int frames = w.stepUntil([&] { return !germanRef || !alliedRef; }, 64 * 60);
  ASSERT_GT(frames, 0);
  // A German Ref that is still set means that the Allied tank fell, and the other way round.
  eng::Object* wreck = germanRef ? alliedObject : germanObject;
  SoldierWW1_Tank* winner = germanRef ? germanRef.get() : alliedRef.get();
  EXPECT_TRUE(winner->_IsAlive);
  EXPECT_EQ(winner->_TargetEnemy.get(), nullptr);
  // Gives the wreck 192 more frames to come to rest before its height is measured.
  w.step(64 * 3);
  // The wreck: smoking, lying on the ground with its hull, off its side's list.
  EXPECT_EQ(wreck->getComponent<SoldierWW1_Tank>(), nullptr);
  EXPECT_EQ(wreck->getComponent<eng::Collider>(), nullptr);
  bool smoking = false;
  // The component that held the smoke reference is gone, so the smoke is looked up by name among
  // the wreck's direct children. With no such child the flag stays false and the test fails.
  for (size_t i = 0; i < wreck->childCount(); ++i)
    if (wreck->child(i)->name() == "Smoke") smoking = wreck->child(i)->activeSelf();
  EXPECT_TRUE(smoking);
  // Accepts a root height from 0.7 to 0.9, so a wreck that sank into the ground or hung in the air
  // would fail.
  EXPECT_NEAR(wreck->transform().position().y, 0.8f, 0.1f);
  // Adding both lists avoids asking who won: the survivor is the one entry left, and a wreck still
  // listed would make it 2.
  EXPECT_EQ(w.ally()->_FactionSoldiersWW1.size() + w.enemy()->_FactionSoldiersWW1.size(), 1u);
}

TEST(ShippedTanks, StandTallEnoughForARiflemansShotsWhichHurtByHalf) {
  CombatWorld w(CombatOptions{});
  w.begin();
  eng::Content content(w.runtime(), WW_SOURCE_DIR "/content");
  ASSERT_TRUE(content.loadProject());
  SoldierWW1_Tank* tank = spawn(content, kTanks[0], Faction::Enemy, {0, 0, 0}, 0);
  ASSERT_NE(tank, nullptr);
  eng::Object* root = content.templateRoot("templates/units/allied/infantryman.tpl.json");
  ASSERT_NE(root, nullptr);
  // Placed 20 units in front of the tank and turned to face it.
  auto* rifleman = eng::instantiate(*root, {0, 0, 20}, eng::math::euler(0, 180, 0))->getComponent<SoldierWW1_Private>();
  rifleman->_Faction = Faction::Ally;
  // The first step comes before the values below are set, so that nothing the units do on their
  // first frame can overwrite them.
  w.step();
  // Health far above a single shot's damage keeps the tank alive, and a round start value makes
  // the loss easy to read.
  tank->_Health = tank->_MaxHealth = 100000;
  tank->_ShotDelay = 1000;  // the tank holds its fire
  // Without grenades the loss measured below comes from the rifle, whose damage the expected value
  // is built on.
  rifleman->_NumberOfGranades = 0;
  // Stops on the first frame in which health has dropped, so that one shot is measured and not a
  // sum of several.
  ASSERT_GT(w.stepUntil([&] { return tank->_Health < 100000; }, 64 * 20), 0);
  // The tank takes half the rifleman's damage: with a damage of 40 it would be left with 99980.
  EXPECT_EQ(tank->_Health, 100000 - rifleman->_Damage / 2);
}

}  // namespace
}  // namespace game

namespace game {
namespace {

using namespace testing_combat;

// Follows the links from the AI tank to its rank, from there to the first-person body and on to
// that body's controller. The body is checked as a template and is never instantiated here.
TEST(ShippedTanks, EachTankTypeHasAFirstPersonBodyWiredForTheTankController) {
  CombatWorld w(CombatOptions{});
  w.begin();
  eng::Content content(w.runtime(), WW_SOURCE_DIR "/content");
  ASSERT_TRUE(content.loadProject());
  for (const char* side : {"german", "allied"}) {
    SCOPED_TRACE(side);
    const std::string path = std::string("templates/units/") + side + "/tank1.tpl.json";
    SoldierWW1_Tank* aiTank = spawn(content, path.c_str(), Faction::Ally, {0, 0, 0}, 0);
    ASSERT_NE(aiTank, nullptr);
    const Ranks* rank = aiTank->_Rank.get();
    ASSERT_NE(rank, nullptr);
    const SoldierWW1_FPS* bodyTemplate = rank->_TemplateForFPS.get();
    ASSERT_NE(bodyTemplate, nullptr);
    EXPECT_TRUE(bodyTemplate->_IsFpsTank);
    // The cast gives null if the body is wired to another kind of controller, which the assertion
    // below catches before any tank field is read.
    const auto* c = dynamic_cast<const FpsController_Tank*>(bodyTemplate->_FpsController.get());
    ASSERT_NE(c, nullptr);
    EXPECT_FALSE(c->_UnitCanInteract) << "a tank never takes a machine gun's seat";
    EXPECT_EQ(c->_Soldier.get(), bodyTemplate);
    // The parts have different types, so they are cast to plain pointers to share one list. They
    // are compared with null and nothing else.
    for (const void* part : {static_cast<const void*>(c->_RB.get()), static_cast<const void*>(c->_Tread_L.get()),
                             static_cast<const void*>(c->_Tread_R.get()), static_cast<const void*>(c->_Visual.get()),
                             static_cast<const void*>(c->_TankTurret.get()),
                             static_cast<const void*>(c->_TankTurretCannon.get()),
                             static_cast<const void*>(c->_AimCameraSocket.get()),
                             static_cast<const void*>(c->_ShootingTransform.get()),
                             static_cast<const void*>(c->_EngineAudioSource.get()),
                             static_cast<const void*>(c->_TankMovingAudioSource.get()),
                             static_cast<const void*>(c->_RevSound.get()),
                             static_cast<const void*>(c->_TankReloadSound.get()),
                             static_cast<const void*>(c->_ExplosionTemplate.get()),
                             static_cast<const void*>(c->_TankCustomCrosshair.get()),
                             static_cast<const void*>(c->cameraTransform.get())})
      EXPECT_NE(part, nullptr);
    EXPECT_EQ(c->_Wheels_L.size(), 4u);
    EXPECT_EQ(c->_Wheels_R.size(), 4u);
    ASSERT_FALSE(c->_ShotTransforms.empty());
    EXPECT_GT(c->_AutoReloadTime, 0);
    // The track noise needs track speeds past its threshold at full throttle.
    EXPECT_GT(c->_TreadSpeedMultiplier, 0.1f);
    // The view is the body's own camera, marked main, pulled in by the rig's collision camera.
    const eng::Camera* view = nullptr;
    // If several cameras were marked main the last one found would be taken, and with none the
    // view stays null and the test stops.
    for (const eng::Camera* camera : bodyTemplate->getComponentsInChildren<eng::Camera>(true))
      if (camera->isMain) view = camera;
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->object().transform().isChildOf(c->cameraTransform->transform()));
    const auto* pullIn = c->cameraTransform->getComponent<TPSRaycastCamera>();
    ASSERT_NE(pullIn, nullptr);
    // The collision camera sits on the rig's transform and must move the very object that holds
    // the main camera, or the picture would not follow it.
    EXPECT_EQ(pullIn->camTransform.get(), &view->object());
    // The rev and reload sounds remove themselves when done.
    for (const eng::Object* sound : {c->_RevSound.get(), c->_TankReloadSound.get()}) {
      const auto* source = sound->getComponent<eng::AudioSource>();
      ASSERT_NE(source, nullptr);
      EXPECT_TRUE(source->destroyWhenDone);
    }
    // Unlike the AI tank's blast, whose Explosion must be on the template's root, this one may
    // have it on a child.
    EXPECT_NE(c->_ExplosionTemplate->getComponentInChildren<Explosion>(true), nullptr);
    // The AI type's secondary-gun gunners ride along, serving the body.
    const std::vector<TankTurretController*> gunners = bodyTemplate->getComponentsInChildren<TankTurretController>(true);
    EXPECT_EQ(gunners.size(), std::string(side) == "german" ? 1u : 2u);
    // On the AI tank the same field names that tank. Here it must name the first-person body, or
    // the gunners would serve a different unit.
    for (const TankTurretController* g : gunners) EXPECT_EQ(g->_Tank.get(), bodyTemplate);
  }
}

}  // namespace
}  // namespace game
