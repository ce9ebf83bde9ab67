#pragma once
// RoadWaypoint: makes a placed item a road point. Its road id, index along the road and style id live in the
// item's checkpoint text as "road_index_style", so a road point is saved, copied and undone with its item.
// The placing ghost that follows the pointer carries one too (_IsPlacingObject) and mirrors the cursor.
#include <string>
#include <string_view>

#include "engine/runtime/object.hpp"
#include "engine/runtime/ref.hpp"

namespace eng {
template <class T>
class Binder;
}

namespace game {

class Item;

class RoadWaypoint : public eng::Component {
 public:
  // Level time after which an untexted point starting up was placed by the player, not made with the scene.
  static constexpr float kPlacedByPlayerAfter = 0.5f;

  int RoadId = 0;  // 0 or less: belongs to no road
  int Index = 0;   // along the road, 0 first
  int RoadStyleId = 0;
  eng::Ref<Item> item;  // the item on the same object, found on first need
  bool _IsPlacingObject = false;
  eng::Ref<eng::Object> _VisualObject;  // the handle

  // The object's world scale along x, at least 0.15: the road's local width factor.
  float WidthMultiplier() const;

  // Reads the item's text: fewer than two parts change nothing; a part that is not a decimal 32-bit integer
  // reads 0; the style is the third part, 0 without one; further parts are ignored.
  void ParseCheckpointText();
  // The three values, written back into the item's text.
  void SetData(int roadId, int index, int styleId);
  void SetData(int roadId, int index) { SetData(roadId, index, 0); }
  void ActivateVisual(bool active);

  // The three numbers of a text, or false (nothing written) when it has fewer than two parts.
  static bool ParseCheckpointData(std::string_view text, int& roadId, int& index, int& styleId);
  // One part of a checkpoint text: an optional sign and decimal digits within the 32-bit range, else 0.
  static int ParseCheckpointPart(std::string_view part);

  void onCreate() override;
  void onStart() override;

  static void describe(eng::Binder<RoadWaypoint>& b);

 private:
  Item* FindItem();
};

}  // namespace game
