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
#include "engine/runtime/layers.hpp"
#include "engine/ui/ui_canvas.hpp"
#include "engine/ui/ui_graphic.hpp"
#include "tests/units/combat_fixture.hpp"
#include "units/auto_shoot_target.hpp"
#include "units/soldier_ww1_tank.hpp"
#include "units/vehicle_track.hpp"

namespace game {
namespace {

using namespace testing_combat;

SoldierWW1_Tank* spawn(eng::Content& content, const char* path, Faction side, const eng::Vec3& at, float yaw) {
  eng::Object* root = content.templateRoot(path);
  if (!root) return nullptr;
  eng::Object* unit = eng::instantiate(*root, at, eng::math::euler(0, yaw, 0));
  auto* t = unit ? unit->getComponent<SoldierWW1_Tank>() : nullptr;
  if (t) t->_Faction = side;
  return t;
}

const char* const kTanks[] = {"templates/units/german/tank1.tpl.json", "templates/units/allied/tank1.tpl.json"};

TEST(ShippedTanks, AreDynamicBodiesWithARunOverTriggerAHullTaggedTankTracksTurretGunAndHealthBar) {
  CombatWorld w(CombatOptions{});
  w.begin();
  eng::Content content(w.runtime(), WW_SOURCE_DIR "/content");
  ASSERT_TRUE(content.loadProject());
  for (const char* path : kTanks) {
    SCOPED_TRACE(path);
    SoldierWW1_Tank* t = spawn(content, path, Faction::Enemy, {0, 0, 0}, 0);
    ASSERT_NE(t, nullptr);
    ASSERT_TRUE(t->_RB);
    EXPECT_FALSE(t->_RB->isKinematic());
    EXPECT_EQ(&t->_RB->object(), &t->object());
    // The root's collider is the run-over trigger: it meets blasts but no hit zone.
    const auto* trigger = t->getComponent<eng::Collider>();
    ASSERT_NE(trigger, nullptr);
    EXPECT_TRUE(trigger->isTrigger());
    EXPECT_FALSE(eng::Layers::collides(t->object().layer(), eng::Layers::layer("HitZone")));
    EXPECT_TRUE(eng::Layers::collides(t->object().layer(), eng::Layers::layer("Default")));
    int solidParts = 0;
    for (const eng::Collider* c : t->getComponentsInChildren<eng::Collider>()) {
      if (&c->object() == &t->object()) continue;
      EXPECT_FALSE(c->isTrigger());
      EXPECT_TRUE(c->object().compareTag("Tank")) << c->object().name();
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
      parallax += material->hasProperty("_ParallaxMap");
    }
    EXPECT_EQ(parallax, 1);
    EXPECT_FALSE(t->_Wheels_L.empty());
    EXPECT_FALSE(t->_Wheels_R.empty());
    ASSERT_TRUE(t->_TankTurret);
    ASSERT_TRUE(t->_TankTurretCannon);
    EXPECT_TRUE(t->_TankTurretCannon->transform().isChildOf(t->_TankTurret->transform()));
    ASSERT_TRUE(t->_ShootingTransform);
    EXPECT_TRUE(t->_ShootingTransform->transform().isChildOf(t->_TankTurretCannon->transform()));
    EXPECT_TRUE(t->_TankDirectionTransform);
    EXPECT_EQ(t->_TankDirectionTransform->parent(), nullptr);  // detached at creation
    EXPECT_TRUE(t->_TankTurrets.empty());
    ASSERT_TRUE(t->_ExplosionTemplate);
    EXPECT_NE(t->_ExplosionTemplate->getComponent<Explosion>(), nullptr);
    ASSERT_TRUE(t->_SmokeParticle);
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
    EXPECT_GT(t->_Rank->_Health, 500);
  }
}

TEST(ShippedTanks, AGermanAndAnAlliedTankFightUntilOneIsASmokingWreck) {
  CombatWorld w(CombatOptions{});
  w.begin();
  eng::Content content(w.runtime(), WW_SOURCE_DIR "/content");
  ASSERT_TRUE(content.loadProject());
  SoldierWW1_Tank* german = spawn(content, kTanks[0], Faction::Enemy, {0, 0, 0}, 0);
  SoldierWW1_Tank* allied = spawn(content, kTanks[1], Faction::Ally, {0, 0, 80}, 180);
  ASSERT_NE(german, nullptr);
  ASSERT_NE(allied, nullptr);
  const eng::Ref<SoldierWW1_Tank> germanRef = german, alliedRef = allied;
  eng::Object* germanObject = &german->object();
  eng::Object* alliedObject = &allied->object();
  w.step();
  EXPECT_GT(german->_Health, 0);
  const int frames = w.stepUntil([&] { return !germanRef || !alliedRef; }, 64 * 60);
  ASSERT_GT(frames, 0);
  eng::Object* wreck = germanRef ? alliedObject : germanObject;
  SoldierWW1_Tank* winner = germanRef ? germanRef.get() : alliedRef.get();
  EXPECT_TRUE(winner->_IsAlive);
  EXPECT_EQ(winner->_TargetEnemy.get(), nullptr);
  w.step(64 * 3);
  // The wreck: smoking, lying on the ground with its hull, off its side's list.
  EXPECT_EQ(wreck->getComponent<SoldierWW1_Tank>(), nullptr);
  EXPECT_EQ(wreck->getComponent<eng::Collider>(), nullptr);
  bool smoking = false;
  for (size_t i = 0; i < wreck->childCount(); ++i)
    if (wreck->child(i)->name() == "Smoke") smoking = wreck->child(i)->activeSelf();
  EXPECT_TRUE(smoking);
  EXPECT_NEAR(wreck->transform().position().y, 0.8f, 0.1f);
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
  auto* rifleman = eng::instantiate(*root, {0, 0, 20}, eng::math::euler(0, 180, 0))->getComponent<SoldierWW1_Private>();
  rifleman->_Faction = Faction::Ally;
  w.step();
  tank->_Health = tank->_MaxHealth = 100000;
  tank->_ShotDelay = 1000;  // the tank holds its fire
  rifleman->_NumberOfGranades = 0;
  ASSERT_GT(w.stepUntil([&] { return tank->_Health < 100000; }, 64 * 20), 0);
  EXPECT_EQ(tank->_Health, 100000 - rifleman->_Damage / 2);
}

}  // namespace
}  // namespace game
