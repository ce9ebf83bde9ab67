#pragma once
// PoleController: a pole of the pole-and-cable network. Declared for the hub's pole list; the cable work
// fills it in.
#include "engine/runtime/object.hpp"

namespace eng {
template <class T>
class Binder;
}

namespace game {

class PoleController : public eng::Component {
 public:
  static void describe(eng::Binder<PoleController>& b);
};

}  // namespace game
