/*
 * Joins a path point to its way, draws the line to the next point and moves the way on when a unit
 * of its side touches it. CheckpointText turns the item's text into way, order and mode and back;
 * onStart uses it to take a slot through the manager, or appends the point when the text names
 * none. The manager holds the ways and rewrites the indices and links kept here, and the saved
 * text is built from those indices. onCreate prepares the line that onLateStep then redraws.
 */
#include "battlefield/way_point.hpp"

#include <charconv>
#include <vector>

#include "battlefield/way_points_manager.hpp"
#include "core/game_controller.hpp"
#include "core/mode_manager.hpp"
#include "sandbox/sandbox_controller.hpp"
#include "engine/base/log.hpp"
#include "engine/content/binder.hpp"
#include "engine/physics/collider.hpp"
#include "engine/render/line_renderer.hpp"
#include "engine/render/material.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "engine/runtime/runtime.hpp"
#include "sandbox/item.hpp"
#include "units/soldier_ww1.hpp"

namespace game {

using GlobalEnums::Faction;

namespace {

// A 32-bit signed decimal: an optional sign and digits, nothing else.
std::optional<int> parseInt(std::string_view s) {
  // from_chars takes a minus sign but no plus, so a leading plus is dropped first.
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty()) return std::nullopt;
  int value = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  // Leftover characters, as in "12a", and values that do not fit an int both yield no number.
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return value;
}

// The sandbox editor's Copy tool re-creates the copied item; the tool's field comes with the sandbox work.
template <class S>
bool copyToolActive(const S* sandbox) {
  if constexpr (requires { sandbox->_ActualEditMode; })
    return sandbox && static_cast<int>(sandbox->_ActualEditMode) == static_cast<int>(GlobalEnums::EditMode::Copy);
  else
    return false;
}

const eng::Color kAllyLine{0, 0.6f, 1, 0.75f};
const eng::Color kEnemyLine{1, 0, 0, 0.75f};
const eng::Color kFpsLine{1, 0.6f, 0, 0.75f};

void setActive(const eng::Ref<eng::Object>& o, bool active) {
  if (o) o->setActive(active);
}

}  // namespace

std::optional<CheckpointText> CheckpointText::parse(std::string_view text) {
  // A text with at least one "_" splits into two or more pieces, so pieces[0] and pieces[1] exist
  // below.
  if (text.empty() || text.find('_') == std::string_view::npos) return std::nullopt;
  std::vector<std::string_view> pieces;
  for (size_t start = 0;;) {
    const size_t cut = text.find('_', start);
    pieces.push_back(text.substr(start, cut == std::string_view::npos ? std::string_view::npos : cut - start));
    if (cut == std::string_view::npos) break;
    start = cut + 1;
  }
  const auto way = parseInt(pieces[0]);
  const auto order = parseInt(pieces[1]);
  if (!way || !order) return std::nullopt;
  if (*order < 0 || *order > kMaxOrderIndex || *way > kMaxWayIndex) {
    eng::log::warn("Path point text \"" + std::string(text) + "\" names no slot of a path; the point joins as new");
    return std::nullopt;
  }
  CheckpointText out;
  out.wayIndex = *way;
  out.orderIndex = *order;
  // "2_5_1" gives way 2, order 5 and Loop; "2_5" and "2_5_9" give the same slot with no mode, so
  // the way keeps the one it has.
  if (pieces.size() > 2) {
    if (const auto mode = parseInt(pieces[2])) {
      if (*mode >= 0 && *mode <= 2)
        out.mode = static_cast<WayMode>(*mode);
      else
        eng::log::warn("Path point text \"" + std::string(text) + "\" has no such path mode; the mode is kept");
    }
  }
  return out;
}

std::string CheckpointText::format(int wayIndex, int orderIndex, int mode) {
  return std::to_string(wayIndex) + "_" + std::to_string(orderIndex) + "_" + std::to_string(mode);
}

// Looked up by index on each call, so _WayIndex has to follow the way's position in the manager's
// list.
Way* WayPoint::way() const {
  WayPointsManager* manager = WayPointsManager::_I.get();
  return manager ? manager->wayAt(_WayIndex) : nullptr;
}

void WayPoint::onCreate() {
  setActive(_UnitAreaVisual, false);
  setActive(_CheckpointCircleAreaVisual, false);
  if (!_LineRenderer) _LineRenderer = getComponent<eng::LineRenderer>();
  SetupLineRenderer();
}

void WayPoint::onStart() {
  if (!_ItemReference) _ItemReference = getComponent<Item>();
  WayPointsManager* manager = WayPointsManager::_I.get();
  if (!manager) {
    UpdateSandboxWaypointsVisuals();
    return;
  }
  const auto text = _ItemReference ? CheckpointText::parse(_ItemReference->_CheckpointText) : std::nullopt;
  if (text) {
    _WayIndex = text->wayIndex;
    _OrderIndex = text->orderIndex;
    GameController* hub = GameController::_I.get();
    // With the Copy tool active the point goes in beside its original; otherwise it takes the slot
    // its text names.
    if (copyToolActive(hub ? hub->SandboxController() : nullptr))
      manager->DuplicateWayPoint(this, text->wayIndex, text->orderIndex);
    else
      manager->InsertWayPoint(this, text->wayIndex, text->orderIndex);
    if (text->mode) {
      // Joining raised a negative way index to 0, so the mode has to go to way 0 as well.
      const int wayIndex = std::max(text->wayIndex, 0);
      manager->SetWayMode(wayIndex, *text->mode);
      // Joining may already have written texts with the way's old mode; saving again puts the new
      // mode in them.
      if (const Way* w = manager->wayAt(wayIndex)) manager->SaveWayTexts(*w);
    }
    UpdateLineColor();
    return;
  }
  // A point without a usable text goes to the end of its side's active path, or of way 0 for FPS.
  switch (_WayType) {
    case WayType::Enemy: _WayIndex = manager->_ActiveEnemyWayIndex; break;
    case WayType::Ally: _WayIndex = manager->_ActiveAllyWayIndex; break;
    case WayType::FPS: _WayIndex = 0; break;
  }
  manager->LinkWayPoint(this);
  UpdateLineColor();
  UpdateSandboxWaypointsVisuals();
}

// Redrawn each late step, so the line follows points that move, get switched off or change
// neighbours.
void WayPoint::onLateStep() { UpdateLinkVisual(); }

void WayPoint::onDestroy() {
  if (WayPointsManager* manager = WayPointsManager::_I.get()) manager->RemoveWayPointFromList(this);
}

void WayPoint::AdvanceToNextWaypoint() {
  Way* w = way();
  // A trigger and a distance check can both report the same arrival. On a way with two or more
  // points, the later report finds another point current and does nothing.
  if (w && w->GetCurrentWaypoint() == this) w->AdvanceToNextWaypoint();
}

void WayPoint::SaveDataToItem() {
  if (!_ItemReference) return;
  // The mode belongs to the way, so each point's text carries a copy; 0 is written when no way is
  // at _WayIndex.
  const Way* w = way();
  _ItemReference->_CheckpointText = CheckpointText::format(_WayIndex, _OrderIndex, w ? static_cast<int>(w->_WayMode) : 0);
}

void WayPoint::SetupLineRenderer() {
  eng::LineRenderer* line = _LineRenderer.get();
  if (!line) return;
  line->setPositionCount(2);
  line->startWidth = line->endWidth = 0.2f;
  line->useWorldSpace = true;
  line->capVertices = 4;
  if (!_LineMaterial) _LineMaterial = std::make_shared<eng::Material>(kLineShader);
  line->setSharedMaterial(_LineMaterial);
  line->startColor = line->endColor = kFpsLine;
  line->setEnabled(false);
}

void WayPoint::UpdateLineColor() {
  eng::LineRenderer* line = _LineRenderer.get();
  if (!line) return;
  const eng::Color c = _WayType == WayType::Ally ? kAllyLine : _WayType == WayType::Enemy ? kEnemyLine : kFpsLine;
  line->startColor = line->endColor = c;
}

void WayPoint::UpdateSandboxWaypointsVisuals() {
  // The first point shows the unit area and the others the circle; an order of -1, before joining,
  // counts as one of the others.
  setActive(_UnitAreaVisual, _OrderIndex == 0);
  setActive(_CheckpointCircleAreaVisual, _OrderIndex != 0);
  if (!_SelectedHighlightSprite) return;
  const WayPointsManager* m = WayPointsManager::_I.get();
  // FPS points never light up; the others do only while their side is being edited and their way
  // is its active one.
  bool highlighted = false;
  if (m && _WayType == WayType::Ally) highlighted = m->_IsEditingAllyWaypoints && m->_ActiveAllyWayIndex == _WayIndex;
  if (m && _WayType == WayType::Enemy)
    highlighted = m->_IsEditingEnemyWaypoints && m->_ActiveEnemyWayIndex == _WayIndex;
  _SelectedHighlightSprite->object().setActive(highlighted);
}

void WayPoint::UpdateLinkVisual() {
  eng::LineRenderer* line = _LineRenderer.get();
  if (!line) return;
  const eng::Vec3 lift{0, kLinkHeight, 0};
  const WayPoint* next = _NextPoint.get();
  const WayPoint* to = nullptr;
  if (next && next->object().activeInHierarchy() && next->_WayIndex == _WayIndex) {
    to = next;
  } else if (const Way* w = way(); w && w->_WayMode == WayMode::Loop && w->pointCount() > 1 && w->lastPoint() == this) {
    // The last point of a loop has no next point, so its line closes the ring back to the first.
    const WayPoint* first = w->_WayPoints.front().get();
    if (first && first->object().activeInHierarchy()) to = first;
  }
  if (!to) {
    line->setEnabled(false);
    return;
  }
  line->setEnabled(true);
  line->setPositions({transform().position() + lift, to->transform().position() + lift});
}

// Destroys the whole object; onDestroy then takes the point out of its way, and the rest are
// renumbered.
void WayPoint::DeleteWayPoint() { eng::destroy(&object()); }

// A unit counts when it is alive, follows the way at this index and belongs to the point's side.
// The player's vehicle is tested separately in Fps mode, because the way then comes from the
// played body and not from the collider's own unit.
void WayPoint::onTriggerEnter(eng::Collider& other) {
  if (SoldierWW1* s = other.getComponentInParent<SoldierWW1>(); s && s->_IsAlive && s->_MyWay &&
                                                                  s->_MyWay->_WayIndex == _WayIndex) {
    const bool mySide = (s->_Faction == Faction::Ally && _WayType == WayType::Ally) ||
                        (s->_Faction == Faction::Enemy && _WayType == WayType::Enemy);
    if (mySide) AdvanceToNextWaypoint();
  }
  GameController* hub = GameController::_I.get();
  ModeManager* modes = hub ? hub->ModeManager() : nullptr;
  if (!modes || modes->_GameMode != GlobalEnums::GameMode::Fps || _WayType != WayType::Ally) return;
  const PlayerVehicle vehicle = currentPlayerVehicle();
  if (!vehicle.object || !other.transform().isChildOf(vehicle.object->transform())) return;
  const SoldierWW1* body = playedBody();
  if (body && body->_MyWay && body->_MyWay->_WayIndex == _WayIndex) AdvanceToNextWaypoint();
}

void WayPoint::describe(eng::Binder<WayPoint>& b) {
  using P = WayPoint;
  // _LineMaterial is not listed; SetupLineRenderer creates it at run time.
  b.base<eng::Component>()
      .field("_ItemReference", &P::_ItemReference)
      .field("_EditorVisual", &P::_EditorVisual)
      .field("_WayType", &P::_WayType)
      .field("_WayIndex", &P::_WayIndex)
      .field("_OrderIndex", &P::_OrderIndex)
      .field("_PreviousPoint", &P::_PreviousPoint)
      .field("_NextPoint", &P::_NextPoint)
      .field("_LineRenderer", &P::_LineRenderer)
      .field("_UnitAreaVisual", &P::_UnitAreaVisual)
      .field("_CheckpointCircleAreaVisual", &P::_CheckpointCircleAreaVisual)
      .field("_UnitAreaSelector", &P::_UnitAreaSelector)
      .field("_SelectedHighlightSprite", &P::_SelectedHighlightSprite)
      .method("AdvanceToNextWaypoint", &P::AdvanceToNextWaypoint)
      .method("SaveDataToItem", &P::SaveDataToItem)
      .method("UpdateLineColor", &P::UpdateLineColor)
      .method("SetupLineRenderer", &P::SetupLineRenderer)
      .method("UpdateLinkVisual", &P::UpdateLinkVisual)
      .method("UpdateSandboxWaypointsVisuals", &P::UpdateSandboxWaypointsVisuals)
      .method("DeleteWayPoint", &P::DeleteWayPoint);
}

}  // namespace game
