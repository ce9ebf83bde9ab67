/*
 * Keeps the road id, index and style id of a road point in step with the text of its item.
 * Creation and start both read the text into the fields, and SetData writes the fields and the
 * text together. A point that starts without text, late enough in the level, goes one of two ways:
 * a placing ghost copies the current values of RoadSystem, and any other point is registered there
 * and the roads are rebuilt.
 */
#include "terrain/roads/road_waypoint.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "core/game_controller.hpp"
#include "engine/content/binder.hpp"
#include "sandbox/item.hpp"
#include "terrain/roads/road_system.hpp"

namespace game {

// The finite test catches infinity, which max alone would let through. A scale of 0.05 or -2 gives
// 0.15, and 3 stays 3.
float RoadWaypoint::WidthMultiplier() const {
  const float x = transform().lossyScale().x;
  return std::isfinite(x) ? std::max(0.15f, x) : 0.15f;
}

int RoadWaypoint::ParseCheckpointPart(std::string_view part) {
  // Texts come from saves and downloaded maps: anything but a plain number within range is no number.
  const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; };
  while (!part.empty() && isSpace(part.front())) part.remove_prefix(1);
  while (!part.empty() && isSpace(part.back())) part.remove_suffix(1);
  // from_chars takes a minus but no plus, so one plus is dropped by hand. Without the check after
  // it, "+-5" would read as -5.
  if (!part.empty() && part.front() == '+') {
    part.remove_prefix(1);
    if (!part.empty() && part.front() == '-') return 0;
  }
  if (part.empty() || part.front() == '+') return 0;
  std::int32_t value = 0;
  // Parsing must use up the whole part: "12a" stops at the letter and 3000000000 overflows, so
  // both give 0.
  const auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), value);
  if (ec != std::errc() || end != part.data() + part.size()) return 0;
  return value;
}

// A lookup that finds nothing is repeated on the next call, so callers must handle null.
Item* RoadWaypoint::FindItem() {
  if (!item) item = getComponent<Item>();
  return item.get();
}

bool RoadWaypoint::ParseCheckpointData(std::string_view text, int& roadId, int& index, int& styleId) {
  std::vector<std::string_view> parts;
  // For "7_3_2" the loop cuts off "7" and "3", and the remaining "2" is added after it.
  for (size_t cut; (cut = text.find('_')) != std::string_view::npos; text.remove_prefix(cut + 1))
    parts.push_back(text.substr(0, cut));
  parts.push_back(text);
  if (parts.size() < 2) return false;
  roadId = ParseCheckpointPart(parts[0]);
  index = ParseCheckpointPart(parts[1]);
  styleId = parts.size() > 2 ? ParseCheckpointPart(parts[2]) : 0;
  return true;
}

void RoadWaypoint::ParseCheckpointText() {
  const Item* it = FindItem();
  if (!it || it->_CheckpointText.empty()) return;
  ParseCheckpointData(it->_CheckpointText, RoadId, Index, RoadStyleId);
}

void RoadWaypoint::SetData(int roadId, int index, int styleId) {
  RoadId = roadId;
  Index = index;
  RoadStyleId = styleId;
  if (Item* it = FindItem())
    it->_CheckpointText = std::to_string(roadId) + "_" + std::to_string(index) + "_" + std::to_string(styleId);
}

void RoadWaypoint::ActivateVisual(bool active) {
  if (eng::Object* visual = _VisualObject.get()) visual->setActive(active);
}

void RoadWaypoint::onCreate() {
  FindItem();
  ParseCheckpointText();
}

void RoadWaypoint::onStart() {
  if (const Item* it = FindItem(); it && !it->_CheckpointText.empty()) {
    ParseCheckpointText();  // a loaded, moved or undone point keeps its data
    return;
  }
  // Scene content starts before this much level time has passed; only a point the player places is new.
  const GameController* hub = GameController::_I.get();
  // Written as a negated comparison so that a NaN level time also returns here.
  if (!hub || !(hub->_LevelTime > kPlacedByPlayerAfter)) return;
  RoadSystem* roads = RoadSystem::_I.get();
  if (!roads) return;
  // The ghost takes over the current values and is not registered.
  if (_IsPlacingObject) {
    SetData(roads->_ActualRoadId, roads->_ActualRoadWaypointIndex, roads->_ActualRoadStyleId);
    if (roads->_RoadEdited) roads->RebuildAllRoads(false);
    return;
  }
  roads->RegisterNewRoadWaypoint(this);
  roads->RebuildAllRoads(!roads->_RoadEdited);
}

void RoadWaypoint::describe(eng::Binder<RoadWaypoint>& b) {
  b.base<eng::Component>()
      .field("RoadId", &RoadWaypoint::RoadId)
      .field("Index", &RoadWaypoint::Index)
      .field("RoadStyleId", &RoadWaypoint::RoadStyleId)
      .field("_IsPlacingObject", &RoadWaypoint::_IsPlacingObject)
      .field("_VisualObject", &RoadWaypoint::_VisualObject);
}

}  // namespace game
