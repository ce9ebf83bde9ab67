/*
 * Turns the chosen level record into the state of a running battle scene. onCreate publishes the
 * level number; onStart walks the records, destroys the objects of those not chosen and passes the
 * chosen one to applyLevel. That method pushes values into the camera, enemy commands, scene flow
 * and building controller, and keeps the look values in its own fields, which the weather manager
 * reads back during SetScene. LateStart finally hands over the money. The level name and the
 * weather travel through SavedValues, so they must be written before their readers run.
 */
#include "core/level_setup.hpp"

#include "core/battle_commands_enemy.hpp"
#include "core/build_slot.hpp"
#include "core/building_controller.hpp"
#include "control/camera_controls.hpp"
#include "core/faction_controller.hpp"
#include "core/game_controller.hpp"
#include "core/level_weather_manager.hpp"
#include "core/mode_manager.hpp"
#include "core/money_manager.hpp"
#include "core/saved_values.hpp"
#include "core/scenes_controller.hpp"
#include "engine/content/binder.hpp"
#include "engine/render/camera.hpp"
#include "engine/runtime/runtime.hpp"

namespace game {

namespace {
constexpr float kLateStartDelay = 0.2f;

void destroyAll(const std::vector<eng::Ref<eng::Object>>& objects) {
  for (const auto& ref : objects)
    if (eng::Object* o = ref.get()) eng::destroy(o);
}
void activateAll(const std::vector<eng::Ref<eng::Object>>& objects) {
  for (const auto& ref : objects)
    if (eng::Object* o = ref.get()) o->setActive(true);
}
// Faction 1 selects the German budget, camera pose and camera stops.
bool playsGermanSide() { return SavedValues::_Faction == 1; }
}  // namespace

// Stores the campaign level number, while the member also called _ActualLevelIndex gets the list
// position in applyLevel. A record at position 0 with number 7 gives 7 here and 0 there. Without a
// matching name the saved value stays.
void LevelSetup::onCreate() {
  for (const LevelConfiguration& level : _LevelConfigurations)
    if (level._NameOfLevel == SavedValues::_LevelToLoad) SavedValues::_ActualLevelIndex = level._NumberOfLevel;
}

void LevelSetup::onStart() {
  // A manager found in the scene replaces the assigned one; if none is found, the assigned
  // reference is kept.
  if (LevelWeatherManager* weather = runtime().findObjectOfType<LevelWeatherManager>()) _LevelWeatherManager = weather;
  // The test name goes into SavedValues because the loop below compares against that. Clearing it
  // makes this component force the level only once.
  if (_TestLoadLevel && !_LevelToSetupTest.empty()) {
    SavedValues::_LevelToLoad = _LevelToSetupTest;
    _LevelToSetupTest.clear();
  }
  const GameController* hub = GameController::_I.get();
  // Leaves before the loop and before scheduling, so a sandbox scene keeps its objects and
  // LateStart is not queued.
  if (hub && hub->SandboxController()) return;

  for (size_t i = 0; i < _LevelConfigurations.size(); ++i) {
    LevelConfiguration& level = _LevelConfigurations[i];
    if (level._NameOfLevel != SavedValues::_LevelToLoad) {
      destroyAll(level._ObjectToShow);
      destroyAll(level._ObjectToShowGerOverride);
    } else {
      applyLevel(i, level);
    }
  }
  schedule("LateStart", &LevelSetup::LateStart, kLateStartDelay);
}

void LevelSetup::applyLevel(size_t index, LevelConfiguration& level) {
  GameController* hub = GameController::_I.get();
  const bool german = playsGermanSide();

  // The fallback must come before the German values are copied over the plain ones. With a plain
  // left stop of -40 and a German one of 0, the German side gets -40; with a German one of -25 it
  // gets -25. The record itself is changed, so the camera code below needs to read only the plain
  // fields.
  if (level._LeftCameraLimitGERMAN == 0) level._LeftCameraLimitGERMAN = level._LeftCameraLimit;
  if (level._RightCameraLimitGERMAN == 0) level._RightCameraLimitGERMAN = level._RightCameraLimit;
  if (german) {
    level._LeftCameraLimit = level._LeftCameraLimitGERMAN;
    level._RightCameraLimit = level._RightCameraLimitGERMAN;
  }
  _NumberOfLevel = level._NumberOfLevel;
  _LevelMoneyBudget =
      (level._LevelMoneyBudgetGerOverride >= 1 && german) ? level._LevelMoneyBudgetGerOverride : level._LevelMoneyBudget;
  SavedValues::_ActualLevel3StarMaxDeaths = level._3starMaxDeaths;
  SavedValues::_ActualLevel2StarMaxDeaths = level._2starMaxDeaths;
  // Applied after the side override: a German budget of 400 on difficulty 2 becomes 350, on
  // difficulty 0 it becomes 450. Other difficulty values leave it alone.
  if (SavedValues::_Difficulty == 0)
    _LevelMoneyBudget += 50;
  else if (SavedValues::_Difficulty == 2)
    _LevelMoneyBudget -= 50;

  // The strategy camera's rig takes the level's start pose; the camera itself keeps its place on the rig.
  eng::Camera* camera = hub && hub->ModeManager() ? hub->ModeManager()->GetRtsCamera() : nullptr;
  const eng::Object* pose = (german && level._CameraPositionGerOverride) ? level._CameraPositionGerOverride.get()
                                                                        : level._CameraPosition.get();
  // A camera without a parent object is not moved, since the pose belongs to the rig.
  if (camera && pose)
    if (eng::Object* rig = camera->object().parent()) {
      rig->transform().setPosition(pose->transform().position());
      rig->transform().setEulerAngles(pose->transform().eulerAngles());
    }
  // Each stop is tested separately, so a level can replace one side and keep the other.
  if (CameraControls* controls = camera ? camera->getComponent<CameraControls>() : nullptr) {
    if (level._RightCameraLimit != 0) controls->_RightStop = level._RightCameraLimit;
    if (level._LeftCameraLimit != 0) controls->_LeftStop = level._LeftCameraLimit;
  }

  const FactionController* enemy = hub ? hub->Enemy() : nullptr;
  // The cast gives null when the enemy uses another command class, and the enemy settings are then
  // skipped.
  if (auto* commands = enemy ? dynamic_cast<BattleCommands_Enemy*>(enemy->BattleCommands()) : nullptr) {
    if (level._EnemyBattleComand) {
      commands->SetEnemyBattleCommand(level._EnemyBattleComand.get());
    } else if (level._TimeToEnemyAttack != 0) {
      commands->_TimeToEnemyAttack = level._TimeToEnemyAttack;
      commands->_EnemyComand = level._EnemyCommand;
    }
  }

  if (ScenesController* flow = hub ? hub->ScenesController() : nullptr) {
    flow->_EnemyLevel = 1;
    flow->_NextLevel = level._NextLevel;
    flow->_NextScene = level._NextScene;
  }
  if (hub) hub->_IsOppositeDirectionLevel = level._OppositeDirection;

  // Needs both a non-empty override list and a faction other than 0; otherwise the plain list is
  // shown. The list not used is destroyed, not just hidden.
  if (!level._ObjectToShowGerOverride.empty() && SavedValues::_Faction != 0) {
    activateAll(level._ObjectToShowGerOverride);
    destroyAll(level._ObjectToShow);
  } else {
    activateAll(level._ObjectToShow);
    destroyAll(level._ObjectToShowGerOverride);
  }

  // Without a game controller the building controller's own instance is used. Slots are appended,
  // so entries already in the list remain.
  if (BuildingController* build = hub ? hub->BuildingController() : BuildingController::Instance.get()) {
    // Slots under objects destroyed just now are still found until the frame ends; they are no slots.
    for (BuildSlot* slot : runtime().findObjectsOfType<BuildSlot>())
      if (!slot->object().isDestroying()) build->_BuildSlots.emplace_back(slot);
    build->SelectUnitSpawnPoint(GlobalEnums::TypeOfSpawnPoint::None);
  }

  _ActualLevelIndex = static_cast<int>(index);
  _IsEpicLevel = level._PlayEpicLevelMusic;
  _LevelBloomColor = level._LevelBloomColor;
  _FogColor = level._FogColor;
  _FogDensity = level._FogDensity;
  _BloomAmount = level._BloomAmount;
  _OverrideImpostorColor = level._OverrideImpostorColor;
  _ImpostorActualOverrideColor = level._OverridenImpostorColor;

  // Has to stay last: SetScene reads the fog, impostor and music fields set just above as well as
  // the saved weather values stored here.
  if (LevelWeatherManager* weather = _LevelWeatherManager.get()) {
    SavedValues::_LevelDayTime = static_cast<int>(level._Daytime);
    SavedValues::_LevelFog = static_cast<int>(level._Fog);
    SavedValues::_LevelRain = static_cast<int>(level._Rain);
    SavedValues::_LevelSnow = static_cast<int>(level._Snow);
    weather->SetScene();
  }
}

// Repeats the sandbox check because the method is also bound by name and can be reached without
// onStart.
void LevelSetup::LateStart() {
  const GameController* hub = GameController::_I.get();
  if (hub && hub->SandboxController()) return;
  if (MoneyManager* money = hub ? hub->MoneyManager() : nullptr) money->SetMoney(_LevelMoneyBudget);
  // The range check covers an empty list too, where index 0 is already out of range.
  if (_ActualLevelIndex >= 0 && _ActualLevelIndex < static_cast<int>(_LevelConfigurations.size()))
    _LevelBloomColor = _LevelConfigurations[static_cast<size_t>(_ActualLevelIndex)]._LevelBloomColor;
}

void LevelSetup::describe(eng::Binder<LevelSetup>& b) {
  using L = LevelSetup;
  b.base<eng::Component>()
      .field("_LevelMoneyBudget", &L::_LevelMoneyBudget)
      .field("_LevelBloomColor", &L::_LevelBloomColor)
      .field("_FogColor", &L::_FogColor)
      .field("_FogDensity", &L::_FogDensity)
      .field("_BloomAmount", &L::_BloomAmount)
      .field("_NumberOfLevel", &L::_NumberOfLevel)
      .field("_LevelConfigurations", &L::_LevelConfigurations)
      .field("_LevelWeatherManager", &L::_LevelWeatherManager)
      .field("_ActualLevelIndex", &L::_ActualLevelIndex)
      .field("_OverrideImpostorColor", &L::_OverrideImpostorColor)
      .field("_ImpostorActualOverrideColor", &L::_ImpostorActualOverrideColor)
      .field("_IsEpicLevel", &L::_IsEpicLevel)
      .field("_LevelToSetupTest", &L::_LevelToSetupTest)
      .field("_TestLoadLevel", &L::_TestLoadLevel)
      .method("LateStart", &L::LateStart)
      .method("SetDificculty", &L::SetDificculty);
}

}  // namespace game
