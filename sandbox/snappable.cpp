#include "sandbox/snappable.hpp"

#include "engine/content/binder.hpp"

namespace game {

bool Snappable::TryGetSnapPose(eng::Vec3&, eng::Quat&) const { return false; }

void Snappable::describe(eng::Binder<Snappable>& b) {
  b.base<eng::Component>()
      .method("OnDragUpdate", &Snappable::OnDragUpdate)
      .method("OnDragRelease", &Snappable::OnDragRelease);
}

}  // namespace game
