#pragma once
// Small switches scene content puts on objects: turn an object on or off at start, on enable, after a
// time, or at random intervals. No code calls them; each acts by itself.
#include <vector>

#include "engine/runtime/object.hpp"
#include "engine/runtime/ref.hpp"

namespace eng {
template <class T>
class Binder;
}

namespace game {

// Turns _Object on at start, or on every enable when _WorksOnEnable.
class ActivateObject : public eng::Component {
 public:
  eng::Ref<eng::Object> _Object;
  bool _WorksOnEnable = false;

  void onEnable() override;
  void onStart() override;

  static void describe(eng::Binder<ActivateObject>& b);
};

// Turns _Object off at start (and then goes away), or on every enable when _WorksOnEnable.
class DeactivateObject : public eng::Component {
 public:
  eng::Ref<eng::Object> _Object;
  bool _WorksOnEnable = false;

  void onEnable() override;
  void onStart() override;

  static void describe(eng::Binder<DeactivateObject>& b);
};

// Turns _ObjectToActivate on once _TimeToActivate game seconds have passed, then goes away.
class ActivateObjectAfterTime : public eng::Component {
 public:
  float _TimeToActivate = 5;
  eng::Ref<eng::Object> _ObjectToActivate;
  float _Timer = 0;

  void onFrame() override;

  static void describe(eng::Binder<ActivateObjectAfterTime>& b);
};

// Shows _ObjectToActivate for _DeactivateAfterTime seconds at random intervals drawn from
// [_ActivationTimeMin, _ActivationTimeMax]; the timer starts at a random point of [0, 5] so that copies
// of one template do not flash together.
class ActivateObjectRandomly : public eng::Component {
 public:
  static constexpr float kStartTimerMax = 5;

  eng::Ref<eng::Object> _ObjectToActivate;
  float _Timer = 0;
  float _TimeToActivate = 1;
  float _ActivationTimeMin = 10;
  float _ActivationTimeMax = 20;
  float _DeactivateAfterTime = 5;

  void DeactivateObject();

  void onStart() override;
  void onFrame() override;

  static void describe(eng::Binder<ActivateObjectRandomly>& b);
};

// At start: every object of _ObjectsToActivate on, then every one of _ObjectsToDeactivate off.
class ActivateOnstart : public eng::Component {
 public:
  std::vector<eng::Ref<eng::Object>> _ObjectsToActivate;
  std::vector<eng::Ref<eng::Object>> _ObjectsToDeactivate;

  void onStart() override;

  static void describe(eng::Binder<ActivateOnstart>& b);
};

// Turns its own object off at start.
class DeactivateOnAwake : public eng::Component {
 public:
  void onStart() override;

  static void describe(eng::Binder<DeactivateOnAwake>& b);
};

}  // namespace game
