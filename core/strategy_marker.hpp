#pragma once
// StrategyMarker: a unit marker of the strategy view. Declared for the hub; the sides work fills it in.
#include "engine/runtime/object.hpp"

namespace eng {
template <class T>
class Binder;
}

namespace game {

class StrategyMarker : public eng::Component {
 public:
  static void describe(eng::Binder<StrategyMarker>& b);
};

}  // namespace game
