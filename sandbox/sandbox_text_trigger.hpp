#pragma once
// SandboxTextTrigger: a placed editor item that shows a text when a unit walks into it. Its colliders stay
// off while the editor runs and come on when the sandbox battle starts. Until the trigger work fills it in,
// it only keeps the collider switches it was given.
#include <vector>

#include "engine/runtime/object.hpp"

namespace eng {
template <class T>
class Binder;
}

namespace game {

class SandboxTextTrigger : public eng::Component {
 public:
  void ActivateColliders(bool active) { colliderSwitches_.push_back(active); }
  const std::vector<bool>& colliderSwitches() const { return colliderSwitches_; }

  static void describe(eng::Binder<SandboxTextTrigger>& b);

 private:
  std::vector<bool> colliderSwitches_;
};

}  // namespace game
