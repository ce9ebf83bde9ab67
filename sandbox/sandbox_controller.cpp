/*
 * Runs the placing of objects in the sandbox editor: a press creates a ghost, one finger drags it
 * over the terrain, and lifting that finger swaps it for the real object and records the step in
 * the history. Both PressCreateSandboxItem overloads fill the shared drag state, onFrame passes
 * finger positions to SetPlacementPosition, and ReleaseSandboxItem ends the drag whether or not
 * something was placed. _MovingAnyObject acts as the lock between them: while it is set no second
 * ghost can start. The remaining methods switch palettes and highlights.
 */
#include "sandbox/sandbox_controller.hpp"

#include <algorithm>

#include "control/camera_controls.hpp"
#include "core/game_controller.hpp"
#include "core/saved_values.hpp"
#include "engine/base/log.hpp"
#include "engine/content/binder.hpp"
#include "engine/content/instantiate.hpp"
#include "engine/input/input.hpp"
#include "engine/io/data_folder.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/render_assets.hpp"
#include "engine/runtime/runtime.hpp"
#include "engine/runtime/time.hpp"
#include "engine/ui/ui_graphic.hpp"
#include "engine/ui/ui_rect.hpp"
#include "frontend/localization_text.hpp"
#include "sandbox/apply_sandbox_army_direction.hpp"
#include "sandbox/item.hpp"
#include "sandbox/place_rotate_object.hpp"
#include "sandbox/sandbox_history.hpp"
#include "sandbox/sandbox_history_record.hpp"
#include "sandbox/sandbox_item.hpp"
#include "sandbox/sandbox_weather_manager.hpp"
#include "sandbox/snappable.hpp"
#include "terrain/ground_aligner.hpp"
#include "terrain/terrain_saving.hpp"
#include "units/soldier_ww1.hpp"

namespace game {

namespace {

// Reach of the first ground ray; a ghost stays where it was when the ray finds nothing within it.
constexpr float kPlacementRayLength = 600;
// Used for both the surface and the bottom, so ground between 500 and 600 away passes the first
// ray but not the second.
constexpr float kWaterRayLength = 500;
// Largest sideways part, along x and along z, of a leaning ghost's up vector.
constexpr float kTiltLimit = 0.2f;

// Compares the squared length, so vectors shorter than about 0.00001 count as zero. _Offset and
// _ActualStartScale use zero to mean "not set".
bool isZero(const eng::Vec3& v) { return glm::dot(v, v) < 1e-10f; }

// This frame's fingers. On a desktop without a touch screen the left mouse button stands in for finger 0,
// so that the palette can be dragged with the mouse; while any finger is down only the fingers count.
std::vector<eng::Touch> fingersOf(const eng::Input& in) {
  // Real touches replace the mouse completely, so one press is not seen as two fingers.
  if (in.touchCount() > 0) return in.touches();
  if (!in.mousePresent()) return {};
  eng::Touch t;
  t.fingerId = 0;
  t.position = in.mousePosition();
  // The press and release frames are tested before the held state, since a held button is also
  // reported on the frame it goes down. A held mouse counts as Moved even when still;
  // SetPlacementPosition filters that out.
  if (in.mouseButtonDown(0))
    t.phase = eng::TouchPhase::Began;
  else if (in.mouseButtonUp(0))
    t.phase = eng::TouchPhase::Ended;
  else if (in.mouseButton(0))
    t.phase = eng::TouchPhase::Moved;
  else
    return {};
  return {t};
}

}  // namespace

void SandboxController::onCreate() { _DataPath = eng::io::dataFolder().string(); }

void SandboxController::onStart() {
  if (!_IsMenu)
    if (eng::Object* rig = eng::findByName("RTS Camera")) _RtsCamera = rig->getComponentInChildren<eng::Camera>();
  // Runs in the menu as well, unlike the camera lookup above.
  OpenScenaDataManager();
  schedule("LateStart", &SandboxController::LateStart, 0.1f);
  // A return from a sandbox battle puts the camera back where the player left it; a 0 means "not given".
  if (eng::Camera* camera = _RtsCamera.get();
      camera && SavedValues::_CameraPositionX != 0 && SavedValues::_CameraPositionZ != 0) {
    // Only x and z were remembered, so the height stays as the scene has it. Zeroing the values
    // afterwards makes the position good for one return.
    eng::Transform& t = camera->transform();
    t.setPosition({SavedValues::_CameraPositionX, t.position().y, SavedValues::_CameraPositionZ});
    SavedValues::_CameraPositionX = 0;
    SavedValues::_CameraPositionZ = 0;
  }
  _EditingX = _EditingY = _EditingZ = true;
  // Only an editor scene has the weather manager, and with it the move-axis pop-up.
  if (_SandboxWeatherManager) UpdateEditingAxesBar();
  _BattleStarted = false;
}

void SandboxController::onFrame() {
  if (_IsMenu) return;
  advertTick();
  for (const eng::Touch& touch : fingersOf(eng::Input::get())) {
    // The first finger to go down while none is active takes the drag and keeps it until it ends
    // or is cancelled; other fingers are passed over.
    if (_activeFingerId == -1 && touch.phase == eng::TouchPhase::Began) _activeFingerId = touch.fingerId;
    if (touch.fingerId != _activeFingerId) continue;
    // A resting finger still reaches OnDragUpdate, although SetPlacementPosition returns early for
    // an unchanged position.
    if (touch.phase == eng::TouchPhase::Moved || touch.phase == eng::TouchPhase::Stationary) {
      if (_MovingObject) {
        SetPlacementPosition(touch.position);
        if (Snappable* snap = _MovingSnappable.get(); snap && SavedValues::_ObjectSnapping == 1) snap->OnDragUpdate();
      }
    } else if (touch.phase == eng::TouchPhase::Ended || touch.phase == eng::TouchPhase::Cancelled) {
      // A cancelled touch is released like a lifted one, so the ghost can still be placed. Just
      // the height on the screen is passed on, because the bar test needs no more.
      if (_MovingObject) ReleaseSandboxItem(touch.position.y);
      _activeFingerId = -1;
    }
    // Without this, the id freed just above could be taken in the same frame by another finger
    // later in the list.
    break;
  }
  // Checked each frame, so the first highlight goes off again if something switches it on while
  // _ActivBuild is set.
  if (_ActivBuild && !_HighlightImages.empty())
    if (eng::Object* deleteMode = _HighlightImages[0].get(); deleteMode && deleteMode->activeSelf())
      deleteMode->setActive(false);
}

// Asks the hub for the camera controls first and falls back to the component on the RTS camera.
// With neither present the call has no effect.
void SandboxController::setCameraControl(bool on) const {
  const GameController* hub = GameController::_I.get();
  CameraControls* controls = hub ? hub->CameraControls() : nullptr;
  if (!controls && _RtsCamera) controls = _RtsCamera->getComponent<CameraControls>();
  if (controls) controls->_Control = on;
}

// A short list or an empty slot is passed over, so callers can use fixed indices.
void SandboxController::showHighlight(size_t index, bool shown) const {
  if (index < _HighlightImages.size())
    if (eng::Object* o = _HighlightImages[index].get()) o->setActive(shown);
}

// Either component marks the ghost as a unit. Units get a fixed facing and a side, and they follow
// the finger without a grab offset.
bool SandboxController::isUnitGhost() const {
  const eng::Object* ghost = _MovingObject.get();
  return ghost && (ghost->getComponent<ApplySandboxArmyDirection>() || ghost->getComponent<PlaceRotateObject>());
}

void SandboxController::PressCreateSandboxItem(const eng::Asset<SandboxItem>& sandboxItem) {
  if (!sandboxItem) return;
  _PlacingYoffset = sandboxItem->_PlacingYoffset;
  _UsePlacingOffset = _PlacingYoffset != 0;
  // An entry without a ghost is a content fault; leaving now keeps the camera in the player's hands.
  const eng::Object* placing = sandboxItem->_SandboxPrefabPlacing.get();
  // Leaves before the camera is locked: ReleaseSandboxItem gives control back only when a ghost is
  // held, so a lock without a ghost would last.
  if (_MovingAnyObject || !placing) return;

  _Duplication = false;
  _ActivBuild = true;
  setCameraControl(false);
  if (eng::Object* panel = _EditModeButtons.get()) panel->setActive(false);
  // Must come before ResetHighlihtImages, which reads the mode to choose the image to light.
  _ActualEditMode = GlobalEnums::EditMode::None;
  showHighlight(1, false);
  ResetHighlihtImages();
  _ActualSandboxItem = sandboxItem;

  const eng::Quat rotation = sandboxItem->_UseLastRememberedRotation
                                 ? eng::math::euler(SavedValues::_LastSetSoldierSandboxRotation)
                                 : eng::Quat(1, 0, 0, 0);
  // The ghost waits at the origin until the first finger movement that finds a position for it.
  eng::Object* ghost = eng::instantiate(*placing, {0, 0, 0}, rotation);
  _MovingObject = ghost;
  _MovingSnappable = ghost->getComponent<Snappable>();
  _MovingAnyObject = true;
  // A palette entry is a new object, so its release asks for a fresh id.
  carried_ = false;
  // Replaces the rotation chosen above: enemy units start with a yaw of 270 degrees and the others
  // with 90, so the two sides face opposite ways.
  if (isUnitGhost())
    ghost->transform().setEulerAngles({0, _ActualFaction == GlobalEnums::Faction::Enemy ? 270.0f : 90.0f, 0});
}

// Starts a drag from a given pose and scale, for copies and for objects picked up by an edit mode.
void SandboxController::PressCreateSandboxItem(const eng::Asset<SandboxItem>& sandboxItem, const eng::Vec3& pPositon,
                                               const eng::Quat& pRotation, const eng::Vec3& pScale,
                                               const eng::Vec3& pStartScale, GlobalEnums::Faction faction,
                                               const std::string& checkpointText) {
  _DuplicatingFactionOverride = false;
  // Stored ahead of the checks below, so a repeated call during the drag still refreshes the text.
  _CachedCheckpointText = checkpointText;
  if (!sandboxItem) return;
  _PlacingYoffset = sandboxItem->_PlacingYoffset;
  _UsePlacingOffset = _PlacingYoffset != 0;
  // Callers call again while their object is held; only the first call makes the ghost.
  const eng::Object* placing = sandboxItem->_SandboxPrefabPlacing.get();
  if (_MovingAnyObject || !placing) return;

  // Keeps HitFinalPosition from tilting the ghost to the terrain, so the given rotation is not
  // leaned over.
  _Rotation = false;
  _ActivBuild = true;
  setCameraControl(false);
  _ActualSandboxItem = sandboxItem;

  eng::Object* ghost = eng::instantiate(*placing, pPositon, pRotation);
  ghost->transform().setLocalScale(pScale);
  _MovingObject = ghost;
  _MovingSnappable = ghost->getComponent<Snappable>();
  _MovingAnyObject = true;
  _Duplication = true;
  // In an edit mode other than None and Copy the object is the same one being moved about, so its
  // release keeps the history's current id. A copy gets a new id.
  carried_ = _ActualEditMode != GlobalEnums::EditMode::None && _ActualEditMode != GlobalEnums::EditMode::Copy;
  if (isUnitGhost()) {
    // With _Duplication off, a unit is set on the hit point itself instead of keeping the distance
    // at which it was grabbed.
    _Duplication = false;
    _DuplicatingFactionOverride = true;
    SavedValues::_SandboxDuplicateActualFaction = faction;
  } else {
    // Held until release, which hands it to the placed item as its _StartScale.
    _ActualStartScale = pStartScale;
  }
}

// Fixes the distance between ghost and finger at the first hit, so a grabbed object does not jump
// under the finger. A ghost at (10, 0, 5) with a hit at (9, 0, 4) gives (1, 0, 1); a later hit at
// (12, 0, 4) then puts it at (13, 0, 5). Needs a held ghost, which both callers check.
eng::Vec3 SandboxController::offsetFrom(const eng::Vec3& hitPoint) {
  if (isZero(_Offset)) _Offset = _MovingObject->transform().position() - hitPoint;
  return _Offset;
}

void SandboxController::SetPlacementPosition(eng::Vec2 screenPosition) {
  const eng::Vec2 moved = screenPosition - _LastScreenPosition;
  // A finger that has not moved costs no raycasts.
  if (glm::dot(moved, moved) < 1e-10f) return;
  _LastScreenPosition = screenPosition;

  const eng::Camera* camera = _RtsCamera.get();
  if (!camera || !_MovingObject) return;
  const eng::Ray ray = camera->screenPointToRay(screenPosition);
  eng::PhysicsWorld& physics = eng::physics();
  const auto ground = physics.raycast(ray.origin, ray.direction, kPlacementRayLength, _PlacementLayerMask);
  if (!ground || !ground->node) return;

  const eng::Object* water = _Water.get();
  // Without water in the scene, or with the hit above its level, the ground point is used
  // directly.
  if (!water || ground->point.y > water->transform().position().y) {
    HitFinalPosition(*ground);
    return;
  }
  // The ground under the finger is under water: the entry decides between the surface and the bottom.
  const SandboxItem* entry = _ActualSandboxItem.get();
  const bool floats = entry && entry->_FloatOnWater;
  const bool nonWater = entry && entry->_NonWater;
  // The same ray is cast twice with different layer masks: once for the water surface and once for
  // the ground below it.
  const auto surface = physics.raycast(ray.origin, ray.direction, kWaterRayLength, _PlacementLayerWaterMask);
  const auto bottom = physics.raycast(ray.origin, ray.direction, kWaterRayLength, _PlacementLayerMask);
  // Floating entries skip HitFinalPosition, so they get no height offset, tilt or snapping. A
  // duplicate still keeps its grab offset.
  if (surface && floats) {
    const eng::Vec3 at = _Duplication ? surface->point + offsetFrom(surface->point) : surface->point;
    _MovingObject->transform().setPosition(at);
    return;
  }
  // An entry that may not stand in water stays at its last accepted position.
  if (surface && nonWater) return;
  // When the surface was hit, the entry reaching this line neither floats nor refuses water, so it
  // goes down to the bottom.
  if (bottom && (surface || nonWater)) HitFinalPosition(*bottom);
}

// Poses the ghost in a fixed order: position, ground alignment, lean, snapping. Each step works on
// the result of the one before, and snapping comes last because it replaces both position and
// rotation.
void SandboxController::HitFinalPosition(const eng::RaycastHit& hit) {
  if (!hit.node || !_MovingObject) return;
  eng::Transform& ghost = _MovingObject->transform();
  // A duplicate keeps its grab offset and ignores the entry's height offset, which is for ghosts
  // set on the hit point.
  if (_Duplication)
    ghost.setPosition(hit.point + offsetFrom(hit.point));
  else
    ghost.setPosition(_UsePlacingOffset ? hit.point + eng::math::kUp * _PlacingYoffset : hit.point);

  if (GroundAligner* aligner = _GroundAligner.get()) aligner->AlignNow();

  const SandboxItem* entry = _ActualSandboxItem.get();
  if (entry && entry->_RotationByTerain && _Rotation) {
    // Eases towards the slope instead of jumping: a frame of 0.02 s covers 0.1 of the way, and
    // frames of 0.2 s or longer cover all of it.
    ghost.setUp(eng::math::lerp(ghost.up(), hit.normal, std::clamp(eng::Time::deltaTime() * 5, 0.0f, 1.0f)));
    // Only a small lean: a ghost on a steep slope must not topple over.
    eng::Vec3 up = ghost.up();
    // An up vector of (0.6, 0.8, 0) becomes (0.2, 0.8, 0); y is left alone.
    up.x = std::clamp(up.x, -kTiltLimit, kTiltLimit);
    up.z = std::clamp(up.z, -kTiltLimit, kTiltLimit);
    ghost.setUp(up);
  }

  eng::Vec3 snappedPos;
  eng::Quat snappedRot;
  if (const Snappable* snap = _MovingSnappable.get();
      snap && SavedValues::_ObjectSnapping == 1 && snap->TryGetSnapPose(snappedPos, snappedRot))
    ghost.setPose(snappedPos, snappedRot);
}

// Ends the drag. MousePosition is the height of the finger on the screen. A drop over the bar, or
// an entry without a real prefab, places nothing, but the clean-up at the end still runs.
void SandboxController::ReleaseSandboxItem(float MousePosition) {
  const eng::UiRect* bar = _BarBorderPointRectTransform.get();
  bool overBar = false;
  if (bar) {
    const eng::Rect r = bar->screenRect();
    // The border lies at the bar's pivot: with r.y 0, height 200 and pivot 0.5 it is 100, so a
    // release at 120 counts as over the bar and one at 90 does not.
    overBar = MousePosition >= r.y + bar->pivot().y * r.height;
  }
  eng::Object* ghost = _MovingObject.get();
  const SandboxItem* entry = _ActualSandboxItem.get();
  if (!overBar && ghost && entry && entry->_SandboxPrefab) {
    // Comes before the ghost's pose is read, so a pose changed here is the one that gets placed.
    if (Snappable* snap = _MovingSnappable.get()) snap->OnDragRelease();
    SavedValues::_SandboxObjectsPlaced += 1;
    const eng::Transform& pose = ghost->transform();
    eng::Object* placed = eng::instantiate(*entry->_SandboxPrefab, pose.position(), pose.rotation());
    eng::log::info("ReleaseSandboxItem se zavolal");

    SandboxHistory* history = _SandboxHistory.get();
    // A carried object keeps the id the history currently holds, so its steps stay tied to one
    // object; anything else gets a new id.
    const int id = carried_ ? (history ? history->_ActualId : 0) : SandboxHistory::GenerateId();
    // Made with a neutral side and no text; both are filled in further down, once it is known
    // whether the object is a unit or an item.
    auto record = std::make_shared<SandboxHistoryRecord>(id, placed, indexInCatalogue(_ListOfSandboxItem, entry),
                                                         nullptr, &ghost->transform(), true, false,
                                                         GlobalEnums::Faction::Neutral, "");
    Item* item = placed->getComponent<Item>();
    SoldierWW1* unit = placed->getComponent<SoldierWW1>();
    if (item) {
      item->_CheckpointText = _CachedCheckpointText;
      record->_CheckpointText = _CachedCheckpointText;
      item->_Id = id;
    }
    if (unit) unit->_Id = id;
    if (history) {
      // A new step makes the undone ones invalid, so they are dropped before the record is added.
      history->ClearRedo();
      history->_SandboxHistoryRecords.push_back(record);
    }
    // The instantiate call takes position and rotation only, so the scale is copied by hand.
    placed->transform().setLocalScale(ghost->transform().localScale());

    if (unit) {
      // The side stored with the drag wins when either flag is set; otherwise the side of the
      // palette opened last counts.
      const GlobalEnums::Faction side = _Duplication || _DuplicatingFactionOverride
                                            ? SavedValues::_SandboxDuplicateActualFaction
                                            : _ActualFaction;
      unit->_Faction = side;
      unit->_ThisItem = _ActualSandboxItem;
      // The record is already in the history at this point; it is shared, so the side still
      // reaches it.
      record->_Faction = side;
    } else if (item) {
      item->_ThisItem = _ActualSandboxItem;
      // Cleared after use, so the next item from the palette does not inherit the scale of an
      // earlier duplicate.
      if (!isZero(_ActualStartScale)) {
        item->_Duplication = true;
        item->_StartScale = _ActualStartScale;
        _ActualStartScale = {0, 0, 0};
      }
      item->_CheckpointText = _CachedCheckpointText;
    }
    if (history) history->UpdateButtons();
  }

  _CachedCheckpointText.clear();
  setCameraControl(true);
  // Turns terrain tilt back on for the next palette ghost, after a drag from a given pose has
  // switched it off.
  _Rotation = true;
  _Duplication = false;
  _UsePlacingOffset = false;
  _PlacingYoffset = 0;
  // Zero makes offsetFrom measure afresh on the next drag.
  _Offset = {0, 0, 0};
  _GroundAligner = nullptr;

  // Has to wait until here, as the placed object and the record above read the ghost's transform.
  if (ghost) eng::destroy(ghost);
  _MovingObject = nullptr;
  _MovingSnappable = nullptr;
  // Opens the lock, so the next press can make a ghost.
  _MovingAnyObject = false;
  _DuplicatingFactionOverride = false;
  carried_ = false;
  // Refreshes the buttons again 0.1 s later, also when nothing was placed.
  schedule("UpdateUndoRedoButtons", &SandboxController::UpdateUndoRedoButtons, 0.1f);
}

void SandboxController::UpdateUndoRedoButtons() {
  if (SandboxHistory* history = _SandboxHistory.get()) history->UpdateButtons();
}

void SandboxController::CloseAllSubmenu() {
  for (const eng::Ref<eng::Object>& panel : _Submenu)
    if (eng::Object* o = panel.get()) o->setActive(false);
}

// The index counts from 0. One outside the list leaves every submenu closed, since closing happens
// first.
void SandboxController::OpenSubmenu(int indexOfMenu) {
  CloseAllSubmenu();
  if (indexOfMenu >= 0 && indexOfMenu < static_cast<int>(_Submenu.size()))
    if (eng::Object* o = _Submenu[static_cast<size_t>(indexOfMenu)].get()) o->setActive(true);
}

// Palette 1 holds the army that sandbox side 0 plays, palette 2 the other one.
void SandboxController::OpenAllyFaction() {
  _ActualFaction = GlobalEnums::Faction::Ally;
  // With _FactionSandbox at 0 the ally opens palette 1 and the enemy palette 2; any other value
  // swaps them.
  OpenSubmenu(SavedValues::_FactionSandbox != 0 ? 2 : 1);
}

void SandboxController::OpenEnemyFaction() {
  _ActualFaction = GlobalEnums::Faction::Enemy;
  OpenSubmenu(SavedValues::_FactionSandbox != 0 ? 1 : 2);
}

// Lights at most one of the images 2 to 6, the one at the mode's number plus one, and turns the
// others off: a mode with value 3 lights image 4. A mode whose number falls outside 1 to 5 leaves
// all five dark.
void SandboxController::ResetHighlihtImages() {
  for (size_t i = 2; i <= 6; ++i) showHighlight(i, static_cast<int>(i) == static_cast<int>(_ActualEditMode) + 1);
}

// Binds members under the names given as strings. Some fields and methods differ by just the
// leading underscore, such as _AlertBeforeDeleting and AlertBeforeDeleting, so the two are easily
// mixed up. carried_ is not bound and lives in code alone.
void SandboxController::describe(eng::Binder<SandboxController>& b) {
  using S = SandboxController;
  b.base<eng::Component>()
      .field("_MovingObject", &S::_MovingObject)
      .field("_MovingAnyObject", &S::_MovingAnyObject)
      .field("_ActualSandboxItem", &S::_ActualSandboxItem)
      .field("_ActualFaction", &S::_ActualFaction)
      .field("_ActivBuild", &S::_ActivBuild)
      .field("_ActualEditMode", &S::_ActualEditMode)
      .field("_Rotation", &S::_Rotation)
      .field("_ActualStartScale", &S::_ActualStartScale)
      .field("_Offset", &S::_Offset)
      .field("_Duplication", &S::_Duplication)
      .field("_DataPath", &S::_DataPath)
      .field("_NameOfSave", &S::_NameOfSave)
      .field("_AdTimerCounter", &S::_AdTimerCounter)
      .field("_SelectedTrenchIndex", &S::_SelectedTrenchIndex)
      .field("_TrenchFlipped", &S::_TrenchFlipped)
      .field("_EditingX", &S::_EditingX)
      .field("_EditingY", &S::_EditingY)
      .field("_EditingZ", &S::_EditingZ)
      .field("_EditingRotationAxis", &S::_EditingRotationAxis)
      .field("_StartEditingSignTextAfterDrop", &S::_StartEditingSignTextAfterDrop)
      .field("_RoadTextureLayer", &S::_RoadTextureLayer)
      .field("_BattleStarted", &S::_BattleStarted)
      .field("_activeFingerId", &S::_activeFingerId)
      .field("_MovingSnappable", &S::_MovingSnappable)
      .field("_PlacingYoffset", &S::_PlacingYoffset)
      .field("_UsePlacingOffset", &S::_UsePlacingOffset)
      .field("_DuplicatingFactionOverride", &S::_DuplicatingFactionOverride)
      .field("_GroundAligner", &S::_GroundAligner)
      .field("_LastScreenPosition", &S::_LastScreenPosition)
      .field("_SandboxHistory", &S::_SandboxHistory)
      .field("_CachedCheckpointText", &S::_CachedCheckpointText)
      .field("_ListOfSandboxItem", &S::_ListOfSandboxItem)
      .field("_Submenu", &S::_Submenu)
      .field("_PlacementLayerMask", &S::_PlacementLayerMask)
      .field("_PlacementLayerWaterMask", &S::_PlacementLayerWaterMask)
      .field("_EditModeButtons", &S::_EditModeButtons)
      .field("_HighlightImages", &S::_HighlightImages)
      .field("_Water", &S::_Water)
      .field("_BarBorderPointRectTransform", &S::_BarBorderPointRectTransform)
      .field("_MovingAxesPopupBar", &S::_MovingAxesPopupBar)
      .field("_RotateAxesPopupBar", &S::_RotateAxesPopupBar)
      .field("_EditingDots", &S::_EditingDots)
      .field("_EditingLocks", &S::_EditingLocks)
      .field("_EditingRotationDots", &S::_EditingRotationDots)
      .field("_RotationAxesButtonHighlights", &S::_RotationAxesButtonHighlights)
      .field("_EditingDotsSprites", &S::_EditingDotsSprites)
      .field("_TrenchUiTabs", &S::_TrenchUiTabs)
      .field("_CreateSignMenu", &S::_CreateSignMenu)
      .field("_CreateScenarioTextMenu", &S::_CreateScenarioTextMenu)
      .field("_SandboxWeatherManager", &S::_SandboxWeatherManager)
      .field("_SignFillingText", &S::_SignFillingText)
      .field("_EnemyAiLocalizationTexts", &S::_EnemyAiLocalizationTexts)
      .field("_EnemyAiLevelText", &S::_EnemyAiLevelText)
      .field("_BriefingTextObject", &S::_BriefingTextObject)
      .field("_FreeiewUiToIgnore", &S::_FreeiewUiToIgnore)
      .field("_DeactivateIfWaterPlacedOnMap", &S::_DeactivateIfWaterPlacedOnMap)
      .field("_IsMenu", &S::_IsMenu)
      .field("_TerrainSaving", &S::_TerrainSaving)
      .field("_RtsCamera", &S::_RtsCamera)
      .field("_SavingData", &S::_SavingData)
      .field("_SceneDataList", &S::_SceneDataList)
      .field("_SaveDataText", &S::_SaveDataText)
      .field("_SaveSceneData", &S::_SaveSceneData)
      .field("_OverwritingLevelText", &S::_OverwritingLevelText)
      .field("_DeletingLevelText", &S::_DeletingLevelText)
      .field("_MyGreyColor", &S::_MyGreyColor)
      .field("_SaveListCanvas", &S::_SaveListCanvas)
      .field("_SaveLoadText", &S::_SaveLoadText)
      .field("_LocalizedWords", &S::_LocalizedWords)
      .field("_NewSaveButton", &S::_NewSaveButton)
      .field("_SaveButtonPrefab", &S::_SaveButtonPrefab)
      .field("_Elements", &S::_Elements)
      .field("_AlertOverwriteSave", &S::_AlertOverwriteSave)
      .field("_OverwriteMenuSaveName", &S::_OverwriteMenuSaveName)
      .field("_NewSaveNameCanvas", &S::_NewSaveNameCanvas)
      .field("_NewSaveNameText", &S::_NewSaveNameText)
      .field("_AlertBeforeDeleting", &S::_AlertBeforeDeleting)
      .field("_DeleteMenuSaveName", &S::_DeleteMenuSaveName)
      .field("_SaveList", &S::_SaveList)
      .method("ShowAd", &S::ShowAd)
      .method("HideEntitiesAfterLoad", &S::HideEntitiesAfterLoad)
      .method("UpdateEnemyAiLogicText", &S::UpdateEnemyAiLogicText)
      .method("UpdateMapOwnership", &S::UpdateMapOwnership)
      .method("OpenSaveListCanvas", &S::OpenSaveListCanvas)
      .method("ExitListCanvas", &S::ExitListCanvas)
      .method("AlertBeforeDeleting", &S::AlertBeforeDeleting)
      .method("DeleteAccept", &S::DeleteAccept)
      .method("DeleteNotAccept", &S::DeleteNotAccept)
      .method("AlertBeforeOverwriting", &S::AlertBeforeOverwriting)
      .method("OverwriteAccept", &S::OverwriteAccept)
      .method("OverwriteNotAccept", &S::OverwriteNotAccept)
      .method("OpenNewSaveMenu", &S::OpenNewSaveMenu)
      .method("SaveNewLevelPress", &S::SaveNewLevelPress)
      .method("SaveNewLevelBack", &S::SaveNewLevelBack)
      .method("DeleteSandboxLevel", &S::DeleteSandboxLevel)
      .method("OpenScenaDataManager", &S::OpenScenaDataManager)
      .method("LateStart", &S::LateStart)
      .method("UpdateUndoRedoButtons", &S::UpdateUndoRedoButtons)
      .method("OpenSubmenu", &S::OpenSubmenu)
      .method("CloseAllSubmenu", &S::CloseAllSubmenu)
      .method("OpenAllyFaction", &S::OpenAllyFaction)
      .method("OpenEnemyFaction", &S::OpenEnemyFaction)
      .method("ResetHighlihtImages", &S::ResetHighlihtImages)
      .method("DeleteSandboxItem", &S::DeleteSandboxItem)
      .method("EditMode", &S::EditMode)
      .method("SetEditMode", &S::SetEditMode)
      .method("ResetEditFunctions", &S::ResetEditFunctions)
      .method("ChangeEditingX", &S::ChangeEditingX)
      .method("ChangeEditingY", &S::ChangeEditingY)
      .method("ChangeEditingZ", &S::ChangeEditingZ)
      .method("UpdateEditingAxesBar", &S::UpdateEditingAxesBar)
      .method("ChangeEditingRotationAxis", &S::ChangeEditingRotationAxis)
      .method("UpdateRotationAxesBar", &S::UpdateRotationAxesBar)
      .method("ChangeUsingLocalRotation", &S::ChangeUsingLocalRotation)
      .method("StartEditingSignTextAfterDrop", &S::StartEditingSignTextAfterDrop)
      .method("ConfirmFilledSignText", &S::ConfirmFilledSignText)
      .method("OpenTrenchTab", &S::OpenTrenchTab)
      .method("TrenchTabPressInvert", &S::TrenchTabPressInvert)
      .method("ChangeEnemyAILogicLevel", &S::ChangeEnemyAILogicLevel);
}

}  // namespace game
