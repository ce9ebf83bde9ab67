#pragma once
// RoadWaypointVisibilityManager: shows and hides the editor handles of the road points. The battle start
// hides them. Until the road work fills it in, it only counts those requests.
#include "engine/runtime/object.hpp"

namespace eng {
template <class T>
class Binder;
}

namespace game {

class RoadWaypointVisibilityManager : public eng::Component {
 public:
  void HideRoadWaypoints() { ++hideRequests_; }
  int hideRequests() const { return hideRequests_; }

  static void describe(eng::Binder<RoadWaypointVisibilityManager>& b);

 private:
  int hideRequests_ = 0;
};

}  // namespace game
