#pragma once
// BarracksMenuController: the barracks screen of "Scene_Barracks", where gold buys unit-type upgrades and the
// equip screen fills the six battle slots. The unit index u indexes the side's records, models, unlocks and
// levels alike (the records are listed in rank order, so a slot's u + 1 is what the battle reads).
//
// Two side rules meet here, kept apart on purpose because the stored data depends on them: records, models,
// levels and upgrades are the German ones only for side 1; slots, unlocks, the equip screen and the buy
// popup are the German ones for every side other than 0.
//
// Upgrades are not saved here: they reach the preferences with the next save of any caller.
#include <array>
#include <vector>

#include "core/saved_values.hpp"
#include "engine/runtime/object.hpp"
#include "engine/runtime/ref.hpp"

namespace eng {
template <class T>
class Binder;
class UiImage;
class UiText;
}  // namespace eng

namespace game {

class BarracksEquipManager;
class Ranks;
class ScenesController;
class UnitTypeRecords;

namespace barracks {
constexpr int kMaxLevel = 5;
constexpr int kUpgradePrice = 100;
// The side's record array holds the German records only for side 1.
bool germanRecords();
// Slots, unlocks, the equip screen and the buy popup are German for any side but 0.
bool germanSlots();
std::vector<int>& slots();
std::array<int, SavedValues::kUnitTypes>& unlocked();
std::array<int, SavedValues::kUnitTypes>& levels();
}  // namespace barracks

class BarracksMenuController : public eng::Component {
 public:
  eng::Ref<ScenesController> _ScenesController;
  eng::Ref<UnitTypeRecords> _UnitTypeRecords;
  eng::Ref<eng::UiText> _PlayerGoldText;
  eng::Ref<eng::UiText> _UnitLevelText1;
  eng::Ref<eng::UiText> _UnitLevelText2;
  eng::Ref<eng::UiText> _UnitName;
  eng::Ref<eng::UiText> _UnitHpText;
  eng::Ref<eng::UiText> _UnitDmgText;
  eng::Ref<eng::UiText> _UnitInfoText;
  std::vector<eng::Ref<eng::Object>> _UsModels;   // Allied
  std::vector<eng::Ref<eng::Object>> _GerModels;  // German
  eng::Ref<eng::Object> _UpgradeButtonText;
  eng::Ref<eng::Object> _UpgradeButtonMaxLevelText;
  eng::Ref<eng::Object> _MainScreen;
  eng::Ref<eng::Object> _EditUnitsScreen;
  std::vector<eng::Ref<eng::UiImage>> _UnitScrollIcons;
  eng::Ref<BarracksEquipManager> _BarracksEquipManager;
  std::vector<eng::Ref<eng::UiText>> _UnitNamesTexts;
  int _SelectedUnit = 0;

  void SelectUnit(int u);
  void UpgradeUnit();
  void EquipUnit();
  void LeaveEquipMenu();  // ignored while an equip animation runs
  void ForceLeaveEquipMenu();
  void LeaveBarracksMenu();
  void ShowSpecificSoldier(int u);
  void UpdatePhysicalUnit();
  void UpdateTexts();
  void DisableUpgradeButtonTexts();

  // Record u of the side's record array (German only for side 1); null outside it.
  const Ranks* record(int u) const;
  // Record u for the slot rule (German for any side but 0); null outside it.
  const Ranks* slotRecord(int u) const;
  int recordCount() const;

  void onStart() override;

  static void describe(eng::Binder<BarracksMenuController>& b);
};

}  // namespace game
