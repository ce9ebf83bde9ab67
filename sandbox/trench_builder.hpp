#pragma once
// The parts of a trench piece: TrenchBuilder (the piece: its plus points and its refill stamp),
// TrenchConnectPoint (an end of the piece where a new trench may start), and PlacingScaleFlipper (mirrors a
// piece preview while the trench flip is on).
//
// A piece's refill stamp is an inactive child carrying a DigUnder; when the piece is deleted the child is
// detached and switched on, so it fills the ground the piece had cut, mirrored like the piece.
#include <vector>

#include "engine/math/math.hpp"
#include "engine/physics/physics_types.hpp"
#include "engine/runtime/object.hpp"
#include "engine/runtime/ref.hpp"
#include "engine/ui/collider_pointer.hpp"

namespace eng {
template <class T>
class Binder;
}

namespace game {

class TrenchBuilder : public eng::Component {
 public:
  std::vector<eng::Ref<eng::Object>> _PlusPoints;
  eng::Ref<eng::Object> _TerrainCutterInvert;

  // Plus points show while a trench type is chosen.
  void UpdateBuilding();

  void onCreate() override;
  void onDestroy() override;

  static void describe(eng::Binder<TrenchBuilder>& b);
};

class TrenchConnectPoint : public eng::Component, public eng::PhysicsListener, public eng::ColliderPointerHandler {
 public:
  // Two ends that touch are joined: both hide.
  void onTriggerEnter(eng::Collider& other) override;
  // With a trench type chosen, the trench tool in the scene starts its chain here.
  void onPointerPress() override;

  static void describe(eng::Binder<TrenchConnectPoint>& b);
};

class PlacingScaleFlipper : public eng::Component {
 public:
  eng::Ref<eng::Object> _FlipTransform;
  eng::Vec3 _StartScale{1, 1, 1};
  eng::Vec3 _FlippedScale{-1, 1, 1};

  void onCreate() override;
  void onFrame() override;

  static void describe(eng::Binder<PlacingScaleFlipper>& b);
};

}  // namespace game
