#pragma once
// StrategyMarker: a marker object of the strategy view. It joins the hub's _StrategyMarkers when it starts,
// for the battle start and the first-person start to switch the markers.
#include "engine/runtime/object.hpp"

namespace eng {
template <class T>
class Binder;
}

namespace game {

class StrategyMarker : public eng::Component {
 public:
  void onStart() override;

  static void describe(eng::Binder<StrategyMarker>& b);
};

}  // namespace game
