/*
 * Carries out the player's orders and rebuilds the list of plane hand-over buttons. An order
 * typically plays a click, records the command, sends it through the base class to the units, and
 * then informs the tutorial and the voiceover. A retreat also raises a short-lived flag and may
 * schedule an enemy attack. The outside services are reached through the game controller and are
 * skipped when absent.
 */
#include "core/battle_commands_ally.hpp"

#include <string>
#include <vector>

#include "core/click_sound.hpp"
#include "core/faction_controller.hpp"
#include "core/game_controller.hpp"
#include "control/switch_to_plane_control_button.hpp"
#include "core/tutorial_controller.hpp"
#include "core/voiceover_manager.hpp"
#include "engine/base/random.hpp"
#include "engine/content/binder.hpp"
#include "engine/content/instantiate.hpp"
#include "engine/runtime/runtime.hpp"
#include "engine/ui/ui_graphic.hpp"
#include "engine/ui/ui_rect.hpp"
#include "frontend/localization_text.hpp"
#include "units/soldier_ww1_plane.hpp"

namespace game {

using GlobalEnums::Command;

namespace {
constexpr float kShortCommandTime = 1.0f;
constexpr float kPlaneButtonScale = 0.95f;
constexpr float kPlaneButtonSpacing = 70;  // slide units from one hand-over button to the next
// One draw in ten (0..9) of this value starts the opposing side's counter-attack.
constexpr int kCounterAttackDraw = 8;
// Both ends are included in the draw, so the delay is a whole number of seconds from 8 to 39.
constexpr int kCounterAttackMinDelay = 8;
constexpr int kCounterAttackMaxDelay = 39;

// Stays silent when there is no game controller or it has no voiceover manager.
void orderLine(CommandType line) {
  GameController* hub = GameController::_I.get();
  if (VoiceoverManager* voice = hub ? hub->_VoiceoverManager.get() : nullptr) voice->PlayVoiceoverByCommandType(line);
}
}  // namespace

// Until this has run with a game controller present, _FactionController keeps its earlier value;
// while that is null, orders change _ActualCommand but reach no units.
void BattleCommands_Ally::onStart() {
  if (GameController* hub = GameController::_I.get()) _FactionController = hub->_Ally;
}

void BattleCommands_Ally::tutorialStep(int step) const {
  GameController* hub = GameController::_I.get();
  if (game::TutorialController* tutorial = hub ? hub->TutorialController() : nullptr)
    tutorial->CheckTutorialIndex(step);
}

// Plays no click itself, so a call scheduled by SetCommandOffensiveAfterTime gives the order
// without a button sound. The click belongs to the user event below.
void BattleCommands_Ally::SetCommandOffensive() {
  _ActualCommand = Command::Offense;
  SetCommandsAll(Command::Offense);
  tutorialStep(9);
  orderLine(CommandType::Attack);
}

void BattleCommands_Ally::SetCommandOffensiveUserEvent() {
  PlayClickSound(*this);
  tutorialStep(9);
  SetCommandOffensive();
}

void BattleCommands_Ally::SetCommandHoldPosition() {
  PlayClickSound(*this);
  _ActualCommand = Command::HoldPosition;
  SetCommandsAll(Command::HoldPosition);
  tutorialStep(10);
  orderLine(CommandType::Stop);
}

void BattleCommands_Ally::SetCommandDefensive() {
  // Raised before the units are commanded, so anything SetCommand runs already sees the short
  // command as active.
  ShortCommand();
  PlayClickSound(*this);
  _ActualCommand = Command::Defense;
  SetCommandsAll(Command::Defense);
  orderLine(CommandType::Retreat);
  eng::Random& random = eng::Random::shared();
  // The ten values 0 to 9 include 8 once, hence a chance of one in ten. The delay is drawn only on
  // a hit.
  if (random.rangeIncl(0, 9) == kCounterAttackDraw) {
    const int delay = random.rangeIncl(kCounterAttackMinDelay, kCounterAttackMaxDelay);
    // Uses the base reaction, which puts the opposing side on Offense when the delay ends.
    schedule("ReactionToDefensive", &BattleCommands::ReactionToDefensive, static_cast<float>(delay));
  }
}

void BattleCommands_Ally::SetCommandDefensiveUserEvent() {
  PlayClickSound(*this);
  tutorialStep(9);
  SetCommandDefensive();
}

void BattleCommands_Ally::SetCommandTakeCover() {
  PlayClickSound(*this);
  _ActualCommand = Command::TakeCover;
  SetCommandsAll(Command::TakeCover);
  tutorialStep(8);
  orderLine(CommandType::TakeCover);
}

// Unlike the take-cover order, this one has no tutorial step and no voice line.
void BattleCommands_Ally::SetCommandFindCoverTowardsEnemy() {
  PlayClickSound(*this);
  _ActualCommand = Command::FindCoverTowardsEnemy;
  SetCommandsAll(Command::FindCoverTowardsEnemy);
}

void BattleCommands_Ally::ShortCommand() {
  _IsShortCommandActive = true;
  schedule("ShortCommandEnd", &BattleCommands_Ally::ShortCommandEnd, kShortCommandTime);
}

void BattleCommands_Ally::ShortCommandEnd() { _IsShortCommandActive = false; }

// Works in two stages: it removes the old buttons and restarts the numbering, then walks the
// side's units and makes one button per plane. Calling it again replaces the set instead of adding
// to it.
void BattleCommands_Ally::CreatePlanesSlide() {
  if (!_ListOfSwitchToPlaneButton.empty()) {
    _PlaneCount = 1;
    // Destroys the button's whole object, as removing just the component would leave its visuals
    // on the panel.
    for (const eng::Ref<SwitchToPlaneControlButton>& button : _ListOfSwitchToPlaneButton)
      if (SwitchToPlaneControlButton* b = button.get()) runtime().destroy(&b->object());
    // Emptied right away, because the list's size sets the position of each new button below.
    _ListOfSwitchToPlaneButton.clear();
  }

  GameController* hub = GameController::_I.get();
  FactionController* side = hub ? hub->Ally() : nullptr;
  const SwitchToPlaneControlButton* buttonTemplate = _SwitchToPlaneControlButtonTemplate.get();
  eng::Object* slide = _Slide.get();
  bool made = false;
  // Without a side or a template no button is made, and the panel is hidden at the end.
  if (side && buttonTemplate) {
    const std::string word = _PlaneLocalizationWord ? _PlaneLocalizationWord->GetLocalizedWord() : std::string();
    // Making a button runs its creation callbacks; walking a copy keeps the loop safe should one of them
    // change the list.
    const std::vector<eng::Ref<SoldierWW1>> units = side->_FactionSoldiersWW1;
    for (const eng::Ref<SoldierWW1>& ref : units) {
      // The cast yields null both for other unit types and for references that are already empty.
      auto* plane = dynamic_cast<SoldierWW1_Plane*>(ref.get());
      // Planes destroyed in this same frame are still listed until their own turn to leave comes.
      if (!plane || plane->object().isDestroying()) continue;
      // The panel is shown as soon as a plane is found, since an earlier rebuild may have hidden
      // it.
      if (slide && !slide->activeSelf()) slide->setActive(true);
      SwitchToPlaneControlButton* button = eng::instantiate(*buttonTemplate, _Viewport.get());
      if (!button) continue;
      // The list still holds only the earlier buttons at this point, so its size is the new one's
      // index: the third button finds size 2 and sits 140 units below the template's place.
      button->transform().setLocalScale({kPlaneButtonScale, kPlaneButtonScale, kPlaneButtonScale});
      // One under the other down the slide, in the order of the side's list.
      if (eng::UiRect* rect = button->getComponent<eng::UiRect>())
        rect->setAnchoredPosition(rect->anchoredPosition() -
                                  eng::Vec2(0, kPlaneButtonSpacing * static_cast<float>(_ListOfSwitchToPlaneButton.size())));
      button->_Plane = plane;
      // With the word "Plane" the first label reads "Plane 1"; without a localization component
      // only the space and number remain.
      if (eng::UiText* text = button->_Text.get()) text->text = word + " " + std::to_string(_PlaneCount);
      ++_PlaneCount;
      // Added after placing, or every button would move down by one more step. Count and list grow
      // together, which keeps _PlaneCount one above the list's size.
      _ListOfSwitchToPlaneButton.emplace_back(button);
      made = true;
    }
  }
  if (!made && slide) slide->setActive(false);
}

void BattleCommands_Ally::describe(eng::Binder<BattleCommands_Ally>& b) {
  using B = BattleCommands_Ally;
  // Binding BattleCommands as the base brings in its fields and methods, including those scheduled
  // from here by name.
  b.base<BattleCommands>()
      .field("_SwitchToPlaneControlButtonTemplate", &B::_SwitchToPlaneControlButtonTemplate)
      .field("_Slide", &B::_Slide)
      .field("_Viewport", &B::_Viewport)
      .field("_ListOfSwitchToPlaneButton", &B::_ListOfSwitchToPlaneButton)
      .field("_PlaneLocalizationWord", &B::_PlaneLocalizationWord)
      .field("_PlaneCount", &B::_PlaneCount)
      .method("SetCommandOffensiveUserEvent", &B::SetCommandOffensiveUserEvent)
      .method("SetCommandHoldPosition", &B::SetCommandHoldPosition)
      .method("SetCommandDefensive", &B::SetCommandDefensive)
      .method("SetCommandDefensiveUserEvent", &B::SetCommandDefensiveUserEvent)
      .method("SetCommandTakeCover", &B::SetCommandTakeCover)
      .method("SetCommandFindCoverTowardsEnemy", &B::SetCommandFindCoverTowardsEnemy)
      .method("ShortCommand", &B::ShortCommand)
      .method("ShortCommandEnd", &B::ShortCommandEnd)
      .method("CreatePlanesSlide", &B::CreatePlanesSlide);
}

}  // namespace game
