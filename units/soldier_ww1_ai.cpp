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
#include "engine/math/math.hpp"
#include "engine/runtime/runtime.hpp"
#include "engine/runtime/time.hpp"
#include "frontend/audio_manager.hpp"
#include "units/soldier_ww1_fps.hpp"

namespace game {

namespace {

ModeManager* modeManager() {
  GameController* hub = GameController::_I.get();
  return hub ? hub->ModeManager() : nullptr;
}

}  // namespace

void SoldierWW1_AI::SetMyWay(std::shared_ptr<Way> pWay) {
  SoldierWW1::SetMyWay(std::move(pWay));
  _ActualCommand = GlobalEnums::Command::Offense;
}

void SoldierWW1_AI::ChangeIntoSoldier() {
  // A hand-over asked for just before the unit died would make a body without health and take the wreck
  // away; a falling plane keeps its component for a while after its death.
  if (!_IsAlive) return;
  ModeManager* modes = modeManager();
  if (!modes || modes->_GameMode != GlobalEnums::GameMode::Strategy) return;
  if (_Faction != GlobalEnums::Faction::Ally) return;
  const Ranks* rank = _Rank.get();
  const SoldierWW1_FPS* bodyTemplate = rank ? rank->_TemplateForFPS.get() : nullptr;
  if (bodyTemplate) modes->CreateFpsCharacter(*bodyTemplate, _Health, _Damage, transform(), nullptr);
  modes->ChangeToFps();
  eng::destroy(&object());
}

void SoldierWW1_AI::EnemyDistance() {
  _EnemyTimer += eng::Time::deltaTime();
  if (_EnemyTimer <= _EnemyTimeDelay) return;
  if (const SoldierWW1* target = _TargetEnemy.get()) {
    if (eng::math::distance(target->transform().position(), transform().position()) < _Range) _IsShooting = true;
  }
  _EnemyTimer = 0;
}

void SoldierWW1_AI::OnDown() {
  // A unit already sold this frame stays on the field until the frame ends; it is not sold twice.
  if (!_UnitIsClickable || object().isDestroying()) return;
  GameController* hub = GameController::_I.get();
  ModeManager* modes = hub ? hub->ModeManager() : nullptr;
  BuildingController* builder = hub ? hub->BuildingController() : nullptr;
  if (modes && builder && modes->_GameMode == GlobalEnums::GameMode::Building &&
      _Faction == GlobalEnums::Faction::Ally && !modes->_Sandbox && !builder->_ActivBuild) {
    if (game::AudioManager* audio = hub->AudioManager()) audio->CreateDeleteSoldierSound();
    if (game::MoneyManager* money = hub->MoneyManager())
      if (const Ranks* rank = _Rank.get()) money->IncreaseMoney(rank->_RecruitmentPrice);
    if ((_IsTank || _IsPlane) && _BuildSlot) {
      BuildSlot* slot = _BuildSlot.get();
      slot->object().setActive(true);
      builder->_BuildSlots.emplace_back(slot);
    }
    eng::destroy(&object());
  }
  if (modes && hub && modes->_GameMode == GlobalEnums::GameMode::Strategy && _Faction == GlobalEnums::Faction::Ally &&
      _IsAlive && hub->_GameStartedTimer > 0.1f)
    startTakeOver();
}

void SoldierWW1_AI::SetStartingFpsUnit() {
  const ModeManager* modes = modeManager();
  if (modes && modes->_GameMode == GlobalEnums::GameMode::Strategy && _Faction == GlobalEnums::Faction::Ally &&
      _IsAlive)
    startTakeOver();
}

void SoldierWW1_AI::Fade() {
  if (_Faction == GlobalEnums::Faction::Ally && _IsAlive) startTakeOver();
}

void SoldierWW1_AI::startTakeOver() {
  GameController* hub = GameController::_I.get();
  if (game::ScenesController* flow = hub ? hub->ScenesController() : nullptr) flow->_CycleFinished = false;
  if (game::CameraControls* camera = hub ? hub->CameraControls() : nullptr) camera->SetSoldierTarget(transform());
  schedule("ChangeIntoSoldier", &SoldierWW1_AI::ChangeIntoSoldier, 1.0f);
}

void SoldierWW1_AI::onFrame() {
  ModeManager* modes = modeManager();
  if (modes && modes->_GameMode == GlobalEnums::GameMode::Building) return;
  SetStartCommand();
  EnemyDistance();
  UpdateBehavior();
  UpdateShooting();
}

void SoldierWW1_AI::describe(eng::Binder<SoldierWW1_AI>& b) {
  using S = SoldierWW1_AI;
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
