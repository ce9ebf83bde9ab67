/*
 * Runs the choice of what to build. Creation claims the single instance and schedules LoadIcons,
 * which fills the shared slot values and the menu buttons; selecting a button then turns its slot
 * value into a unit type, a spawn point type and a set of visible slots. BuildSlot reads the
 * resulting _ActivRank and _ActivBuild when it is tapped. GameController holds the selected button
 * index that the slot colliders and button visuals depend on.
 */
#include "core/building_controller.hpp"

#include <string>

#include "core/army.hpp"
#include "core/build_slot.hpp"
#include "core/button_conditional_formating.hpp"
#include "core/click_sound.hpp"
#include "core/game_controller.hpp"
#include "core/long_click_button.hpp"
#include "core/ranks.hpp"
#include "core/saved_values.hpp"
#include "core/tutorial_controller.hpp"
#include "engine/content/binder.hpp"
#include "engine/content/instantiate.hpp"
#include "engine/render/render_assets.hpp"
#include "engine/runtime/runtime.hpp"
#include "engine/ui/ui_graphic.hpp"
#include "engine/ui/ui_rect.hpp"

namespace game {

namespace {
constexpr int kSlotButtons = 6;

void refreshSlotButtons() {
  if (const GameController* hub = GameController::_I.get())
    for (const auto& button : hub->ButtonConditionalFormating())
      if (ButtonConditionalFormating* b = button.get()) b->UpdateButton();
}

void tutorialStep(int step) {
  if (const GameController* hub = GameController::_I.get())
    if (TutorialController* tutorial = hub->TutorialController()) tutorial->CheckTutorialIndex(step);
}

// Gives -1 for an index outside the list, the same value LoadIcons stores for an empty slot.
int slotValue(int index) {
  if (index < 0 || index >= static_cast<int>(SavedValues::_SlotUnits.size())) return -1;
  return SavedValues::_SlotUnits[static_cast<size_t>(index)];
}

template <class T>
T* childComponent(eng::Object& parent, size_t index) {
  eng::Object* child = parent.child(index);
  return child ? child->getComponent<T>() : nullptr;
}
}  // namespace

GlobalEnums::TypeOfSpawnPoint BuildingController::SpawnPointTypeOf(int rank) {
  // Any other value, including -1 for an empty slot, falls to None, the infantry flags.
  switch (rank) {
    case 6: case 7: case 8: case 9:
      return GlobalEnums::TypeOfSpawnPoint::Tank;
    case 5: case 12: case 13: case 14:
      return GlobalEnums::TypeOfSpawnPoint::Plane;
    default:
      return GlobalEnums::TypeOfSpawnPoint::None;
  }
}

Ranks* BuildingController::RankAt(int rank) const {
  const Army* army = _Army.get();
  return army ? army->rankAt(rank) : nullptr;
}

void BuildingController::onCreate() {
  BuildingController* current = Instance.get();
  if (current && current != this) {
    // Remembered because onStart may still run on this component before its destruction takes
    // effect, and it must not change the selection.
    duplicate_ = true;
    eng::destroy(this);
    return;
  }
  Instance = this;
  // With no army chosen, the one already assigned to the component stays.
  if (SavedValues::_SetArmy) _Army = SavedValues::_SetArmy;
  // Due before LateStart, which waits 0.04 s from the later start step, so the slot values are
  // loaded by the time the selection is repeated.
  schedule("LoadIcons", &BuildingController::LoadIcons, 0.03f);
}

void BuildingController::onStart() {
  if (duplicate_) return;
  // A first selection from whatever slot values exist now; LateStart repeats it after LoadIcons
  // has rewritten them.
  SetDefaultUnitIndex0();
  schedule("LateStart", &BuildingController::LateStart, 0.04f);
}

void BuildingController::LateStart() { SetDefaultUnitIndex0(); }

// Selects silently, so the automatic selection neither plays a click nor advances the tutorial.
void BuildingController::SetDefaultUnitIndex0() { selectSlotButton(0, false); }

void BuildingController::SpawnSlotSoldier(int pButtonIndex) { selectSlotButton(pButtonIndex, true); }

// Shared path for automatic and tapped selection. Mode and index are set first and the buttons
// refreshed last, so UpdateButton sees the finished state. The click and tutorial step follow only
// if the slot holds a valid type.
void BuildingController::selectSlotButton(int index, bool announce) {
  _ActivBuild = true;
  if (GameController* hub = GameController::_I.get()) hub->_SelectedUnitButton = index;
  const int value = slotValue(index);
  _TypeOfSpawnPoint = SpawnPointTypeOf(value);
  SelectUnitSpawnPoint(_TypeOfSpawnPoint);
  if (Ranks* rank = RankAt(value)) {
    _ActivRank = eng::Asset<Ranks>(rank);
    if (announce) {
      tutorialStep(3);
      PlayClickSound(*this);
    }
  }
  refreshSlotButtons();
}

void BuildingController::DeleteSoldier() {
  if (GameController* hub = GameController::_I.get())
    hub->_SelectedUnitButton = ButtonConditionalFormating::kDeleteButton;
  // Blocks purchases in BuildSlot::CreateSoldier while _ActivRank keeps its value. Selecting a
  // slot button sets it back to true.
  _ActivBuild = false;
  tutorialStep(3);
  PlayClickSound(*this);
  refreshSlotButtons();
}

void BuildingController::LoadIcons() {
  const std::vector<int>& stored = SavedValues::_Faction != 0 ? SavedValues::_UsSlotUnits : SavedValues::_UkSlotUnits;
  // Stored values count from 1 and rank indices from 0: a stored 3 becomes 2, and a stored 0
  // becomes -1, an empty slot. Slots beyond the end of the stored list also become -1.
  for (size_t i = 0; i < SavedValues::_SlotUnits.size(); ++i)
    SavedValues::_SlotUnits[i] = i < stored.size() ? stored[i] - 1 : -1;

  // Bounded by the menu list as well, so a menu with fewer than six buttons is filled as far as it
  // goes.
  for (int i = 0; i < kSlotButtons && i < static_cast<int>(_MenuList.size()); ++i) {
    eng::UiRect* rect = _MenuList[static_cast<size_t>(i)].get();
    if (!rect) continue;
    eng::Object& button = rect->object();
    Ranks* rank = RankAt(slotValue(i));
    if (!rank) {
      button.setActive(false);
      continue;
    }
    // The child order of the button is fixed by this code: 0 is the icon, 1 the name and 4 the
    // price. Rearranging the children in the content would put values in the wrong widgets or
    // leave them unset.
    if (eng::UiImage* icon = childComponent<eng::UiImage>(button, 0)) icon->sprite = rank->_SmallIcon;
    if (eng::UiText* name = childComponent<eng::UiText>(button, 1)) name->text = rank->_Name;
    if (eng::UiText* price = childComponent<eng::UiText>(button, 4))
      price->text = std::to_string(rank->_RecruitmentPrice);
    // Hands the long-press handler the same type the button displays.
    if (LongClickButton* longClick = button.getComponent<LongClickButton>())
      longClick->_Ranks = eng::Asset<Ranks>(rank);
  }
}

void BuildingController::SelectUnitSpawnPoint(GlobalEnums::TypeOfSpawnPoint pType) {
  // A copy: showing a slot runs its enable step, which must not see the list change under it.
  const std::vector<eng::Ref<BuildSlot>> slots = _BuildSlots;
  // Every listed slot is switched, so those of other types are hidden in the same pass. Bought
  // single-use slots are no longer listed and stay hidden.
  for (const auto& ref : slots)
    if (BuildSlot* slot = ref.get()) slot->object().setActive(slot->_Type == pType);
}

void BuildingController::ResetBgImage() {
  if (const GameController* hub = GameController::_I.get())
    for (const auto& button : hub->ButtonConditionalFormating())
      if (ButtonConditionalFormating* b = button.get())
        if (eng::UiImage* image = b->getComponent<eng::UiImage>()) image->sprite = _BgImage;
}

int BuildingController::ActivSlots() const {
  const Army* army = _Army.get();
  const int rankCount = army ? static_cast<int>(army->_AllRanks.size()) : 0;
  int count = 0;
  for (int i = 0; i < kSlotButtons; ++i)
    if (i < static_cast<int>(SavedValues::_SlotUnits.size()) && SavedValues::_SlotUnits[static_cast<size_t>(i)] < rankCount)
      ++count;
  return count;
}

BuildSlot* BuildingController::CreateBuildSlot(const eng::Transform& pTransform,
                                               GlobalEnums::TypeOfSpawnPoint pTypeOfSpawnPoint) {
  const BuildSlot* slotTemplate = nullptr;
  if (pTypeOfSpawnPoint == GlobalEnums::TypeOfSpawnPoint::Plane)
    slotTemplate = _BuildSlotPlaneTemplate.get();
  else if (pTypeOfSpawnPoint == GlobalEnums::TypeOfSpawnPoint::Tank)
    slotTemplate = _BuildSlotTankTemplate.get();
  // Type None has no template here, so asking for an infantry slot returns null and leaves the
  // list alone.
  if (!slotTemplate) return nullptr;
  BuildSlot* slot = eng::instantiate(*slotTemplate, pTransform.position(), pTransform.rotation());
  if (!slot) return nullptr;
  _BuildSlots.emplace_back(slot);
  // Reapplies the current filter, so the new slot is visible only if its type matches the
  // selection. It must be in the list first, or the filter would miss it.
  SelectUnitSpawnPoint(_TypeOfSpawnPoint);
  return slot;
}

void BuildingController::describe(eng::Binder<BuildingController>& b) {
  using B = BuildingController;
  b.base<eng::Component>()
      .field("_Army", &B::_Army)
      .field("_ActivRank", &B::_ActivRank)
      .field("_MenuList", &B::_MenuList)
      .field("_BgImage", &B::_BgImage)
      .field("_CoinIconGray", &B::_CoinIconGray)
      .field("_CoinIcon", &B::_CoinIcon)
      .field("_ActivBgImage", &B::_ActivBgImage)
      .field("_ActivBuild", &B::_ActivBuild)
      .field("_BuildSlots", &B::_BuildSlots)
      .field("_BuildSlotTankTemplate", &B::_BuildSlotTankTemplate)
      .field("_BuildSlotPlaneTemplate", &B::_BuildSlotPlaneTemplate)
      .field("_TypeOfSpawnPoint", &B::_TypeOfSpawnPoint)
      .field("_NumberingOfFlag", &B::_NumberingOfFlag)
      .method("SetDefaultUnitIndex0", &B::SetDefaultUnitIndex0)
      .method("SpawnSlotSoldier", &B::SpawnSlotSoldier)
      .method("DeleteSoldier", &B::DeleteSoldier)
      .method("LoadIcons", &B::LoadIcons)
      .method("LateStart", &B::LateStart)
      .method("ResetBgImage", &B::ResetBgImage);
}

}  // namespace game
