#pragma once
// WayPoint: one point of a unit path, on the object of a placed path-point item. Its place in the network
// (way, order, the way's mode) is kept in the item's checkpoint text, so a saved scene rebuilds the same
// ways and a point the editor re-creates finds its slot again. It joins its way on its first frame and
// leaves it when destroyed; a unit touching it moves its way on when it is the way's current point.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "battlefield/way.hpp"
#include "engine/physics/physics_types.hpp"
#include "engine/runtime/object.hpp"
#include "engine/runtime/ref.hpp"

namespace eng {
template <class T>
class Binder;
class LineRenderer;
class Material;
class SpriteRenderer;
}  // namespace eng

namespace game {

class Item;

// A path point's checkpoint text "way_order_mode". Texts come from saved and downloaded scenes, so indices
// are bounded: a way or order index beyond these would pad the lists with that many slots.
struct CheckpointText {
  static constexpr int kMaxWayIndex = 255;
  static constexpr int kMaxOrderIndex = 4095;

  int wayIndex = 0;
  int orderIndex = 0;
  std::optional<WayMode> mode;  // absent when the third piece is missing or unusable

  // Empty when the text does not name a slot (empty, no "_", a first or second piece that is not a
  // 32-bit integer, or an order index or way index outside the bounds, the last ones with a warning).
  // A way index below 0 is kept: joining raises it to 0.
  static std::optional<CheckpointText> parse(std::string_view text);
  static std::string format(int wayIndex, int orderIndex, int mode);
};

class WayPoint : public eng::Component, public eng::PhysicsListener {
 public:
  eng::Ref<Item> _ItemReference;
  eng::Ref<eng::Object> _EditorVisual;
  WayType _WayType = WayType::Ally;
  int _WayIndex = -1;
  int _OrderIndex = -1;
  eng::Ref<WayPoint> _PreviousPoint;
  eng::Ref<WayPoint> _NextPoint;
  eng::Ref<eng::LineRenderer> _LineRenderer;
  static inline std::shared_ptr<eng::Material> _LineMaterial;  // shared by every link line
  eng::Ref<eng::Object> _UnitAreaVisual;
  eng::Ref<eng::Object> _CheckpointCircleAreaVisual;
  eng::Ref<eng::Object> _UnitAreaSelector;
  eng::Ref<eng::SpriteRenderer> _SelectedHighlightSprite;

  static constexpr const char* kLineShader = "Legacy Shaders/Particles/Alpha Blended Premultiply";
  static constexpr float kLinkHeight = 1.5f;

  // Moves the way on only when this point is its current point.
  void AdvanceToNextWaypoint();
  void SaveDataToItem();
  void UpdateLineColor();
  void SetupLineRenderer();
  void UpdateLinkVisual();
  void UpdateSandboxWaypointsVisuals();
  void DeleteWayPoint();

  // The way at _WayIndex, or null.
  Way* way() const;

  void onCreate() override;
  void onStart() override;
  void onLateStep() override;
  void onDestroy() override;
  void onTriggerEnter(eng::Collider& other) override;

  static void describe(eng::Binder<WayPoint>& b);
};

}  // namespace game
