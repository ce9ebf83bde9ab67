#pragma once
// Snappable: an object that joins the snap points of others. The placing ghost carries it: while the ghost
// is dragged (unless it waits for the drop) and when it is dropped, the nearest fitting pair of one of its
// own points and a registered point of another object becomes the joint, and the ghost is moved (and,
// when asked, turned) so that its point lies on the other. A joint whose points drift apart comes undone.
#include <vector>

#include "engine/math/math.hpp"
#include "engine/runtime/object.hpp"
#include "engine/runtime/ref.hpp"

namespace eng {
template <class T>
class Binder;
}

namespace game {

class SnapPoint;

class Snappable : public eng::Component {
 public:
  struct Match {
    SnapPoint* my = nullptr;
    SnapPoint* target = nullptr;
    float distance = 0;
  };

  float snapRadius = 3.5f;         // metres between an own point and a target point
  bool requireAngleMatch = false;  // both points must pass each other's angle test
  bool snapPosition = true;        // a joint moves the object onto the target point
  bool snapRotation = false;       // a joint turns the object so that its point faces the target
  bool snapOnReleaseOnly = false;  // no joint while dragging
  float breakDistance = 6;         // metres apart at which a joint comes undone
  // Every snap point of the object and its children, inactive ones too, in hierarchy order.
  std::vector<eng::Ref<SnapPoint>> myPoints;
  eng::Ref<SnapPoint> snappedMyPoint;
  eng::Ref<SnapPoint> snappedToPoint;

  // Each finger move of the ghost, after the controller has put it on its ground and preview pose.
  void OnDragUpdate();
  // When the ghost is placed.
  void OnDragRelease();
  // The pose the object would take on its best joint, without moving it; false (and the current pose)
  // when there is none.
  bool TryGetSnapPose(eng::Vec3& snappedPos, eng::Quat& snappedRot) const;
  void TrySnap();
  void Unsnap();
  // The nearest qualifying pair; the first met wins a tie. Both points are none when nothing qualifies.
  Match FindBestMatch() const;
  void ApplySnap(SnapPoint* my, SnapPoint* target);

  void onCreate() override;
  void onFrame() override;

  static void describe(eng::Binder<Snappable>& b);
};

}  // namespace game
