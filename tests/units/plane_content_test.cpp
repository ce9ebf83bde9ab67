// The shipped fighters and bombers as built: controller, body and ground trigger, guns, aim point, smoke,
// blast and wreck, the avoidance volume on its own layer, and a bomber that bombs a soldier it attacks.
#include <gtest/gtest.h>

#include <string>

#include "battlefield/explosion.hpp"
#include "battlefield/falling_bomb.hpp"
#include "core/ranks.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/content/content.hpp"
#include "engine/content/instantiate.hpp"
#include "engine/physics/character_controller.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/rigid_body.hpp"
#include "engine/render/particle_system.hpp"
#include "engine/runtime/layers.hpp"
#include "tests/units/combat_fixture.hpp"
#include "units/plane_path_trigger.hpp"
#include "units/soldier_ww1_bomber.hpp"

namespace game {
namespace {

using namespace testing_combat;
using PlaneState = SoldierWW1_Plane::PlaneState;

// Returns null when the path has no template, the copy fails or the copy has no plane component,
// so callers assert on the result before using it. The side is written on the copy after it is
// made and leaves the template as it was.
SoldierWW1_Plane* spawn(eng::Content& content, const std::string& path, Faction side, const eng::Vec3& at) {
  eng::Object* root = content.templateRoot(path);
  if (!root) return nullptr;
  eng::Object* unit = eng::instantiate(*root, at, eng::Quat(1, 0, 0, 0));
  auto* p = unit ? unit->getComponent<SoldierWW1_Plane>() : nullptr;
  if (p) p->_Faction = side;
  return p;
}

// Shifts the layer's bit down to bit 0 and tests it: for a layer with index 10, a mask of 1024
// gives 1 and a mask of 1023 gives 0.
bool inMask(eng::LayerMask mask, const char* layer) { return ((mask >> eng::Layers::layer(layer)) & 1u) != 0; }

TEST(ShippedPlanes, FlyOnAControllerWithAKinematicBodyAndCarryGunsSmokeWreckAndAnAvoidanceVolume) {
  CombatWorld w(CombatOptions{});
  w.begin();
  eng::Content content(w.runtime(), WW_SOURCE_DIR "/content");
  ASSERT_TRUE(content.loadProject());
  // Two armies by two kinds gives four templates, all held to the same checks; the trace names the
  // path that failed.
  for (const char* army : {"allied", "german"}) {
    for (const char* kind : {"plane1", "plane3_bomber"}) {
      const std::string path = std::string("templates/units/") + army + "/" + kind + ".tpl.json";
      SCOPED_TRACE(path);
      SoldierWW1_Plane* p = spawn(content, path, Faction::Enemy, {0, 80, 0});
      ASSERT_NE(p, nullptr);
      const bool bomber = std::string(kind) == "plane3_bomber";
      // Tested in both directions: the bomber template must carry the bomber class, and the plain
      // fighter must not.
      EXPECT_EQ(dynamic_cast<SoldierWW1_Bomber*>(p) != nullptr, bomber);
      ASSERT_TRUE(p->_CharacterController);
      // Compares addresses, so a reference to another object's controller, such as the template's,
      // fails even though it is not null.
      EXPECT_EQ(&p->_CharacterController->object(), &p->object());
      const auto* body = p->getComponent<eng::RigidBody>();
      ASSERT_NE(body, nullptr);
      EXPECT_TRUE(body->isKinematic());
      const auto* ground = p->getComponent<eng::BoxCollider>();
      ASSERT_NE(ground, nullptr);
      EXPECT_TRUE(ground->isTrigger());
      // It blows up on the ground and on props, never on the avoidance volumes.
      EXPECT_TRUE(inMask(p->_ExplodeOnHitLayermask, "Terrain"));
      EXPECT_TRUE(inMask(p->_ExplodeOnHitLayermask, "Default"));
      EXPECT_FALSE(inMask(p->_ExplodeOnHitLayermask, "PlaneAvoidance"));
      EXPECT_TRUE(inMask(p->_ShootingLayerMask, "HitZone"));
      EXPECT_NE(p->_StopAttackingLayermask, 0u);
      const auto volumes = p->object().getComponentsInChildren<PlanePathTrigger>(true);
      ASSERT_EQ(volumes.size(), 1u);
      const eng::Object& volume = volumes[0]->object();
      // The volume must point at this very copy. A link still aimed at the template's plane would
      // be set, yet name the wrong plane.
      EXPECT_EQ(volumes[0]->_MyPlane.get(), p);
      EXPECT_TRUE(volume.compareTag("PlanePathTrigger"));
      const auto* sphere = volume.getComponent<eng::SphereCollider>();
      ASSERT_NE(sphere, nullptr);
      EXPECT_TRUE(sphere->isTrigger());
      // The volume has to meet its own layer, or two planes' volumes would never touch, and no
      // other named layer, or it would react to ground and units.
      for (int l = 0; l < eng::LayerRegistry::kCount; ++l) {
        if (eng::Layers::name(l).empty()) continue;  // no content can use an unnamed layer
        EXPECT_EQ(eng::Layers::collides(volume.layer(), l), l == volume.layer()) << eng::Layers::name(l);
      }
      ASSERT_EQ(p->_ShootingParticles.size(), 2u);
      EXPECT_TRUE(p->_ShootingParticles[0] && p->_ShootingParticles[1]);
      EXPECT_TRUE(p->_ShotSoundAudioSource1 && p->_ShotSoundAudioSource2);
      ASSERT_TRUE(p->_ShootingTransform);
      ASSERT_TRUE(p->_BeingShotAtTransform);
      // Measured in the plane's own space, so the spawn height of 80 does not matter: the aim
      // point must lie more than 40 units ahead of the nose direction.
      EXPECT_GT(p->transform().inverseTransformPoint(p->_BeingShotAtTransform->transform().position()).z, 40);
      ASSERT_TRUE(p->_SmokeParticle);
      // The smoke is there from the start but switched off, so an undamaged plane does not trail
      // it.
      EXPECT_FALSE(p->_SmokeParticle->activeSelf());
      EXPECT_TRUE(p->_ExplosionTemplate);
      EXPECT_TRUE(p->_DeadTemplate);
      EXPECT_TRUE(p->_VisualRoot);
      EXPECT_TRUE(p->_Propeller);
      EXPECT_TRUE(p->_EngineSound);
      // An Enemy plane keeps some health even at the lowest difficulty, which takes 400 off its type's.
      ASSERT_TRUE(p->_Rank);
      // Strictly more than 400: a health of 401 leaves 1 after the deduction, while 400 would
      // leave nothing.
      EXPECT_GT(p->_Rank->_Health, 400);
      // The rank must refer back to the plane on the template itself, not to the copy spawned
      // here.
      EXPECT_EQ(p->_Rank->_TemplateSoldiersRank.get(), content.templateRoot(path)->getComponent<SoldierWW1_Plane>());
      if (auto* b = dynamic_cast<SoldierWW1_Bomber*>(p)) {
        ASSERT_TRUE(b->_BombSpawnTransform);
        ASSERT_TRUE(b->_FallingBombTemplate);
        const auto* bomb = b->_FallingBombTemplate->getComponent<FallingBomb>();
        ASSERT_NE(bomb, nullptr);
        EXPECT_NE(bomb->_ExplosionEffectTemplate.get(), nullptr);
        EXPECT_TRUE(inMask(bomb->_ExplodeOnHitLayermask, "Terrain"));
      }
    }
  }
}

TEST(ShippedPlanes, ABomberAttacksASoldierWithItsGunsAndBombsTheGround) {
  CombatOptions o;
  o.soldiers = {{"Rifleman", Faction::Enemy, {0, 0, 160}}};
  CombatWorld w(o);
  w.begin();
  eng::Content content(w.runtime(), WW_SOURCE_DIR "/content");
  ASSERT_TRUE(content.loadProject());
  SoldierWW1_Plane* p = spawn(content, "templates/units/allied/plane3_bomber.tpl.json", Faction::Ally, {0, 60, 0});
  ASSERT_NE(p, nullptr);
  // Both are held as references rather than raw pointers because units can be destroyed during the
  // run; the loop tests them for having gone empty.
  const eng::Ref<SoldierWW1_Plane> bomber(p);
  const eng::Ref<SoldierWW1_Soldier> rifleman(w.soldier<SoldierWW1_Soldier>("Rifleman"));
  const int health = rifleman->_Health;
  // These flags latch. The attack run and the falling bomb last only some frames and may be over
  // by the time the blast ends the loop.
  bool attacked = false, bombed = false, wounded = false;
  int blasts = 0;
  // Runs for at most 1280 frames and stops after the first frame that shows a blast.
  for (int frame = 0; frame < 64 * 20 && blasts == 0; ++frame) {
    w.step();
    // Asserted after each step because the next line reads the bomber's state; a bomber lost on
    // the way ends the test here.
    ASSERT_TRUE(bomber);
    attacked |= bomber->_State == PlaneState::AttackRun;
    wounded |= !rifleman || rifleman->_Health < health;  // a dead soldier's unit goes
    // The list can hold empty entries. Objects being destroyed or inactive are passed over, so a
    // switched-off object with a bomb or blast component does not count.
    for (const eng::Object* o : w.runtime().objects())
      if (o && !o->isDestroying() && o->activeInHierarchy()) {
        bombed |= o->getComponent<FallingBomb>() != nullptr;
        blasts += o->getComponent<Explosion>() != nullptr;
      }
  }
  EXPECT_TRUE(attacked);
  EXPECT_TRUE(wounded);
  EXPECT_TRUE(bombed);
  EXPECT_GT(blasts, 0);  // a bomb's, on the ground
}

}  // namespace
}  // namespace game
