// SandboxController's toolbar, its small dialogs (sign text, trench tabs, enemy start command), the sandbox
// advert pacing and the clean-up after a load.
#include <string>

#include "core/game_controller.hpp"
#include "core/saved_values.hpp"
#include "engine/base/log.hpp"
#include "engine/runtime/time.hpp"
#include "engine/ui/ui_graphic.hpp"
#include "frontend/ad_manager.hpp"
#include "frontend/audio_manager.hpp"
#include "frontend/localization_text.hpp"
#include "sandbox/item.hpp"
#include "sandbox/player_cover_points_manager.hpp"
#include "sandbox/sandbox_controller.hpp"
#include "sandbox/sandbox_history.hpp"
#include "sandbox/sandbox_history_record.hpp"
#include "sandbox/sign_text_controller.hpp"
#include "terrain/roads/road_waypoint_visibility_manager.hpp"

namespace game {

namespace {

// Compared with SavedValues::_SandboxAdTimer, which advertTick raises by one per counted second:
// 259 is still too early, 260 is due.
constexpr int kAdvertDueSeconds = 260;        // counted game seconds between two sandbox interstitials
constexpr float kNextInterstitialLoad = 200;  // seconds after a sandbox advert until the next one is loaded
constexpr int kHighlightDelete = 0;
constexpr int kHighlightEditPanel = 1;

void setShown(const eng::Ref<eng::Object>& o, bool shown) {
  if (eng::Object* object = o.get()) object->setActive(shown);
}

// Reads the object's own switch, not activeInHierarchy, so a bar that is on under a hidden parent
// still counts as shown.
bool shown(const eng::Ref<eng::Object>& o) {
  const eng::Object* object = o.get();
  return object && object->activeSelf();
}

// Bounds-checked lookup: an index past the end and an unset entry both give null, so callers need
// one test and lists may be shorter than expected.
template <class T>
T* at(const std::vector<eng::Ref<T>>& list, size_t i) {
  return i < list.size() ? list[i].get() : nullptr;
}

}  // namespace

// --- Toolbar ---------------------------------------------------------------------------------------------

void SandboxController::DeleteSandboxItem() {
  // _ActivBuild false stands for delete mode, so this method is a toggle and its first branch is
  // the one that turns deleting on.
  if (_ActivBuild) {
    _ActivBuild = false;
    // Called only while the buttons are shown, so EditMode takes its closing branch. With the
    // buttons hidden it would open them, find _ActivBuild false and call back here, which would
    // set _ActivBuild to true again.
    if (shown(_EditModeButtons)) EditMode();
    ResetHighlihtImages();
    showHighlight(kHighlightDelete, true);
  } else {
    _ActivBuild = true;
    showHighlight(kHighlightDelete, false);
  }
  // The click sounds for both directions, and also when EditMode calls this method to leave delete
  // mode.
  const GameController* hub = GameController::_I.get();
  if (const AudioManager* audio = hub ? hub->AudioManager() : nullptr)
    AudioManager::CreateSoundAt(audio->_Click, transform());
}

void SandboxController::EditMode() {
  // The toggle goes by whether the buttons are shown, not by _ActualEditMode. Opening leaves the
  // mode alone until SetEditMode picks one; closing sets it to None.
  if (shown(_EditModeButtons)) {
    setShown(_EditModeButtons, false);
    _ActualEditMode = GlobalEnums::EditMode::None;
    showHighlight(kHighlightEditPanel, false);
    ResetHighlihtImages();
    return;
  }
  setShown(_EditModeButtons, true);
  showHighlight(kHighlightEditPanel, true);
  // Delete mode is on here, so the toggle turns it off and editing and deleting do not overlap.
  if (!_ActivBuild) DeleteSandboxItem();
}

void SandboxController::SetEditMode(int editMode) {
  // Both axis bars go off first, so only the new mode's bar can end up shown, and a mode without a
  // bar leaves none.
  setShown(_MovingAxesPopupBar, false);
  setShown(_RotateAxesPopupBar, false);
  const auto mode = static_cast<GlobalEnums::EditMode>(editMode);
  if (mode == GlobalEnums::EditMode::Rotate) {
    setShown(_RotateAxesPopupBar, true);
    UpdateRotationAxesBar();
  } else if (mode == GlobalEnums::EditMode::Move) {
    setShown(_MovingAxesPopupBar, true);
    UpdateEditingAxesBar();
  }
  // Set directly and not through DeleteSandboxItem, so delete mode ends without that method's
  // click sound.
  _ActivBuild = true;
  _ActualEditMode = mode;
  ResetHighlihtImages();
}

void SandboxController::ResetEditFunctions() {
  // Assigns fixed values where the toggles above flip them, so it ends in the same state whatever
  // was active before.
  _ActivBuild = true;
  setShown(_EditModeButtons, false);
  _ActualEditMode = GlobalEnums::EditMode::None;
  showHighlight(kHighlightEditPanel, false);
  ResetHighlihtImages();
}

void SandboxController::ChangeEditingX() {
  _EditingX = !_EditingX;
  UpdateEditingAxesBar();
}

void SandboxController::ChangeEditingY() {
  _EditingY = !_EditingY;
  UpdateEditingAxesBar();
}

void SandboxController::ChangeEditingZ() {
  _EditingZ = !_EditingZ;
  UpdateEditingAxesBar();
}

void SandboxController::UpdateEditingAxesBar() {
  // Each flag shows twice: as dot sprite 1 when the axis is on or 0 when off, and as a lock
  // visible only while it is off. With X and Z on and Y off the dots get sprites 1, 0, 1 and only
  // the second lock shows.
  const bool on[3] = {_EditingX, _EditingY, _EditingZ};
  for (size_t axis = 0; axis < 3; ++axis) {
    const size_t sprite = on[axis] ? 1 : 0;
    if (eng::UiImage* dot = at(_EditingDots, axis); dot && sprite < _EditingDotsSprites.size())
      dot->sprite = _EditingDotsSprites[sprite];
    if (eng::Object* lock = at(_EditingLocks, axis)) lock->setActive(!on[axis]);
  }
}

void SandboxController::ChangeEditingRotationAxis(int pRotationAxis) {
  _EditingRotationAxis = pRotationAxis;
  UpdateRotationAxesBar();
}

void SandboxController::UpdateRotationAxesBar() {
  for (size_t k = 0; k < _EditingRotationDots.size(); ++k) {
    // Only one rotation axis is chosen at a time, unlike the three independent move flags. With
    // axis 1 and three dots the sprites become 0, 1, 0.
    const size_t sprite = static_cast<int>(k) == _EditingRotationAxis ? 1 : 0;
    if (eng::UiImage* dot = _EditingRotationDots[k].get(); dot && sprite < _EditingDotsSprites.size())
      dot->sprite = _EditingDotsSprites[sprite];
  }
  for (const eng::Ref<eng::Object>& highlight : _RotationAxesButtonHighlights) setShown(highlight, false);
  // The loop above cleared all highlights, so a negative axis, or one past the list that at()
  // turns into null, leaves none lit.
  if (_EditingRotationAxis >= 0)
    if (eng::Object* highlight = at(_RotationAxesButtonHighlights, static_cast<size_t>(_EditingRotationAxis)))
      highlight->setActive(true);
}

void SandboxController::ChangeUsingLocalRotation() {
  SavedValues::_EditingUsingLocalRotation = !SavedValues::_EditingUsingLocalRotation;
}

// --- Sign text popup -------------------------------------------------------------------------------------

void SandboxController::StartEditingSignTextAfterDrop() { _StartEditingSignTextAfterDrop = true; }

void SandboxController::RequestFillText(SignTextController* _SignTextController, bool pCreateScenarioTextMenu) {
  // Answers only a request made through StartEditingSignTextAfterDrop and uses it up below, so one
  // request opens one popup and further calls pass without effect.
  if (!_StartEditingSignTextAfterDrop) return;
  setShown(pCreateScenarioTextMenu ? _CreateScenarioTextMenu : _CreateSignMenu, true);
  _ActualSignTextController = _SignTextController;
  _StartEditingSignTextAfterDrop = false;
}

// Has to run before ConfirmFilledSignText, which takes the text from this widget and changes no
// item while it is unset.
void SandboxController::SetSignFillingText(eng::UiText* text) { _SignFillingText = text; }

void SandboxController::ConfirmFilledSignText() {
  SignTextController* sign = _ActualSignTextController.get();
  const eng::UiText* widget = _SignFillingText.get();
  Item* item = sign ? sign->_MyItem.get() : nullptr;
  // Cleared on every path, even when the confirm is given up below, so a second confirm has no
  // sign left to write to.
  _ActualSignTextController = nullptr;
  // The popup's button confirms; the popup closes with it.
  setShown(_CreateSignMenu, false);
  setShown(_CreateScenarioTextMenu, false);
  if (!item || !widget) return;
  item->_CheckpointText = widget->text;
  sign->UpdateText();
  // The text belongs in the sign's own creation step. When another object's step is newest (the popup
  // came up for a sign that undo re-created), that step keeps its own text.
  SandboxHistory* history = _SandboxHistory.get();
  // The item and its sign already carry the text by now; without a step only the copy in the
  // history is skipped.
  if (!history || history->_SandboxHistoryRecords.empty()) return;
  SandboxHistoryRecord* newest = history->_SandboxHistoryRecords.back().get();
  if (newest && newest->_Id == item->_Id) newest->_CheckpointText = widget->text;
}

// --- Trench tabs and the enemy's start command -----------------------------------------------------------

void SandboxController::OpenTrenchTab() {
  // Entry 1 is the flipped tab, entry 0 the other. This opens the current one and closes nothing;
  // the swap is left to TrenchTabPressInvert.
  if (eng::Object* tab = at(_TrenchUiTabs, _TrenchFlipped ? 1 : 0)) tab->setActive(true);
}

void SandboxController::TrenchTabPressInvert() {
  _TrenchFlipped = !_TrenchFlipped;
  if (eng::Object* tab = at(_TrenchUiTabs, _TrenchFlipped ? 1 : 0)) tab->setActive(true);
  if (eng::Object* tab = at(_TrenchUiTabs, _TrenchFlipped ? 0 : 1)) tab->setActive(false);
}

void SandboxController::ChangeEnemyAILogicLevel() {
  SavedValues::_EnemyAIstartCommand += 1;
  // The command alternates between 0 and 1. A loaded value above that, such as 4, becomes 5 and
  // then 0, so one press brings it back into range.
  if (SavedValues::_EnemyAIstartCommand > 1) SavedValues::_EnemyAIstartCommand = 0;
  UpdateEnemyAiLogicText();
}

void SandboxController::UpdateEnemyAiLogicText() {
  eng::UiText* label = _EnemyAiLevelText.get();
  if (!label) return;
  // The command comes from a save's index entry, downloaded maps included.
  const int command = SavedValues::_EnemyAIstartCommand;
  if (command < 0 || command >= static_cast<int>(_EnemyAiLocalizationTexts.size())) {
    eng::log::warn("SandboxController: no text for the enemy start command " + std::to_string(command) +
                   "; the label stays as it was");
    return;
  }
  if (const LocalizationText* word = _EnemyAiLocalizationTexts[static_cast<size_t>(command)].get())
    label->text = word->GetLocalizedWord();
}

// --- Adverts and the end of a load -----------------------------------------------------------------------

void SandboxController::advertTick() {
  // Frame times add up to a second before the saved timer rises by one. The counter then restarts
  // at 0 and drops the rest: three frames of 0.4 s make 1.2 s but count as one, so counted seconds
  // run a little longer than game seconds.
  _AdTimerCounter += eng::Time::deltaTime();
  if (_AdTimerCounter < 1) return;
  SavedValues::_SandboxAdTimer += 1;
  _AdTimerCounter = 0;
  // Cleared once a battle has ended: no advert over the end of the battle.
  const GameController* hub = GameController::_I.get();
  if (hub && hub->_CameraControll) ShowAd();
}

void SandboxController::ShowAd() {
  // A battle holds the advert back without resetting the timer, so an overdue one comes at the
  // next tick that passes both tests.
  if (_BattleStarted || SavedValues::_SandboxAdTimer < kAdvertDueSeconds) return;
  // Reset before the manager is looked up, so without an AdManager the next try is 260 counts away
  // and not one tick later.
  SavedValues::_SandboxAdTimer = 0;
  const GameController* hub = GameController::_I.get();
  AdManager* ads = hub ? hub->AdManager() : nullptr;
  if (!ads) return;
  // The load for the following advert is planned at 200 seconds while the advert is due after 260
  // counts, which leaves it about 60 seconds to arrive.
  ads->schedule("LoadInterstitialAd", &AdManager::LoadInterstitialAd, kNextInterstitialLoad);
  ads->DisplayInterstitialAd();
}

void SandboxController::HideEntitiesAfterLoad() {
  const GameController* hub = GameController::_I.get();
  // The two managers are looked up separately, so a missing one does not keep the other's markers
  // on screen.
  if (PlayerCoverPointsManager* markers = hub ? hub->_PlayerCoverPointsManager.get() : nullptr)
    markers->HideSpecialEntities();
  if (RoadWaypointVisibilityManager* roadPoints = RoadWaypointVisibilityManager::_I.get())
    roadPoints->SetWaypointsVisibility(false);
}

}  // namespace game
