#pragma once
// FpsController: base of the first-person controllers; the hub holds the active one. Declared for the hub;
// the first-person work fills it in.
#include "engine/runtime/object.hpp"

namespace eng {
template <class T>
class Binder;
}

namespace game {

class FpsController : public eng::Component {
 public:
  static void describe(eng::Binder<FpsController>& b);
};

}  // namespace game
