#pragma once
// RoadWaypointVisibilityManager: shows and hides the editor handles of every road point, inactive ones
// included. It hides them on its first frame; the battle start and a loaded save hide them too.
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

  void onCreate() override;
  void onStart() override;

  static void describe(eng::Binder<RoadWaypointVisibilityManager>& b);

 private:
  int hideRequests_ = 0;
};

}  // namespace game
