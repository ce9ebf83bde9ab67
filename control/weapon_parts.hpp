#pragma once
// Small weapon parts that keep themselves posed:
// - AdvancedWeaponAlign: a weapon held in two hands points from the right hand to the left one.
// - Piston: a part that keeps aiming at another part (a recoil piston, a hinge), turned by the change of
//   the direction to it since the first frame.
// - PitchChanger: a shot sound's random pitch, drawn anew before each shot.
#include "engine/math/math.hpp"
#include "engine/runtime/object.hpp"
#include "engine/runtime/ref.hpp"

namespace eng {
template <class T>
class Binder;
class AudioSource;
}  // namespace eng

namespace game {

class AdvancedWeaponAlign : public eng::Component {
 public:
  eng::Ref<eng::Object> Rhand;
  eng::Ref<eng::Object> Lhand;
  eng::Ref<eng::Object> WeaponTransform;
  eng::Vec3 rotationOffset{0, 0, 0};  // Euler degrees, applied after the hand-to-hand look

  void onLateStep() override;

  static void describe(eng::Binder<AdvancedWeaponAlign>& b);
};

class Piston : public eng::Component {
 public:
  eng::Ref<eng::Object> rotatingPart;
  eng::Ref<eng::Object> targetPart;
  eng::Quat initialPartRotation{1, 0, 0, 0};
  eng::Vec3 initialAimDirection{0, 0, 1};
  bool isInitialized = false;

  void onFrame() override;

  static void describe(eng::Binder<Piston>& b);
};

class PitchChanger : public eng::Component {
 public:
  eng::Ref<eng::AudioSource> _Audiosource;
  float _PitchMin = 0.9f;
  float _PitchMax = 1.1f;

  void UpdatePitch();
  void UpdatePitchAndPlay();

  void onEnable() override;

  static void describe(eng::Binder<PitchChanger>& b);
};

}  // namespace game
