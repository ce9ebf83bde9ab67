#pragma once
// RoadPlacingObject: marks the road point being placed (the ghost under the pointer). While it lives the roads
// wear the placing look and the edited road is re-meshed every frame; nothing happens without a road system.
#include "engine/runtime/object.hpp"

namespace eng {
template <class T>
class Binder;
}

namespace game {

class RoadPlacingObject : public eng::Component {
 public:
  void onEnable() override;
  void onFrame() override;
  void onLateStep() override;
  void onDestroy() override;

  static void describe(eng::Binder<RoadPlacingObject>& b);
};

}  // namespace game
