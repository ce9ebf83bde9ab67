#pragma once
// SandboxDefaultLevelObjects: parent of the objects a sandbox map brings from its content. They appear in
// the first opening of the map after the flag was cleared; later loads of the scene (a save, the auto-save,
// the way back from a battle) bring only what the save holds, so the parent goes with its children.
#include "engine/runtime/object.hpp"

namespace eng {
template <class T>
class Binder;
}

namespace game {

class SandboxDefaultLevelObjects : public eng::Component {
 public:
  void onStart() override;

  static void describe(eng::Binder<SandboxDefaultLevelObjects>& b);
};

}  // namespace game
