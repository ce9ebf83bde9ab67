#pragma once
// A box that cuts its footprint, widened by the agent radius, out of the navigation mesh while it is enabled.
// Enabling, disabling, destroying, moving or resizing it rebuilds the tiles under the old and the new box by the
// next query or navigation phase; agents whose paths crossed those tiles re-plan.
#include "engine/math/math.hpp"
#include "engine/runtime/object.hpp"

namespace eng {

template <class T>
class Binder;
class NavObstacle : public Component {
 public:
  Vec3 center{0, 0, 0};  // in the object's space
  Vec3 size{1, 1, 1};

  // The box's corners in world space.
  void worldCorners(Vec3 (&out)[8]) const;

  void onEnable() override;
  void onDisable() override;

  static void describe(Binder<NavObstacle>& b);
};

}  // namespace eng
