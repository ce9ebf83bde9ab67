#pragma once
// Snappable: the part of a placing ghost that joins it to the snap points of placed objects. For now it
// finds no joint: the preview pose is never offered and the drag calls leave the ghost where it is.
#include "engine/math/math.hpp"
#include "engine/runtime/object.hpp"

namespace eng {
template <class T>
class Binder;
}

namespace game {

class Snappable : public eng::Component {
 public:
  // Each finger move of the ghost, after the controller has put it on its ground and preview pose.
  void OnDragUpdate() {}
  // When the ghost is placed.
  void OnDragRelease() {}
  // The pose the object would take on its best joint, without moving it; false when there is none.
  bool TryGetSnapPose(eng::Vec3& snappedPos, eng::Quat& snappedRot) const;

  static void describe(eng::Binder<Snappable>& b);
};

}  // namespace game
