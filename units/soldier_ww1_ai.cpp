/*
 * Runs a computer-led unit each frame and handles the pointer on it. Outside building mode a frame
 * goes through command, enemy distance, behaviour and shooting; an open sandbox edit is closed in
 * every mode. A press sells the unit, starts a sandbox edit or begins a take-over, depending on
 * the game mode. A take-over is delayed: startTakeOver moves the camera and schedules
 * ChangeIntoSoldier, which tests the conditions again before it replaces the unit with a player's
 * body. Sandbox removals are recorded before the object is destroyed.
 */
#include "units/soldier_ww1_ai.hpp"

#include "core/build_slot.hpp"
#include "control/camera_controls.hpp"
#include "core/building_controller.hpp"
#include "core/game_controller.hpp"
#include "core/mode_manager.hpp"
#include "core/money_manager.hpp"
#include "core/ranks.hpp"
#include "core/scenes_controller.hpp"
#include "engine/content/binder.hpp"
#include "engine/input/input.hpp"
#include "engine/math/math.hpp"
#include "engine/runtime/runtime.hpp"
#include "engine/runtime/time.hpp"
#include "frontend/audio_manager.hpp"
#include "sandbox/sandbox_controller.hpp"
#include "sandbox/sandbox_history.hpp"
#include "sandbox/sandbox_history_record.hpp"
#include "sandbox/sandbox_item.hpp"
#include "units/soldier_ww1_fps.hpp"

namespace game {

namespace {

constexpr float kTapWindow = 0.6f;
constexpr float kDegToRad = 0.017453292f;
constexpr float kLiftSpeed = 25;

ModeManager* modeManager() {
  GameController* hub = GameController::_I.get();
  return hub ? hub->ModeManager() : nullptr;
}

SandboxController* sandboxController() {
  const GameController* hub = GameController::_I.get();
  return hub ? hub->SandboxController() : nullptr;
}

// A missing mode manager counts as not being in the sandbox.
bool inSandboxMode() {
  const ModeManager* modes = modeManager();
  return modes && modes->_GameMode == GlobalEnums::GameMode::Sandbox;
}

void setCameraControl(bool on) {
  const GameController* hub = GameController::_I.get();
  if (CameraControls* camera = hub ? hub->CameraControls() : nullptr) camera->_Control = on;
}

}  // namespace

// The base stores the path first, so it is in place when the command turns to Offense.
void SoldierWW1_AI::SetMyWay(std::shared_ptr<Way> pWay) {
  SoldierWW1::SetMyWay(std::move(pWay));
  _ActualCommand = GlobalEnums::Command::Offense;
}

void SoldierWW1_AI::ChangeIntoSoldier() {
  // A hand-over asked for just before the unit died would make a body without health and take the wreck
  // away; a falling plane keeps its component for a while after its death.
  if (!_IsAlive) return;
  ModeManager* modes = modeManager();
  // Checked when the delayed call fires, as the mode may have changed during the second since
  // startTakeOver.
  if (!modes || modes->_GameMode != GlobalEnums::GameMode::Strategy) return;
  if (_Faction != GlobalEnums::Faction::Ally) return;
  const Ranks* rank = _Rank.get();
  const SoldierWW1_FPS* bodyTemplate = rank ? rank->_TemplateForFPS.get() : nullptr;
  // The body takes over the unit's current health and damage, so wounds carry over: a unit at 20
  // of 50 is played on at 20. It must be made before the destroy below, since it reads this unit's
  // transform.
  if (bodyTemplate) modes->CreateFpsCharacter(*bodyTemplate, _Health, _Damage, transform(), nullptr);
  modes->ChangeToFps();
  eng::destroy(&object());
}

// Looks at the target only once per _EnemyTimeDelay. It can raise _IsShooting but never lowers it,
// so a target that moves out of range does not stop the fire here.
void SoldierWW1_AI::EnemyDistance() {
  _EnemyTimer += eng::Time::deltaTime();
  if (_EnemyTimer <= _EnemyTimeDelay) return;
  if (const SoldierWW1* target = _TargetEnemy.get()) {
    if (eng::math::distance(target->transform().position(), transform().position()) < _Range) _IsShooting = true;
  }
  _EnemyTimer = 0;
}

// The sale, the sandbox press and the take-over each require a different game mode.
void SoldierWW1_AI::OnDown() {
  // A unit already sold this frame stays on the field until the frame ends; it is not sold twice.
  if (!_UnitIsClickable || object().isDestroying()) return;
  GameController* hub = GameController::_I.get();
  ModeManager* modes = hub ? hub->ModeManager() : nullptr;
  BuildingController* builder = hub ? hub->BuildingController() : nullptr;
  if (modes && builder && modes->_GameMode == GlobalEnums::GameMode::Building &&
      _Faction == GlobalEnums::Faction::Ally && !modes->_Sandbox && !builder->_ActivBuild) {
    // No null test is needed for hub: modes and builder are non-null only when it exists.
    if (game::AudioManager* audio = hub->AudioManager()) audio->CreateDeleteSoldierSound();
    if (game::MoneyManager* money = hub->MoneyManager())
      if (const Ranks* rank = _Rank.get()) money->IncreaseMoney(rank->_RecruitmentPrice);
    // Field guns carry _IsTank too, so they also give their slot back: it is shown again and
    // returned to the builder's list for another purchase.
    if ((_IsTank || _IsPlane) && _BuildSlot) {
      BuildSlot* slot = _BuildSlot.get();
      slot->object().setActive(true);
      builder->_BuildSlots.emplace_back(slot);
    }
    eng::destroy(&object());
  }
  if (modes && modes->_GameMode == GlobalEnums::GameMode::Sandbox) sandboxPress();
  // Presses in the first 0.1 s of the game timer are ignored.
  if (modes && hub && modes->_GameMode == GlobalEnums::GameMode::Strategy && _Faction == GlobalEnums::Faction::Ally &&
      _IsAlive && hub->_GameStartedTimer > 0.1f)
    startTakeOver();
}

void SoldierWW1_AI::sandboxPress() {
  SandboxController* sandbox = sandboxController();
  if (!sandbox || object().isDestroying()) return;
  // Opens the tap window that OnRelease tests: a release 0.4 s after the press can delete the
  // unit, while one after 0.7 s comes too late.
  _CanBeDeleted = true;
  schedule("CanBeDeletedVariableReset", &SoldierWW1_AI::CanBeDeletedVariableReset, kTapWindow);
  const GlobalEnums::EditMode tool = sandbox->_ActualEditMode;
  // Only the first press of an edit makes a record, so a further press before the edit closes
  // cannot overwrite the starting placement.
  if (!_BeingSandboxEdited) {
    _BeingSandboxEdited = true;
    if (tool != GlobalEnums::EditMode::None) {
      // The camera is held still while a tool is in use, and closeSandboxEdit gives it back on
      // release.
      setCameraControl(false);
      _RotateSandboxHistoryRecord = std::make_shared<SandboxHistoryRecord>(
          _Id, &object(), indexInCatalogue(sandbox->_ListOfSandboxItem, _ThisItem.get()), &transform(),
          &transform(), false, false, _Faction, "");
    }
  }
  const eng::Transform& t = transform();
  if (tool == GlobalEnums::EditMode::Copy) {
    sandbox->PressCreateSandboxItem(_ThisItem, t.position(), t.rotation(), t.localScale(), t.localScale(), _Faction,
                                    "");
  } else if (tool == GlobalEnums::EditMode::Move) {
    // The unit is carried by a ghost of its entry; the ghost's drop makes it again under the same id.
    recordRemoval();
    // Runs after recordRemoval, which has set the history's _ActualId to this unit's id.
    sandbox->PressCreateSandboxItem(_ThisItem, t.position(), t.rotation(), t.localScale(), t.localScale(), _Faction,
                                    "");
    // The flag and the record are dropped so that closeSandboxEdit does not also log an edit for a
    // unit that is going away.
    _BeingSandboxEdited = false;
    _RotateSandboxHistoryRecord.reset();
    eng::destroy(&object());
  }
}

// Call it while the unit still exists, because it reads the unit's transform and id. Without a
// history it does nothing, and the caller's removal goes ahead unrecorded.
void SoldierWW1_AI::recordRemoval() {
  const SandboxController* sandbox = sandboxController();
  SandboxHistory* history = sandbox ? sandbox->_SandboxHistory.get() : nullptr;
  if (!history) return;
  // A new step makes the undone ones invalid, so they go before the record is added.
  history->ClearRedo();
  history->_SandboxHistoryRecords.push_back(std::make_shared<SandboxHistoryRecord>(
      _Id, nullptr, indexInCatalogue(sandbox->_ListOfSandboxItem, _ThisItem.get()), &transform(), nullptr, false,
      true, _Faction, ""));
  history->_ActualId = _Id;
  history->UpdateButtons();
}

void SoldierWW1_AI::Dragging() {
  const SandboxController* sandbox = sandboxController();
  if (!sandbox || !inSandboxMode()) return;
  const eng::Input& in = eng::Input::get();
  if (sandbox->_ActualEditMode == GlobalEnums::EditMode::Rotate) {
    // Degrees are turned into radians, and the sign is reversed against the mouse: an axis value
    // of 1 with _RotSpeed 10 turns the unit by -10 degrees, about -0.175 rad.
    transform().rotate(eng::math::kUp, -(in.axis("Mouse X") * _RotSpeed * kDegToRad), eng::Space::Self);
  } else if (sandbox->_ActualEditMode == GlobalEnums::EditMode::UpDown) {
    // An axis value of 2 in a 0.02 s frame lifts the unit by 2 * 25 * 0.02 = 1 unit.
    transform().setPosition(transform().position() +
                            eng::Vec3(0, in.axis("Mouse Y") * kLiftSpeed * eng::Time::deltaTime(), 0));
  }
}

// Deletes on a quick tap. The isDestroying test matters after a press with the Move tool, which
// has already recorded the removal and destroyed the unit; without it the release could record a
// second one.
void SoldierWW1_AI::OnRelease() {
  const SandboxController* sandbox = sandboxController();
  // Only the delete tool deletes: in build mode a quick tap is just a tap.
  if (!sandbox || !inSandboxMode() || !_CanBeDeleted || sandbox->_ActivBuild || object().isDestroying()) return;
  if (const GameController* hub = GameController::_I.get())
    if (game::AudioManager* audio = hub->AudioManager()) audio->CreateDeleteSoldierSound();
  recordRemoval();
  eng::destroy(&object());
}

// Polled each frame instead of waiting for OnRelease, so the edit also ends when the button comes
// up away from the unit.
void SoldierWW1_AI::closeSandboxEdit() {
  if (!_BeingSandboxEdited || !eng::Input::get().mouseButtonUp(0)) return;
  _BeingSandboxEdited = false;
  setCameraControl(true);
  // A press without a tool opens an edit but makes no record, so there may be nothing to log.
  if (_RotateSandboxHistoryRecord) {
    const SandboxController* sandbox = sandboxController();
    CloseEditRecord(_RotateSandboxHistoryRecord, transform(), sandbox ? sandbox->_SandboxHistory.get() : nullptr);
  }
}

// Begins the same take-over as a press, but without the clickable test or the 0.1 s wait.
void SoldierWW1_AI::SetStartingFpsUnit() {
  const ModeManager* modes = modeManager();
  if (modes && modes->_GameMode == GlobalEnums::GameMode::Strategy && _Faction == GlobalEnums::Faction::Ally &&
      _IsAlive)
    startTakeOver();
}

// Does not test the game mode; ChangeIntoSoldier does so when it fires, and outside strategy mode
// the unit stays as it is.
void SoldierWW1_AI::Fade() {
  if (_Faction == GlobalEnums::Faction::Ally && _IsAlive) startTakeOver();
}

// The unit stays in the battle for the second the camera has to reach it and can die meanwhile,
// which is why ChangeIntoSoldier starts with the alive test.
void SoldierWW1_AI::startTakeOver() {
  GameController* hub = GameController::_I.get();
  if (game::ScenesController* flow = hub ? hub->ScenesController() : nullptr) flow->_CycleFinished = false;
  if (game::CameraControls* camera = hub ? hub->CameraControls() : nullptr) camera->SetSoldierTarget(transform());
  schedule("ChangeIntoSoldier", &SoldierWW1_AI::ChangeIntoSoldier, 1.0f);
}

void SoldierWW1_AI::onFrame() {
  ModeManager* modes = modeManager();
  // With no mode manager the unit still fights.
  if (!modes || modes->_GameMode != GlobalEnums::GameMode::Building) {
    SetStartCommand();
    // Precedes behaviour and shooting, so a flag raised here is already set for both in the same
    // frame.
    EnemyDistance();
    UpdateBehavior();
    UpdateShooting();
  }
  closeSandboxEdit();
}

void SoldierWW1_AI::describe(eng::Binder<SoldierWW1_AI>& b) {
  using S = SoldierWW1_AI;
  // The base brings in the fields of SoldierWW1. The open edit record is left out of the binding,
  // as it lives only from press to release.
  b.base<SoldierWW1>()
      .field("_ActualCommand", &S::_ActualCommand)
      .field("_StartComand", &S::_StartComand)
      .field("_IsStartComand", &S::_IsStartComand)
      .field("_NearestEnemyDistance", &S::_NearestEnemyDistance)
      .field("_NearestEnemySoldier", &S::_NearestEnemySoldier)
      .field("_TargetEnemy", &S::_TargetEnemy)
      .field("_EnemyTimer", &S::_EnemyTimer)
      .field("_EnemyTimeDelay", &S::_EnemyTimeDelay)
      .field("_IsCommandBlocked", &S::_IsCommandBlocked)
      .field("_IsShooting", &S::_IsShooting)
      .field("_ShootTimer", &S::_ShootTimer)
      .field("_ShotDelay", &S::_ShotDelay)
      .field("_ShootingTransform", &S::_ShootingTransform)
      .field("_ShootingLayerMask", &S::_ShootingLayerMask)
      .field("_BeingSandboxEdited", &S::_BeingSandboxEdited)
      .field("_RotSpeed", &S::_RotSpeed)
      .field("_CanBeDeleted", &S::_CanBeDeleted)
      .method("ChangeIntoSoldier", &S::ChangeIntoSoldier)
      .method("CanBeDeletedVariableReset", &S::CanBeDeletedVariableReset)
      .method("OnDown", &S::OnDown)
      .method("Dragging", &S::Dragging)
      .method("OnRelease", &S::OnRelease)
      .method("SetStartingFpsUnit", &S::SetStartingFpsUnit)
      .method("Fade", &S::Fade);
}

}  // namespace game
