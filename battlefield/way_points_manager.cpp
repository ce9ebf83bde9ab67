/*
 * Keeps the list of unit paths, fits points into them, and moves a path on when one of its units
 * or the player reaches its current point. Points join at the end, at a saved slot or beside a
 * copied point, and the list then decides their order numbers, links and saved texts. A way's
 * position in _Ways is its index, which points and active paths refer to, so removing a way means
 * correcting both. In Strategy and Fps mode each frame refreshes the markers, then checks unit
 * distances. The path screens change the active index or the mode and end in UpdatePathTexts.
 */
#include "battlefield/way_points_manager.hpp"

#include <algorithm>
#include <string>

#include "battlefield/way_point.hpp"
#include "core/game_controller.hpp"
#include "core/mode_manager.hpp"
#include "engine/content/binder.hpp"
#include "engine/content/instantiate.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/mesh_holder.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/render_assets.hpp"
#include "control/fps_canvas_update_buttons.hpp"
#include "control/fps_car.hpp"
#include "control/fps_controller_tank.hpp"
#include "control/realistic_car_controller.hpp"
#include "engine/runtime/runtime.hpp"
#include "engine/ui/ui_graphic.hpp"
#include "units/soldier_ww1.hpp"
#include "units/soldier_ww1_fps.hpp"

namespace game {

using GlobalEnums::GameMode;

PlayerVehicle currentPlayerVehicle() {
  const GameController* hub = GameController::_I.get();
  // The car the overlay holds, while the player drives it.
  if (const FpsCanvasUpdateButtons* overlay = hub ? hub->_FpsCanvasUpdateButtons.get() : nullptr)
    if (RealisticCarController* car = overlay->_RealisticCarController.get(); car && !car->isDestroying()) {
      const FpsCar* fpsCar = car->getComponent<FpsCar>();
      const eng::Object* chase = fpsCar ? fpsCar->_OrbitChaseCamera.get() : nullptr;
      return {&car->object(), true, chase ? chase->getComponent<eng::Camera>() : nullptr};
    }
  // The tank controller (and the field gun's, which derives from it) drives the whole body it sits on.
  auto* tank = hub ? dynamic_cast<FpsController_Tank*>(hub->_ActualFpsInstance.get()) : nullptr;
  // An empty result has a null object, the sign that the player drives neither car nor tank.
  if (!tank || tank->isDestroying()) return {};
  return {&tank->object(), false, nullptr};
}

SoldierWW1* playedBody() {
  for (SoldierWW1_FPS* body : eng::findObjectsOfType<SoldierWW1_FPS>())
    if (body->_IsFPS && !body->isDestroying()) return body;
  // Seated (in the car, say), the body waits inactive for the way back; the mode manager still holds it.
  const GameController* hub = GameController::_I.get();
  const ModeManager* modes = hub ? hub->ModeManager() : nullptr;
  SoldierWW1_FPS* seated = modes ? modes->PlayingFpsCharacter() : nullptr;
  return seated && !seated->isDestroying() ? seated : nullptr;
}

namespace {

constexpr eng::Color kWhite{1, 1, 1, 1};
constexpr eng::Color kDimmed{0.5f, 0.5f, 0.5f, 1};
constexpr eng::Color kFaded{0.5f, 0.5f, 0.5f, 0.5f};

// Height is left out, so a plane flying over a point counts as near it.
float horizontalDistance(const eng::Vec3& a, const eng::Vec3& b) {
  const float dx = a.x - b.x, dz = a.z - b.z;
  return std::sqrt(dx * dx + dz * dz);
}

// A dead unit, or one being destroyed, can still have a live reference, so a null test alone would
// keep it on the path.
bool gone(const eng::Ref<SoldierWW1>& s) { return !s || s->isDestroying() || !s->_IsAlive; }

void pruneSoldiers(Way& way) {
  auto& list = way._WayRegisteredSoldiers;
  list.erase(std::remove_if(list.begin(), list.end(), gone), list.end());
}

}  // namespace

Way* WayPointsManager::wayAt(int wayIndex) const {
  if (wayIndex < 0 || wayIndex >= static_cast<int>(_Ways.size())) return nullptr;
  return _Ways[static_cast<size_t>(wayIndex)].get();
}

void WayPointsManager::onCreate() {
  _I = this;
  // Ways 0, 1 and 2 take their own index as type: FPS, Ally and Enemy. CleanUpEmptyWays never
  // removes them, so these indices stay fixed.
  if (_Ways.empty())
    for (int i = 0; i < 3; ++i) _Ways.push_back(std::make_shared<Way>(i, static_cast<WayType>(i)));
}

void WayPointsManager::onStart() { UpdatePathTexts(); }

void WayPointsManager::onFrame() {
  GameController* hub = GameController::_I.get();
  ModeManager* modes = hub ? hub->ModeManager() : nullptr;
  if (!modes) return;
  if (modes->_GameMode == GameMode::Strategy || modes->_GameMode == GameMode::Fps) {
    UpdateNavigationMarkers();
    CheckRtsSoldiersDistanceToWaypoints();
  } else {
    HideNavigationMarkers();
  }
}

// --- Joining and leaving -------------------------------------------------------------------------------

void WayPointsManager::renumber(Way& way, bool lineColours, bool wayIndices) {
  // The list decides everything here: with three points the middle one gets order 1, slot 0 as
  // previous and slot 2 as next. Empty slots are skipped but still take up a number.
  const int n = way.pointCount();
  for (int i = 0; i < n; ++i) {
    WayPoint* p = way._WayPoints[static_cast<size_t>(i)].get();
    if (!p) continue;
    if (wayIndices) p->_WayIndex = way._WayIndex;
    p->_OrderIndex = i;
    p->_PreviousPoint = i > 0 ? way._WayPoints[static_cast<size_t>(i - 1)] : eng::Ref<WayPoint>();
    p->_NextPoint = i + 1 < n ? way._WayPoints[static_cast<size_t>(i + 1)] : eng::Ref<WayPoint>();
    // The text is built from _WayIndex and _OrderIndex, so it has to be saved after both are set.
    p->SaveDataToItem();
    if (lineColours) p->UpdateLineColor();
  }
}

void WayPointsManager::SaveWayTexts(const Way& way) const {
  for (const auto& p : way._WayPoints)
    if (p) p->SaveDataToItem();
}

void WayPointsManager::LinkWayPoint(WayPoint* newPoint) {
  if (!newPoint) return;
  const int wayIndex = std::max(newPoint->_WayIndex, 0);
  EnsureWayExists(wayIndex, newPoint->_WayType);
  Way& way = *_Ways[static_cast<size_t>(wayIndex)];
  newPoint->_WayIndex = wayIndex;
  if (WayPoint* last = way.lastPoint()) {
    last->_NextPoint = newPoint;
    newPoint->_PreviousPoint = last;
  }
  // The count before adding is the new point's order: on a way with three points it becomes 3.
  newPoint->_OrderIndex = way.pointCount();
  way._WayPoints.emplace_back(newPoint);
  newPoint->SaveDataToItem();
  UpdatePathTexts();
}

void WayPointsManager::InsertWayPoint(WayPoint* wayPoint, int wayIndex, int orderIndex) {
  if (!wayPoint) return;
  wayIndex = std::max(wayIndex, 0);
  orderIndex = std::max(orderIndex, 0);
  EnsureWayExists(wayIndex, wayPoint->_WayType);
  Way& way = *_Ways[static_cast<size_t>(wayIndex)];
  auto& list = way._WayPoints;
  for (const auto& p : list)
    if (p.get() == wayPoint) return;
  wayPoint->_WayIndex = wayIndex;
  wayPoint->_OrderIndex = orderIndex;
  // An order past the end pads the list: if the first point to start has order 2, three slots are
  // made and 0 and 1 stay empty. The iterator below is taken only after this, since resizing can
  // move the storage.
  if (static_cast<int>(list.size()) <= orderIndex) list.resize(static_cast<size_t>(orderIndex) + 1);
  auto slot = list.begin() + orderIndex;
  // An empty slot is filled; a taken one has its point and those behind it pushed back by one.
  if (!*slot)
    *slot = wayPoint;
  else
    list.insert(slot, eng::Ref<WayPoint>(wayPoint));
  if (way.hasEmptySlot()) {
    // Points of a saved scene start in any order; close the gaps only once the loading has settled.
    cancelScheduled("CleanUpAndLinkWays");
    // The pending run was cancelled just above, so each arrival that leaves a gap restarts the
    // delay and one clean-up follows the last of them.
    schedule<WayPointsManager>("CleanUpAndLinkWays", &WayPointsManager::CleanUpAndLinkWays, kCleanUpDelay);
    return;
  }
  renumber(way, true, true);
  UpdatePathTexts();
}

void WayPointsManager::DuplicateWayPoint(WayPoint* wayPoint, int wayIndex, int originalOrderIndex) {
  if (!wayPoint) return;
  wayIndex = std::max(wayIndex, 0);
  EnsureWayExists(wayIndex, wayPoint->_WayType);
  Way& way = *_Ways[static_cast<size_t>(wayIndex)];
  auto& list = way._WayPoints;
  // The copy goes right behind its original: with four points, original 1 puts it at 2 and
  // original 3 appends it. For original 0 the copy goes in front, at 0, unless that point is
  // alone, when the copy is appended.
  const int k = originalOrderIndex;
  if (list.empty() || k >= way.pointCount() - 1)
    list.emplace_back(wayPoint);
  else
    list.insert(list.begin() + (k <= 0 ? 0 : k + 1), eng::Ref<WayPoint>(wayPoint));
  renumber(way, true, true);
  UpdatePathTexts();
}

void WayPointsManager::SetWayMode(int wayIndex, WayMode mode) {
  // Only the way changes; the caller has to save the point texts afterwards, or they keep the old
  // mode.
  if (Way* way = wayAt(wayIndex)) way->_WayMode = mode;
}

void WayPointsManager::EnsureWayExists(int wayIndex, WayType type) {
  if (wayIndex < 0) return;
  // Fills up the indices in between: with three ways, asking for 5 adds 3, 4 and 5, all of this
  // type.
  while (static_cast<int>(_Ways.size()) <= wayIndex)
    _Ways.push_back(std::make_shared<Way>(static_cast<int>(_Ways.size()), type));
  // The latest point to join decides the type of an existing way too.
  _Ways[static_cast<size_t>(wayIndex)]->_WayType = type;
}

void WayPointsManager::RemoveWayPointFromList(WayPoint* wayPoint) {
  if (!wayPoint) return;
  Way* way = wayAt(wayPoint->_WayIndex);
  if (!way) return;
  auto& list = way->_WayPoints;
  const auto it = std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == wayPoint; });
  // If the last of four points is current and gets removed, the index drops from 3 to 2; an
  // emptied way goes back to 0.
  if (it != list.end()) {
    list.erase(it);
    renumber(*way, false, false);
    // The index stays where it was: the goal moves on to the point that took the removed one's place.
    way->_CurrentWaypointIndex = list.empty() ? 0 : std::clamp(way->_CurrentWaypointIndex, 0, way->pointCount() - 1);
  }
  CleanUpEmptyWays();
}

void WayPointsManager::CleanUpEmptyWays() {
  bool removed = false;
  // Runs backwards, so an erase does not shift the ways still to be checked. The first three ways
  // and the two active ones stay even when empty, so a path can be active before it has its first
  // point.
  for (int i = static_cast<int>(_Ways.size()) - 1; i >= 3; --i) {
    if (!_Ways[static_cast<size_t>(i)]->_WayPoints.empty() || i == _ActiveAllyWayIndex ||
        i == _ActiveEnemyWayIndex)
      continue;
    _Ways.erase(_Ways.begin() + i);
    // If way 3 goes while path 5 is active, that path now sits at 4 and the active index follows
    // it.
    if (_ActiveAllyWayIndex > i) --_ActiveAllyWayIndex;
    if (_ActiveEnemyWayIndex > i) --_ActiveEnemyWayIndex;
    removed = true;
  }
  if (removed) {
    // SaveWayTexts looks up the mode through each point's way index, so the new indices must be in
    // place before it runs.
    for (size_t i = 0; i < _Ways.size(); ++i) {
      Way& way = *_Ways[i];
      way._WayIndex = static_cast<int>(i);
      for (const auto& p : way._WayPoints)
        if (p) p->_WayIndex = way._WayIndex;
      SaveWayTexts(way);
    }
  }
  UpdatePathTexts();
}

void WayPointsManager::CleanUpAndLinkWays() {
  for (const auto& way : _Ways) {
    if (!way->hasEmptySlot()) continue;
    auto& list = way->_WayPoints;
    // Closing up keeps the order: points in slots 0, 2 and 5 end with orders 0, 1 and 2.
    list.erase(std::remove_if(list.begin(), list.end(), [](const auto& p) { return !p; }), list.end());
    renumber(*way, true, true);
  }
  UpdatePathTexts();
}

// --- Progress ------------------------------------------------------------------------------------------

void WayPointsManager::UpdateWaySoldiers(Way& pWay, GlobalEnums::Command pCommand) { pWay.RefreshCommand(pCommand); }

void WayPointsManager::CheckRtsSoldiersDistanceToWaypoints() {
  for (size_t w = 0; w < _Ways.size(); ++w) {
    const std::shared_ptr<Way> way = _Ways[w];  // an advance may reshape the list
    WayPoint* current = way->GetCurrentWaypoint();
    if (!current) continue;
    auto& soldiers = way->_WayRegisteredSoldiers;
    for (int i = static_cast<int>(soldiers.size()) - 1; i >= 0; --i) {
      if (i >= static_cast<int>(soldiers.size())) continue;
      if (gone(soldiers[static_cast<size_t>(i)])) {
        soldiers.erase(soldiers.begin() + i);
        continue;
      }
      SoldierWW1* s = soldiers[static_cast<size_t>(i)].get();
      // The played unit is left out; in Fps mode UpdateNavigationMarkers checks the player's own
      // arrival.
      if (s->_IsFPS) continue;
      // With a reach distance of 2, infantry arrives within 3 and tanks and planes within 7.
      const float radius = _WaypointReachDistance * (s->_IsTank || s->_IsPlane ? 3.5f : 1.5f);
      if (horizontalDistance(s->transform().position(), current->transform().position()) < radius) {
        current->AdvanceToNextWaypoint();
        // One unit is enough to move the whole way on. After that current is out of date, so the
        // other units wait for the next frame.
        break;
      }
    }
  }
}

// --- Path screens --------------------------------------------------------------------------------------

void WayPointsManager::nextPath(WayType type, int& activeIndex) {
  // Looks for the next way of this type behind the active one. Only when there is none is a new
  // way added, and only if the active one has points, which keeps empty paths from piling up.
  int found = -1;
  for (int i = std::max(activeIndex + 1, 0); i < static_cast<int>(_Ways.size()); ++i)
    if (_Ways[static_cast<size_t>(i)]->_WayType == type) {
      found = i;
      break;
    }
  if (found >= 0) {
    activeIndex = found;
  } else if (Way* active = wayAt(activeIndex); active && active->_WayType == type && active->pointCount() > 0) {
    _Ways.push_back(std::make_shared<Way>(static_cast<int>(_Ways.size()), type));
    activeIndex = static_cast<int>(_Ways.size()) - 1;
  }
  // The path just left may be empty and get removed. activeIndex refers to the member itself, so
  // the clean-up corrects it too: leaving empty way 4 for way 5 ends with 4 active.
  CleanUpEmptyWays();
}

void WayPointsManager::previousPath(WayType type, int& activeIndex) {
  for (int i = std::min(activeIndex, static_cast<int>(_Ways.size())) - 1; i >= 0; --i)
    if (_Ways[static_cast<size_t>(i)]->_WayType == type) {
      activeIndex = i;
      break;
    }
  CleanUpEmptyWays();
}

void WayPointsManager::NextAllyPath() { nextPath(WayType::Ally, _ActiveAllyWayIndex); }
void WayPointsManager::PreviousAllyPath() { previousPath(WayType::Ally, _ActiveAllyWayIndex); }
void WayPointsManager::NextEnemyPath() { nextPath(WayType::Enemy, _ActiveEnemyWayIndex); }
void WayPointsManager::PreviousEnemyPath() { previousPath(WayType::Enemy, _ActiveEnemyWayIndex); }

void WayPointsManager::toggleMode(int activeIndex) {
  Way* way = wayAt(activeIndex);
  if (!way) return;
  // OneWay, Loop and PingPong follow each other, and (2 + 1) % 3 leads back to OneWay.
  way->_WayMode = static_cast<WayMode>((static_cast<int>(way->_WayMode) + 1) % 3);
  SaveWayTexts(*way);
  UpdatePathTexts();
}

void WayPointsManager::ToggleActiveAllyWayMode() { toggleMode(_ActiveAllyWayIndex); }
void WayPointsManager::ToggleActiveEnemyWayMode() { toggleMode(_ActiveEnemyWayIndex); }

void WayPointsManager::SetEditingAllyWaypoints(bool isEditing) {
  _IsEditingAllyWaypoints = isEditing;
  UpdatePathTexts();
}

void WayPointsManager::SetEditingEnemyWaypoints(bool isEditing) {
  _IsEditingEnemyWaypoints = isEditing;
  UpdatePathTexts();
}

void WayPointsManager::UpdatePathTexts() {
  for (const auto& way : _Ways)
    for (const auto& p : way->_WayPoints)
      if (p) p->UpdateSandboxWaypointsVisuals();

  struct Side {
    WayType type;
    int active;
    eng::UiText* text;
    eng::UiImage* modeImage;
    const std::vector<eng::Ref<eng::Object>>& modeTexts;
    eng::UiImage* next;
    eng::UiImage* previous;
  };
  const Side sides[] = {
      {WayType::Ally, _ActiveAllyWayIndex, _AllyPathText.get(), _AllyWayModeImage.get(), _AllyWayModeTexts,
       _AllyNextPathImage.get(), _AllyPreviousPathImage.get()},
      {WayType::Enemy, _ActiveEnemyWayIndex, _EnemyPathText.get(), _EnemyWayModeImage.get(), _EnemyWayModeTexts,
       _EnemyNextPathImage.get(), _EnemyPreviousPathImage.get()},
  };
  const int count = static_cast<int>(_Ways.size());
  for (const Side& side : sides) {
    // With Ally ways at 1, 3 and 5 and way 3 active, the text reads "2 / 3" and there are paths
    // both before and after. The first number is 0 when the active index is not a way of this
    // type.
    int ofType = 0, ordinal = 0;
    bool before = false, after = false;
    for (int i = 0; i < count; ++i) {
      if (_Ways[static_cast<size_t>(i)]->_WayType != side.type) continue;
      ++ofType;
      if (i == side.active) ordinal = ofType;
      if (i < side.active) before = true;
      if (i > side.active) after = true;
    }
    if (side.text) side.text->text = std::to_string(ordinal) + " / " + std::to_string(ofType);

    const Way* active = wayAt(side.active);
    if (active) {
      const int mode = static_cast<int>(active->_WayMode);
      if (side.modeImage && _WayModeSprites.size() == 3 && mode >= 0 && mode < 3)
        side.modeImage->sprite = _WayModeSprites[static_cast<size_t>(mode)];
      if (side.modeTexts.size() == 3)
        for (int i = 0; i < 3; ++i)
          if (eng::Object* entry = side.modeTexts[static_cast<size_t>(i)].get()) entry->setActive(i == mode);
    }
    if (side.next && _NextPathSprite && _NewPathSprite) {
      // For an active path of this side, the button shows what nextPath will do: go on to a later
      // path, stay on an empty last one (dimmed), or add a new one.
      if (after) {
        side.next->sprite = _NextPathSprite;
        side.next->color = kWhite;
      } else if (active && active->pointCount() == 0) {
        side.next->sprite = _NextPathSprite;
        side.next->color = kDimmed;
      } else {
        side.next->sprite = _NewPathSprite;
        side.next->color = kWhite;
      }
    }
    if (side.previous) side.previous->color = before ? kWhite : kFaded;
  }
}

// --- Navigation markers --------------------------------------------------------------------------------

void WayPointsManager::HideNavigationMarkers() {
  // Markers are only switched off and stay in the map, to be shown again for the same way index.
  for (const auto& [index, marker] : _ActiveNavigationMarkers)
    if (marker) marker->setActive(false);
}

void WayPointsManager::UpdateNavigationMarkers() {
  if (_Ways.empty()) return;
  GameController* hub = GameController::_I.get();
  ModeManager* modes = hub ? hub->ModeManager() : nullptr;
  const bool fps = modes && modes->_GameMode == GameMode::Fps;
  const bool strategy = modes && modes->_GameMode == GameMode::Strategy;

  std::vector<std::shared_ptr<Way>> listed;
  SoldierWW1* body = fps ? playedBody() : nullptr;
  // Outside Fps mode a way needs at least one living unit to be listed; in Fps mode only the
  // played body's own way is.
  if (!fps) {
    for (const auto& way : _Ways) {
      pruneSoldiers(*way);
      if (!way->_WayRegisteredSoldiers.empty()) listed.push_back(way);
    }
  } else if (body && body->_MyWay) {
    listed.push_back(body->_MyWay);
  }

  // All markers go off first, so a way that is no longer listed loses its marker; the listed ones
  // are switched on again below.
  HideNavigationMarkers();

  const PlayerVehicle vehicle = fps ? currentPlayerVehicle() : PlayerVehicle{};
  eng::Camera* camera = nullptr;
  if (fps) {
    camera = eng::Camera::primary(runtime());
    if (!camera) camera = vehicle.chaseCamera;
    if (!camera) camera = eng::findObjectOfType<eng::Camera>();
  } else if (modes) {
    camera = modes->GetRtsCamera();
  }

  for (const auto& way : listed) {
    WayPoint* current = way->GetCurrentWaypoint();
    if (!current) continue;
    auto found = _ActiveNavigationMarkers.find(way->_WayIndex);
    if (found == _ActiveNavigationMarkers.end()) {
      if (way->_WayType != WayType::Ally) continue;  // only own paths are shown
      found = _ActiveNavigationMarkers.emplace(way->_WayIndex, CreateNavigationMarker()).first;
    }
    eng::Object* marker = found->second.get();
    if (!marker) continue;
    marker->setActive(true);
    eng::Transform& t = marker->transform();

    if (!fps || !camera) {
      t.setLocalScale(_OriginalMarkerScale * (strategy ? _RtsMarkerScaleMultiplier : 1.0f));
      // Outside Fps mode, or without a camera, the marker hangs 5 above the point itself.
      t.setPosition(current->transform().position() + eng::Vec3(0, 5, 0));
      if (camera) t.setForward(camera->transform().forward());
      continue;
    }

    float reach = _WaypointReachDistance, distance = _MarkerDistanceFromCamera, factor = 1;
    if (vehicle.object) {
      // In a vehicle, a reach distance of 2 becomes 7; the marker floats half as far again from
      // the camera and at twice the size.
      factor = 2;
      reach *= 3.5f;
      distance *= 1.5f;
    }
    t.setLocalScale(_OriginalMarkerScale * factor);
    // The car's own position counts while the player drives it, as the body waits seated;
    // otherwise the body's does, or the camera's if there is no body.
    const eng::Vec3 player = vehicle.object && vehicle.isCar ? vehicle.object->transform().position()
                             : body                          ? body->transform().position()
                                                             : camera->transform().position();
    if (horizontalDistance(player, current->transform().position()) < reach) {
      current->AdvanceToNextWaypoint();
      // Read again, because the advance changes the current point; it is null once a one-way path
      // is finished, and the marker then goes off.
      current = way->GetCurrentWaypoint();
      if (!current) {
        marker->setActive(false);
        continue;
      }
    }
    const eng::Vec3 from = camera->transform().position();
    // The marker sits on the line from the camera to a spot 4 above the point, at a set distance
    // from the camera, so it shows the direction and not the place.
    eng::Vec3 direction = current->transform().position() + eng::Vec3(0, 4, 0) - from;
    const float length = glm::length(direction);
    // Near zero length there is no direction to work out; the marker then sits at the camera and
    // keeps its rotation.
    direction = length > eng::math::kEpsilon ? direction / length : eng::Vec3(0);
    t.setPosition(from + direction * distance);
    if (length > eng::math::kEpsilon) t.setRotation(eng::math::lookRotation(direction));
  }
}

eng::Object* WayPointsManager::CreateNavigationMarker() {
  eng::Object* marker = nullptr;
  if (_NavigationMarkerTemplate) {
    marker = eng::instantiate(*_NavigationMarkerTemplate);
  } else {
    marker = eng::createObject("NavigationMarker");
    marker->addComponent<eng::MeshHolder>()->setSharedMesh(eng::MeshHolder::builtIn("sphere"));
    marker->addComponent<eng::MeshRenderer>()->material()->setColor(eng::Color{0, 0, 1, 1});
    marker->transform().setLocalScale(eng::Vec3(0.15f));
  }
  // A scale still at (1, 1, 1) counts as not set and is taken from the new marker. This has to
  // happen here, before UpdateNavigationMarkers rescales the marker; any other scale is left
  // alone.
  const eng::Vec3 d = _OriginalMarkerScale - eng::Vec3(1);
  if (glm::dot(d, d) < 1e-10f) _OriginalMarkerScale = marker->transform().localScale();
  return marker;
}

void WayPointsManager::describe(eng::Binder<WayPointsManager>& b) {
  using M = WayPointsManager;
  // _Ways and _ActiveNavigationMarkers are not listed: the ways are rebuilt from the points'
  // texts, and markers are created when first needed.
  b.base<eng::Component>()
      .field("_ActiveAllyWayIndex", &M::_ActiveAllyWayIndex)
      .field("_ActiveEnemyWayIndex", &M::_ActiveEnemyWayIndex)
      .field("_IsEditingAllyWaypoints", &M::_IsEditingAllyWaypoints)
      .field("_IsEditingEnemyWaypoints", &M::_IsEditingEnemyWaypoints)
      .field("_AllyPathText", &M::_AllyPathText)
      .field("_EnemyPathText", &M::_EnemyPathText)
      .field("_AllyWayModeImage", &M::_AllyWayModeImage)
      .field("_EnemyWayModeImage", &M::_EnemyWayModeImage)
      .field("_WayModeSprites", &M::_WayModeSprites)
      .field("_AllyWayModeTexts", &M::_AllyWayModeTexts)
      .field("_EnemyWayModeTexts", &M::_EnemyWayModeTexts)
      .field("_AllyNextPathImage", &M::_AllyNextPathImage)
      .field("_EnemyNextPathImage", &M::_EnemyNextPathImage)
      .field("_AllyPreviousPathImage", &M::_AllyPreviousPathImage)
      .field("_EnemyPreviousPathImage", &M::_EnemyPreviousPathImage)
      .field("_NextPathSprite", &M::_NextPathSprite)
      .field("_NewPathSprite", &M::_NewPathSprite)
      .field("_NavigationMarkerTemplate", &M::_NavigationMarkerTemplate)
      .field("_WaypointReachDistance", &M::_WaypointReachDistance)
      .field("_MarkerDistanceFromCamera", &M::_MarkerDistanceFromCamera)
      .field("_RtsMarkerScaleMultiplier", &M::_RtsMarkerScaleMultiplier)
      .field("_OriginalMarkerScale", &M::_OriginalMarkerScale)
      .method("CleanUpEmptyWays", &M::CleanUpEmptyWays)
      .method("CleanUpAndLinkWays", &M::CleanUpAndLinkWays)
      .method("CheckRtsSoldiersDistanceToWaypoints", &M::CheckRtsSoldiersDistanceToWaypoints)
      .method("NextAllyPath", &M::NextAllyPath)
      .method("PreviousAllyPath", &M::PreviousAllyPath)
      .method("NextEnemyPath", &M::NextEnemyPath)
      .method("PreviousEnemyPath", &M::PreviousEnemyPath)
      .method("ToggleActiveAllyWayMode", &M::ToggleActiveAllyWayMode)
      .method("ToggleActiveEnemyWayMode", &M::ToggleActiveEnemyWayMode)
      .method("SetEditingAllyWaypoints", &M::SetEditingAllyWaypoints)
      .method("SetEditingEnemyWaypoints", &M::SetEditingEnemyWaypoints)
      .method("UpdatePathTexts", &M::UpdatePathTexts)
      .method("UpdateNavigationMarkers", &M::UpdateNavigationMarkers);
}

}  // namespace game
