#pragma once
// FpsController_Cannon: a small wheeled cannon the player pushes and aims. The body turns on the spot and
// rolls only along its forward, the wheels spin with both, the barrel pitches with the view, and a shot every
// 4 s strikes the one soldier it hits; the cannonball is a visual that content may fly.
#include "control/fps_controller.hpp"

namespace game {

class FpsController_Cannon : public FpsController {
 public:
  static constexpr float kTurnDegreesPerSecond = 300;
  static constexpr float kWheelTurnDegrees = 680;  // per second per unit of turn input
  static constexpr float kWheelRollDegrees = 150;  // per second per unit of push input
  static constexpr float kCannonPitchLimit = 25;
  static constexpr float kReloadSeconds = 4;

  eng::Ref<eng::Object> _CannonLaunch;
  eng::Ref<eng::Object> _LeftWheel;
  eng::Ref<eng::Object> _RightWheel;
  eng::Ref<eng::Object> _CannonBall;
  eng::Ref<eng::Object> _TargetTransform;
  bool _FpsCannonBallStrike = false;

  void PlayerMovement(float horizontal, float vertical) override;
  void PlayerRotation(float horizontal, float vertical) override;
  void PlayerFiring() override;

  // One step of the cannonball's flight: at the struck soldier, or straight out of the barrel.
  void BallStrike();
  void SetBallToStartPosition();

  void onFrame() override;

  static void describe(eng::Binder<FpsController_Cannon>& b);
};

}  // namespace game
