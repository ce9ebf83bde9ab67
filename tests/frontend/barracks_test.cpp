// The barracks as shipped: buying, upgrading and equipping unit types, the side rule, the lock covers and
// the camera presets.
#include <gtest/gtest.h>

#include <string>

#include "core/ranks.hpp"
#include "core/unit_type_records.hpp"
#include "engine/base/log.hpp"
#include "engine/io/preferences.hpp"
#include "engine/render/camera.hpp"
#include "engine/ui/ui_events.hpp"
#include "engine/ui/ui_graphic.hpp"
#include "engine/ui/ui_group.hpp"
#include "frontend/barracks_camera.hpp"
#include "frontend/barracks_equip_manager.hpp"
#include "frontend/barracks_menu_controller.hpp"
#include "frontend/buying_popup_controller.hpp"
#include "tests/frontend/menu_support.hpp"

namespace game {
namespace {

using SV = SavedValues;

constexpr int kTank = 6;  // a vehicle on both sides

// Opens the shipped barracks scene and reaches its parts by object path. The accessors look their
// object up at every call, so they stay right when a test closes the app and opens the scene
// again.
class BarracksTest : public testing::ShippedSceneTest {
 protected:
  // The barracks on its first frame, with the persisted values the test set.
  void open(int side = 0, int gold = 0) {
    // Side and gold are written here on every call, so a value that a test gives them beforehand
    // is lost; pass them as arguments. Other saved values, such as levels and slots, may be set
    // before open(). They go in before the app starts, so the first frame already sees them.
    SV::_Faction = side;
    SV::_Gold = gold;
    startApp();
    load("Scene_Barracks");
    step();
  }
  // Frames of 1/60 s until `seconds` of game time have passed.
  void runSeconds(float seconds) { step(static_cast<int>(seconds * 60.0f + 0.5f)); }
  BarracksMenuController* menu() const { return component<BarracksMenuController>("Barracks"); }
  BuyingPopupController* popup() const { return component<BuyingPopupController>("BuyingPopupController"); }
  BarracksEquipManager* equip() const { return component<BarracksEquipManager>("Barracks Canvas/Edit Units Screen"); }
  BarracksCamera* camera() const { return component<BarracksCamera>("Main Camera"); }
  eng::Object* mainScreen() const { return object("Barracks Canvas/Main Screen"); }
  eng::Object* equipScreen() const { return object("Barracks Canvas/Edit Units Screen"); }
  eng::Object* buyPopup() const { return object("Barracks Canvas/Buy Popup"); }
  // Takes the unit type counted from 0. Returns null when the type has no cover, which is how the
  // tests recognise an unlocked type.
  eng::Object* cover(int u) const {
    return object("Barracks Canvas/Main Screen/Unit List/Unit Button " + std::to_string(u) + "/Lock Cover");
  }
  std::string text(const std::string& path) const { return component<eng::UiText>(path)->text; }
  std::string mainText(const std::string& name) const { return text("Barracks Canvas/Main Screen/" + name); }
  eng::Preferences& prefs() { return app_->preferences(); }
  // How many live copies of one sound template exist now.
  int sounds(const std::string& name) const {
    // Objects already being destroyed are left out. Copies from earlier presses may still be
    // alive, so tests compare with a count taken before the press.
    int n = 0;
    for (eng::Object* o : runtime().objects())
      if (o && o->name() == name && !o->isDestroying()) ++n;
    return n;
  }
  // Gives the index of the first active model of that side, or -1 when none is shown. It does not
  // notice a second active model.
  int shownModel(bool german) const {
    const auto& models = german ? menu()->_GerModels : menu()->_UsModels;
    for (size_t i = 0; i < models.size(); ++i)
      if (models[i]->activeSelf()) return static_cast<int>(i);
    return -1;
  }
  const UnitTypeRecords& records() const { return *component<UnitTypeRecords>("UnitTypeRecords"); }
};

TEST_F(BarracksTest, FirstFrameMarksTheReturnShowsTheSelectedUnitAndSetsTheDragThreshold) {
  open(0, 250);
  // Set by the first frame in the barracks, not on leaving them.
  EXPECT_TRUE(SV::_BackFromBarracks);
  EXPECT_EQ(mainText("Gold"), "250");
  EXPECT_EQ(mainText("Unit Name"), "Rifleman");
  EXPECT_EQ(mainText("Level"), "LVL : 1");
  EXPECT_EQ(mainText("Level Number"), "1");
  EXPECT_EQ(shownModel(false), 0);
  // The models of the other side must all be hidden, not merely unselected.
  EXPECT_EQ(shownModel(true), -1);
  EXPECT_EQ(runtime().findSystem<eng::UiEvents>()->dragThreshold(), 10.0f);
  EXPECT_EQ(text("Barracks Canvas/Main Screen/Unit List/Unit Button 6/Name"), "Tank");
}

// Follows the gold through both kinds of payment: 600 - 500 = 100 for the purchase, which is saved
// at once, then 100 - 100 = 0 for the upgrade, which stays in memory until something saves.
TEST_F(BarracksTest, BuyingUnlocksAndPaysAtOnceAndUpgradesWaitForTheNextSave) {
  open(0, 600);
  EXPECT_NE(cover(4), nullptr);
  // On a locked type the press lands on the cover and opens the popup; the selected unit stays the
  // Rifleman, which the popup's closing brings back.
  click("Barracks Canvas/Main Screen/Unit List/Unit Button 4/Lock Cover");
  EXPECT_EQ(popup()->GetBuyingUnitIndex(), 4);
  ASSERT_TRUE(buyPopup()->activeSelf());
  EXPECT_FALSE(mainScreen()->activeSelf());
  EXPECT_EQ(text("Barracks Canvas/Buy Popup/Cost"), "500");
  EXPECT_EQ(text("Barracks Canvas/Buy Popup/Unit Name"), records()._UsTypeRecords[4]->_Name);
  EXPECT_EQ(shownModel(false), 4) << "the popup shows the unit type on sale";

  // Taken before the press so that only the sound of this purchase is counted.
  const int deleteSounds = sounds("DeleteSoldier");
  click("Barracks Canvas/Buy Popup/Yes Button");
  EXPECT_EQ(SV::_UkUnitsUnlocked[4], 1);
  EXPECT_EQ(SV::_Gold, 100);
  EXPECT_EQ(prefs().getInt("UkUnitsUnlockedKey4"), 1);
  EXPECT_EQ(prefs().getInt("GoldKey"), 100);
  EXPECT_EQ(sounds("DeleteSoldier"), deleteSounds + 1);
  EXPECT_FALSE(buyPopup()->activeSelf());
  EXPECT_TRUE(mainScreen()->activeSelf());
  EXPECT_EQ(shownModel(false), 0) << "closing the popup shows the selected unit again";
  runSeconds(0.2f);
  EXPECT_EQ(cover(4), nullptr) << "the bought type's cover is gone within 0.2 s";

  // With the cover gone, the same button now selects the type, and the upgrade applies to it.
  click("Barracks Canvas/Main Screen/Unit List/Unit Button 4");
  click("Barracks Canvas/Main Screen/Upgrade Button");
  EXPECT_EQ(SV::_AlliesUnitLevels[4], 2);
  EXPECT_EQ(SV::_Gold, 0);
  EXPECT_EQ(mainText("Level"), "LVL : 2");
  EXPECT_EQ(mainText("Gold"), "0");
  EXPECT_EQ(prefs().getInt("GoldKey"), 100) << "upgrades reach the preferences with the next save";
  // The default is 1, the level every type starts with, so this holds whether the key is missing
  // or still has the old level.
  EXPECT_EQ(prefs().getInt("UkUnitLevelsKey4", 1), 1);

  click("Barracks Canvas/Main Screen/Upgrade Button");
  EXPECT_EQ(SV::_AlliesUnitLevels[4], 2) << "short of gold";
  EXPECT_EQ(SV::_Gold, 0);
}

TEST_F(BarracksTest, APopupPressShortOfGoldOnlyPops) {
  open(0, 999);
  const int clicks = clicksAlive();
  // 999 is one short of the price. The refusal is heard as a "Pop" in place of the usual click,
  // and the main screen stays.
  popup()->OpenBuyPopup(5);  // 1000
  EXPECT_EQ(sounds("Pop"), 1);
  EXPECT_EQ(clicksAlive(), clicks);
  EXPECT_FALSE(buyPopup()->activeSelf());
  EXPECT_TRUE(mainScreen()->activeSelf());

  // Confirming re-checks the gold: nothing but a save and the close.
  popup()->PressYesBuyPopup();
  EXPECT_EQ(SV::_UkUnitsUnlocked[5], 0);
  EXPECT_EQ(SV::_Gold, 999);
  // The gold is unchanged, but the press did write it to the preferences.
  EXPECT_EQ(prefs().getInt("GoldKey"), 999);
  EXPECT_TRUE(mainScreen()->activeSelf());
}

TEST_F(BarracksTest, LockCoversShowOnlyOnLockedTypesAndAFreeTypeUnlocksForNothing) {
  open(0, 0);
  // Types 0 to 2 are unlocked from the start, 3 to 7 are locked and have covers.
  for (int u = 0; u < 3; ++u) EXPECT_EQ(cover(u), nullptr) << u;
  for (int u = 3; u < 8; ++u) EXPECT_NE(cover(u), nullptr) << u;
  EXPECT_EQ(cover(8), nullptr) << "a type without a price has no cover";

  // Type 3 costs 0, so it can be bought with no gold, but it still goes through the popup and has
  // to be confirmed.
  click("Barracks Canvas/Main Screen/Unit List/Unit Button 3/Lock Cover");
  click("Barracks Canvas/Buy Popup/Yes Button");
  EXPECT_EQ(SV::_UkUnitsUnlocked[3], 1);
  EXPECT_EQ(SV::_Gold, 0);
  runSeconds(0.2f);
  EXPECT_EQ(cover(3), nullptr);
}

// Two choices depend on the side. Records, models and levels are the German ones for side 1 only;
// slots, unlocks and the equip and buy screens use the German records and the _Us arrays for sides
// 1 and 2. Side 2 is where they part: the main screen shows the unit from _UsTypeRecords while the
// popup names the one from _GerTypeRecords.
TEST_F(BarracksTest, TheSideRulePicksTheArraysPerUse) {
  struct Case {
    int side;
    bool germanRecords;  // records, models, levels, upgrades
    bool germanSlots;    // slots, unlocks, equip screen, buy popup
  };
  for (const Case c : {Case{0, false, false}, Case{1, true, true}, Case{2, false, true}}) {
    SCOPED_TRACE(c.side);
    // The saved values are static and outlive the app, so without this the unlocks, levels and
    // slots of one side would leak into the next.
    SV::restoreStartValues();
    open(c.side, 200);
    const auto& recs = c.germanRecords ? records()._GerTypeRecords : records()._UsTypeRecords;
    const auto& slotRecs = c.germanSlots ? records()._GerTypeRecords : records()._UsTypeRecords;

    menu()->SelectUnit(kTank);
    EXPECT_EQ(mainText("Unit Name"), recs[kTank]->_Name);
    EXPECT_EQ(shownModel(c.germanRecords), kTank);
    EXPECT_EQ(shownModel(!c.germanRecords), -1);

    menu()->UpgradeUnit();
    // Both level arrays are checked, so an upgrade written to the wrong side, or to both, is
    // caught.
    EXPECT_EQ(SV::_GermanUnitLevels[kTank], c.germanRecords ? 2 : 1);
    EXPECT_EQ(SV::_AlliesUnitLevels[kTank], c.germanRecords ? 1 : 2);

    popup()->OpenBuyPopup(3);
    EXPECT_EQ(text("Barracks Canvas/Buy Popup/Unit Name"), slotRecs[3]->_Name);
    popup()->PressYesBuyPopup();
    EXPECT_EQ(SV::_UsUnitsUnlocked[3], c.germanSlots ? 1 : 0);
    EXPECT_EQ(SV::_UkUnitsUnlocked[3], c.germanSlots ? 0 : 1);

    menu()->EquipUnit();
    EXPECT_EQ(text("Barracks Canvas/Edit Units Screen/Selected Unit Button/Name"), slotRecs[kTank]->_Name);
    // Buttons count from 1 and slots from 0, so button 4 writes index 3. A slot stores the type
    // plus 1, here 7 for type 6, which leaves 0 to mean empty.
    equip()->EquipUnitToButton(4);
    EXPECT_EQ(SV::_UsSlotUnits[3], c.germanSlots ? kTank + 1 : 0);
    EXPECT_EQ(SV::_UkSlotUnits[3], c.germanSlots ? 0 : kTank + 1);
    // Ends this app before the next round's open() starts another.
    app_.reset();
  }
}

// A press on a slot does two things at different times: the slot is written and saved in the same
// call, while the screen fades and closes only later. _SomeUnitButtonPressed is set for that time
// and blocks further presses.
TEST_F(BarracksTest, EquippingFillsTheSlotAtOnceIgnoresPressesWhileAnimatingAndClosesByItself) {
  open(1, 0);
  menu()->SelectUnit(5);
  click("Barracks Canvas/Main Screen/Equip Button");
  ASSERT_TRUE(equipScreen()->activeSelf());
  EXPECT_FALSE(mainScreen()->activeSelf());
  const std::string slots = "Barracks Canvas/Edit Units Screen/Slot Button ";

  click(slots + "4");
  // Type 5 is stored as 6, at index 3 for button 4.
  EXPECT_EQ(SV::_UsSlotUnits[3], 6);
  EXPECT_EQ(prefs().getInt("UsSlotUnitsKey3"), 6);
  EXPECT_EQ(sounds("StartBattle"), 1);
  EXPECT_TRUE(equip()->_SomeUnitButtonPressed);

  click(slots + "5");
  click("Barracks Canvas/Edit Units Screen/Back Button");
  EXPECT_EQ(SV::_UsSlotUnits[4], 0) << "a second press during the animation is ignored";
  EXPECT_TRUE(equipScreen()->activeSelf()) << "so is the back button";
  runSeconds(0.5f);
  // The fade does not stop at zero, so the alpha is expected below 0 and not equal to it.
  EXPECT_LT(component<eng::UiImage>(slots + "4")->color.a, 0.0f);
  EXPECT_LT(component<eng::UiGroup>(slots + "4/Price")->alpha, 0.0f) << "the price fades with its picture";
  EXPECT_TRUE(equipScreen()->activeSelf());

  // After 1.5 s in total the screen has closed without another press.
  runSeconds(1.0f);
  EXPECT_FALSE(equipScreen()->activeSelf());
  EXPECT_TRUE(mainScreen()->activeSelf());

  // The next opening starts idle and opaque, with the new slot shown.
  menu()->EquipUnit();
  EXPECT_FALSE(equip()->_SomeUnitButtonPressed);
  EXPECT_EQ(component<eng::UiImage>(slots + "4")->color.a, 1.0f);
  EXPECT_EQ(component<eng::UiGroup>(slots + "4/Price")->alpha, 1.0f);
  EXPECT_EQ(component<eng::UiGroup>("Barracks Canvas/Edit Units Screen/Disappearing Texts")->alpha, 1.0f);
  const Ranks& five = *records()._GerTypeRecords[5];
  EXPECT_TRUE(object(slots + "4/Price")->activeSelf());
  EXPECT_EQ(text(slots + "4/Price"), std::to_string(five._RecruitmentPrice));
  EXPECT_EQ(text(slots + "4/Name"), five._Name);
  EXPECT_EQ(text(slots + "1/Name"), records()._GerTypeRecords[0]->_Name);
  EXPECT_FALSE(object(slots + "5/Price")->activeSelf()) << "an empty slot hides its texts";
  EXPECT_FALSE(object(slots + "5/Name")->activeSelf());
  EXPECT_EQ(component<eng::UiImage>(slots + "5")->sprite, equip()->_EmptySprite);

  // The same type may fill another slot.
  click(slots + "6");
  // Accepted again because reopening cleared the pressed flag. Slot 4 already holds the same type,
  // and no check for duplicates gets in the way.
  EXPECT_EQ(SV::_UsSlotUnits[5], 6);
}

TEST_F(BarracksTest, TextsShowTheLevelBonusesAndTheMaxLevelLabel) {
  SV::_AlliesUnitLevels[kTank] = 3;
  SV::_AlliesUnitLevels[0] = 5;
  open(0, 0);
  const Ranks& tank = *records()._UsTypeRecords[kTank];
  menu()->SelectUnit(kTank);
  // Levels count from 1, and level 1 has no bonus, so level 3 adds the bonus twice.
  EXPECT_EQ(mainText("Health"), "HP : " + std::to_string(tank._Health + 2 * tank._HealthBonusPerLevel));
  EXPECT_EQ(mainText("Damage"), "DMG : " + std::to_string(tank._Damage + 2 * tank._DamageBonusPerLevel));
  EXPECT_TRUE(object("Barracks Canvas/Main Screen/Upgrade Button/Upgrade Text")->activeSelf());
  EXPECT_FALSE(object("Barracks Canvas/Main Screen/Upgrade Button/Max Level Text")->activeSelf());

  // Enough gold for an upgrade, so that the level limit is the only reason for the press below to
  // change nothing.
  SV::_Gold = 1000;
  menu()->SelectUnit(0);
  EXPECT_EQ(mainText("Level Number"), "5");
  EXPECT_FALSE(object("Barracks Canvas/Main Screen/Upgrade Button/Upgrade Text")->activeSelf());
  EXPECT_TRUE(object("Barracks Canvas/Main Screen/Upgrade Button/Max Level Text")->activeSelf());
  menu()->UpgradeUnit();
  EXPECT_EQ(SV::_AlliesUnitLevels[0], 5) << "level 5 is the last";
  EXPECT_EQ(SV::_Gold, 1000);
}

TEST_F(BarracksTest, GuardCasesLogAndChangeNothing) {
  // No unit type has this number. It is put in before the scene opens, as a value read from a file
  // would be.
  SV::_UkSlotUnits[5] = 99;  // from a preferences file
  open(0, 10000);
  // A copy, not a reference, so that the comparison below would show any slot that was written.
  const std::vector<int> slots = SV::_UkSlotUnits;
  eng::LogCapture log;

  // Valid buttons are 1 to 6; these are the numbers just outside both ends.
  equip()->EquipUnitToButton(0);
  equip()->EquipUnitToButton(7);
  EXPECT_EQ(SV::_UkSlotUnits, slots);
  EXPECT_FALSE(equip()->_SomeUnitButtonPressed);
  EXPECT_TRUE(log.contains(eng::LogLevel::Warning, "BarracksEquipManager - EquipUnitToButton(): no slot 7"));

  // The popup's unit index is -1 until one is chosen. With 10000 gold at hand, the refusal comes
  // from the missing price and not from the cost.
  popup()->PressYesBuyPopup();  // nothing chosen yet
  EXPECT_EQ(SV::_Gold, 10000);
  EXPECT_TRUE(log.contains(eng::LogLevel::Warning, "BuyingPopupController - PressYesBuyPopup(): unit type -1 has no price"));
  popup()->OpenBuyPopup(8);
  EXPECT_FALSE(buyPopup()->activeSelf());
  // A type without a price is turned away before it is remembered, so a later Yes cannot refer to
  // it.
  EXPECT_EQ(popup()->GetBuyingUnitIndex(), -1);
  EXPECT_TRUE(log.contains(eng::LogLevel::Warning, "BuyingPopupController - OpenBuyPopup(): unit type 8 has no price"));

  // Opening the screen draws the slots. The 99 must not be used as an index into the records, so
  // slot 6 is drawn like an empty one, with a warning.
  menu()->EquipUnit();
  const std::string slot6 = "Barracks Canvas/Edit Units Screen/Slot Button 6";
  EXPECT_EQ(component<eng::UiImage>(slot6)->sprite, equip()->_EmptySprite);
  EXPECT_FALSE(object(slot6 + "/Name")->activeSelf());
  EXPECT_TRUE(log.contains(eng::LogLevel::Warning, "BarracksEquipManager - UpdateButtons(): slot 6 holds 99, which names no unit type; shown empty"));
}

// Goes through the three presets: zoomed in for infantry, zoomed out for vehicles and one for
// artillery.
TEST_F(BarracksTest, TheCameraFollowsTheShownModels) {
  open(0, 0);
  BarracksCamera* cam = camera();
  eng::Camera* detail = cam->_DetailCamera.get();
  ASSERT_NE(detail, nullptr);
  step(12);
  EXPECT_EQ(cam->_ActualTransform, cam->_ZoomedInTransform);

  menu()->SelectUnit(kTank);
  step(6);
  EXPECT_EQ(cam->_ActualTransform, cam->_ZoomedOutTransform);
  EXPECT_EQ(detail->farClip, cam->_VehiclesClippingPlane) << "at once";

  menu()->SelectUnit(0);
  // Switches the model on directly while unit 0 stays selected, which shows that the camera goes
  // by the active models and not by the menu's selection.
  object("Models/Field Gun")->setActive(true);
  step(6);
  EXPECT_EQ(cam->_ActualTransform, cam->_ArtilleryTransform);

  object("Models/Field Gun")->setActive(false);
  step(6);
  EXPECT_EQ(cam->_ActualTransform, cam->_ZoomedInTransform);
  // The far plane jumps out at once for a vehicle but comes back gradually, so after these few
  // frames it lies strictly between the two values.
  EXPECT_LT(detail->farClip, cam->_VehiclesClippingPlane) << "easing back in";
  EXPECT_GT(detail->farClip, cam->_UnitsClippingPlane);

  // Position and rotation ease towards the preset after the frame's updates.
  const eng::Vec3 target = cam->_ZoomedInTransform->transform().position();
  // Only the direction is checked: after 60 more frames the camera must be nearer to the preset,
  // not exactly on it.
  const float before = eng::math::distance(cam->transform().position(), target);
  step(60);
  EXPECT_LT(eng::math::distance(cam->transform().position(), target), before);
}

TEST_F(BarracksTest, LeavingReturnsToTheMenusLevelMenu) {
  SV::_LanguageMenuFirstTimeOpened = 1;
  open(0, 0);
  // Compared as a difference, since earlier click sounds may still be alive.
  const int clicks = clicksAlive();
  click("Barracks Canvas/Main Screen/Back Button");
  EXPECT_EQ(clicksAlive(), clicks + 1);
  ASSERT_TRUE(stepUntilScene("Scene_Menu"));
  // The menu needs its first frame before its screens can be checked.
  step();
  EXPECT_TRUE(object("Menu Canvas/Level Menu")->activeSelf());
}

// The way in, as the counterpart to the test above: starts in the menu and so does without open(),
// which would load the barracks directly.
TEST_F(BarracksTest, TheMenuLevelMenuLeadsToTheBarracks) {
  SV::_LanguageMenuFirstTimeOpened = 1;
  startApp();
  load("Scene_Menu");
  step();
  click("Menu Canvas/Level Menu/Barracks Button");
  EXPECT_TRUE(stepUntilScene("Scene_Barracks"));
}

}  // namespace
}  // namespace game
