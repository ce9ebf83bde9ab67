#pragma once
// PauseController: the pause menu. Pausing stops game time and remembers which in-battle overlay was up
// (build phase, strategy view, first person) so that continuing brings it back.
#include "engine/runtime/object.hpp"
#include "engine/runtime/ref.hpp"

namespace eng {
template <class T>
class Binder;
}

namespace game {

class PauseController : public eng::Component {
 public:
  eng::Ref<eng::Object> _BuildCanvas;
  eng::Ref<eng::Object> _RTSCanvas;
  eng::Ref<eng::Object> _FPSCanvas;
  eng::Ref<eng::Object> _PauseMenu;
  eng::Ref<eng::Object> _OptionsMenu;
  eng::Ref<eng::Object> _RestartAskMenu;
  eng::Ref<eng::Object> _QuitAskMenu;
  eng::Ref<eng::Object> _LevelAskMenu;
  eng::Ref<eng::Object> _LastActiveCanvas;  // the overlay to restore

  void PauseGame();
  void ContinueGame();
  void GoToMainPauseMenu();
  void GoToQuitAskMenu();
  void GoToRestartAskMenu();
  void GoToOptionsMenu();
  // Hides the three overlays and the five menus, then closes the info boxes.
  void DisableAllCanvases();
  void SetLastActiveCanvas();

  static void describe(eng::Binder<PauseController>& b);

 private:
  void showOnly(const eng::Ref<eng::Object>& panel);
};

}  // namespace game
