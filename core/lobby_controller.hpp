#pragma once
// LobbyController: the first scene's start-up. At creation it records the display size, loads the persisted
// values and, on the first run, picks the language; every frame it lets Space open the menu at once.
#include "engine/runtime/object.hpp"
#include "engine/runtime/ref.hpp"

namespace eng {
template <class T>
class Binder;
}

namespace game {

class LobbyController : public eng::Component {
 public:
  eng::Ref<eng::Object> _LoadingText;
  eng::Ref<eng::Object> _LoadingImage;
  eng::Ref<eng::Object> _TapToStartText;

  void onCreate() override;
  void onFrame() override;

  // Loads the persisted values again, applies the sound setting to the mixer and loads the menu scene
  // straight away (no scene-flow fade: the lobby has its own).
  void GoToMenuFromLobby();
  // The wait is over: the loading text and image go, the tap-to-start text shows.
  void StopLoading();

  static void describe(eng::Binder<LobbyController>& b);
};

}  // namespace game
