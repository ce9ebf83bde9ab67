#pragma once
// PlaceRotateObject: marks a placing ghost as a unit's. The placer turns such a ghost to its side's
// heading when it comes from the palette, and gives the placed unit its side.
#include "engine/runtime/object.hpp"

namespace eng {
template <class T>
class Binder;
}

namespace game {

class PlaceRotateObject : public eng::Component {
 public:
  static void describe(eng::Binder<PlaceRotateObject>& b);
};

}  // namespace game
