/*
 * Drives the main barracks screen: it shows the selected unit type's model and figures, sells
 * level upgrades and switches to and from the equip screen. Nearly everything hangs on
 * _SelectedUnit, which SelectUnit changes and UpdateTexts, UpdatePhysicalUnit and UpgradeUnit
 * read. The barracks helpers at the top pick the saved arrays for the current side and return
 * references, so a change made through them alters the saved values themselves. UpdateTexts is the
 * single redraw of texts and icons and has to run after any change of gold, level or selection.
 */
#include "frontend/barracks_menu_controller.hpp"

#include <string>

#include "core/click_sound.hpp"
#include "core/game_controller.hpp"
#include "core/mode_manager.hpp"
#include "core/ranks.hpp"
#include "core/saved_values.hpp"
#include "core/scenes_controller.hpp"
#include "core/unit_type_records.hpp"
#include "engine/base/log.hpp"
#include "engine/content/binder.hpp"
#include "engine/ui/ui_events.hpp"
#include "engine/ui/ui_graphic.hpp"
#include "frontend/audio_manager.hpp"
#include "frontend/barracks_equip_manager.hpp"

namespace game {

namespace barracks {
// The two rules agree for sides 0 and 1 and part for any other: with _Faction 2 this one is false
// while germanSlots() is true.
bool germanRecords() { return SavedValues::_Faction == 1; }
bool germanSlots() { return SavedValues::_Faction != 0; }
// Returns the live list, not a copy, so assigning to an element changes what the next save writes.
std::vector<int>& slots() { return germanSlots() ? SavedValues::_UsSlotUnits : SavedValues::_UkSlotUnits; }
std::array<int, SavedValues::kUnitTypes>& unlocked() {
  return germanSlots() ? SavedValues::_UsUnitsUnlocked : SavedValues::_UkUnitsUnlocked;
}
// Levels follow the record rule while unlocks follow the slot rule; for side 2 that pairs the
// Allied levels with the _UsUnitsUnlocked array.
std::array<int, SavedValues::kUnitTypes>& levels() {
  return germanRecords() ? SavedValues::_GermanUnitLevels : SavedValues::_AlliesUnitLevels;
}
}  // namespace barracks

namespace {

constexpr float kDragThresholdPixels = 10;

// Null when there is no game controller or it has no audio manager, so callers test the result and
// simply stay silent.
AudioManager* audio() {
  GameController* hub = GameController::_I.get();
  return hub ? hub->_AudioManager.get() : nullptr;
}

void setText(const eng::Ref<eng::UiText>& text, std::string value) {
  if (eng::UiText* t = text.get()) t->text = std::move(value);
}

void setActive(const eng::Ref<eng::Object>& object, bool active) {
  if (eng::Object* o = object.get()) o->setActive(active);
}

// The index is checked while still signed, so a negative u is turned away before the cast would
// make it a huge number.
const Ranks* at(const std::vector<eng::Asset<Ranks>>& records, int u) {
  if (u < 0 || u >= static_cast<int>(records.size())) return nullptr;
  return records[static_cast<size_t>(u)].get();
}

}  // namespace

const Ranks* BarracksMenuController::record(int u) const {
  const UnitTypeRecords* r = _UnitTypeRecords.get();
  if (!r) return nullptr;
  return at(barracks::germanRecords() ? r->_GerTypeRecords : r->_UsTypeRecords, u);
}

// Differs from record() only in the side rule: for side 2, record(3) reads the Allied list and
// slotRecord(3) the German one. The equip screen and the buy popup use this one.
const Ranks* BarracksMenuController::slotRecord(int u) const {
  const UnitTypeRecords* r = _UnitTypeRecords.get();
  if (!r) return nullptr;
  return at(barracks::germanSlots() ? r->_GerTypeRecords : r->_UsTypeRecords, u);
}

// Counts the same array that record() reads, so a valid u for record() runs from 0 to this count
// minus 1.
int BarracksMenuController::recordCount() const {
  const UnitTypeRecords* r = _UnitTypeRecords.get();
  if (!r) return 0;
  return static_cast<int>((barracks::germanRecords() ? r->_GerTypeRecords : r->_UsTypeRecords).size());
}

void BarracksMenuController::onStart() {
  // Set on arrival rather than on leaving, so it already holds however the scene is left.
  SavedValues::_BackFromBarracks = true;
  UpdateTexts();
  UpdatePhysicalUnit();
  eng::setDragThreshold(kDragThresholdPixels);
}

void BarracksMenuController::SelectUnit(int u) {
  // Stored without a range check, because the readers handle a bad index: UpdateTexts shows level
  // 1 and warns, ShowSpecificSoldier hides every model and warns, and UpgradeUnit refuses.
  _SelectedUnit = u;
  UpdateTexts();
  UpdatePhysicalUnit();
  PlayClickSound(*this);
}

void BarracksMenuController::UpgradeUnit() {
  std::array<int, SavedValues::kUnitTypes>& levels = barracks::levels();
  if (_SelectedUnit < 0 || _SelectedUnit >= static_cast<int>(levels.size())) {
    eng::log::warn("BarracksMenuController - UpgradeUnit(): no unit type " + std::to_string(_SelectedUnit));
  } else if (SavedValues::_Gold >= barracks::kUpgradePrice &&
             levels[static_cast<size_t>(_SelectedUnit)] <= barracks::kMaxLevel - 1) {
    // Reached only with enough gold and a level below the maximum: 250 gold at level 4 becomes 150
    // gold at level 5, and the next press changes nothing. The level and the payment must change
    // together.
    ++levels[static_cast<size_t>(_SelectedUnit)];
    SavedValues::_Gold -= barracks::kUpgradePrice;
    if (AudioManager* a = audio()) a->CreateDeleteSoldierSound();
  }
  // Runs after a refusal too, so the screen matches the saved values whatever the outcome.
  UpdateTexts();
}

// Only visibility changes; _SelectedUnit stays as it is, and the equip screen reads it to know
// which unit to place.
void BarracksMenuController::EquipUnit() {
  setActive(_MainScreen, false);
  setActive(_EditUnitsScreen, true);
  if (AudioManager* a = audio()) a->CreateChangeChapterSound();
}

void BarracksMenuController::LeaveEquipMenu() {
  if (const BarracksEquipManager* equip = _BarracksEquipManager.get())
    if (equip->_SomeUnitButtonPressed) return;
  setActive(_MainScreen, true);
  setActive(_EditUnitsScreen, false);
  if (AudioManager* a = audio()) a->CreateChangeChapterSound();
}

// The same switch as LeaveEquipMenu, but without the flag test and the sound, for the timer that
// fires while the flag is still set.
void BarracksMenuController::ForceLeaveEquipMenu() {
  setActive(_MainScreen, true);
  setActive(_EditUnitsScreen, false);
}

// The scene flow's load plays the click, so a press makes one click, not two.
void BarracksMenuController::LeaveBarracksMenu() {
  if (ScenesController* scenes = _ScenesController.get()) scenes->SceneLoad("Scene_Menu");
}

void BarracksMenuController::ShowSpecificSoldier(int u) {
  // Both sides' models are hidden first, so at most one from these lists stays visible, and none
  // if u is out of range.
  for (const eng::Ref<eng::Object>& m : _UsModels) setActive(m, false);
  for (const eng::Ref<eng::Object>& m : _GerModels) setActive(m, false);
  const std::vector<eng::Ref<eng::Object>>& models = barracks::germanRecords() ? _GerModels : _UsModels;
  if (u < 0 || u >= static_cast<int>(models.size())) {
    eng::log::warn("BarracksMenuController - ShowSpecificSoldier(): no model " + std::to_string(u) + " among " +
                   std::to_string(models.size()));
    return;
  }
  setActive(models[static_cast<size_t>(u)], true);
}

void BarracksMenuController::UpdatePhysicalUnit() { ShowSpecificSoldier(_SelectedUnit); }

void BarracksMenuController::UpdateTexts() {
  setText(_PlayerGoldText, std::to_string(SavedValues::_Gold));
  // Both labels go off here so that the last line can switch on exactly one of them.
  DisableUpgradeButtonTexts();

  const std::array<int, SavedValues::kUnitTypes>& levels = barracks::levels();
  const bool known = _SelectedUnit >= 0 && _SelectedUnit < static_cast<int>(levels.size());
  // An index outside the level array is treated as level 1, which also selects the upgrade label
  // below.
  const int level = known ? levels[static_cast<size_t>(_SelectedUnit)] : 1;
  setText(_UnitLevelText1, "LVL : " + std::to_string(level));
  setText(_UnitLevelText2, std::to_string(level));

  // An entry without a matching record keeps the text it already has, so the list may be longer
  // than the record array.
  for (size_t i = 0; i < _UnitNamesTexts.size(); ++i)
    if (const Ranks* r = record(static_cast<int>(i))) setText(_UnitNamesTexts[i], r->_Name);
  for (size_t i = 0; i < _UnitScrollIcons.size(); ++i)
    if (const Ranks* r = record(static_cast<int>(i)))
      if (eng::UiImage* icon = _UnitScrollIcons[i].get()) icon->sprite = r->_LightboxViewImage;

  if (const Ranks* r = record(_SelectedUnit)) {
    setText(_UnitName, r->_Name);
    // The record holds the base value; the part that comes from the unit's level is added for
    // display and never written back to the record.
    setText(_UnitHpText, "HP : " + std::to_string(r->_Health + ModeManager::HealthBonusOfUnitLevel(*r)));
    setText(_UnitDmgText, "DMG : " + std::to_string(r->_Damage + ModeManager::DamageBonusOfUnitLevel(*r)));
    setText(_UnitInfoText, r->_Benefits);
  } else {
    eng::log::warn("BarracksMenuController - UpdateTexts(): no record for unit type " +
                   std::to_string(_SelectedUnit));
  }

  // Level 4 still offers the upgrade, level 5 shows the maximum label; this is the same limit that
  // UpgradeUnit applies.
  setActive(level < barracks::kMaxLevel ? _UpgradeButtonText : _UpgradeButtonMaxLevelText, true);
}

void BarracksMenuController::DisableUpgradeButtonTexts() {
  setActive(_UpgradeButtonText, false);
  setActive(_UpgradeButtonMaxLevelText, false);
}

void BarracksMenuController::describe(eng::Binder<BarracksMenuController>& b) {
  using M = BarracksMenuController;
  // record(), slotRecord() and recordCount() are not registered, so they are reached from C++
  // only.
  b.base<eng::Component>()
      .field("_ScenesController", &M::_ScenesController)
      .field("_UnitTypeRecords", &M::_UnitTypeRecords)
      .field("_PlayerGoldText", &M::_PlayerGoldText)
      .field("_UnitLevelText1", &M::_UnitLevelText1)
      .field("_UnitLevelText2", &M::_UnitLevelText2)
      .field("_UnitName", &M::_UnitName)
      .field("_UnitHpText", &M::_UnitHpText)
      .field("_UnitDmgText", &M::_UnitDmgText)
      .field("_UnitInfoText", &M::_UnitInfoText)
      .field("_UsModels", &M::_UsModels)
      .field("_GerModels", &M::_GerModels)
      .field("_UpgradeButtonText", &M::_UpgradeButtonText)
      .field("_UpgradeButtonMaxLevelText", &M::_UpgradeButtonMaxLevelText)
      .field("_MainScreen", &M::_MainScreen)
      .field("_EditUnitsScreen", &M::_EditUnitsScreen)
      .field("_UnitScrollIcons", &M::_UnitScrollIcons)
      .field("_BarracksEquipManager", &M::_BarracksEquipManager)
      .field("_UnitNamesTexts", &M::_UnitNamesTexts)
      .field("_SelectedUnit", &M::_SelectedUnit)
      .method<int>("SelectUnit", &M::SelectUnit)
      .method("UpgradeUnit", &M::UpgradeUnit)
      .method("EquipUnit", &M::EquipUnit)
      .method("LeaveEquipMenu", &M::LeaveEquipMenu)
      .method("ForceLeaveEquipMenu", &M::ForceLeaveEquipMenu)
      .method("LeaveBarracksMenu", &M::LeaveBarracksMenu)
      .method<int>("ShowSpecificSoldier", &M::ShowSpecificSoldier)
      .method("UpdatePhysicalUnit", &M::UpdatePhysicalUnit)
      .method("UpdateTexts", &M::UpdateTexts)
      .method("DisableUpgradeButtonTexts", &M::DisableUpgradeButtonTexts);
}

}  // namespace game
