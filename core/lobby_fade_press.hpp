#pragma once
// LobbyFadePress: the lobby's wait for a tap. After 5.5 s the loading display gives way to the tap text; a
// tap from then on starts the fade animator, whose end event (FadeEnded) opens the menu.
#include "engine/runtime/object.hpp"
#include "engine/runtime/ref.hpp"

namespace eng {
class Animator;
template <class T>
class Binder;
}  // namespace eng

namespace game {

class LobbyController;

class LobbyFadePress : public eng::Component {
 public:
  static constexpr float kWaitSeconds = 5.5f;

  float _Timer = 0;
  bool _LoadingStopped = false;
  eng::Ref<eng::Animator> _FadeAnimator;
  eng::Ref<LobbyController> _LobbyController;

  void onFrame() override;
  void FadeEnded();

  static void describe(eng::Binder<LobbyFadePress>& b);
};

}  // namespace game
