/*
 * Lets the player edit one placed sandbox object. Pressed selects it and opens a history record;
 * while the hold lasts, onFrame runs the controller's current edit mode through applyTool, and the
 * mouse-up in onFrame closes the record. A short tap can instead end in OnReleased, which records
 * the removal and destroys the object. The edit mode and axis flags are shared state on the
 * SandboxController, and edits to road points and poles are passed on to the road system and the
 * cable network.
 */
#include "sandbox/item.hpp"

#include <algorithm>
#include <cmath>

#include "control/camera_controls.hpp"
#include "core/game_controller.hpp"
#include "core/mode_manager.hpp"
#include "sandbox/pole_controller.hpp"
#include "core/saved_values.hpp"
#include "engine/base/log.hpp"
#include "engine/content/binder.hpp"
#include "engine/input/input.hpp"
#include "engine/render/render_assets.hpp"
#include "engine/runtime/runtime.hpp"
#include "engine/runtime/time.hpp"
#include "engine/terrain/terrain.hpp"
#include "engine/terrain/terrain_data.hpp"
#include "frontend/audio_manager.hpp"
#include "sandbox/sandbox_controller.hpp"
#include "sandbox/sandbox_history.hpp"
#include "sandbox/sandbox_history_record.hpp"
#include "sandbox/sandbox_item.hpp"
#include "sandbox/scene_data.hpp"
#include "sandbox/sandbox_selector.hpp"
#include "terrain/legit_terrain.hpp"
#include "terrain/pro_editing_height_corrector.hpp"
#include "terrain/roads/road_system.hpp"
#include "terrain/roads/road_waypoint.hpp"

#include "terrain/craters/dig_data.hpp"
#include "terrain/craters/pit.hpp"
#include "terrain/craters/terrain_kit.hpp"

namespace game {

namespace {

constexpr float kTapWindow = 0.6f;
constexpr float kPausedTimeScale = 0.1f;
constexpr float kMaxToolStep = 0.1f;
constexpr float kSlideSpeed = 40;
constexpr float kLiftSpeed = 25;
constexpr float kDegToRad = 0.017453292f;
constexpr float kTiltFactor = 0.3f;
constexpr float kMaxScaleStep = 0.1f;
constexpr float kBoundSquareGrowth = 0.7f;

GameController* hub() { return GameController::_I.get(); }

// Null while there is no hub, so callers test the result; applyTool relies on the test onFrame has
// made.
SandboxController* sandboxController() {
  const GameController* h = hub();
  return h ? h->SandboxController() : nullptr;
}

CameraControls* cameraRig() {
  const GameController* h = hub();
  return h ? h->CameraControls() : nullptr;
}

void setCameraControl(bool on) {
  if (CameraControls* rig = cameraRig()) rig->_Control = on;
}

void rebuildCables() {
  if (GameController* h = hub()) h->BuildCableNetwork();
}

// Slow motion counts as a pause too: a time scale of 0.1 or less stops pressing, deleting and the
// edit tools.
bool paused() { return eng::Time::timeScale() <= kPausedTimeScale; }

// The one game terrain: the first live one that carries the marker.
[[maybe_unused]] eng::Terrain* gameTerrain() {
  for (LegitTerrain* marker : eng::findObjectsOfType<LegitTerrain>()) {
    if (marker->object().isDestroying()) continue;
    if (eng::Terrain* t = marker->getComponent<eng::Terrain>(); t && t->isActiveAndEnabled()) return t;
  }
  return nullptr;
}

RoadSystem* roadSystem() { return RoadSystem::_I.get(); }

}  // namespace

void Item::onCreate() {
  if (_IsRoadWaypoint) _RoadWaypoint = getComponent<RoadWaypoint>();
}

// Looks again when onCreate found nothing, for example because the waypoint component was added
// afterwards, and keeps what it finds.
RoadWaypoint* Item::roadWaypoint() {
  if (_IsRoadWaypoint && !_RoadWaypoint) _RoadWaypoint = getComponent<RoadWaypoint>();
  return _RoadWaypoint.get();
}

void Item::onStart() {
  // A duplicate arrives already scaled, so its present scale is not its start scale; Copy hands
  // over the source's _StartScale instead.
  if (!_Duplication) _StartScale = transform().localScale();
  const SandboxController* sandbox = sandboxController();
  // Without a sandbox controller the object stays as plain scenery: its editing aid and this
  // component go, the rest remains.
  if (!sandbox) {
    if (eng::Object* aid = _EditingObjectPrefab.get()) eng::destroy(aid);
    eng::destroy(this);
    return;
  }
  if (sandbox->_IsMenu) {
    eng::destroy(this);
    return;
  }
  if (_IsAutoCorrectHeightObject) object().addComponent<ProEditingHeightCorrector>();
  showEditingAid(false);
  _HavePoleController = getComponent<PoleController>() != nullptr;
}

void Item::showEditingAid(bool shown) const {
  if (eng::Object* aid = _EditingObjectPrefab.get()) aid->setActive(shown);
}

bool Item::IsMouseOverUI() const { return PointerOverEditorUi(); }

void Item::SaveItem() {
  SandboxController* sandbox = sandboxController();
  if (!_ThisItem || !sandbox) {
    eng::log::info("this item is missing");
    return;
  }
  _IndexOfSandboxItem = indexInCatalogue(sandbox->_ListOfSandboxItem, _ThisItem.get());
  const eng::Transform& t = transform();
  RegisterItem(_IndexOfSandboxItem, t.position(), t.localScale(), t.eulerAngles(),
               static_cast<int>(GlobalEnums::Faction::Neutral), _CheckpointText);
}

void Item::RegisterItem(int index, const eng::Vec3& position, const eng::Vec3& scale, const eng::Vec3& rotation,
                        int faction, const std::string& text) {
  if (SandboxController* sandbox = sandboxController())
    sandbox->_SavingData.emplace_back(index, position, scale, rotation, faction, text);
}

// Begins an edit, a possible deletion, or both: an edit mode other than None selects the item, and
// with _ActivBuild off the delete window opens. Outside Sandbox mode, when paused or when the
// pointer is over the editor UI, the press is ignored.
void Item::Pressed() {
  const GameController* h = hub();
  const ModeManager* modes = h ? h->ModeManager() : nullptr;
  if (!modes || modes->_GameMode != GlobalEnums::GameMode::Sandbox || paused() || IsMouseOverUI()) return;
  SandboxController* sandbox = sandboxController();
  if (!sandbox) return;
  if (sandbox->_ActualEditMode != GlobalEnums::EditMode::None) {
    // The camera would otherwise follow the same drag; onFrame gives control back at the mouse-up.
    setCameraControl(false);
    showEditingAid(true);
    _IsSelected = true;
    if (RoadSystem* roads = roadSystem(); roads && _IsRoadWaypoint) {
      // A copy goes in right behind its source; any other tool edits the point where it stands.
      if (sandbox->_ActualEditMode == GlobalEnums::EditMode::Copy)
        roads->PrepareRoadWaypointInsertAfter(roadWaypoint());
      else
        roads->SetActiveRoadEditPoint(roadWaypoint());
    }
    // Made before a tool has changed anything, with this transform in both places; at the mouse-up
    // CloseEditRecord receives it with the transform as it then stands.
    _RotateSandboxHistoryRecord = std::make_shared<SandboxHistoryRecord>(
        _Id, &object(), indexInCatalogue(sandbox->_ListOfSandboxItem, _ThisItem.get()), &transform(), &transform(),
        false, false, GlobalEnums::Faction::Neutral, _CheckpointText);
  }
  if (!sandbox->_ActivBuild) {
    _CanBeDeleted = true;
    if (_HavePoleController) rebuildCables();
  }
}

// Must run before the object is destroyed, as it reads the transform. A new action makes the
// undone ones obsolete, so the redo list is cleared first. Without a history the caller still
// removes the object, only unrecorded.
void Item::recordRemoval() const {
  const SandboxController* sandbox = sandboxController();
  SandboxHistory* history = sandbox ? sandbox->_SandboxHistory.get() : nullptr;
  if (!history) return;
  history->ClearRedo();
  history->_SandboxHistoryRecords.push_back(std::make_shared<SandboxHistoryRecord>(
      _Id, nullptr, indexInCatalogue(sandbox->_ListOfSandboxItem, _ThisItem.get()), &transform(), nullptr, false,
      true, GlobalEnums::Faction::Neutral, _CheckpointText));
  history->_ActualId = _Id;
  history->UpdateButtons();
}

void Item::OnReleased() {
  const SandboxController* sandbox = sandboxController();
  // A free move destroys the object while the finger is still down, so the release can arrive for
  // an object already going; it must not be recorded as removed twice.
  if (!sandbox || object().isDestroying()) return;
  if (IsMouseOverUI() || sandbox->_ActivBuild || !_CanBeDeleted || paused()) return;
  if (eng::Input::get().touchCount() > 1) {
    _IsSelected = false;
    return;
  }
  if (const GameController* h = hub())
    if (AudioManager* audio = h->AudioManager()) audio->CreateDeleteSoldierSound();
  recordRemoval();
  const RoadWaypoint* point = roadWaypoint();
  // Read while the point still exists. -1 stands for an item that is no road point and 0 for a
  // missing waypoint; real road numbers start at 1, so 0 leads to the full rebuild below.
  const int roadId = !_IsRoadWaypoint ? -1 : point ? point->RoadId : 0;
  eng::destroy(&object());
  if (RoadSystem* roads = roadSystem(); roads && _IsRoadWaypoint) {
    // The renumbering waits a frame, until the point is gone; a point of no road needs the whole network.
    if (roadId >= 1)
      roads->ReindexRoadAfterFrame(roadId);
    else
      roads->OrderRoadsRebuild();
    roads->UpdateRoadsMaterial(false);
  }
  if (_HavePoleController) rebuildCables();
}

void Item::onFrame() {
  SandboxController* sandbox = sandboxController();
  if (!sandbox) return;
  const eng::Input& in = eng::Input::get();
  const float frame = eng::Time::deltaTime();

  // A press held longer than 0.6 seconds is a hold, and its release no longer deletes the object.
  if (_CanBeDeleted) {
    _CanBeDeletedTimer += frame;
    if (_CanBeDeletedTimer > kTapWindow) {
      _CanBeDeleted = false;
      _CanBeDeletedTimer = 0;
    }
  }

  // Every release ends every hold, on whichever object the finger lifted.
  if (in.mouseButtonUp(0)) {
    setCameraControl(true);
    SandboxHistory* history = sandbox->_SandboxHistory.get();
    if (_IsSelected && history) history->UpdateButtons();
    _IsSelected = false;
    showEditingAid(false);
    // The record serves each edit mode, not rotation alone. It is closed here, ahead of the return
    // below, because _IsSelected is now false.
    if (_RotateSandboxHistoryRecord) CloseEditRecord(_RotateSandboxHistoryRecord, transform(), history);
  }

  if (!_IsSelected || SavedValues::_IsProEditing || paused()) return;
  // A second finger ends the hold at once, but the record stays open and the camera stays locked
  // until the mouse-up.
  if (in.touchCount() > 1) {
    _IsSelected = false;
    return;
  }
  // A stalled frame counts as at most 0.1 seconds, so one unit of mouse motion slides the item by
  // no more than 40 * 0.1 = 4.
  applyTool(std::clamp(frame, 0.0f, kMaxToolStep));
  // A held road point shows its road as it would be, in the placing look, without touching the ground.
  if (RoadSystem* roads = roadSystem(); roads && _IsRoadWaypoint) {
    roads->RebuildAllRoads(false);
    roads->_RoadEdited = true;
    roads->UpdateRoadsMaterial(true);
  }
}

void Item::applyTool(float dt) {
  SandboxController* sandbox = sandboxController();
  const eng::Input& in = eng::Input::get();
  const float mouseX = in.axis("Mouse X");
  const float mouseY = in.axis("Mouse Y");
  const CameraControls* rig = cameraRig();
  // The rig's own directions, not flattened to length one: a steep camera slides slowly along its forward.
  const eng::Vec3 right = rig ? rig->transform().right() : eng::math::kRight;
  const eng::Vec3 forward = rig ? rig->transform().forward() : eng::math::kForward;
  eng::Transform& t = transform();

  switch (sandbox->_ActualEditMode) {
    case GlobalEnums::EditMode::Move: {
      if (sandbox->_EditingX && sandbox->_EditingY && sandbox->_EditingZ) {
        // Free movement is a pick-up: the ghost carries the object, and its drop makes it again.
        recordRemoval();
        if (RoadSystem* roads = roadSystem(); roads && _IsRoadWaypoint) {
          roads->SetActiveRoadEditPoint(roadWaypoint());
          roads->IncludePlacingWaypointInNextHardRebuild();
        }
        const eng::Vec3 scale = t.localScale();
        sandbox->PressCreateSandboxItem(_ThisItem, t.position(), t.rotation(), scale, scale,
                                        GlobalEnums::Faction::Neutral, _CheckpointText);
        _IsSelected = false;
        // Dropped so that the mouse-up does not close an edit record for an object recordRemoval
        // has already entered.
        _RotateSandboxHistoryRecord.reset();
        eng::destroy(&object());
        return;
      }
      // The inverse stamp goes in where the item stands, before it moves; done after the move it
      // would miss the old trench. Dig(false) then stamps the new place.
      Dig(true);
      eng::Vec3 p = t.position();
      // The y part is left out so that sliding keeps the height. With mouseX 0.5, right along x
      // and dt 0.02 the item moves 0.5 * 40 * 0.02 = 0.4.
      if (sandbox->_EditingX) p += eng::Vec3(right.x, 0, right.z) * (mouseX * kSlideSpeed * dt);
      if (sandbox->_EditingY) p.y += mouseY * kSlideSpeed * dt;
      if (sandbox->_EditingZ) p += eng::Vec3(forward.x, 0, forward.z) * (mouseY * kSlideSpeed * dt);
      t.setPosition(p);
      Dig(false);
      return;
    }
    case GlobalEnums::EditMode::Rotate: {
      Dig(true);
      // Axis 1 turns about up, 0 tilts about the camera's right and any other value about its
      // forward. Rotation follows mouse travel without dt: with _RotSpeed 100, a mouseX of 2 turns
      // by about -3.5.
      if (sandbox->_EditingRotationAxis == 1) {
        const float degrees = -(mouseX * _RotSpeed * kDegToRad);
        if (SavedValues::_EditingUsingLocalRotation)
          t.rotate(eng::math::kUp, degrees, eng::Space::Self);
        else
          t.rotate(eng::math::kUp, degrees, eng::Space::World);
      } else if (sandbox->_EditingRotationAxis == 0) {
        const float a = mouseY * _RotSpeed * kTiltFactor * kDegToRad;
        t.rotate(eng::Vec3(right.x * a, 0, right.z * a), eng::Space::World);
      } else {
        const float a = -mouseX * _RotSpeed * kTiltFactor * kDegToRad;
        t.rotate(eng::Vec3(forward.x * a, 0, forward.z * a), eng::Space::World);
      }
      Dig(false);
      if (_IsCoverPoint) SavedValues::_LastSetSoldierSandboxRotation = t.eulerAngles();
      if (_HavePoleController) rebuildCables();
      return;
    }
    case GlobalEnums::EditMode::Scale: {
      if (_NonScaleObject) return;
      // d is subtracted from the scale, so a positive d shrinks and _DownLimit blocks it, while
      // _UpLimit blocks growth. With _ScaSpeed 100 and mouseX 2 the raw 3.5 is cut to 0.1, and a
      // scale of 1 becomes 0.9.
      float d = std::clamp(mouseX * _ScaSpeed * kDegToRad, -kMaxScaleStep, kMaxScaleStep);
      if ((d > 0 && _DownLimit) || (d < 0 && _UpLimit)) d = 0;
      eng::Vec3 s = t.localScale() - eng::Vec3(d, d, d);
      // The lower bound is applied last, so it wins over an upper bound set below it.
      for (int i = 0; i < 3; ++i) s[i] = std::max(std::min(s[i], _MaxScaleFactor), _MinScaleFactor);
      t.setLocalScale(s);
      return;
    }
    case GlobalEnums::EditMode::Copy: {
      // A copied road point is numbered afresh by the road system, so it carries no text.
      if (RoadSystem* roads = roadSystem(); roads && _IsRoadWaypoint)
        roads->PrepareRoadWaypointInsertAfter(roadWaypoint());
      const std::string text = _IsRoadWaypoint ? std::string() : _CheckpointText;
      sandbox->PressCreateSandboxItem(_ThisItem, t.position(), t.rotation(), t.localScale(), _StartScale,
                                      GlobalEnums::Faction::Neutral, text);
      return;
    }
    case GlobalEnums::EditMode::UpDown: {
      t.setPosition(t.position() + eng::Vec3(0, mouseY * kLiftSpeed * dt, 0));
      if (_HavePoleController) rebuildCables();
      return;
    }
    case GlobalEnums::EditMode::None:
      return;
  }
}

// Enlarges the stamp as the item turns toward the x axis on a terrain with unequal sides. For 500
// by 1000, r is 0.5; facing along x, across is 1, and a boundSquare of 10 is multiplied by 1.35 to
// 13.5, cut to 13. Facing along z it stays 10.
int Item::DigBoundSquare(int boundSquare, const eng::Vec3& forward, float sx, float sz) {
  float r = 0;
  if (sx < sz)
    r = sx / sz;
  else if (sx > sz)
    r = sz / sx;
  const float across = std::fabs(glm::dot(forward, eng::math::kRight));
  return static_cast<int>(static_cast<float>(boundSquare) * (1 + across * kBoundSquareGrowth * (1 - r)));
}

// Without the ground stamper in the build (see cmake/game.cmake) nothing digs.
float Item::Angle() const {
  const Quarrow::DigData* d = digData.get();
  if (!d || !d->keepAngle) return 0;
  // Flattened to the ground so that an item's tilt does not change the trench's heading.
  const eng::Vec3 f = transform().forward();
  return Quarrow::TerrainKit::SignedVectorAngle(eng::math::kForward, eng::Vec3(f.x, 0, f.z), eng::math::kUp);
}

// Gathers a stamp from the item's present pose and the live terrain, or nothing when the dig
// origin, the dig data or the terrain is missing; Dig then does nothing.
std::optional<Item::TrenchStamp> Item::TrenchStampFor(bool pInvert) const {
  const eng::Object* origin = _DigOrigin.get();
  const Quarrow::DigData* d = digData.get();
  if (!origin || !d) return std::nullopt;
  eng::Terrain* terrain = gameTerrain();
  if (!terrain) return std::nullopt;
  TrenchStamp s;
  s.pattern = d->pattern;
  // Later tests win: the override replaces the data's pattern, and the flipped one replaces both
  // when the item is mirrored by a negative x scale.
  if (_PatternOverride) s.pattern = _PatternOverride;
  if (_PatternOverrideFlipped && transform().localScale().x < 0) s.pattern = _PatternOverrideFlipped;
  s.mask = d->noEditTexture;
  s.zeroColor = d->zeroHeightColor;
  s.terrain = terrain;
  s.origin = origin->transform().position();
  const eng::Vec3& size = terrain->terrainData().size();
  s.boundSquare = DigBoundSquare(d->boundSquare, transform().forward(), size.x, size.z);
  s.heightScale = d->heightScale;
  s.invert = pInvert;
  s.layer = pInvert ? d->substractLayer : d->layer;
  s.angle = Angle();
  s.ruptureRadius = d->ruptureRadius;
  return s;
}

void Item::Dig(bool pInvert) {
  const std::optional<TrenchStamp> s = TrenchStampFor(pInvert);
  if (!s) return;
  Quarrow::Pit(s->pattern, s->mask, s->zeroColor)
      .Dig(s->terrain, s->origin, s->boundSquare, s->heightScale, s->invert, s->angle, s->layer, s->ruptureRadius);
}

// The waypoint pointer and the open history record are not bound: they are working state that
// roadWaypoint and Pressed fill in while running.
void Item::describe(eng::Binder<Item>& b) {
  b.base<eng::Component>()
      .field("_RotSpeed", &Item::_RotSpeed)
      .field("_ScaSpeed", &Item::_ScaSpeed)
      .field("_StartScale", &Item::_StartScale)
      .field("_MaxScaleFactor", &Item::_MaxScaleFactor)
      .field("_MinScaleFactor", &Item::_MinScaleFactor)
      .field("_DownLimit", &Item::_DownLimit)
      .field("_UpLimit", &Item::_UpLimit)
      .field("_NonScaleObject", &Item::_NonScaleObject)
      .field("_ThisItem", &Item::_ThisItem)
      .field("_Duplication", &Item::_Duplication)
      .field("_IndexOfSandboxItem", &Item::_IndexOfSandboxItem)
      .field("digData", &Item::digData)
      .field("_DigOrigin", &Item::_DigOrigin)
      .field("_PatternOverride", &Item::_PatternOverride)
      .field("_PatternOverrideFlipped", &Item::_PatternOverrideFlipped)
      .field("_CheckpointText", &Item::_CheckpointText)
      .field("_IsRoadWaypoint", &Item::_IsRoadWaypoint)
      .field("_EditingObjectPrefab", &Item::_EditingObjectPrefab)
      .field("_IsSelected", &Item::_IsSelected)
      .field("_HavePoleController", &Item::_HavePoleController)
      .field("_CanBeDeleted", &Item::_CanBeDeleted)
      .field("_CanBeDeletedTimer", &Item::_CanBeDeletedTimer)
      .field("_Id", &Item::_Id)
      .field("_IsAutoCorrectHeightObject", &Item::_IsAutoCorrectHeightObject)
      .field("_IsCoverPoint", &Item::_IsCoverPoint)
      .method("Pressed", &Item::Pressed)
      .method("OnReleased", &Item::OnReleased);
}

}  // namespace game
