#pragma once
// FpsController_Plane: the first-person controller of a fighter or bomber taken over by the player. The base's
// frame step flies the body forward along the weapon camera at a constant speed and hands both the look pad
// and the stick to the turn step here, so either one yaws and pitches the plane. The model rolls into turns
// and levels out once the turn input is small; a camera mount eases the plane model toward the normal or the
// aiming position in front of the view, and a turbulence node banks with the heading change and shakes with
// noise over game time. The two wing guns fire in turn as hit-scan shots (the first also down the centre of
// the view), and a bomber drops bombs that the overlay's bomb button asks for.
//
// Its own start and late step replace the base's; the base's creation (rain and snow around the body),
// frame step (forward flight, auto-reload) and the walking physics step (off for a plane) stay.
#include <vector>

#include "control/fps_controller.hpp"
#include "engine/math/math.hpp"
#include "engine/runtime/ref.hpp"

namespace eng {
class ParticleSystem;
struct RaycastHit;
}  // namespace eng

namespace game {

class FpsController_Plane : public FpsController {
 public:
  static constexpr float kStickTurnScale = 0.051f;   // stick to turn input
  static constexpr float kStickPitchScale = 0.045f;  // stick to pitch input
  static constexpr float kMaxTurnInput = 0.16f;
  static constexpr float kMaxPitchInput = 0.045f;
  static constexpr float kLevelOutBelow = 0.1f;  // |turn input| under it levels the model
  static constexpr float kWingGunOffset = 3;     // metres from the view's centre to a wing gun
  static constexpr float kBoneImpulse = 200;
  static constexpr int kBodyHitFactor = 3;
  static constexpr int kHeadHitFactor = 15;
  static constexpr float kFullBankHeadingChange = 2.5f;  // degrees of heading change in a frame for the full bank

  eng::Ref<eng::Object> _VisualObject;
  std::vector<eng::Ref<eng::ParticleSystem>> _PlaneShootingParticles;
  int _ActualPlaneShootingParticle = 0;
  eng::Ref<eng::Object> _PlaneCamMover;
  eng::Ref<eng::Object> _PlaneObject;
  float NormalPlaneLerpSpeed = 5;
  float NormalCamPosSpeed = 5;
  float NormalCamRotSpeed = 5;
  float AimedPlaneLerpSpeed = 5;
  float AimedCamPosSpeed = 5;
  float AimedCamRotSpeed = 5;
  float _AircraftManeuverability = 140;  // read by no step
  eng::Ref<eng::Object> _PlaneCollidersObject;
  eng::Ref<eng::Object> _TurbulenceRoot;
  float _MaxBankAngle = 3;
  float _BankResponsiveness = 7;
  float _TurbulenceAngle = 0.25f;
  float _TurbulenceSpeed = 0.7f;
  float _BankWhileFallingMultiplier = 2;  // read by no step
  float _CurrentBank = 0;
  float _BankNoiseSeed = 0;
  eng::Vec3 _PrevForward{0, 0, 1};
  bool _IsBombardeur = false;
  eng::Ref<eng::Object> _BombInstantiateTransform;
  eng::Ref<eng::Object> _BombTemplate;

  // The stick turns the plane through the turn step, scaled down to the look pad's measure.
  void PlayerMovement(float horizontal, float vertical) override;
  void PlayerRotation(float horizontal, float vertical) override;
  void PlayerFiring() override;

  void UpdateVisualBankAndTurbulence();
  // A live bomb of the player's at the bomb bay.
  void DropBomb();
  // Brings an angle into [-180, 180] by adding or taking 360 once.
  static float NormalizeAngle(float angle);

  void onStart() override;
  void onLateStep() override;

  static void describe(eng::Binder<FpsController_Plane>& b);

 private:
  // What one gun ray does to what it struck; `groundEffects` says whether water and ground show a hit.
  void applyPlaneHit(const eng::RaycastHit& hit, bool groundEffects);
  void castGunRay(const eng::Vec3& origin, const eng::Vec3& direction, bool groundEffects);
  // The late step's easing of zoom, gun mover and camera mount toward one of the two positions.
  void easeViewToward(float fieldOfView, const eng::Ref<eng::Object>& position, float planeRate, float posRate,
                      float rotRate);
};

}  // namespace game
