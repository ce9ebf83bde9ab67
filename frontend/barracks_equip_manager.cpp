/*
 * Runs the equip screen: it draws the battle slots, writes the chosen unit into one of them and
 * animates the press. onEnable restores the look that the last animation changed and redraws the
 * buttons; EquipUnitToButton stores and saves the choice, then starts the animation that onFrame
 * advances. _SomeUnitButtonPressed links these steps: a press sets it, onFrame works only while it
 * is set, and onEnable clears it. The unit to equip is read from the menu controller's
 * _SelectedUnit, and the slot list belongs to the current side's saved values.
 */
#include "frontend/barracks_equip_manager.hpp"

#include <string>

#include "core/game_controller.hpp"
#include "core/ranks.hpp"
#include "core/save_game.hpp"
#include "engine/base/log.hpp"
#include "engine/content/binder.hpp"
#include "engine/render/render_assets.hpp"
#include "engine/runtime/time.hpp"
#include "engine/runtime/transform.hpp"
#include "engine/ui/ui_graphic.hpp"
#include "engine/ui/ui_group.hpp"
#include "frontend/audio_manager.hpp"
#include "frontend/barracks_menu_controller.hpp"

namespace game {

namespace {

// A rate per second for closing the remaining gap: a frame of 0.02 s covers 5 x 0.02 = 0.1 of the
// distance still left.
constexpr float kMoveRate = 5;
// Alpha lost per second, so a fully opaque element reaches 0 after about a third of a second, well
// before kExitDelay ends.
constexpr float kFadeRate = 3;
constexpr float kPressedScale = 0.86f;

void setAlpha(eng::UiImage* image, float alpha) {
  if (image) image->color.a = alpha;
}

void fade(eng::UiImage* image, float by) {
  if (image) image->color.a -= by;
}

void fade(eng::UiGroup* group, float by) {
  if (group) group->alpha -= by;
}

// A hidden text keeps its old string, because the value is written only when the text is shown.
void show(const eng::Ref<eng::UiText>& text, bool shown, std::string value = {}) {
  eng::UiText* t = text.get();
  if (!t) return;
  t->object().setActive(shown);
  if (shown) t->text = std::move(value);
}

}  // namespace

void BarracksEquipManager::onEnable() {
  for (const eng::Ref<eng::UiImage>& image : _ButtonImages) setAlpha(image.get(), 1);
  // The groups are matched to the price texts by index, so the list must be at least as long; it
  // is only ever grown here.
  if (_PriceTextCanvasGroups.size() < _PriceTexts.size()) _PriceTextCanvasGroups.resize(_PriceTexts.size());
  for (size_t i = 0; i < _PriceTexts.size(); ++i) {
    eng::UiText* text = _PriceTexts[i].get();
    eng::UiGroup* group = text ? text->object().getComponent<eng::UiGroup>() : nullptr;
    // The group is looked up again on every opening. A missing text or a text without a group
    // stores null, which fade() later skips.
    _PriceTextCanvasGroups[i] = group;
    if (group) group->alpha = 1;
  }
  // No other code here resets this flag; if it stayed set, EquipUnitToButton and LeaveEquipMenu
  // would both keep returning early after the first equip.
  _SomeUnitButtonPressed = false;
  if (eng::UiImage* big = _SelectedUnitButtonImage.get()) {
    eng::Transform& t = big->transform();
    // Undoes the shrink and the flight of the previous animation, which leave the big button at
    // the pressed slot.
    t.setLocalScale(_SelectedButtonStartScale);
    if (const eng::Object* startObject = _SelectedButtonStartPosition.get()) {
      const eng::Transform* start = &startObject->transform();
      t.setPosition(start->position());
      // The destination begins at the start point, so a press on a slot that has no image makes
      // the big button shrink in place.
      _SelectedButtonDestination = start->position();
    }
  }
  if (eng::UiGroup* group = _DissapearCanvasGroup.get()) group->alpha = 1;
  setAlpha(_DissapearButtonImage.get(), 1);
  UpdateButtons();
}

void BarracksEquipManager::UpdateButtons() {
  const BarracksMenuController* menu = _BarracksMenuController.get();
  if (!menu) return;
  // The record comes from the slot rule, not the record rule. A selection without a record leaves
  // the big button's picture and texts as they were.
  if (const Ranks* selected = menu->slotRecord(menu->_SelectedUnit)) {
    if (eng::UiImage* big = _SelectedUnitButtonImage.get()) big->sprite = selected->_LightboxViewImage;
    show(_SelectedUnitPriceText, true, std::to_string(selected->_RecruitmentPrice));
    show(_SelectedUnitNameText, true, selected->_Name);
  }
  const std::vector<int>& slots = barracks::slots();
  for (size_t i = 0; i < _ButtonImages.size(); ++i) {
    // Stored values are one above the unit index, and 0 means empty: a stored 3 shows record 2. A
    // button beyond the end of the slot list also counts as empty.
    const int s = i < slots.size() ? slots[i] : 0;
    const Ranks* r = s != 0 ? menu->slotRecord(s - 1) : nullptr;
    if (s != 0 && !r)
      eng::log::warn("BarracksEquipManager - UpdateButtons(): slot " + std::to_string(i + 1) + " holds " +
                     std::to_string(s) + ", which names no unit type; shown empty");
    eng::UiImage* image = _ButtonImages[i].get();
    // Stands in for a missing text when a text list is shorter than the button list; show()
    // returns at once on it.
    const eng::Ref<eng::UiText> none;
    const eng::Ref<eng::UiText>& price = i < _PriceTexts.size() ? _PriceTexts[i] : none;
    const eng::Ref<eng::UiText>& name = i < _UnitNameTexts.size() ? _UnitNameTexts[i] : none;
    if (r) {
      if (image) image->sprite = r->_LightboxViewImage;
      show(price, true, std::to_string(r->_RecruitmentPrice));
      show(name, true, r->_Name);
    } else {
      if (image) image->sprite = _EmptySprite;
      show(price, false);
      show(name, false);
    }
  }
}

void BarracksEquipManager::EquipUnitToButton(int k) {
  if (_SomeUnitButtonPressed) return;
  std::vector<int>& slots = barracks::slots();
  // The list's real length is tested as well as kSlots, since the write below indexes the saved
  // list directly.
  if (k < 1 || k > kSlots || k > static_cast<int>(slots.size())) {
    eng::log::warn("BarracksEquipManager - EquipUnitToButton(): no slot " + std::to_string(k));
    return;
  }
  const BarracksMenuController* menu = _BarracksMenuController.get();
  if (!menu) return;
  _ButtonPressedIndex = k - 1;
  // With unit 4 selected, a press on slot 2 stores 5 at index 1. Other slots are not examined, so
  // the same unit may fill several. The slot buttons are not redrawn here; onEnable does that at
  // the next opening.
  slots[static_cast<size_t>(_ButtonPressedIndex)] = menu->_SelectedUnit + 1;
  SaveGame::Save();
  if (static_cast<size_t>(_ButtonPressedIndex) < _ButtonImages.size())
    if (const eng::UiImage* image = _ButtonImages[static_cast<size_t>(_ButtonPressedIndex)].get())
      _SelectedButtonDestination = image->transform().position();
  if (GameController* hub = GameController::_I.get())
    if (hub->_AudioManager) AudioManager::CreateSoundAtOrigin(hub->_AudioManager->_StartBattle);
  // The screen closes on this timer and not on the animation's progress, so the two need not end
  // together.
  schedule("InvokeExitEquipping", &BarracksEquipManager::InvokeExitEquipping, kExitDelay);
  _SomeUnitButtonPressed = true;
}

void BarracksEquipManager::InvokeExitEquipping() {
  // The forced variant is needed because _SomeUnitButtonPressed is still set at this point, and
  // LeaveEquipMenu would refuse.
  if (BarracksMenuController* menu = _BarracksMenuController.get()) menu->ForceLeaveEquipMenu();
}

void BarracksEquipManager::onFrame() {
  if (!_SomeUnitButtonPressed) return;
  const float dt = eng::Time::deltaTime();
  // The clamp stops a long frame from overshooting: 0.3 s would give 1.5, which becomes 1 and
  // lands exactly on the target.
  const float t = eng::math::clamp(kMoveRate * dt, 0.0f, 1.0f);
  if (eng::UiImage* big = _SelectedUnitButtonImage.get()) {
    eng::Transform& tr = big->transform();
    // Each frame moves a share of what is left, so the button starts fast and slows down as it
    // nears the slot.
    tr.setPosition(eng::math::lerp(tr.position(), _SelectedButtonDestination, t));
    tr.setLocalScale(eng::math::lerp(tr.localScale(), eng::Vec3(kPressedScale), t));
  }
  const float by = kFadeRate * dt;
  const size_t pressed = static_cast<size_t>(_ButtonPressedIndex);
  if (pressed < _ButtonImages.size()) fade(_ButtonImages[pressed].get(), by);
  if (pressed < _PriceTextCanvasGroups.size()) fade(_PriceTextCanvasGroups[pressed].get(), by);
  fade(_DissapearButtonImage.get(), by);
  fade(_DissapearCanvasGroup.get(), by);
}

void BarracksEquipManager::describe(eng::Binder<BarracksEquipManager>& b) {
  using M = BarracksEquipManager;
  // _PriceTextCanvasGroups is left out because onEnable fills it from the price texts.
  b.base<eng::Component>()
      .field("_BarracksMenuController", &M::_BarracksMenuController)
      .field("_ButtonImages", &M::_ButtonImages)
      .field("_SelectedUnitButtonImage", &M::_SelectedUnitButtonImage)
      .field("_SelectedUnitPriceText", &M::_SelectedUnitPriceText)
      .field("_SelectedUnitNameText", &M::_SelectedUnitNameText)
      .field("_PriceTexts", &M::_PriceTexts)
      .field("_UnitNameTexts", &M::_UnitNameTexts)
      .field("_EmptySprite", &M::_EmptySprite)
      .field("_SomeUnitButtonPressed", &M::_SomeUnitButtonPressed)
      .field("_SelectedButtonDestination", &M::_SelectedButtonDestination)
      .field("_SelectedButtonStartScale", &M::_SelectedButtonStartScale)
      .field("_SelectedButtonStartPosition", &M::_SelectedButtonStartPosition)
      .field("_DissapearCanvasGroup", &M::_DissapearCanvasGroup)
      .field("_DissapearButtonImage", &M::_DissapearButtonImage)
      .field("_ButtonPressedIndex", &M::_ButtonPressedIndex)
      .method<int>("EquipUnitToButton", &M::EquipUnitToButton)
      .method("UpdateButtons", &M::UpdateButtons)
      .method("InvokeExitEquipping", &M::InvokeExitEquipping);
}

}  // namespace game
