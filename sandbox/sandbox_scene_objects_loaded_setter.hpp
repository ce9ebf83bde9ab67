#pragma once
// SandboxSceneObjectsLoadedSetter: sets, when enabled, whether a sandbox map's content objects count as
// used (see SandboxDefaultLevelObjects); content places it where the flag has to change.
#include "engine/runtime/object.hpp"

namespace eng {
template <class T>
class Binder;
}

namespace game {

class SandboxSceneObjectsLoadedSetter : public eng::Component {
 public:
  bool SandboxLevelObjectsLoadedSetTo = false;

  void onEnable() override;

  static void describe(eng::Binder<SandboxSceneObjectsLoadedSetter>& b);
};

}  // namespace game
