/*
 * Handles one placement spot: pointer events tint its sprite, and releasing the pointer on it
 * tries to buy the selected unit type. The purchase takes its type from BuildingController, its
 * funds from MoneyManager and the actual unit creation from ModeManager. Timers refresh the
 * collider and the officer badge by polling shared state, so changes made elsewhere show up with a
 * short delay.
 */
#include "core/build_slot.hpp"

#include <algorithm>

#include "core/building_controller.hpp"
#include "core/faction_controller.hpp"
#include "core/game_controller.hpp"
#include "core/mode_manager.hpp"
#include "core/money_manager.hpp"
#include "core/ranks.hpp"
#include "core/tutorial_controller.hpp"
#include "engine/content/binder.hpp"
#include "engine/input/input.hpp"
#include "engine/physics/collider.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "engine/runtime/runtime.hpp"
#include "engine/runtime/time.hpp"
#include "engine/ui/ui_graphic.hpp"
#include "frontend/audio_manager.hpp"
#include "units/soldier_ww1.hpp"
#include "units/soldier_ww1_officer.hpp"
#include "units/soldier_ww1_soldier.hpp"

namespace game {

namespace {
constexpr float kColliderRate = 0.6f;
constexpr float kOfficerRate = 0.65f;
constexpr float kGasMaskRate = 1.0f;

void setShown(const eng::Ref<eng::Object>& object, bool shown) {
  if (eng::Object* o = object.get()) o->setActive(shown);
}
void setText(const eng::Ref<eng::UiText>& widget, const char* text) {
  if (eng::UiText* w = widget.get()) w->text = text;
}
// Prefers the controller held by the GameController and falls back to the static instance when the
// hub or its reference is not there.
BuildingController* buildController() {
  if (const GameController* hub = GameController::_I.get())
    if (BuildingController* controller = hub->BuildingController()) return controller;
  return BuildingController::Instance.get();
}
// Covers mouse and touch alike: a left button release or a touch that ended this frame counts.
bool primaryReleased() {
  const eng::Input& input = eng::Input::get();
  if (input.mouseButtonUp(0)) return true;
  for (const eng::Touch& touch : input.touches())
    if (touch.phase == eng::TouchPhase::Ended) return true;
  return false;
}
}  // namespace

void BuildSlot::setSpriteColor(const eng::Color& color) {
  if (eng::SpriteRenderer* sprite = _SpriteRenderer.get()) sprite->color = color;
}

void BuildSlot::onEnable() {
  // Taken before any highlight of this enabled period, as this is the colour that pointer exit and
  // release restore.
  if (const eng::SpriteRenderer* sprite = _SpriteRenderer.get()) _StartColor = sprite->color;
  UpdateBuildSlotCollider();
  cancelScheduled("UpdateBuildSlotCollider");
  scheduleRepeating("UpdateBuildSlotCollider", &BuildSlot::UpdateBuildSlotCollider, kColliderRate, kColliderRate);
  // Type None marks an infantry flag. UpdateOfficerStatus schedules its own next run, so the
  // pending one is cancelled first; otherwise each re-enable would add another chain.
  if (_Type == GlobalEnums::TypeOfSpawnPoint::None) {
    cancelScheduled("UpdateOfficerStatus");
    UpdateOfficerStatus();
  }
}

void BuildSlot::onFrame() {
  // A release anywhere restores the colour, including one that happens off this slot.
  if (primaryReleased()) setSpriteColor(_StartColor);
  const GameController* hub = GameController::_I.get();
  const ModeManager* modes = hub ? hub->ModeManager() : nullptr;
  // Removes this component alone once the battle phase begins; its object stays.
  if (modes && modes->_GameMode == GlobalEnums::GameMode::Strategy) eng::destroy(this);
}

void BuildSlot::onPointerEnter() {
  // No highlight while time is stopped, matching CreateSoldier, which refuses to buy then.
  if (eng::Time::timeScale() > 0) setSpriteColor(_ActiveColor);
}

void BuildSlot::onPointerPress() {
  if (eng::Time::timeScale() > 0) setSpriteColor(_ActiveColor);
}

void BuildSlot::onPointerExit() { setSpriteColor(_StartColor); }

void BuildSlot::onPointerRelease() { CreateSoldier(); }

void BuildSlot::CreateSoldier() {
  if (eng::Time::timeScale() <= 0) return;
  GameController* hub = GameController::_I.get();
  BuildingController* controller = buildController();
  MoneyManager* money = hub ? hub->MoneyManager() : nullptr;
  // A non-null money manager also proves that hub is non-null, which the unguarded uses of hub
  // below depend on.
  if (!controller || !money) return;

  const Ranks* rank = controller->_ActivRank.get();
  // Needs a selected type, build mode rather than the delete tool, and enough money. A balance
  // equal to the price is enough.
  if (rank && controller->_ActivBuild && money->GetMoney() >= rank->_RecruitmentPrice) {
    if (game::AudioManager* audio = hub->AudioManager()) AudioManager::CreateSoundAt(audio->_Pop, transform());
    if (ModeManager* modes = hub->ModeManager()) modes->CreateSoldier(*rank, transform(), this, _MassSpawnPoint);
    money->DecreaseMoney(rank->_RecruitmentPrice);
    // A single-use slot leaves the usable list before it is hidden. Were it still listed, the next
    // SelectUnitSpawnPoint call for its type would show it again.
    if (!_MassSpawnPoint) {
      auto& slots = controller->_BuildSlots;
      slots.erase(std::remove_if(slots.begin(), slots.end(), [this](const auto& s) { return s.get() == this; }),
                  slots.end());
      object().setActive(false);
    }
  }
  // Runs after every attempt that gets this far, bought or not, and reads the balance after any
  // deduction.
  if (TutorialController* tutorial = hub->TutorialController())
    if (money->GetMoney() <= 25) tutorial->CheckTutorialIndex(5);
}

void BuildSlot::UpdateBuildSlotCollider() {
  const GameController* hub = GameController::_I.get();
  if (eng::Collider* collider = _SpawnPointTriggerCollider.get())
    collider->setEnabled(!hub || hub->_SelectedUnitButton != 100);
}

void BuildSlot::UpdateOfficerStatus() {
  // Returning here also ends the timer chain, since the next run is scheduled only at the bottom.
  if (_Type != GlobalEnums::TypeOfSpawnPoint::None) return;
  // Starts from a hidden badge with the ordinary officer's figures, so a bonus disappears once its
  // officer is gone.
  setShown(_HpDmgBuffVisual, false);
  setShown(_SingleGrenadeBuff, false);
  setShown(_DoubleGrenadeBuff, false);
  setText(_HpBuffText, "+30");
  setText(_DmgBuffText, "+10");

  const bool officerHere = std::any_of(_SoldierUnderFlag.begin(), _SoldierUnderFlag.end(), [](const auto& unit) {
    // The reference is tested first because a listed unit may no longer exist.
    return unit.get() && unit->_IsOfficer;
  });
  if (officerHere) {
    setShown(_HpDmgBuffVisual, true);
    setShown(_SingleGrenadeBuff, true);
  }

  const GameController* hub = GameController::_I.get();
  // A general anywhere on the player's side upgrades the badge, even if this flag has no officer:
  // +60 and +20 replace +30 and +10, and the double grenade sign replaces the single one.
  if (const FactionController* own = hub ? hub->Ally() : nullptr) {
    for (const auto& ref : own->_FactionSoldiersWW1) {
      const SoldierWW1* unit = ref.get();
      const auto* officer = dynamic_cast<const SoldierWW1_Officer*>(unit);
      // The cast of a null unit yields null, so dead references are skipped here too.
      if (!unit || !unit->_IsOfficer || !officer || !officer->_IsGeneral) continue;
      setShown(_HpDmgBuffVisual, true);
      setText(_HpBuffText, "+60");
      setText(_DmgBuffText, "+20");
      setShown(_SingleGrenadeBuff, false);
      setShown(_DoubleGrenadeBuff, true);
      break;
    }
  }
  schedule("UpdateOfficerStatus", &BuildSlot::UpdateOfficerStatus, kOfficerRate);
}

void BuildSlot::UpdateSoldierGasMasks() {
  // Cancelling first keeps one pending run however often this is called from outside.
  cancelScheduled("UpdateSoldierGasMasks");
  schedule("UpdateSoldierGasMasks", &BuildSlot::UpdateSoldierGasMasks, kGasMaskRate);
  // The next run is already scheduled, so setting the flag later takes effect at the following
  // tick, within about a second.
  if (!_IsGasMaskedFlag) return;
  for (const auto& ref : _SoldierUnderFlag)
    if (auto* infantry = dynamic_cast<SoldierWW1_Soldier*>(ref.get())) infantry->EquipGasMask();
}

void BuildSlot::describe(eng::Binder<BuildSlot>& b) {
  using S = BuildSlot;
  b.base<eng::Component>()
      .field("_SpriteRenderer", &S::_SpriteRenderer)
      .field("_MassSpawnPoint", &S::_MassSpawnPoint)
      .field("_Type", &S::_Type)
      .field("_SoldierUnderFlag", &S::_SoldierUnderFlag)
      .field("_StartColor", &S::_StartColor)
      .field("_ActiveColor", &S::_ActiveColor)
      .field("_SpawnPointTriggerCollider", &S::_SpawnPointTriggerCollider)
      .field("_IsGasMaskedFlag", &S::_IsGasMaskedFlag)
      .field("_GasMaskEquippedOnFlagSign", &S::_GasMaskEquippedOnFlagSign)
      .field("_HpDmgBuffVisual", &S::_HpDmgBuffVisual)
      .field("_HpBuffText", &S::_HpBuffText)
      .field("_DmgBuffText", &S::_DmgBuffText)
      .field("_SingleGrenadeBuff", &S::_SingleGrenadeBuff)
      .field("_DoubleGrenadeBuff", &S::_DoubleGrenadeBuff)
      .method("CreateSoldier", &S::CreateSoldier)
      .method("UpdateBuildSlotCollider", &S::UpdateBuildSlotCollider)
      .method("UpdateOfficerStatus", &S::UpdateOfficerStatus)
      .method("UpdateSoldierGasMasks", &S::UpdateSoldierGasMasks);
}

}  // namespace game
