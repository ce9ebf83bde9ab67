#pragma once
// RoadWaypointVisibilityManager: shows and hides the editor handles of every road point, inactive ones
// included. It hides them on its first frame; the battle start and a loaded save hide them too.
#include <vector>

#include "engine/runtime/object.hpp"
#include "engine/runtime/ref.hpp"

namespace eng {
template <class T>
class Binder;
}

namespace game {

class RoadWaypointVisibilityManager : public eng::Component {
 public:
  static inline eng::Ref<RoadWaypointVisibilityManager> _I;

  void SetWaypointsVisibility(bool visible);
  void ShowRoadWaypoints() { SetWaypointsVisibility(true); }
  void HideRoadWaypoints();
  int hideRequests() const { return hideRequests_; }  // HideRoadWaypoints calls
  // What SetWaypointsVisibility was asked, in order, HideRoadWaypoints and the first frame included.
  const std::vector<bool>& visibilityRequests() const { return visibilityRequests_; }

  void onCreate() override;
  void onStart() override;

  static void describe(eng::Binder<RoadWaypointVisibilityManager>& b);

 private:
  int hideRequests_ = 0;
  std::vector<bool> visibilityRequests_;
};

}  // namespace game
