#pragma once
// RoadSystem: the roads of a sandbox map. The battle start gives every road a fresh collider of its current
// shape. Until the road work fills it in, it only counts those requests.
#include "engine/runtime/object.hpp"

namespace eng {
template <class T>
class Binder;
}

namespace game {

class RoadSystem : public eng::Component {
 public:
  void RegenerateColliders() { ++colliderRegenerations_; }
  int colliderRegenerations() const { return colliderRegenerations_; }

  static void describe(eng::Binder<RoadSystem>& b);

 private:
  int colliderRegenerations_ = 0;
};

}  // namespace game
