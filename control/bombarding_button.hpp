#pragma once
// BombardingButton: the overlay's bomb button of a bomber flown in first person. A press drops a bomb; a short
// cooldown follows each bomb and a long one the last of the three, after which the bombs are back. The button
// shows the cooldown as a fill of its overlay and the long one also as whole seconds counting down. It hides
// itself on any plane that is not a bomber and on every other controller. The bomb count lives on the button;
// an unfinished long cooldown is carried over in SavedValues::_BombardingCooldown when the button goes (the
// player leaves the plane), so that the next bomber taken in the same scene resumes it.
#include <string>

#include "engine/runtime/object.hpp"
#include "engine/runtime/ref.hpp"

namespace eng {
template <class T>
class Binder;
class UiImage;
class UiText;
}  // namespace eng

namespace game {

class FpsController;
class FpsController_Plane;

class BombardingButton : public eng::Component {
 public:
  enum class CooldownState { None = 0, Micro = 1, Big = 2 };

  eng::Ref<FpsController> _FpsController;
  bool _IsBombardingButton = false;  // this object is the bomb button itself
  eng::Ref<eng::UiImage> _BombingCooldownOverlay;
  eng::Ref<eng::UiText> _BombingCooldownText;
  eng::Ref<FpsController_Plane> _FpsControllerPlane;
  int _MaxBombs = 3;
  float _MicroCooldown = 0.5f;
  float _BigCooldown = 15;
  int _HaveBombs = 3;
  CooldownState _State = CooldownState::None;
  float _CooldownDuration = 0;
  float _CooldownRemaining = 0;
  int _LastShownSeconds = -1;

  void PressBombardingButton();
  void SetOverlay(bool show);
  void SetText(bool show, const std::string& value);
  void StartMicroCooldown();
  void StartBigCooldown();
  void ContinueBigCooldown();
  void UpdateTimerAndBackgroundOnButton();
  void FinishCooldown();

  void onEnable() override;
  void onDisable() override;
  void onFrame() override;

  static void registerNames();
  static void describe(eng::Binder<BombardingButton>& b);
};

}  // namespace game
