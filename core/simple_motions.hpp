#pragma once
// Simple motions scene content puts on objects: spinning, pulsing, swapping between two local positions,
// easing back to a position and facing the strategy camera. Each acts by itself once per frame.
#include "engine/math/math.hpp"
#include "engine/runtime/object.hpp"
#include "engine/runtime/ref.hpp"

namespace eng {
template <class T>
class Binder;
}

namespace game {

// Spins about its own axes at a rate drawn per axis at start from [_RotationMin, _RotationMax] (degrees
// per second).
class RandomRotation : public eng::Component {
 public:
  eng::Vec3 _RotationMin{0, 0, 0};
  eng::Vec3 _RotationMax{1, 1, 1};
  eng::Vec3 _RealRotation{1, 1, 1};

  void onStart() override;
  void onFrame() override;

  static void describe(eng::Binder<RandomRotation>& b);
};

// Spins about its own axes by _RotateAngles degrees per second (of real time when _UnscaledTime, so it
// keeps turning in a paused game).
class RotateObject : public eng::Component {
 public:
  eng::Vec3 _RotateAngles{0, 0, 0};
  bool _UnscaledTime = false;

  void onFrame() override;

  static void describe(eng::Binder<RotateObject>& b);
};

// Breathes its local scale around the scale it started with.
class PulsingScale : public eng::Component {
 public:
  float _PulseSpeed = 5;     // radians per second
  float _PulseAmount = 0.15f;
  eng::Vec3 _StartScale{0, 0, 0};

  void onStart() override;
  void onFrame() override;

  static void describe(eng::Binder<PulsingScale>& b);
};

// Sits at one of two local positions depending on whether _ConditionObject is active.
class RepositionByActiveObject : public eng::Component {
 public:
  eng::Vec3 _LocalPositionIfObjectInactive{0, 0, 0};
  eng::Vec3 _LocalPositionIfObjectActive{0, 0, 0};
  eng::Ref<eng::Object> _ConditionObject;

  void onFrame() override;

  static void describe(eng::Binder<RepositionByActiveObject>& b);
};

// Eases its local position back to _Offset (spherically, so an offset swings back on an arc).
class SlerpToOrigin : public eng::Component {
 public:
  static constexpr float kRate = 5;

  eng::Vec3 _Offset{0, 0, 0};

  void onFrame() override;

  static void describe(eng::Binder<SlerpToOrigin>& b);
};

// Keeps an object upright and turned toward the strategy camera: once per enable along the camera's own
// ground-plane forward (_RotateOnlyToCameraForward), else every frame toward where the camera stands.
class RotateToCam : public eng::Component {
 public:
  eng::Ref<eng::Object> cam;  // the camera's transform, taken from the hub on enable
  bool _RotateOnlyToCameraForward = false;

  void onEnable() override;
  void onFrame() override;

  static void describe(eng::Binder<RotateToCam>& b);

 private:
  void face();
};

}  // namespace game
