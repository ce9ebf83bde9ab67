#pragma once
// ModeManager: holds the scene's game mode, which AI, artillery, the build phase and the sandbox editor
// read. For now it holds the mode and the sandbox flag with the mode a scene starts in; the mode switches
// (battle start, first-person hand-over) come with the game modes work.
#include "core/enums/global_enums.hpp"
#include "engine/runtime/object.hpp"

namespace eng {
template <class T>
class Binder;
}

namespace game {

class ModeManager : public eng::Component {
 public:
  GlobalEnums::GameMode _GameMode = GlobalEnums::GameMode::Building;
  bool _Sandbox = false;  // this is a sandbox scene

  void onStart() override;

  static void describe(eng::Binder<ModeManager>& b);
};

}  // namespace game
