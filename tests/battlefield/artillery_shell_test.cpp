// The field gun's shell: its flight step by step, what stops it, the blast it leaves and how long it may fly.
#include <gtest/gtest.h>

#include "engine/content/instantiate.hpp"
#include "tests/battlefield/gun_fixture.hpp"

namespace game {
namespace {

using namespace testing_gun;

// Leaves the shell unlaunched, since each test calls Initialize itself. A mask of 0 selects no
// layer, so such a shell cannot hit anything, and a null blast means that none is made.
ArtilleryProjectile* shellAt(FieldWorld& w, const eng::Vec3& at, eng::LayerMask mask, eng::Object* blast) {
  auto* shell = w.object("Shell", at)->addComponent<ArtilleryProjectile>();
  shell->_HittingLayermask = mask;
  shell->explosionTemplate = blast;
  return shell;
}

// Runs the same integration beside the shell and compares the two after every frame.
TEST(ArtilleryShell, FallsVelocityFirstThenPositionAndFacesItsVelocity) {
  GunWorld w;
  ArtilleryProjectile* shell = shellAt(w, {0, 50, 0}, 0, nullptr);
  w.step();
  shell->Initialize({10, 20, 5}, nullptr);
  const float g = eng::math::magnitude(w.physics().gravity());
  eng::Vec3 p{0, 50, 0}, v{10, 20, 5};
  for (int frame = 1; frame <= 100; ++frame) {
    w.step();
    const float dt = FieldWorld::kDt;
    const eng::Vec3 before = p;
    // The velocity changes before the position. Moving with the old velocity would put the
    // expected path g * dt * dt higher after the first frame already.
    v.y -= g * dt;
    p += v * dt;
    // Stops the test at the first wrong frame, because the error would carry into all later ones.
    ASSERT_LT(eng::math::distance(shell->transform().position(), p), 1e-4f) << "frame " << frame;
    EXPECT_LT(eng::math::distance(shell->previousPosition, before), 1e-4f);
    EXPECT_LT(eng::math::distance(shell->velocity, v), 1e-4f);
    // A dot product above 0.99999 allows about a quarter of a degree between facing and flight.
    EXPECT_GT(glm::dot(shell->transform().forward(), eng::math::normalize(v)), 0.99999f);
  }
}

// The source is put into a launched state by hand, so the checks show that a copy resets these
// fields instead of inheriting them.
TEST(ArtilleryShell, AnEnabledCopyStartsUnlaunchedAndStaysWhereItIs) {
  GunWorld w;
  ArtilleryProjectile* launched = w.shellTemplate(0, nullptr);
  launched->isInitialized = true;
  launched->velocity = {0, 0, 30};
  launched->shooterTransform = w.object("Someone");
  ArtilleryProjectile* copy = eng::instantiate(*launched, eng::Vec3{0, 10, 0}, eng::Quat(1, 0, 0, 0));
  ASSERT_NE(copy, nullptr);
  EXPECT_FALSE(copy->isInitialized);
  EXPECT_EQ(copy->velocity, eng::Vec3(0, 0, 0));
  EXPECT_FALSE(copy->shooterTransform);
  w.step(20);
  // Compared exactly, without a tolerance: an unlaunched shell must not move at all.
  EXPECT_EQ(copy->transform().position(), eng::Vec3(0, 10, 0));
}

TEST(ArtilleryShell, PassesThroughItsOwnGunAndBlowsUpAtTheFirstOtherHit) {
  enum class Shooter { Gun, None, Gone };
  struct Case {
    const char* what;
    Shooter shooter;
    bool owned;
    bool blastTemplate;
    float stopsAt;  // z of the face the shell stops at
  };
  // The faces follow from the boxes below: the gun is centred at z 5 and 4 deep, so it begins at
  // 3; the wall is centred at 20 and 4 deep, so it begins at 18.
  const Case cases[] = {
      {"through its own gun to the wall", Shooter::Gun, false, true, 18},
      {"the player's shell", Shooter::Gun, true, true, 18},
      {"another gun's", Shooter::None, false, true, 3},
      {"its gun gone", Shooter::Gone, false, true, 3},
      {"no blast to make", Shooter::None, false, false, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GunWorld w;
    Explosion* blast = w.blastTemplate(1);
    eng::Object* gun = w.object("Gun", {0, 1, 5});
    gun->addComponent<eng::BoxCollider>()->setSize({4, 4, 4});
    // A child of the gun with its own collider, so the shell must pass through the shooter's
    // children as well.
    eng::Object* shield = w.object("Shield", {0, 1, 11}, gun);
    shield->addComponent<eng::BoxCollider>()->setSize({4, 4, 2});
    eng::Object* wall = w.object("Wall", {0, 1, 20});
    wall->addComponent<eng::BoxCollider>()->setSize({20, 20, 4});
    eng::Object* stranger = w.object("Someone else");
    ArtilleryProjectile* shell = shellAt(w, {0, 1, 0}, eng::kAllLayers, c.blastTemplate ? &blast->object() : nullptr);
    shell->_IsOwnedByFpsPlayer = c.owned;
    w.step();
    eng::Object* shooter = c.shooter == Shooter::Gun ? gun : c.shooter == Shooter::Gone ? stranger : nullptr;
    shell->Initialize({0, 0, 60}, shooter);
    // Destroyed after the launch, so the shell holds a shooter that no longer exists and must
    // treat the gun as a stranger's.
    if (c.shooter == Shooter::Gone) eng::destroy(stranger);
    // The shell is destroyed during the steps, so a plain pointer could not be tested afterwards.
    const eng::Ref<eng::Object> shellObject = &shell->object();
    w.step(30);

    EXPECT_FALSE(shellObject);
    const std::vector<Explosion*> blasts = w.blasts();
    // Must stop the test on a wrong count, because blasts[0] is read next.
    ASSERT_EQ(blasts.size(), c.blastTemplate ? 1u : 0u);
    if (!c.blastTemplate) continue;
    const Explosion& b = *blasts[0];
    EXPECT_NEAR(b.transform().position().z, c.stopsAt, 1e-3f);
    // The shell flies towards +z, so the normal of the face it meets points back along -z.
    EXPECT_GT(glm::dot(b.transform().forward(), eng::Vec3(0, 0, -1)), 0.9999f);  // along the hit normal
    EXPECT_EQ(b._ExplosionDamage, 2000);
    EXPECT_EQ(b._IsOwnedByFpsPlayer, c.owned);
  }
}

// A blast template is supplied, so finding no blast shows that running out of time makes none.
TEST(ArtilleryShell, OneThatMeetsNothingIsGoneAfterThirtySecondsWithoutABlast) {
  GunWorld w;
  Explosion* blast = w.blastTemplate(1);
  ArtilleryProjectile* shell = shellAt(w, {0, 10, 0}, 0, &blast->object());
  const eng::Ref<eng::Object> shellObject = &shell->object();
  w.step();
  shell->Initialize({0, 100, 0}, nullptr);
  // Checks both sides of the limit: 0.1 seconds before it the shell is still there, 0.1 seconds
  // after it the shell is gone.
  w.stepFor(ArtilleryProjectile::kLifetime - 0.1f);
  EXPECT_TRUE(shellObject);
  w.stepFor(0.2f);
  EXPECT_FALSE(shellObject);
  EXPECT_TRUE(w.blasts().empty());
}

// Waits one second past the lifetime without calling Initialize, which shows that the time counts
// only for a launched shell.
TEST(ArtilleryShell, AnUnlaunchedShellNeverExpires) {
  GunWorld w;
  ArtilleryProjectile* shell = shellAt(w, {0, 10, 0}, 0, nullptr);
  const eng::Ref<eng::Object> shellObject = &shell->object();
  w.stepFor(ArtilleryProjectile::kLifetime + 1);
  EXPECT_TRUE(shellObject);
}

}  // namespace
}  // namespace game
