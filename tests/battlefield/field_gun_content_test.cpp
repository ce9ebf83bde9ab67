// The shipped field gun and its shell: wired as the gun's steps need them, and a shot laid on a
// target 250 m off lands on it.
#include <gtest/gtest.h>

#include "control/fps_controller_artillery.hpp"
#include "core/game_types.hpp"
#include "core/ranks.hpp"
#include "engine/content/content.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/content/instantiate.hpp"
#include "engine/render/camera.hpp"
#include "engine/runtime/layers.hpp"
#include "tests/battlefield/gun_fixture.hpp"
#include "units/soldier_ww1_artillery_crew.hpp"
#include "units/soldier_ww1_fps.hpp"

namespace game {
namespace {

using namespace testing_gun;

// Loads the real content project and checks that the field gun template, and all that the tests
// reach from it, is wired for the code that uses it. Game types are registered before the project
// is loaded, since the template's components are built from them. Starting from the gun component,
// the tests follow references to the shell, its blast, the rank and the first-person body. Some
// read the template in place; others instantiate a copy, which they lay and fire or ask to spawn
// its crew.
constexpr const char* kGunPath = "templates/units/artillery/field_gun.tpl.json";

TEST(ShippedFieldGun, HasEveryPartItsStepsUseAndAShellWhoseBlastSeesStaticColliders) {
  GunWorld w;
  registerGameTypes();  // every part of the shipped template
  eng::Content content(w.runtime(), WW_SOURCE_DIR "/content");
  ASSERT_TRUE(content.loadProject());
  eng::Object* root = content.templateRoot(kGunPath);
  ASSERT_NE(root, nullptr);
  const ArtilleryUnit* gun = root->getComponent<ArtilleryUnit>();
  ASSERT_NE(gun, nullptr);

  // Checked with EXPECT in a loop, so one run goes through the whole list of parts and does not
  // stop at the first empty one.
  for (const eng::Ref<eng::Object>* part :
       {&gun->baseTransform, &gun->barrelTransform, &gun->horizontalRotationHandle, &gun->verticalRotationHandle,
        &gun->recoilingBarrelPart, &gun->leftWheel, &gun->rightWheel, &gun->_ShootingTransform, &gun->crewSpawnPoint1,
        &gun->crewSpawnPoint2, &gun->destroyedTemplate})
    EXPECT_TRUE(*part);
  // The nesting carries the laying: turning the base takes the barrel with it, and raising the
  // barrel takes the muzzle. A muzzle outside this chain would fire in a fixed direction.
  EXPECT_TRUE(gun->barrelTransform->transform().isChildOf(gun->baseTransform->transform()));
  EXPECT_TRUE(gun->_ShootingTransform->transform().isChildOf(gun->barrelTransform->transform()));
  ASSERT_TRUE(gun->_BarrelBoltMechanism);
  // The spring must sit on the very part that recoils, because a shot knocks that part back and
  // the spring returns it.
  EXPECT_EQ(&gun->_BarrelBoltMechanism->object(), gun->recoilingBarrelPart.get());
  ASSERT_EQ(gun->groundRaycastPoints.size(), 4u);
  for (const eng::Ref<eng::Object>& point : gun->groundRaycastPoints) EXPECT_TRUE(point);
  ASSERT_EQ(gun->crewPositions.size(), static_cast<size_t>(crew_posts::kCount));
  for (const eng::Ref<eng::Object>& post : gun->crewPositions) EXPECT_TRUE(post);
  EXPECT_EQ(gun->_PlaceholderSoldiers.size(), 2u);
  // Compared for equality and not just for the Terrain bit: one more layer in the mask could let
  // the ground rays hit the gun itself.
  EXPECT_EQ(gun->groundLayer, eng::Layers::mask({"Terrain"}));  // its own collider is not ground

  const ArtilleryProjectile* shell = gun->projectileTemplate.get();
  ASSERT_NE(shell, nullptr);
  EXPECT_EQ(shell->_Damage, 2000);
  // Without Terrain in its mask a shell would not go off on the ground.
  EXPECT_NE(shell->_HittingLayermask & eng::Layers::mask({"Terrain"}), 0u);
  ASSERT_TRUE(shell->explosionTemplate);
  EXPECT_NE(shell->explosionTemplate->getComponent<Explosion>(), nullptr);
  // The blast needs a body of its own, since a trigger without one does not see static colliders;
  // kinematic keeps physics from moving it.
  const eng::RigidBody* blastBody = shell->explosionTemplate->getComponent<eng::RigidBody>();
  ASSERT_NE(blastBody, nullptr);
  EXPECT_TRUE(blastBody->isKinematic());
  // Rays pass through a blast: a shell does not go off in the cloud of an earlier one.
  EXPECT_EQ(shell->_HittingLayermask & (1u << shell->explosionTemplate->layer()), 0u);
}

TEST(ShippedFieldGun, ALaidShotLandsOnATarget250mOff) {
  GunWorld w(GlobalEnums::GameMode::Sandbox);  // the gun idles there: the test lays and fires it
  registerGameTypes();  // every part of the shipped template
  eng::Content content(w.runtime(), WW_SOURCE_DIR "/content");
  ASSERT_TRUE(content.loadProject());
  eng::Object* field = w.object("Field", {0, -0.5f, 0});
  field->setLayer(eng::Layers::layer("Terrain"));
  field->addComponent<eng::BoxCollider>()->setSize({1000, 1, 1000});
  // The gun faces 10 degrees and the target lies at 25, so the carriage has 15 degrees to turn and
  // a shot fired unlaid would miss widely.
  eng::Object* gunObject = eng::instantiate(*content.templateRoot(kGunPath), {0, 0, 0}, eng::math::euler(0, 10, 0));
  ASSERT_NE(gunObject, nullptr);
  ArtilleryUnit* gun = gunObject->getComponent<ArtilleryUnit>();
  gun->_Faction = Faction::Ally;
  gun->_VelocityAccuracy = 0;  // no spread: the landing shows the laying alone
  const float bearing = 25 * eng::math::kDeg2Rad;
  Target* foe = w.target("Foe", {250 * std::sin(bearing), 0, 250 * std::cos(bearing)});
  // The collider goes on the foe's own object, because that is where a blast looks for the unit to
  // hurt.
  foe->object().addComponent<eng::CapsuleCollider>();
  foe->object().addComponent<eng::RigidBody>()->setKinematic(true);
  w.step();

  gun->FindNearestEnemy();
  ASSERT_EQ(gun->_TargetEnemy.get(), foe);
  // Muzzle velocity is distance / 10 + 40, here 25 + 40 = 65.
  EXPECT_NEAR(gun->muzzleVelocity, 65, 1e-3f);
  int laidFrames = 0;
  w.drive([&] { laidFrames += gun->AlignToTarget(); });
  w.stepFor(3);
  ASSERT_GT(laidFrames, 0);
  gun->Shoot();
  // At 65 m/s a shell needs about 18 degrees of elevation for 250 m and flies some 4 s, or 200
  // frames; 600 is a bound that ends the loop if no blast comes.
  for (int frame = 0; frame < 600 && w.blasts().empty(); ++frame) w.step();
  ASSERT_EQ(w.blasts().size(), 1u);
  const eng::Vec3 at = w.blasts()[0]->transform().position();
  const eng::Vec3 off = at - foe->transform().position();
  // Only the horizontal miss counts; the height of the burst is left out.
  EXPECT_LT(std::hypot(off.x, off.z), 3) << at.x << ", " << at.y << ", " << at.z;
  // The blast has just appeared and needs a frame or two to find the foe. Exactly one entry is
  // expected, so a direct hit must not add damage on top of the blast's.
  w.step(2);
  EXPECT_EQ(foe->hits, std::vector<int>{2000});
}

TEST(ShippedFieldGun, TheShellsBlastReachesAGunThatHasNoBodyOfItsOwn) {
  GunWorld w;
  registerGameTypes();
  eng::Content content(w.runtime(), WW_SOURCE_DIR "/content");
  ASSERT_TRUE(content.loadProject());
  // A gun's collider is static: only a trigger with a body of its own sees it.
  Target* gun = w.target("Gun", {3, 0, 0});
  // No rigid body is added here on purpose: the blast's own body has to make the contact possible.
  gun->object().addComponent<eng::BoxCollider>()->setSize({2, 1.5f, 4});
  const ArtilleryProjectile* shell =
      content.templateRoot(kGunPath)->getComponent<ArtilleryUnit>()->projectileTemplate.get();
  ASSERT_NE(shell, nullptr);
  w.step();
  // The blast is copied without a shell, so the 2000 below comes from the blast template itself.
  ASSERT_NE(eng::instantiate(*shell->explosionTemplate, {0, 0, 0}, eng::Quat(1, 0, 0, 0)), nullptr);
  w.step(3);
  EXPECT_EQ(gun->hits, std::vector<int>{2000});
}

TEST(ShippedFieldGun, SpawnsItsCrewAtItsSpawnPointsAndHasAFirstPersonBody) {
  GunWorld w(GlobalEnums::GameMode::Sandbox);
  registerGameTypes();
  eng::Content content(w.runtime(), WW_SOURCE_DIR "/content");
  ASSERT_TRUE(content.loadProject());
  // Placed off the origin and turned, so spawn points read in local space would give wrong crew
  // positions.
  eng::Object* gunObject = eng::instantiate(*content.templateRoot(kGunPath), {5, 0, 5}, eng::math::euler(0, 30, 0));
  ASSERT_NE(gunObject, nullptr);
  ArtilleryUnit* gun = gunObject->getComponent<ArtilleryUnit>();
  // Blasts hurt a unit through the collider on its own object.
  EXPECT_NE(gunObject->getComponent<eng::BoxCollider>(), nullptr);
  const Ranks* rank = gun->_Rank.get();
  ASSERT_NE(rank, nullptr);
  const SoldierWW1_FPS* body = rank->_TemplateForFPS.get();
  ASSERT_NE(body, nullptr);
  EXPECT_TRUE(body->_IsArtillery);
  // The body holds its controller by a more general type; the cast gives null if another kind of
  // controller is wired in.
  const auto* controller = dynamic_cast<const FpsController_Artillery*>(body->_FpsController.get());
  ASSERT_NE(controller, nullptr);
  for (const eng::Ref<eng::Object>& post : controller->crewPositions) EXPECT_TRUE(post);
  // What the first-person gun needs to be served, laid, fired, driven and kept on the ground.
  ASSERT_EQ(controller->groundRaycastPoints.size(), 4u);
  for (const eng::Ref<eng::Object>& point : controller->groundRaycastPoints) EXPECT_TRUE(point);
  EXPECT_NE(controller->groundLayer, 0u);
  EXPECT_NE(controller->obstacleMask, 0u);
  EXPECT_FALSE(controller->_backwardCollisionPoints.empty());
  EXPECT_FALSE(controller->_collisionBoxes.empty());
  EXPECT_TRUE(controller->artilleryProjectileTemplate);
  EXPECT_TRUE(controller->_ShootingTransform);
  EXPECT_TRUE(controller->_BarrelBoltMechanism);
  EXPECT_TRUE(controller->_Visual);
  EXPECT_TRUE(controller->_TankTurret && controller->_TankTurretCannon);
  EXPECT_TRUE(controller->_ShootingTransform->transform().isChildOf(controller->_TankTurretCannon->transform()));
  EXPECT_TRUE(controller->wheelMovementAudioSource && controller->horizontalRotationAudioSource &&
              controller->verticalRotationAudioSource);
  EXPECT_TRUE(controller->cameraTransform && controller->_WeaponCamera);
  EXPECT_FALSE(controller->_UnitCanInteract);
  ASSERT_TRUE(rank->_TemplateSoldiersRank);
  // The rank leads back to an AI gun, so gun and first-person body can be reached from the same
  // rank.
  EXPECT_NE(dynamic_cast<const ArtilleryUnit*>(rank->_TemplateSoldiersRank.get()), nullptr);

  gun->SpawnCrew();
  ASSERT_EQ(gun->crewMembers.size(), 2u);
  const eng::Object* points[] = {gun->crewSpawnPoint1.get(), gun->crewSpawnPoint2.get()};
  for (size_t i = 0; i < 2; ++i) {
    const SoldierWW1_ArtilleryCrew* m = gun->crewMembers[i].get();
    ASSERT_NE(m, nullptr);
    // List order and crew index run opposite ways: the member at the first spawn point has index
    // 1, the second has index 0.
    EXPECT_EQ(m->_CrewIndex, i == 0 ? 1 : 0);
    // No step has run since SpawnCrew, so the members still stand exactly on their points.
    EXPECT_EQ(m->transform().position(), points[i]->transform().position());
  }
}

}  // namespace
}  // namespace game
