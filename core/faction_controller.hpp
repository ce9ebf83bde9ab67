#pragma once
// FactionController: one side of a battle: its live units, counts and side-wide commands. Declared for the
// hub; the sides work fills it in.
#include "engine/runtime/object.hpp"

namespace eng {
template <class T>
class Binder;
}

namespace game {

class FactionController : public eng::Component {
 public:
  static void describe(eng::Binder<FactionController>& b);
};

}  // namespace game
