/*
 * Turns a press on a slot button into an immediate pop sound, when the active unit type can be
 * paid for, and a detail panel after a long enough hold. onPointerDown raises a flag, onFrame adds
 * up frame time while it is up, and Reset, run on release, clears flag and timer so that the next
 * hold counts from zero.
 */
#include "core/long_click_button.hpp"

#include "core/building_controller.hpp"
#include "core/game_controller.hpp"
#include "core/info_controller.hpp"
#include "core/money_manager.hpp"
#include "core/ranks.hpp"
#include "core/tutorial_controller.hpp"
#include "engine/content/binder.hpp"
#include "engine/runtime/time.hpp"
#include "frontend/audio_manager.hpp"

namespace game {

void LongClickButton::onPointerDown(const eng::PointerEvent&) {
  const GameController* hub = GameController::_I.get();
  const BuildingController* controller = hub ? hub->BuildingController() : nullptr;
  if (!controller) controller = BuildingController::Instance.get();
  const MoneyManager* money = hub ? hub->MoneyManager() : nullptr;
  const Ranks* active = controller ? controller->_ActivRank.get() : nullptr;
  // money is set only when hub is, so hub needs no check of its own before the sound.
  if (active && money && controller->_ActivBuild && money->GetMoney() >= active->_RecruitmentPrice)
    if (game::AudioManager* audio = hub->AudioManager()) AudioManager::CreateSoundAt(audio->_Pop, transform());
  _PointerDown = true;
}

void LongClickButton::onPointerUp(const eng::PointerEvent&) { Reset(); }

void LongClickButton::Reset() {
  _PointerDown = false;
  _PointerDownTimer = 0;
}

void LongClickButton::onFrame() {
  if (!_PointerDown) return;
  _PointerDownTimer += eng::Time::deltaTime();
  if (_PointerDownTimer < _RequiredHoldTime) return;
  const GameController* hub = GameController::_I.get();
  if (!hub) return;
  // The panel shows the button's own _Ranks, not the active type priced on the press; the tutorial
  // is told even without a panel.
  if (InfoController* info = hub->InfoController(); info && _Ranks) info->LightBoxView(*_Ranks);
  if (TutorialController* tutorial = hub->TutorialController()) tutorial->CheckTutorialIndex(4);
}

void LongClickButton::describe(eng::Binder<LongClickButton>& b) {
  using L = LongClickButton;
  b.base<eng::Component>()
      .field("_PointerDown", &L::_PointerDown)
      .field("_PointerDownTimer", &L::_PointerDownTimer)
      .field("_RequiredHoldTime", &L::_RequiredHoldTime)
      .field("_Ranks", &L::_Ranks)
      .method("Reset", &L::Reset);
}

}  // namespace game
