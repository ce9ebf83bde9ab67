/*
 * Frame code and physics code meet here through shared fields. onFrame turns input into throttle,
 * brake, isReversing, handbrake and currentSteerAngle; onPhysicsStep applies those to the wheels
 * and writes speedKmh, which the next frame uses to limit steering and to choose between braking
 * and reversing. onCreate has to run first, because the physics loops walk the wheel pointers it
 * fills. Impacts take a path of their own: onContact finds the relay on the struck collider, and
 * the relay calls back into RequestPlayCarHitSound, whose cooldown onFrame counts down.
 */
#include "control/realistic_car_controller.hpp"

#include <algorithm>
#include <cmath>

#include "control/car_light_manager.hpp"
#include "control/drop_in_engine_audio.hpp"
#include "control/fps_canvas_update_buttons.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/base/log.hpp"
#include "engine/base/random.hpp"
#include "engine/content/binder.hpp"
#include "engine/content/instantiate.hpp"
#include "engine/input/input.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/rigid_body.hpp"
#include "engine/physics/suspension_wheel.hpp"
#include "engine/runtime/layers.hpp"
#include "engine/runtime/time.hpp"

namespace game {

namespace {
constexpr float kMsToKmh = 3.6f;
constexpr float kHitSoundBlock = 0.32f;  // seconds between two impact sounds
constexpr float kDriftBlock = 1.0f;      // seconds an impact hushes the skid
// Pedal values from -0.1 to 0.1 count as released.
constexpr float kPedalDeadZone = 0.1f;

// The share of a helper's strength to apply for a slip above its limit (0 for a limit of 1 or more).
float helperShare(float slip, float limit) {
  // Keeps the division below from meeting a zero or negative range.
  if (!(1 - limit > 0)) return 0;
  return eng::math::clamp01((slip - limit) / (1 - limit));
}
}  // namespace

void RealisticCarController::onCreate() {
  if (!rb) rb = getComponent<eng::RigidBody>();
  // The offset is added to the body's present centre of mass, so running this twice would shift it
  // twice.
  if (eng::RigidBody* body = rb.get()) body->setCenterOfMass(body->centerOfMass() + centerOfMassOffset);
  // These point at this object's own members, so they hold only while the component stays at the
  // same address.
  wheels = {&frontLeft, &frontRight, &rearLeft, &rearRight};
  // Cleared first, so driveType alone decides and any bound isDriven value is overwritten.
  for (Wheel* w : wheels) w->isDriven = false;
  if (driveType == DriveType::FWD || driveType == DriveType::AWD) frontLeft.isDriven = frontRight.isDriven = true;
  if (driveType == DriveType::RWD || driveType == DriveType::AWD) rearLeft.isDriven = rearRight.isDriven = true;
  // A missing collider is only reported; the later loops skip such a wheel.
  for (const Wheel* w : wheels)
    if (!w->collider) eng::log::warn("Wheel '" + w->name + "' nemá přiřazený WheelCollider.");
  if (FpsCanvasUpdateButtons* overlay = FpsCanvasUpdateButtons::_I.get()) overlay->_RealisticCarController = this;
}

void RealisticCarController::onFrame() {
  const float dt = eng::Time::deltaTime();

  if (_CheckForDriftSound) {
    CheckDriftSound(dt);
    if (eng::AudioSource* skid = _DriftSound.get(); skid && !_CanDriftSound) {
      // Fades by a share of what is left: at dt 0.02 the volume loses 30% per frame. The clamp
      // keeps a long frame from pushing it below zero.
      skid->volume += (0 - skid->volume) * eng::math::clamp01(15 * dt);
      // A contact during the hush doesn't reset this timer, so the second counts from the first
      // contact.
      _CanDriftAgainTimer += dt;
      if (_CanDriftAgainTimer >= kDriftBlock) {
        _CanDriftSound = true;
        _CanDriftAgainTimer = 0;
      }
    }
  }

  if (!_CanPlayCarHitSound) {
    _CanPlayCarHitSoundTimer += dt;
    if (_CanPlayCarHitSoundTimer >= kHitSoundBlock) {
      _CanPlayCarHitSound = true;
      _CanPlayCarHitSoundTimer = 0;
    }
  }

  if (useLegacyInput) {
    const float t = _VertAxis;
    const float h = _HorAxis;
    if (DropInEngineAudio* engine = _DropInEngineAudio.get()) engine->SetThrottle(t);
    if (CarLightManager* lights = _CarLightManager.get()) lights->UpdateBackLight(t);
    steer = eng::math::clamp(h, -1.0f, 1.0f);
    // Back pedal brakes while the car is moving and drives in reverse once it is nearly still. At
    // 30 km/h it sets brake; when the speed drops under 3 the same held pedal becomes reverse
    // throttle. speedKmh has no sign, so isReversing is what keeps reverse going once the car
    // backs up faster than 3.
    if (t < -kPedalDeadZone) {
      const float a = std::min(-t, 1.0f);
      if (speedKmh < reverseEnterSpeedKmh || isReversing) {
        isReversing = true;
        throttle = a;
        brake = 0;
      } else {
        isReversing = false;
        brake = a;
        throttle = 0;
      }
    } else if (t > kPedalDeadZone) {
      isReversing = false;
      throttle = std::min(t, 1.0f);
      brake = 0;
    } else {
      // isReversing is kept while coasting, so pressing back again at 10 km/h in reverse carries
      // on driving instead of braking.
      throttle = brake = 0;
    }
    handbrake = eng::Input::get().key(eng::Key::Space);
  }

  // At 40 km/h the curve gives 0.7, so full lock is 30 * 0.7 = 21 degrees, reached from straight
  // in 0.175 s at 120 degrees per second. This also runs when other code sets steer.
  const float target = maxSteerAngle * steer * steerFactorBySpeed.evaluate(speedKmh);
  currentSteerAngle = eng::math::moveTowards(currentSteerAngle, target, steerReturnSpeed * dt);
}

// Signed torque for the whole car, before traction control and before it is split between wheels.
// At a standstill with full throttle the defaults give 350 * 0.35 = 122.5, or -98 in reverse.
float RealisticCarController::DriveTorque() {
  if (handbrake) return 0;
  const float fade = lowSpeedTorqueFadeKmh > 0 ? eng::math::clamp01(speedKmh / lowSpeedTorqueFadeKmh) : 0.0f;
  // The low-speed factor rises linearly to 1: at 10 km/h fade is 0.5, giving 0.35 + 0.65 * 0.5 =
  // 0.675.
  const float share = torqueBySpeed.evaluate(speedKmh) * (lowSpeedTorqueFactor + (1 - lowSpeedTorqueFactor) * fade);
  return isReversing ? share * -maxMotorTorque * reverseTorqueFactor * throttle : share * maxMotorTorque * throttle;
}

void RealisticCarController::onPhysicsStep() {
  const float dt = eng::Time::fixedDeltaTime();
  if (eng::RigidBody* body = rb.get()) {
    const eng::Vec3 v = body->velocity();
    const float speed = eng::math::magnitude(v);
    // Updated before DriveTorque reads it below. Without a body it keeps its last value.
    speedKmh = speed * kMsToKmh;
    if (DropInEngineAudio* engine = _DropInEngineAudio.get()) engine->SetSpeed(speed);
    // Grows with the square of speed, 60 N at 20 m/s, and pushes along world down whatever the
    // car's tilt.
    body->addForce(eng::Vec3(0, -1, 0) * (downforceCoeff * speed * speed));
  }

  anyWheelGrounded = anyDrivenWheelGrounded = false;
  for (Wheel* w : wheels) {
    eng::SuspensionWheel* c = w->collider.get();
    if (!c) continue;
    if (c->isGrounded()) {
      anyWheelGrounded = true;
      if (w->isDriven) anyDrivenWheelGrounded = true;
    }
    if (w->canSteer) c->steerAngle = currentSteerAngle;
  }

  float torque = DriveTorque();
  averageDrivenSlip = 0;
  if (enableHelpers && std::fabs(torque) > 0.001f) {
    float sum = 0;
    int count = 0;
    for (const Wheel* w : wheels) {
      const eng::SuspensionWheel* c = w->collider.get();
      eng::WheelHit hit;
      // Wheels in the air have no ground slip to measure and would distort the average.
      if (!w->isDriven || !c || !c->isGrounded() || !c->getGroundHit(hit)) continue;
      // Sideways slip counts half: 0.3 forward and 0.2 sideways make 0.4.
      sum += std::fabs(hit.forwardSlip) + 0.5f * std::fabs(hit.sidewaysSlip);
      ++count;
    }
    averageDrivenSlip = count > 0 ? sum / float(count) : 0.0f;
    if (averageDrivenSlip > tcSlipLimit) torque *= 1 - helperShare(averageDrivenSlip, tcSlipLimit) * tcStrength;
  }

  int driven = 0;
  // Counts driven wheels that have a collider, grounded or not, so the shares handed out below add
  // up to the full torque.
  for (const Wheel* w : wheels)
    if (w->isDriven && w->collider) ++driven;
  for (size_t i = 0; i < wheels.size(); ++i) {
    Wheel& w = *wheels[i];
    eng::SuspensionWheel* c = w.collider.get();
    if (!c) continue;
    const bool grounded = c->isGrounded();
    c->dampingRate = grounded ? normalWheelDampingRate : airborneWheelDampingRate;
    // Written on every step, zero included, so a wheel doesn't keep an earlier torque.
    c->motorTorque = w.isDriven && driven > 0 ? torque / float(driven) : 0.0f;
    float b = w.canBrake ? brake * maxBrakeTorque : 0.0f;
    const bool rear = &w == &rearLeft || &w == &rearRight;
    // Takes the larger value instead of the sum, and acts on the rear wheels even when canBrake is
    // off.
    if (handbrake && rear) b = std::max(b, handbrakeTorque);
    eng::WheelHit hit;
    // Comes after the handbrake, so that is eased too: a rear wheel at slip 1 gets 4000 * (1 -
    // 0.7) = 1200.
    if (grounded && b > 0 && enableHelpers && c->getGroundHit(hit)) {
      const float slip = std::fabs(hit.forwardSlip);
      if (slip > absSlipLimit) b *= 1 - helperShare(slip, absSlipLimit) * absStrength;
    }
    c->brakeTorque = b;
    UpdateWheelVisual(w, dt);
  }
  for (Wheel& w : ExtraWheels) UpdateWheelVisual(w, dt);
}

// Takes only the position from the collider's pose. The rotation is rebuilt from the car's
// rotation, the steer angle and a spin angle kept per wheel, which lets the visible spin be capped
// and slowed in the air without touching the physics.
void RealisticCarController::UpdateWheelVisual(Wheel& wheel, float dt) {
  eng::Object* visual = wheel.visual.get();
  const eng::SuspensionWheel* c = wheel.collider.get();
  if (!visual || !c) return;
  eng::Vec3 position;
  eng::Quat pose;
  c->getWorldPose(position, pose);
  float rpm = eng::math::clamp(c->rpm(), -maxVisualWheelRpm, maxVisualWheelRpm);
  if (!c->isGrounded()) rpm *= airborneVisualRpmFactor;
  // One rpm is 6 degrees per second, so 600 rpm over 0.02 s adds 72 degrees.
  wheel.visualSpinAngle = eng::math::repeat(wheel.visualSpinAngle + rpm * 6 * dt, 360);
  eng::Quat rotation = transform().rotation();
  if (wheel.canSteer) rotation = rotation * eng::math::angleAxis(c->steerAngle, eng::Vec3(0, 1, 0));
  // Spin is multiplied in after steering, so the mesh rolls about its already steered axle.
  rotation = rotation * eng::math::angleAxis(wheel.visualSpinAngle, eng::Vec3(1, 0, 0));
  visual->transform().setPose(position, rotation);
}

void RealisticCarController::onContact(eng::Contact& contact) {
  for (const eng::ContactPoint& point : contact.points) {
    eng::Collider* own = point.thisCollider;
    CarColliderPlaysSound* relay = own ? own->getComponent<CarColliderPlaysSound>() : nullptr;
    if (!relay) continue;
    // Set even when the impact sound is still cooling down or the relay ignores the hit.
    _CanDriftSound = false;
    relay->HandleHitFromParent(contact, point);
  }
}

void RealisticCarController::RequestPlayCarHitSound(const eng::Vec3& contactPoint) {
  const eng::Object* sound = _CarHitSound.get();
  // A missing template returns before the cooldown starts.
  if (!_CanPlayCarHitSound || !sound) return;
  eng::instantiate(*sound, contactPoint, transform().rotation());
  _CanPlayCarHitSound = false;
  _CanPlayCarHitSoundTimer = 0;
}

// Judges the skid by the rear left wheel alone. Volume follows slip while a clip plays, even under
// the threshold; crossing the threshold only starts a new clip.
void RealisticCarController::CheckDriftSound(float dt) {
  if (!_CanDriftSound) return;
  const eng::SuspensionWheel* c = rearLeft.collider.get();
  eng::WheelHit hit;
  if (!c || !c->getGroundHit(hit)) return;
  const float s = std::fabs(hit.sidewaysSlip);
  eng::AudioSource* skid = _DriftSound.get();
  // Eases toward slip plus 0.15, so slip 0.5 aims at 0.65; at dt 0.02 it closes 24% of the gap.
  if (skid && skid->isPlaying()) skid->volume += (s + 0.15f - skid->volume) * eng::math::clamp01(12 * dt);
  if (s > _SlipThreshold) PlayDriftSound();
}

void RealisticCarController::PlayDriftSound() {
  eng::AudioSource* skid = _DriftSound.get();
  // A playing clip is left to finish, and the empty check protects the index below.
  if (!skid || _DriftSoundVariants.empty() || skid->isPlaying()) return;
  eng::Random& random = eng::Random::shared();
  skid->pitch = random.rangeClosed(0.95f, 1.04f);
  skid->clip = _DriftSoundVariants[size_t(random.rangeBelow(0, int(_DriftSoundVariants.size())))];
  skid->play();
}

void CarColliderPlaysSound::HandleHitFromParent(const eng::Contact& collision, const eng::ContactPoint& contact) {
  // Falls back to the contact's overall collider when the point names none.
  const eng::Collider* other = contact.otherCollider ? contact.otherCollider : collision.collider;
  if (other && other->object().layer() == eng::Layers::layer("FPScar")) return;
  if (RealisticCarController* car = _RealisticCarController.get()) car->RequestPlayCarHitSound(contact.point);
}

void Wheel::describe(eng::Binder<Wheel>& b) {
  b.field("name", &Wheel::name)
      .field("collider", &Wheel::collider)
      .field("visual", &Wheel::visual)
      .field("canSteer", &Wheel::canSteer)
      .field("canBrake", &Wheel::canBrake)
      .field("isDriven", &Wheel::isDriven)
      .field("visualSpinAngle", &Wheel::visualSpinAngle);
}

// wheels is left unbound because onCreate rebuilds it from member addresses.
void RealisticCarController::describe(eng::Binder<RealisticCarController>& b) {
  using R = RealisticCarController;
  b.base<eng::Component>()
      .field("frontLeft", &R::frontLeft)
      .field("frontRight", &R::frontRight)
      .field("rearLeft", &R::rearLeft)
      .field("rearRight", &R::rearRight)
      .field("driveType", &R::driveType)
      .field("maxMotorTorque", &R::maxMotorTorque)
      .field("maxBrakeTorque", &R::maxBrakeTorque)
      .field("handbrakeTorque", &R::handbrakeTorque)
      .field("torqueBySpeed", &R::torqueBySpeed)
      .field("maxSteerAngle", &R::maxSteerAngle)
      .field("steerFactorBySpeed", &R::steerFactorBySpeed)
      .field("steerReturnSpeed", &R::steerReturnSpeed)
      .field("downforceCoeff", &R::downforceCoeff)
      .field("centerOfMassOffset", &R::centerOfMassOffset)
      .field("enableHelpers", &R::enableHelpers)
      .field("tcSlipLimit", &R::tcSlipLimit)
      .field("absSlipLimit", &R::absSlipLimit)
      .field("tcStrength", &R::tcStrength)
      .field("absStrength", &R::absStrength)
      .field("normalWheelDampingRate", &R::normalWheelDampingRate)
      .field("airborneWheelDampingRate", &R::airborneWheelDampingRate)
      .field("maxVisualWheelRpm", &R::maxVisualWheelRpm)
      .field("airborneVisualRpmFactor", &R::airborneVisualRpmFactor)
      .field("lowSpeedTorqueFactor", &R::lowSpeedTorqueFactor)
      .field("lowSpeedTorqueFadeKmh", &R::lowSpeedTorqueFadeKmh)
      .field("useLegacyInput", &R::useLegacyInput)
      .field("throttle", &R::throttle)
      .field("brake", &R::brake)
      .field("steer", &R::steer)
      .field("handbrake", &R::handbrake)
      .field("reverseEnterSpeedKmh", &R::reverseEnterSpeedKmh)
      .field("reverseTorqueFactor", &R::reverseTorqueFactor)
      .field("isReversing", &R::isReversing)
      .field("speedKmh", &R::speedKmh)
      .field("currentSteerAngle", &R::currentSteerAngle)
      .field("averageDrivenSlip", &R::averageDrivenSlip)
      .field("anyWheelGrounded", &R::anyWheelGrounded)
      .field("anyDrivenWheelGrounded", &R::anyDrivenWheelGrounded)
      .field("rb", &R::rb)
      .field("ExtraWheels", &R::ExtraWheels)
      .field("_VertAxis", &R::_VertAxis)
      .field("_HorAxis", &R::_HorAxis)
      .field("_DropInEngineAudio", &R::_DropInEngineAudio)
      .field("_LeaveCarSound", &R::_LeaveCarSound)
      .field("_CarHitSound", &R::_CarHitSound)
      .field("_CanPlayCarHitSound", &R::_CanPlayCarHitSound)
      .field("_CanPlayCarHitSoundTimer", &R::_CanPlayCarHitSoundTimer)
      .field("_DriftSound", &R::_DriftSound)
      .field("_DriftSoundVariants", &R::_DriftSoundVariants)
      .field("_SlipThreshold", &R::_SlipThreshold)
      .field("_CheckForDriftSound", &R::_CheckForDriftSound)
      .field("_CanDriftSound", &R::_CanDriftSound)
      .field("_CanDriftAgainTimer", &R::_CanDriftAgainTimer)
      .field("_CarLightManager", &R::_CarLightManager);
}

// The link to the car comes in through this binding; nothing in this code assigns it.
void CarColliderPlaysSound::describe(eng::Binder<CarColliderPlaysSound>& b) {
  b.base<eng::Component>().field("_RealisticCarController", &CarColliderPlaysSound::_RealisticCarController);
}

}  // namespace game
