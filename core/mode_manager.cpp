/*
 * Holds the game mode and moves it between set-up, strategy and first-person play, with cameras,
 * canvases and touch controls following. StartBattle ends the set-up. A CreateFpsCharacter
 * overload then makes the player's body, and LeaveFpsMode turns it back into an AI unit; the two
 * are separate objects, so health, path, crew and the like are copied across each time, with
 * _PlayingFpsCharacter pointing at the current body. The FPShandsDie calls leave a dead unit built
 * from the body's rank template, and _DeadPlayerInstanced keeps one death from being handled
 * twice.
 */
#include "core/mode_manager.hpp"

#include <algorithm>

#include "battlefield/artillery_unit.hpp"
#include "battlefield/cover_position.hpp"
#include "control/fps_controller_artillery.hpp"
#include "control/fps_controller_soldier_static_machinegun.hpp"
#include "control/fps_controller_tank.hpp"
#include "battlefield/way.hpp"
#include "battlefield/way_point.hpp"
#include "battlefield/way_points_manager.hpp"
#include "core/battle_commands.hpp"
#include "core/build_array.hpp"
#include "core/build_slot.hpp"
#include "core/building_controller.hpp"
#include "core/click_sound.hpp"
#include "core/faction_controller.hpp"
#include "control/fps_canvas_update_buttons.hpp"
#include "control/fps_controller.hpp"
#include "core/game_controller.hpp"
#include "units/plane_path_trigger.hpp"
#include "sandbox/player_cover_points_manager.hpp"
#include "control/realistic_car_controller.hpp"
#include "core/ranks.hpp"
#include "sandbox/sandbox_controller.hpp"
#include "core/saved_values.hpp"
#include "core/scenes_controller.hpp"
#include "core/strategy_marker.hpp"
#include "core/tutorial_controller.hpp"
#include "core/voiceover_manager.hpp"
#include "engine/base/random.hpp"
#include "engine/content/binder.hpp"
#include "engine/content/instantiate.hpp"
#include "engine/input/input.hpp"
#include "engine/nav/nav_mesh.hpp"
#include "engine/render/camera.hpp"
#include "engine/runtime/runtime.hpp"
#include "engine/ui/touch_controls.hpp"
#include "engine/ui/ui_graphic.hpp"
#include "frontend/audio_manager.hpp"
#include "control/sandbox_fps_unit_trigger.hpp"
#include "sandbox/sandbox_text_trigger.hpp"
#include "terrain/roads/road_system.hpp"
#include "terrain/roads/road_waypoint_visibility_manager.hpp"
#include "units/soldier_ww1.hpp"
#include "units/soldier_ww1_artillery_crew.hpp"
#include "units/soldier_ww1_fps.hpp"
#include "units/soldier_ww1_private.hpp"
#include "units/soldier_ww1_soldier.hpp"
#include "units/soldier_ww1_tank.hpp"

namespace game {

namespace {
// The player's army's upgrade level of the type; 1 (no bonus) for a rank beyond the level arrays.
int unitLevelOf(const Ranks& rank) {
  const int index = static_cast<int>(rank._Rank);
  if (index < 0 || index >= SavedValues::kUnitTypes) return 1;
  // A non-zero _Faction reads the German levels. The index was checked against kUnitTypes alone,
  // so both arrays must hold at least that many entries.
  const auto& levels = SavedValues::_Faction != 0 ? SavedValues::_GermanUnitLevels : SavedValues::_AlliesUnitLevels;
  return levels[static_cast<size_t>(index)];
}

// A missing side counts as zero, so callers can add up both sides unchecked.
int listedCount(const FactionController* side) {
  return side ? static_cast<int>(side->_FactionSoldiersWW1.size()) : 0;
}

// A reference that yields no object is passed over, which spares callers a check for canvases a
// scene does not link.
void setShown(const eng::Ref<eng::Object>& object, bool shown) {
  if (eng::Object* o = object.get()) o->setActive(shown);
}

void reportTutorialStep(int index) {
  if (const GameController* hub = GameController::_I.get())
    if (TutorialController* tutorial = hub->TutorialController()) tutorial->CheckTutorialIndex(index);
}

// Units a call may destroy or add while the list is walked, so the walk goes over a copy.
std::vector<eng::Ref<SoldierWW1>> unitsOf(const FactionController* side) {
  return side ? side->_FactionSoldiersWW1 : std::vector<eng::Ref<SoldierWW1>>{};
}
}  // namespace

// Overwrites whatever mode and colour were bound from content; _Sandbox alone decides which set-up
// the scene starts in.
void ModeManager::onStart() {
  _PlayerFactionColor = GlobalEnums::FactionColor::Red;
  _GameMode = _Sandbox ? GlobalEnums::GameMode::Sandbox : GlobalEnums::GameMode::Building;
}

BuildArray* ModeManager::BuildArrayCreator() const { return _BuildArrayCreator.get(); }
SoldierWW1_FPS* ModeManager::PlayingFpsCharacter() const { return _PlayingFpsCharacter.get(); }
eng::Camera* ModeManager::GetRtsCamera() const { return _RtsCamera.get(); }
void ModeManager::SetFpsCharacter(SoldierWW1_FPS* fpsChar) { _PlayingFpsCharacter = fpsChar; }

// Adds 9 for each unit above 20 and stops growing at 120 units: 20 or fewer give 100, 50 give 100
// + 9 * 30 = 370, and 120 or more give 100 + 9 * 100 = 1000.
int ModeManager::PathBudgetForUnits(int units) { return 100 + 9 * std::clamp(units - 20, 0, 100); }

// Can be called again while the battle runs. The set-up is taken down only by the call that still
// finds the mode at Building or Sandbox; the steps outside the leavingSetUp checks are repeated on
// each call that gets past the early returns.
void ModeManager::StartBattle() {
  GameController* hub = GameController::_I.get();
  if (!hub) return;
  SandboxController* sandbox = hub->SandboxController();
  if (_GameMode == GlobalEnums::GameMode::Sandbox && sandbox) {
    // Saving comes before the steps below remove markers and cover visuals, so it sees the level
    // as it was laid out.
    sandbox->SaveSandboxLevel(sandbox->_NameOfSave, true);
    sandbox->_BattleStarted = true;
    if (eng::Object* briefing = sandbox->_BriefingTextObject.get()) {
      briefing->setActive(true);
      if (auto* text = briefing->getComponent<eng::UiText>()) text->text = SavedValues::_BriefingText;
    }
    // Delayed, so the soldiers are prepared after the rest of this call has switched the mode and
    // dealt with the cover points.
    schedule("SandboxStartPrepareSoldiers", &ModeManager::SandboxStartPrepareSoldiers, 0.1f);
  }

  FactionController* ally = hub->Ally();
  FactionController* enemy = hub->Enemy();
  // Until the tutorial is finished, a normal level does not start without an allied unit.
  // Returning here leaves the mode at Building and _BattleStarted untouched, so a later call can
  // still do the whole set-up step.
  if (SavedValues::_IsTutorialEnded == 0 && !_Sandbox && listedCount(ally) == 0) return;

  hub->_BattleStarted = true;
  if (ally) ally->DeactivateAutoShootTargets();

  // Only the call that ends the build phase or the editor; the crews too, since a gun rebuilt after a
  // hand-back stays listed and would get a second crew from a later call.
  const bool leavingSetUp =
      _GameMode == GlobalEnums::GameMode::Building || _GameMode == GlobalEnums::GameMode::Sandbox;
  if (leavingSetUp) {
    for (const eng::Ref<StrategyMarker>& marker : hub->_StrategyMarkers)
      if (StrategyMarker* m = marker.get()) eng::destroy(&m->object());
    // Drops the references to the objects just destroyed.
    hub->_StrategyMarkers.clear();
    _GameMode = GlobalEnums::GameMode::Strategy;

    // Both counts are taken before RespawnArtilleryCrews runs below, so nothing that step adds
    // enters _StartCount or the path budget.
    if (ally) ally->_StartCount = listedCount(ally);
    if (enemy) enemy->_StartCount = listedCount(enemy);
    eng::NavMesh::setPathBudget(PathBudgetForUnits(listedCount(ally) + listedCount(enemy)));

    setShown(_BuildingCanvas, false);
    setShown(_RtsCanvas, true);
    if (ally) ally->NewPlaneSlide();

    if (_Sandbox) {
      if (sandbox) sandbox->_ActualEditMode = GlobalEnums::EditMode::None;
    } else if (const BuildingController* building = hub->BuildingController()) {
      // Held as a copy, so the walk stays valid if a slot leaves the controller's list while it is
      // being destroyed.
      const std::vector<eng::Ref<BuildSlot>> slots = building->BuildSlots();
      for (const eng::Ref<BuildSlot>& slot : slots)
        if (BuildSlot* s = slot.get()) eng::destroy(&s->object());
    }
    reportTutorialStep(7);
    PlayerCoverPointsManager* coverTool = hub->_PlayerCoverPointsManager.get();
    if (coverTool) coverTool->HideSpecialEntities();
    for (const auto* list : {&hub->_CoverPositions, &hub->_CoverPositionsEnemy}) {
      // Walks a copy for the same reason: a point that dropped out of the hub's list during the
      // loop would otherwise invalidate the iteration.
      const std::vector<eng::Ref<CoverPosition>> points = *list;
      for (const eng::Ref<CoverPosition>& point : points) {
        CoverPosition* p = point.get();
        if (!p) continue;
        if (eng::Object* visual = p->_Visual.get()) eng::destroy(visual);
        p->RaycastHitOnGround();
      }
    }
    // Asks the hub's own list after the loop, not the copy, so the buttons are active only if
    // points are still listed there.
    if (_Sandbox && coverTool) coverTool->SetTakeCoverButtonsActive(!hub->_CoverPositions.empty());
    if (const AudioManager* audio = hub->AudioManager())
      AudioManager::CreateSoundAt(audio->_StartBattle, transform());
  }

  ActivatePlaneAvoidingTriggers();
  if (leavingSetUp) RespawnArtilleryCrews();
  if (VoiceoverManager* voice = hub->_VoiceoverManager.get()) voice->OnStartBattleCheckAllyArmyLanguage();
  if (_Sandbox) {
    for (SandboxTextTrigger* trigger : eng::findObjectsOfType<SandboxTextTrigger>())
      trigger->ActivateColliders(true);
    for (SandboxFpsUnitTrigger* trigger : eng::findObjectsOfType<SandboxFpsUnitTrigger>())
      trigger->ActivateColliders(true);
    for (RoadSystem* roads : eng::findObjectsOfType<RoadSystem>()) roads->RegenerateColliders();
  }
  const std::vector<RoadWaypointVisibilityManager*> roadPoints =
      eng::findObjectsOfType<RoadWaypointVisibilityManager>();
  // front() on an empty vector is undefined, hence the check. Only the first manager found is
  // told.
  if (!roadPoints.empty()) roadPoints.front()->HideRoadWaypoints();
}

// Enters Fps from whatever mode is set, without the Strategy check and the camera and canvas
// changes that ChangeToFps makes.
void ModeManager::StartBattleFpsMode() {
  ControlAllReset();
  _GameMode = GlobalEnums::GameMode::Fps;
  if (GameController* hub = GameController::_I.get()) hub->_StrategyMarkers.clear();
}

namespace {
bool battleEnded() {
  const GameController* hub = GameController::_I.get();
  return hub && hub->_GameEnded;
}
}  // namespace

// Works from Strategy only, so a call during set-up or when already in Fps changes nothing. It
// does not create a body; that is left to the CreateFpsCharacter overloads.
void ModeManager::ChangeToFps() {
  if (_GameMode != GlobalEnums::GameMode::Strategy) return;
  _GameMode = GlobalEnums::GameMode::Fps;
  if (eng::Camera* camera = _RtsCamera.get()) camera->object().setActive(false);
  setShown(_RtsCanvas, false);
  // Once the battle has ended the canvas stays hidden, though the mode and the camera still
  // change.
  if (!battleEnded()) setShown(_FpsCanvas, true);
  ControlAllReset();
}

// The way back from ChangeToFps, valid from Fps only. It leaves the player's body alone, so
// LeaveFpsMode has to be called as well to get the AI unit back, as EscapeFpsMode does.
void ModeManager::ChangeToRts() {
  if (_GameMode != GlobalEnums::GameMode::Fps) return;
  _GameMode = GlobalEnums::GameMode::Strategy;
  if (eng::Camera* camera = _RtsCamera.get()) camera->object().setActive(true);
  // Reset directly and not through ControlAllReset, which would return early after the end of the
  // battle.
  if (eng::TouchJoystick* joystick = _VirtualJoystick.get()) joystick->resetToRest();
  setShown(_FpsCanvas, false);
  if (!battleEnded()) setShown(_RtsCanvas, true);
}

// Puts both touch controls to rest, so input held across a mode change does not carry over into
// the new mode.
void ModeManager::ControlAllReset() {
  if (battleEnded()) return;
  if (eng::TouchJoystick* joystick = _VirtualJoystick.get()) joystick->resetToRest();
  if (eng::TouchPad* pad = _LookTouchPad.get()) pad->resetToRest();
}

void ModeManager::onFrame() {
  // While the flag is up, further death calls return at once. It drops when more than 0.5 s has
  // been summed, so the next body's death is handled and counted again.
  if (_DeadPlayerInstanced) {
    _DeadPlayerTimer += eng::Time::deltaTime();
    if (_DeadPlayerTimer > 0.5f) {
      _DeadPlayerTimer = 0;
      _DeadPlayerInstanced = false;
    }
  }
  if (eng::Input::get().keyDown(eng::Key::Escape) && !battleEnded() && _GameMode == GlobalEnums::GameMode::Fps)
    EscapeFpsMode();
}

void ModeManager::EscapeFpsMode() {
  // A seated player gets up first, so that the hand-back rebuilds the soldier and not a body left inactive
  // beside a gun still firing or a car still driving. Without a free exit the car keeps him, as its leave
  // button does.
  if (!eng::findObjectsOfType<FpsController_Soldier_StaticMachinegun>().empty()) {
    LeaveMG42machinegun();
  } else if (FpsCanvasUpdateButtons* overlay = FpsCanvasUpdateButtons::_I.get();
             overlay && overlay->_RealisticCarController) {
    overlay->LeaveCar();
    // A controller that is still set after LeaveCar means he did not get out; the escape is given
    // up as a whole and the mode stays Fps.
    if (overlay->_RealisticCarController) return;
  }
  LeaveFpsMode();
  ChangeToRts();
  PlayClickSound(*this);
}

// Shared first step of the CreateFpsCharacter overloads. Here rank is the body to copy, not a
// Ranks asset, and the health and damage are the caller's, replacing what the copy came with. If
// nothing could be made, _PlayingFpsCharacter keeps its former value. The path pointer is moved
// in, so the body shares ownership of the Way.
SoldierWW1_FPS* ModeManager::createBody(const SoldierWW1_FPS& rank, int health, int damage, const eng::Vec3& position,
                                        const eng::Quat& rotation, std::shared_ptr<Way> pWay) {
  SoldierWW1_FPS* body = eng::instantiate(rank, position, rotation);
  if (!body) return nullptr;
  _PlayingFpsCharacter = body;
  body->_Health = health;
  body->_Damage = damage;
  body->_MyWay = std::move(pWay);
  return body;
}

SoldierWW1_FPS* ModeManager::CreateFpsCharacter(const SoldierWW1_FPS& rank, int health, int damage,
                                                const eng::Transform& pTransform, std::shared_ptr<Way> pWay) {
  // This overload and the one with grenades lift the body by 2.5, so a transform at y = 10 gives
  // 12.5; the turret and crew overloads use the position unchanged.
  SoldierWW1_FPS* body = createBody(rank, health, damage, pTransform.position() + eng::Vec3{0, 2.5f, 0},
                                    pTransform.rotation(), std::move(pWay));
  if (body) reportTutorialStep(11);
  return body;
}

SoldierWW1_FPS* ModeManager::CreateFpsCharacter(const SoldierWW1_FPS& rank, int health, int damage,
                                                const eng::Transform& pTransform,
                                                const eng::Vec3& pTurretLocalEulerAngles, std::shared_ptr<Way> pWay) {
  SoldierWW1_FPS* body =
      createBody(rank, health, damage, pTransform.position(), pTransform.rotation(), std::move(pWay));
  if (!body) return nullptr;
  // A body with another controller, or with none, fails the cast and is still returned, just
  // without the turret set.
  if (auto* tank = dynamic_cast<FpsController_Tank*>(body->_FpsController.get())) {
    eng::Object* turret = tank->_TankTurret.get();
    // The angles are local to the turret's parent, so the turret keeps its bearing whichever way
    // the hull faces.
    if (turret) turret->transform().setLocalEulerAngles(pTurretLocalEulerAngles);
    // Must follow the turret's turn, because it reads the turret's new forward direction; the
    // camera origin then starts out looking where the turret points.
    if (eng::Object* origin = tank->_CameraTransformOrigin.get(); origin && turret)
      origin->transform().setRotation(eng::math::lookRotation(turret->transform().forward()));
  }
  reportTutorialStep(11);
  return body;
}

SoldierWW1_FPS* ModeManager::CreateFpsCharacter(const SoldierWW1_FPS& rank, int health, int damage,
                                                const eng::Transform& pTransform,
                                                const std::vector<eng::Ref<SoldierWW1_ArtilleryCrew>>& crew,
                                                std::shared_ptr<Way> pWay) {
  SoldierWW1_FPS* body =
      createBody(rank, health, damage, pTransform.position(), pTransform.rotation(), std::move(pWay));
  if (!body) return nullptr;
  // The caller's crew is handed on and no new one is made; LeaveFpsMode fetches it back with
  // GetCrewMembers.
  if (auto* gun = dynamic_cast<FpsController_Artillery*>(body->_FpsController.get())) gun->SetArtillerymen(crew);
  reportTutorialStep(11);
  return body;
}

namespace {
// A field gun rebuilt from the player's gun takes its crew; the placeholder figures give way to them.
void takeCrew(ArtilleryUnit& gun, const std::vector<eng::Ref<SoldierWW1_ArtilleryCrew>>& crew) {
  gun.SetCrewMembers(crew);
  for (const eng::Ref<eng::Object>& placeholder : gun._PlaceholderSoldiers)
    if (eng::Object* p = placeholder.get()) eng::destroy(p);
}
}  // namespace

SoldierWW1_FPS* ModeManager::CreateFpsCharacter(const SoldierWW1_FPS& rank, int health, int damage,
                                                const eng::Transform& pTransform, int pGrenadeCount,
                                                bool _GasMaskEquipped, std::shared_ptr<Way> pWay) {
  SoldierWW1_FPS* body = createBody(rank, health, damage, pTransform.position() + eng::Vec3{0, 2.5f, 0},
                                    pTransform.rotation(), std::move(pWay));
  if (!body) return nullptr;
  // The grenade count lives on the controller and the gas mask on the body. LeaveFpsMode reads
  // each from the same place, so the two methods must change together.
  if (FpsController* controller = body->_FpsController.get()) controller->_GrenadeCount = pGrenadeCount;
  body->_GasMaskEquipped = _GasMaskEquipped;
  reportTutorialStep(11);
  return body;
}

namespace {
// Where the AI unit of a body goes: a tank body's override transform when it has one, else the body.
const eng::Transform& placementOf(const SoldierWW1_FPS& body) {
  // The result refers into the body or its override object, so it has to be used before either is
  // destroyed.
  if (body._IsFpsTank)
    if (const eng::Object* override = body._RTSRotationInstantiateOverrideTransform.get()) return override->transform();
  return body.transform();
}
}  // namespace

// Replaces the player's body with an AI unit made from the rank's template, then destroys the
// body. Everything is read from the body and its controller first, so the destroy calls must stay
// last. With no body nothing happens; with a body but no rank or template, the body is still
// removed and no unit takes its place.
void ModeManager::LeaveFpsMode() {
  SoldierWW1_FPS* body = _PlayingFpsCharacter.get();
  if (!body) return;
  const Ranks* rank = body->_Rank.get();
  const SoldierWW1* unitTemplate = rank ? rank->_TemplateSoldiersRank.get() : nullptr;
  FpsController* controller = body->_FpsController.get();
  if (unitTemplate) {
    const eng::Transform& at = placementOf(*body);
    if (SoldierWW1* unit = eng::instantiate(*unitTemplate, at.position(), at.rotation())) {
      unit->_Damage = body->_Damage;
      unit->_Health = body->_Health;
      unit->_MaxHealth = rank->_Health;  // the bonus is not given back: an upgraded unit may come back above it
      unit->_MyWay = body->_MyWay;
      // Setting _MyWay lets the unit find its path; the way has to be told of the unit separately.
      if (const std::shared_ptr<Way> way = body->_MyWay) way->RegisterSoldier(unit);
      // Tried before SoldierWW1_Soldier because only this branch hands the grenades back; the gas
      // mask is carried over in both.
      if (auto* rifleman = dynamic_cast<SoldierWW1_Private*>(unit)) {
        if (controller) rifleman->_NumberOfGranades = controller->_GrenadeCount;
        rifleman->_GasMaskEquipped = body->_GasMaskEquipped;
      } else if (auto* infantry = dynamic_cast<SoldierWW1_Soldier*>(unit)) {
        infantry->_GasMaskEquipped = body->_GasMaskEquipped;
      }
      unit->_Faction = GlobalEnums::Faction::Ally;
      if (body->_IsArtillery) {
        const auto* gunController = dynamic_cast<const FpsController_Artillery*>(controller);
        // The crew moves only when both ends are guns: the unit that receives it and the
        // controller that still holds it.
        if (auto* gun = dynamic_cast<ArtilleryUnit*>(unit); gun && gunController)
          takeCrew(*gun, gunController->GetCrewMembers());
      }
      if (body->_IsFpsTank) {
        const auto* tankController = dynamic_cast<const FpsController_Tank*>(controller);
        const eng::Object* from = tankController ? tankController->_TankTurret.get() : nullptr;
        const auto* tank = dynamic_cast<SoldierWW1_Tank*>(unit);
        // The counterpart of the turret overload of CreateFpsCharacter, with local angles again,
        // so the turret does not swing when the player leaves.
        if (from && tank && tank->_TankTurret)
          tank->_TankTurret->transform().setLocalEulerAngles(from->transform().localEulerAngles());
      }
    }
  }
  reportTutorialStep(13);
  // Gets a destroy of its own, so a tank's or gun's camera goes even when it is not a child of the
  // body.
  if ((body->_IsFpsTank || body->_IsArtillery) && controller)
    if (eng::Object* camera = controller->cameraTransform.get()) eng::destroy(camera);
  eng::destroy(&body->object());
  // Cleared at once, so a second call returns at the top and cannot build another unit from the
  // same body.
  _PlayingFpsCharacter = nullptr;
}

void ModeManager::FPShandsDie(const eng::Transform& pTransform) { leaveDeadUnit(pTransform); }

void ModeManager::FPShandsDie(const eng::Transform& pTransform, const eng::Vec3& TurretEulerAngles) {
  // For a repeated death leaveDeadUnit returns null; the cast passes null on and the turret step
  // is skipped.
  const auto* tank = dynamic_cast<SoldierWW1_Tank*>(leaveDeadUnit(pTransform));
  if (tank && tank->_TankTurret) tank->_TankTurret->transform().setLocalEulerAngles(TurretEulerAngles);
}

// Follows the same course as leaveDeadUnit, but places the gun exactly where the body is and gives
// it its crew.
void ModeManager::FPShandsDie_Artillery(const std::vector<eng::Ref<SoldierWW1_ArtilleryCrew>>& crew) {
  if (_DeadPlayerInstanced) return;
  _DeadPlayerInstanced = true;
  ++SavedValues::_FpsDeaths;
  const SoldierWW1_FPS* body = _PlayingFpsCharacter.get();
  const Ranks* rank = body ? body->_Rank.get() : nullptr;
  const SoldierWW1* unitTemplate = rank ? rank->_TemplateSoldiersRank.get() : nullptr;
  // By now the death has been counted and the guard raised, whether or not a unit can be made. A
  // template implies a rank and a body, so body is used unchecked below.
  if (!unitTemplate) return;
  SoldierWW1* unit =
      eng::instantiate(*unitTemplate, body->transform().position(), body->transform().rotation());
  if (!unit) return;
  unit->_Faction = GlobalEnums::Faction::Ally;
  if (const GameController* hub = GameController::_I.get()) unit->_FactionController = hub->_Ally;
  // The crew is handed over before Die, so the gun already has its men when the death is carried
  // out.
  if (auto* gun = dynamic_cast<ArtilleryUnit*>(unit)) takeCrew(*gun, crew);
  unit->Die(GlobalEnums::TypeOfDamage::FromFps);
  unit->_IsAlive = false;
}

// Makes the dead unit for the FPShandsDie overloads and returns it, or null when this death was
// already handled or no unit could be made. _PlayingFpsCharacter is read but not cleared, so the
// body itself stays for the caller to deal with.
SoldierWW1* ModeManager::leaveDeadUnit(const eng::Transform& pTransform) {
  if (_DeadPlayerInstanced) return nullptr;
  _DeadPlayerInstanced = true;
  ++SavedValues::_FpsDeaths;
  const SoldierWW1_FPS* body = _PlayingFpsCharacter.get();
  const Ranks* rank = body ? body->_Rank.get() : nullptr;
  const SoldierWW1* unitTemplate = rank ? rank->_TemplateSoldiersRank.get() : nullptr;
  if (!unitTemplate) return nullptr;
  // Everything but a tank is placed 5 below the given transform: y = 12 becomes 7. A tank ignores
  // that transform and goes where LeaveFpsMode would have put its unit.
  eng::Vec3 position = pTransform.position() - eng::Vec3{0, 5, 0};
  eng::Quat rotation = pTransform.rotation();
  if (body->_IsFpsTank) {
    const eng::Transform& at = placementOf(*body);
    position = at.position();
    rotation = at.rotation();
  }
  SoldierWW1* unit = eng::instantiate(*unitTemplate, position, rotation);
  if (!unit) return nullptr;
  unit->_Faction = GlobalEnums::Faction::Ally;
  // Faction and controller are set before Die, so the unit already belongs to a side when it dies.
  if (const GameController* hub = GameController::_I.get()) unit->_FactionController = hub->_Ally;
  unit->Die(GlobalEnums::TypeOfDamage::FromFps);
  // Set after Die, so Die itself still runs with the flag as the template has it.
  if (!unit->_IsMilitaryEquipment)
    if (auto* infantry = dynamic_cast<SoldierWW1_Soldier*>(unit)) infantry->_IsDeadFromBeginning = true;
  if (unit->_IsTank) unit->_IsAlive = false;
  return unit;
}

void ModeManager::LeaveMG42machinegun() {
  const std::vector<FpsController_Soldier_StaticMachinegun*> guns =
      eng::findObjectsOfType<FpsController_Soldier_StaticMachinegun>();
  // No such controller in the scene means that nobody is seated at a gun, so there is nothing to
  // leave.
  if (guns.empty()) return;
  GameController* hub = GameController::_I.get();
  if (hub)
    if (FpsCanvasUpdateButtons* buttons = hub->_FpsCanvasUpdateButtons.get()) buttons->ActivateDefaultLayout();
  if (hub) {
    // Has to come before the next line, which drops the hub's reference to the gun object.
    setShown(hub->_InteractingMg42, true);
    hub->_InteractingMg42 = nullptr;
  }
  eng::destroy(&guns.front()->object());
  if (!hub) return;
  // The soldier stayed inactive while the gun was manned. He is switched on first and then
  // registered again, provided his object carries a SoldierWW1.
  if (FpsController* soldier = hub->_ActualFpsInstance.get()) {
    soldier->object().setActive(true);
    if (SoldierWW1* body = soldier->object().getComponent<SoldierWW1>()) body->RegisterSoldier();
  }
}

// Reloads the active scene and tells it through SavedValues what to restore; those values are
// static, so they outlast the load. From any mode but Sandbox the automatic save is requested and
// the named scene cleared, while in Sandbox mode both settings stay as they are.
void ModeManager::BackToSandboxMode(bool ResetsTerrainClone) {
  if (ResetsTerrainClone) SavedValues::_CreateCloneOnBeginning = true;
  if (_GameMode != GlobalEnums::GameMode::Sandbox) {
    SavedValues::_LoadAutoSave = true;
    SavedValues::_LoadSandboxScene.clear();
  }
  const GameController* hub = GameController::_I.get();
  ScenesController* flow = hub ? hub->ScenesController() : nullptr;
  const eng::Runtime* runtime = eng::Runtime::current();
  if (flow && runtime) flow->SceneLoad(runtime->scenes().activeName());
}

// Runs once per component: the flag turns away a second call, whether scheduled by StartBattle or
// made by name.
void ModeManager::SandboxStartPrepareSoldiers() {
  if (_SandboxGameStarted) return;
  _SandboxGameStarted = true;
  GameController* hub = GameController::_I.get();
  if (!hub) return;
  for (const FactionController* side : {hub->Ally(), hub->Enemy()})
    for (const eng::Ref<SoldierWW1>& unit : unitsOf(side))
      if (auto* infantry = dynamic_cast<SoldierWW1_Soldier*>(unit.get())) infantry->SandboxBattleStartedUnitSetup();

  if (FactionController* enemy = hub->Enemy()) {
    GlobalEnums::Command order = GlobalEnums::Command::TakeCover;
    // The value 1 sends the enemy to attack even where it has cover. Otherwise it takes cover if
    // it has cover positions and defends if it has none.
    if (SavedValues::_EnemyAIstartCommand == 1)
      order = GlobalEnums::Command::Offense;
    else if (hub->_CoverPositionsEnemy.empty())
      order = GlobalEnums::Command::Defense;
    if (BattleCommands* commands = enemy->BattleCommands()) {
      // Stored as the side's current order as well as given to its units, so the two agree.
      commands->_ActualCommand = order;
      commands->SetCommandsAll(order);
    }
  }
  RegisterSoldiersToSandboxWaypoints();
}

// Registers no soldier itself: it shows the area selector on the first point of each path that has
// points.
void ModeManager::RegisterSoldiersToSandboxWaypoints() {
  const WayPointsManager* paths = WayPointsManager::_I.get();
  if (!paths) return;
  for (const std::shared_ptr<Way>& way : paths->_Ways) {
    // Empty ways must be passed over here, since front() below needs at least one point.
    if (!way || way->_WayPoints.empty()) continue;
    if (const WayPoint* first = way->_WayPoints.front().get()) setShown(first->_UnitAreaSelector, true);
  }
}

void ModeManager::RespawnArtilleryCrews() {
  const GameController* hub = GameController::_I.get();
  if (!hub) return;
  for (const FactionController* side : {hub->Ally(), hub->Enemy()})
    for (const eng::Ref<SoldierWW1>& unit : unitsOf(side))
      if (auto* gun = dynamic_cast<ArtilleryUnit*>(unit.get())) gun->SpawnCrew();
}

void ModeManager::ActivatePlaneAvoidingTriggers() {
  const GameController* hub = GameController::_I.get();
  if (!hub) return;
  // Activating a trigger that is already active changes nothing, so StartBattle can do this on
  // every call.
  for (const eng::Ref<PlanePathTrigger>& trigger : hub->_PlanePathTriggers)
    if (PlanePathTrigger* t = trigger.get()) t->object().setActive(true);
}

// Level 1 is the base and gives nothing. With a bonus of 10 per level, level 3 gives 10 * (3 - 1)
// = 20.
int ModeManager::HealthBonusOfUnitLevel(const Ranks& rank) { return rank._HealthBonusPerLevel * (unitLevelOf(rank) - 1); }

int ModeManager::DamageBonusOfUnitLevel(const Ranks& rank) {
  // A type without damage of its own stays at zero, so upgrades cannot arm it.
  if (rank._Damage == 0) return 0;
  return rank._DamageBonusPerLevel * (unitLevelOf(rank) - 1);
}

// Places a new allied unit at the transform's position, with health and damage raised by the
// army's upgrade level. Returns null if the rank has no template or the copy fails, and in that
// case the slot is left untouched. buildSlot may be null.
SoldierWW1* ModeManager::CreateSoldier(const Ranks& rank, const eng::Transform& pTransform, BuildSlot* buildSlot,
                                       bool pMassSpawnPoint) {
  const SoldierWW1* unitTemplate = rank._TemplateSoldiersRank.get();
  if (!unitTemplate) return nullptr;
  eng::Vec3 position = pTransform.position();
  // Scatters units that share a spawn point by up to 3 in x and 4 in z, along the world axes, so
  // they do not all stand on one spot.
  if (pMassSpawnPoint) {
    eng::Random& random = eng::Random::shared();
    position.x += random.rangeClosed(-3.0f, 3.0f);
    position.z += random.rangeClosed(-4.0f, 4.0f);
  }
  eng::Quat rotation = eng::math::quatXYZW(0, 0, 0, 1);
  // Units face the strategy camera's right-hand side, or keep the identity rotation without a
  // camera; the rotation of pTransform is not used.
  if (const eng::Camera* camera = _RtsCamera.get()) rotation = eng::math::lookRotation(camera->transform().right());

  SoldierWW1* unit = eng::instantiate(*unitTemplate, position, rotation);
  if (!unit) return nullptr;
  // Slot and unit refer to each other, so code that removes one has to think of the other.
  if (buildSlot) buildSlot->_SoldierUnderFlag.emplace_back(unit);
  unit->_BuildSlot = buildSlot;
  unit->_Faction = GlobalEnums::Faction::Ally;
  if (const GameController* hub = GameController::_I.get()) unit->_FactionController = hub->_Ally;
  // Both values are set alike, so the unit starts at full health: a base of 100 with 10 per level
  // at level 3 gives 120.
  unit->_Health = unit->_MaxHealth = rank._Health + HealthBonusOfUnitLevel(rank);
  unit->_Damage = rank._Damage + DamageBonusOfUnitLevel(rank);
  if (auto* infantry = dynamic_cast<SoldierWW1_Soldier*>(unit)) infantry->_StartComand = GlobalEnums::Command::Defense;
  return unit;
}

void ModeManager::describe(eng::Binder<ModeManager>& b) {
  // The strings are separate from the C++ names, so a member can be renamed as long as its string
  // stays the same.
  b.base<eng::Component>()
      .field("_RtsCamera", &ModeManager::_RtsCamera)
      .field("_RtsCanvas", &ModeManager::_RtsCanvas)
      .field("_BuildingCanvas", &ModeManager::_BuildingCanvas)
      .field("_FpsCanvas", &ModeManager::_FpsCanvas)
      .field("_BuildArrayCreator", &ModeManager::_BuildArrayCreator)
      .field("_GameMode", &ModeManager::_GameMode)
      .field("_PlayerFactionColor", &ModeManager::_PlayerFactionColor)
      .field("_PlayingFpsCharacter", &ModeManager::_PlayingFpsCharacter)
      .field("_VirtualJoystick", &ModeManager::_VirtualJoystick)
      .field("_LookTouchPad", &ModeManager::_LookTouchPad)
      .field("_DeadPlayerInstanced", &ModeManager::_DeadPlayerInstanced)
      .field("_DeadPlayerTimer", &ModeManager::_DeadPlayerTimer)
      .field("_Sandbox", &ModeManager::_Sandbox)
      .field("_SandboxGameStarted", &ModeManager::_SandboxGameStarted)
      .method("StartBattle", &ModeManager::StartBattle)
      .method("StartBattleFpsMode", &ModeManager::StartBattleFpsMode)
      .method("ChangeToFps", &ModeManager::ChangeToFps)
      .method("ChangeToRts", &ModeManager::ChangeToRts)
      .method("ControlAllReset", &ModeManager::ControlAllReset)
      .method("EscapeFpsMode", &ModeManager::EscapeFpsMode)
      .method("LeaveFpsMode", &ModeManager::LeaveFpsMode)
      .method("LeaveMG42machinegun", &ModeManager::LeaveMG42machinegun)
      .method("SandboxStartPrepareSoldiers", &ModeManager::SandboxStartPrepareSoldiers);
}

}  // namespace game
