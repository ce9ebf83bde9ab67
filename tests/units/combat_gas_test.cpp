// Gas: a Yperit cloud marks the level, wounds the unmasked soldier or player's body inside it and lets go
// when the unit leaves; the no-mask warning of the build slots.
#include <gtest/gtest.h>

#include "core/saved_values.hpp"
#include "tests/units/combat_fixture.hpp"
#include "units/check_if_player_have_gas_mask.hpp"
#include "units/soldier_ww1_fps.hpp"
#include "units/yperit.hpp"

namespace game {
namespace {

using namespace testing_combat;

// A gas cloud 10 m wide around z = 50, two soldiers (one masked) and the player's body outside it.
CombatOptions gasField() {
  CombatOptions o;
  o.soldiers = {{"Bare", Faction::Ally, {0, 0, 0}, 0}, {"Masked", Faction::Ally, {3, 0, 0}, 0}};
  o.extra = [](eng::CreationBatch& batch, std::map<std::string, eng::Ref<eng::Object>>& objects) {
    eng::Object* gas = batch.createObject("Gas");
    objects["Gas"] = gas;
    gas->transform().setPosition(eng::Vec3{0, 1, 50});
    gas->addComponent<eng::BoxCollider>()->setSize(eng::Vec3{10, 4, 10});
    gas->getComponent<eng::BoxCollider>()->setTrigger(true);
    gas->addComponent<Yperit>();
    eng::Object* b = batch.createObject("Body");
    objects["Body"] = b;
    b->transform().setPosition(eng::Vec3{-3, 0, 0});
    auto* body = b->addComponent<SoldierWW1_FPS>();
    body->_Faction = Faction::Ally;
    b->addComponent<eng::CharacterController>()->setCenter(eng::Vec3{0, 0.9f, 0});
  };
  return o;
}

void moveTo(CombatWorld& w, const char* name, const eng::Vec3& p) { w.object(name)->transform().setPosition(p); }

TEST(Gas, AnUnmaskedUnitInsideACloudIsWoundedPeriodicallyAMaskedOneIsNotAndLeavingStopsIt) {
  CombatWorld w(gasField());
  w.begin();
  EXPECT_TRUE(w.hub()->_YperitIsInLevel);
  SoldierWW1_Soldier* bare = w.soldier("Bare");
  SoldierWW1_Soldier* masked = w.soldier("Masked");
  auto* body = w.component<SoldierWW1_FPS>("Body");
  masked->EquipGasMask();
  for (SoldierWW1* u : std::initializer_list<SoldierWW1*>{bare, masked, body}) u->_Health = u->_MaxHealth = 1000;
  bare->_ShotDelay = masked->_ShotDelay = 1000;  // they are not here to fight

  moveTo(w, "Bare", {0, 0, 50});
  moveTo(w, "Masked", {3, 0, 50});
  moveTo(w, "Body", {-3, 0, 50});
  w.step(2);
  EXPECT_TRUE(bare->_IsInGas);
  EXPECT_TRUE(masked->_IsInGas);
  EXPECT_TRUE(body->_IsInGas);

  w.step(64 * 4);  // 4 s: two wounds of 20 at 1.5 s and 3 s
  EXPECT_EQ(bare->_Health, 1000 - 40);
  EXPECT_EQ(body->_Health, 1000 - 40);
  EXPECT_EQ(masked->_Health, 1000);

  moveTo(w, "Bare", {0, 0, 0});
  moveTo(w, "Body", {-3, 0, 0});
  w.step(2);
  EXPECT_FALSE(bare->_IsInGas);
  EXPECT_FALSE(body->_IsInGas);
  EXPECT_TRUE(masked->_IsInGas);
  const int bareHealth = bare->_Health, bodyHealth = body->_Health;
  w.step(64 * 4);
  EXPECT_EQ(bare->_Health, bareHealth);
  EXPECT_EQ(body->_Health, bodyHealth);
}

TEST(Gas, AGasCloudRemovedWhileAUnitIsInsideLetsItGo) {
  CombatWorld w(gasField());
  w.begin();
  moveTo(w, "Bare", {0, 0, 50});
  w.step(2);
  ASSERT_TRUE(w.soldier("Bare")->_IsInGas);
  eng::destroy(w.object("Gas"));
  w.step(2);
  EXPECT_FALSE(w.soldier("Bare")->_IsInGas);
}

TEST(Gas, TheNoMaskWarningShowsAfterATenthOfASecondOnlyWithoutAMaskSlot) {
  struct Case {
    std::vector<int> slots;
    bool warned;
  };
  const Case cases[] = {{{1, 2, 0, 0, 0, 0}, true}, {{1, 6, 0, 0, 0, 0}, false}, {{}, true}};
  for (const Case& c : cases) {
    CombatOptions o;
    o.extra = [](eng::CreationBatch& batch, std::map<std::string, eng::Ref<eng::Object>>& objects) {
      eng::Object* warning = batch.createObject("No Mask Warning");
      warning->setActive(false);
      objects["No Mask Warning"] = warning;
      batch.createObject("Checker")->addComponent<CheckIfPlayerHaveGasMask>()->_ObjectToActivateIfPlayerHasNoMask =
          warning;
    };
    CombatWorld w(o);
    SavedValues::_SlotUnits = c.slots;
    w.begin();
    w.step(4);  // under 0.1 s
    EXPECT_FALSE(w.shown("No Mask Warning"));
    w.step(4);
    EXPECT_EQ(w.shown("No Mask Warning"), c.warned);
  }
}

}  // namespace
}  // namespace game
