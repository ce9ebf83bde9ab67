#pragma once
// SandboxFpsUnitTrigger: a placed editor item that hands a unit to the player in first person when it is
// entered. Its colliders stay off while the editor runs and come on when the sandbox battle starts. Until
// the trigger work fills it in, it only keeps the collider switches it was given.
#include <vector>

#include "engine/runtime/object.hpp"
#include "engine/runtime/ref.hpp"

namespace eng {
template <class T>
class Binder;
}

namespace game {

class Item;

class SandboxFpsUnitTrigger : public eng::Component {
 public:
  eng::Ref<Item> _MyItem;  // the placed item the trigger belongs to
  eng::Ref<eng::Object> _EditorVisual;  // the marker shown only while editing

  void ActivateColliders(bool active) { colliderSwitches_.push_back(active); }
  const std::vector<bool>& colliderSwitches() const { return colliderSwitches_; }

  static void describe(eng::Binder<SandboxFpsUnitTrigger>& b);

 private:
  std::vector<bool> colliderSwitches_;
};

}  // namespace game
