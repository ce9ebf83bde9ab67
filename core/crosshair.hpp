#pragma once
// Crosshair: the first-person crosshair. Declared for the hub; the controls overlay work fills it in.
#include "engine/runtime/object.hpp"

namespace eng {
template <class T>
class Binder;
}

namespace game {

class Crosshair : public eng::Component {
 public:
  static void describe(eng::Binder<Crosshair>& b);
};

}  // namespace game
