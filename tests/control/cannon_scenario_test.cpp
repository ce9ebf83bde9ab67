// The small cannon in a fixture battle played with the keyboard: an own unit of a test army's type whose
// first-person body is the shipped cannon is taken over, W pushes the cannon forward, Space fires it into
// the enemy soldier ahead, who takes its damage, and Escape hands the unit back to the AI.
#include <gtest/gtest.h>

#include <string>

#include "control/fps_controller_cannon.hpp"
#include "core/ranks.hpp"
#include "engine/content/content.hpp"
#include "engine/input/input.hpp"
#include "engine/ui/register.hpp"
#include "tests/units/combat_fixture.hpp"
#include "units/soldier_ww1_fps.hpp"

namespace game {
namespace {

using namespace testing_combat;

TEST(CannonScenario, TakenOverPushedFiredIntoTheEnemyAndHandedBack) {
  Ranks cannonType;
  CombatOptions o;
  o.soldiers = {{"Cannon Crew", Faction::Ally, {0, 0, 0}, 0, false,
                 [&cannonType](SoldierWW1_Soldier& s) { s._Rank = eng::Asset<Ranks>(&cannonType); }},
                {"Target", Faction::Enemy, {0, 0, 16}, 180}};
  CombatWorld w(o);
  const eng::UiServices ui = eng::addUiServices(w.runtime());
  w.begin();
  eng::Content content(w.runtime(), WW_SOURCE_DIR "/content");
  ASSERT_TRUE(content.loadProject());
  eng::Object* cannonTemplate = content.templateRoot("templates/units/artillery/small_cannon_fps.tpl.json");
  ASSERT_NE(cannonTemplate, nullptr);
  cannonType._TemplateForFPS = cannonTemplate->getComponent<SoldierWW1_FPS>();
  ASSERT_TRUE(cannonType._TemplateForFPS);

  SoldierWW1_Soldier* target = w.soldier<SoldierWW1_Soldier>("Target");
  ASSERT_NE(target, nullptr);
  target->_Health = target->_MaxHealth = 1000;
  SoldierWW1_Soldier* crew = w.soldier<SoldierWW1_Soldier>("Cannon Crew");
  ASSERT_NE(crew, nullptr);
  crew->_Damage = 45;
  crew->ChangeIntoSoldier();
  w.step();
  SoldierWW1_FPS* body = w.modes()->_PlayingFpsCharacter.get();
  ASSERT_NE(body, nullptr);
  auto* cannon = dynamic_cast<FpsController_Cannon*>(body->_FpsController.get());
  ASSERT_NE(cannon, nullptr);
  eng::ScriptedInput& player = ui.input.scripted();
  w.step(20);

  const eng::Vec3 start = body->transform().position();
  player.keyDown(eng::Key::W);
  w.step(25);
  player.keyUp(eng::Key::W);
  w.step(2);
  const eng::Vec3 pushed = body->transform().position() - start;
  EXPECT_GT(pushed.z, 0.2f);
  EXPECT_NEAR(pushed.x, 0, 1e-3);

  const int before = target->_Health;
  player.tapKey(eng::Key::Space);
  w.step(2);
  EXPECT_EQ(before - target->_Health, 45);
  EXPECT_FALSE(cannon->_IsLoaded);
  EXPECT_EQ(cannon->_TargetTransform.get(), &target->object());

  player.tapKey(eng::Key::Escape);
  w.step(3);
  EXPECT_EQ(w.modes()->_GameMode, GlobalEnums::GameMode::Strategy);
  EXPECT_EQ(w.modes()->_PlayingFpsCharacter.get(), nullptr);
  int own = 0;
  for (const SoldierWW1_Soldier* s : eng::findObjectsOfType<SoldierWW1_Soldier>())
    if (s->_Faction == Faction::Ally && s->_IsAlive) ++own;
  EXPECT_EQ(own, 1) << "an AI unit in the cannon's place";
}

}  // namespace
}  // namespace game
