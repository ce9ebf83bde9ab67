#pragma once
// BuildingController: the build phase's controller. Declared for the hub; the build-phase work fills it in.
#include "engine/runtime/object.hpp"

namespace eng {
template <class T>
class Binder;
}

namespace game {

class BuildingController : public eng::Component {
 public:
  static void describe(eng::Binder<BuildingController>& b);
};

}  // namespace game
