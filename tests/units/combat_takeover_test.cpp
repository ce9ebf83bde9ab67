// Taking over an infantry unit: only an own unit in the strategy mode becomes the player's body, a private
// handing over its grenades and its mask.
#include <gtest/gtest.h>

#include "control/fps_controller.hpp"
#include "core/ranks.hpp"
#include "tests/units/combat_fixture.hpp"
#include "units/soldier_ww1_fps.hpp"

namespace game {
namespace {

using namespace testing_combat;

// The name serves the failure trace alone; side and mode are the inputs, and takenOver picks which
// set of checks applies.
struct Case {
  const char* name;
  Faction side;
  GlobalEnums::GameMode mode;
  bool takenOver;
};

TEST(InfantryTakeOver, AnOwnPrivateInTheStrategyModeBecomesTheBodyWithItsGrenadesAndMask) {
  // The two refused cases differ from the first in one field each, so a failure points at the side
  // or at the mode.
  const Case cases[] = {{"own, strategy", Faction::Ally, GlobalEnums::GameMode::Strategy, true},
                        {"enemy", Faction::Enemy, GlobalEnums::GameMode::Strategy, false},
                        {"own, first person", Faction::Ally, GlobalEnums::GameMode::Fps, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh record for each case, declared before the world because both lambdas below capture
    // it by reference.
    Ranks rank;
    CombatOptions o;
    o.mode = c.mode;
    o.soldiers = {{"Rifleman", c.side, {4, 0, 6}, 0, false, [&rank](SoldierWW1_Soldier& s) {
                     s._Rank = eng::Asset<Ranks>(&rank);
                     static_cast<SoldierWW1_Private&>(s)._NumberOfGranades = 2;
                   }}};
    o.extra = [&rank](eng::CreationBatch& batch, std::map<std::string, eng::Ref<eng::Object>>& objects) {
      eng::Object* templates = batch.createObject("Templates");
      // The body template hangs under a switched-off parent, so it does not act in the scene as a
      // body of its own.
      templates->setActive(false);
      eng::Object* b = batch.createObject("Body Template", templates);
      auto* body = b->addComponent<SoldierWW1_FPS>();
      body->_FpsController = b->addComponent<FpsController>();
      // The rank is the link from the soldier to its body: the soldier holds the rank, and the
      // rank names the template.
      rank._TemplateForFPS = body;
      objects["Body Template"] = b;
    };
    CombatWorld w(o);
    w.begin();
    SoldierWW1_Private* p = w.rifleman("Rifleman");
    // Set after begin() and to figures unlike each other, so they can be recognised on the body.
    p->_Health = 77;
    p->_Damage = 33;
    p->EquipGasMask();
    // A copy, because the list may grow during the takeover and the old length is needed as an
    // index below.
    const std::vector<int> tutorialBefore = w.tutorial()->reportedSteps();
    p->ChangeIntoSoldier();
    w.step();
    SoldierWW1_FPS* body = w.modes()->_PlayingFpsCharacter.get();
    // A refusal must leave no trace: no body, the soldier still there and no new tutorial step.
    if (!c.takenOver) {
      EXPECT_EQ(body, nullptr);
      EXPECT_NE(w.rifleman("Rifleman"), nullptr);
      EXPECT_EQ(w.tutorial()->reportedSteps(), tutorialBefore);
      continue;
    }
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(w.object("Rifleman"), nullptr);
    EXPECT_EQ(w.modes()->_GameMode, GlobalEnums::GameMode::Fps);
    EXPECT_EQ(body->_Health, 77);
    EXPECT_EQ(body->_Damage, 33);
    EXPECT_TRUE(body->_GasMaskEquipped);
    EXPECT_EQ(body->_FpsController->_GrenadeCount, 2);
    const std::vector<int>& steps = w.tutorial()->reportedSteps();
    // Guards the index on the next line. Just the first new step is compared, so further ones may
    // follow it.
    ASSERT_GE(steps.size(), tutorialBefore.size() + 1);
    EXPECT_EQ(steps[tutorialBefore.size()], 7);
  }
}

}  // namespace
}  // namespace game
