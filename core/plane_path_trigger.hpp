#pragma once
// PlanePathTrigger: a plane avoidance trigger, registered with the hub. Declared for the hub's list; the
// aircraft work fills it in.
#include "engine/runtime/object.hpp"

namespace eng {
template <class T>
class Binder;
}

namespace game {

class PlanePathTrigger : public eng::Component {
 public:
  static void describe(eng::Binder<PlanePathTrigger>& b);
};

}  // namespace game
