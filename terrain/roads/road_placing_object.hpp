#pragma once
// RoadPlacingObject: marks the road point being placed (the ghost under the pointer).
#include "engine/runtime/object.hpp"

namespace eng {
template <class T>
class Binder;
}

namespace game {

class RoadPlacingObject : public eng::Component {
 public:
  static void describe(eng::Binder<RoadPlacingObject>& b);
};

}  // namespace game
