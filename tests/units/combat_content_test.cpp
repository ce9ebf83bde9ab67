// The shipped infantry templates fight as built: hit zones, head, muzzle, rifle poses, animator and sounds
// are wired so that a German and an Allied rifleman on open ground shoot each other through full reloads.
#include <gtest/gtest.h>

#include "battlefield/explosion.hpp"
#include "battlefield/flying_rocket.hpp"
#include "engine/content/content.hpp"
#include "engine/content/instantiate.hpp"
#include "engine/runtime/layers.hpp"
#include "tests/units/combat_fixture.hpp"

namespace game {
namespace {

using namespace testing_combat;

// Puts a shipped template into the world at a place and heading and gives it its side before the
// next frame. The result is null when the template cannot be loaded or carries no
// SoldierWW1_Private, so callers assert on it before use.
SoldierWW1_Private* spawn(eng::Content& content, const char* path, Faction side, const eng::Vec3& at, float yaw) {
  eng::Object* root = content.templateRoot(path);
  if (!root) return nullptr;
  eng::Object* unit = eng::instantiate(*root, at, eng::math::euler(0, yaw, 0));
  auto* s = unit ? unit->getComponent<SoldierWW1_Private>() : nullptr;
  if (s) s->_Faction = side;
  return s;
}

TEST(ShippedInfantry, AGermanAndAnAlliedRiflemanExchangeFireThroughTheirReloads) {
  CombatOptions o;
  CombatWorld w(o);
  w.begin();
  eng::Content content(w.runtime(), WW_SOURCE_DIR "/content");
  ASSERT_TRUE(content.loadProject());
  SoldierWW1_Private* ally =
      spawn(content, "templates/units/allied/infantryman.tpl.json", Faction::Ally, {0, 0, 0}, 0);
  // 25 m away and turned by 180 degrees, so the two face each other.
  SoldierWW1_Private* enemy =
      spawn(content, "templates/units/german/infantryman.tpl.json", Faction::Enemy, {0, 0, 25}, 180);
  ASSERT_NE(ally, nullptr);
  ASSERT_NE(enemy, nullptr);
  // Head and body zones only, on a layer that pairs with neither another zone nor the ground.
  EXPECT_EQ(ally->_Bones.size(), 2u);
  const int hitZone = eng::Layers::layer("HitZone");
  EXPECT_FALSE(eng::Layers::collides(hitZone, hitZone));
  EXPECT_FALSE(eng::Layers::collides(hitZone, eng::Layers::layer("Terrain")));
  for (const eng::Ref<Bone>& bone : ally->_Bones) {
    EXPECT_EQ(bone->_SoldierParent.get(), ally);
    EXPECT_EQ(bone->object().layer(), hitZone);
  }
  w.step();
  // 100000 health keeps both alive through the whole exchange, so a single lost point proves a
  // hit. It is set after the first frame, so that nothing done in that frame can overwrite it.
  ally->_Health = ally->_MaxHealth = enemy->_Health = enemy->_MaxHealth = 100000;
  ally->_NumberOfGranades = enemy->_NumberOfGranades = 0;  // rifles only

  int allyReloads = 0, enemyReloads = 0;
  bool allyWasReloading = false, enemyWasReloading = false;
  // 64 * 40 makes 2560 frames, or 40 s at 1/64 s each, as room for at least one reload on each
  // side.
  for (int frame = 0; frame < 64 * 40; ++frame) {
    w.step();
    // Counts the starts of reloads, not the frames spent on them: a flag running false, true,
    // true, false, true adds 2. The previous value is stored only after both counts.
    allyReloads += ally->_IsReloading && !allyWasReloading;
    enemyReloads += enemy->_IsReloading && !enemyWasReloading;
    allyWasReloading = ally->_IsReloading;
    enemyWasReloading = enemy->_IsReloading;
  }
  EXPECT_LT(enemy->_Health, 100000);
  EXPECT_LT(ally->_Health, 100000);
  EXPECT_GE(allyReloads, 1);
  EXPECT_GE(enemyReloads, 1);
}

TEST(ShippedInfantry, AnAntiTankSoldiersRocketBlowsUpAtItsTarget) {
  CombatOptions o;
  CombatWorld w(o);
  w.begin();
  eng::Content content(w.runtime(), WW_SOURCE_DIR "/content");
  ASSERT_TRUE(content.loadProject());
  SoldierWW1_Private* rocketeer =
      spawn(content, "templates/units/german/antitank.tpl.json", Faction::Enemy, {0, 0, 0}, 0);
  SoldierWW1_Private* target =
      spawn(content, "templates/units/allied/infantryman.tpl.json", Faction::Ally, {0, 0, 20}, 180);
  ASSERT_NE(rocketeer, nullptr);
  ASSERT_NE(target, nullptr);
  // Checked before the long wait, so a template without a rocket fails here with a clear cause.
  ASSERT_TRUE(rocketeer->_FlyingRocketTemplate);
  w.step();
  target->_Health = target->_MaxHealth = 100000;
  target->_ShotDelay = 1000;  // a standing target
  // Stops at the first lost point or after the limit of 1280 frames.
  const int frames = w.stepUntil([&] { return target->_Health < 100000; }, 64 * 20);
  EXPECT_GT(frames, 0);
  // Lost health alone would not tell the weapon; an Explosion present at that moment ties the
  // wound to the rocket.
  EXPECT_FALSE(w.runtime().findObjectsOfType<Explosion>().empty());
}

}  // namespace
}  // namespace game
