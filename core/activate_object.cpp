/*
 * Switches objects on and off through one shared helper, so the components differ mainly in the
 * moment they act: on enable, at start, or when a timer fed by frame time runs out. Those whose
 * work is done once may remove themselves afterwards, and only the component goes, not the object
 * carrying it. The random one instead draws a new interval after each activation and schedules its
 * own switch-off.
 */
#include "core/activate_object.hpp"

#include "engine/base/random.hpp"
#include "engine/content/binder.hpp"
#include "engine/runtime/runtime.hpp"
#include "engine/runtime/time.hpp"

namespace game {

namespace {
// A reference that resolves to null is passed over, so the callers below need no checks of their
// own.
void setActive(const eng::Ref<eng::Object>& o, bool active) {
  if (eng::Object* obj = o.get()) obj->setActive(active);
}
}  // namespace

// --- ActivateObject --------------------------------------------------------------------------------------

void ActivateObject::onEnable() {
  if (_WorksOnEnable) setActive(_Object, true);
}

void ActivateObject::onStart() {
  if (!_WorksOnEnable) setActive(_Object, true);
}

void ActivateObject::describe(eng::Binder<ActivateObject>& b) {
  b.base<eng::Component>()
      .field("_Object", &ActivateObject::_Object)
      .field("_WorksOnEnable", &ActivateObject::_WorksOnEnable);
}

// --- DeactivateObject ------------------------------------------------------------------------------------

void DeactivateObject::onEnable() {
  if (_WorksOnEnable) setActive(_Object, false);
}

// With _WorksOnEnable set the component has to stay, since later enables still need it; otherwise
// its single job ends here and it destroys itself last.
void DeactivateObject::onStart() {
  if (_WorksOnEnable) return;
  setActive(_Object, false);
  eng::destroy(this);
}

void DeactivateObject::describe(eng::Binder<DeactivateObject>& b) {
  b.base<eng::Component>()
      .field("_Object", &DeactivateObject::_Object)
      .field("_WorksOnEnable", &DeactivateObject::_WorksOnEnable);
}

// --- ActivateObjectAfterTime -----------------------------------------------------------------------------

void ActivateObjectAfterTime::onFrame() {
  _Timer += eng::Time::deltaTime();
  // Reaching the time exactly counts: with 5 s and frames of 0.5 s, the tenth frame makes 5 > 5
  // false and switches the object on. A time of zero or less fires on the first frame.
  if (_TimeToActivate > _Timer) return;
  setActive(_ObjectToActivate, true);
  eng::destroy(this);
}

void ActivateObjectAfterTime::describe(eng::Binder<ActivateObjectAfterTime>& b) {
  b.base<eng::Component>()
      .field("_TimeToActivate", &ActivateObjectAfterTime::_TimeToActivate)
      .field("_ObjectToActivate", &ActivateObjectAfterTime::_ObjectToActivate)
      .field("_Timer", &ActivateObjectAfterTime::_Timer);
}

// --- ActivateObjectRandomly ------------------------------------------------------------------------------

void ActivateObjectRandomly::onStart() {
  eng::Random& random = eng::Random::shared();
  // Both draws replace whatever values content gave these fields. With the default ranges, a timer
  // of 4 and a target of 12 mean a first wait of about 8 s.
  _Timer = random.rangeClosed(0, kStartTimerMax);
  _TimeToActivate = random.rangeClosed(_ActivationTimeMin, _ActivationTimeMax);
}

void ActivateObjectRandomly::onFrame() {
  _Timer += eng::Time::deltaTime();
  if (!(_Timer > _TimeToActivate)) return;
  // The next interval counts from this activation, not from the switch-off: a draw of 12 s with 5
  // s shown leaves about 7 s hidden.
  _Timer = 0;
  _TimeToActivate = eng::Random::shared().rangeClosed(_ActivationTimeMin, _ActivationTimeMax);
  setActive(_ObjectToActivate, true);
  schedule("DeactivateObject", &ActivateObjectRandomly::DeactivateObject, _DeactivateAfterTime);
}

void ActivateObjectRandomly::DeactivateObject() { setActive(_ObjectToActivate, false); }

void ActivateObjectRandomly::describe(eng::Binder<ActivateObjectRandomly>& b) {
  using A = ActivateObjectRandomly;
  // DeactivateObject is bound under the same name that onFrame passes to schedule().
  b.base<eng::Component>()
      .field("_ObjectToActivate", &A::_ObjectToActivate)
      .field("_Timer", &A::_Timer)
      .field("_TimeToActivate", &A::_TimeToActivate)
      .field("_ActivationTimeMin", &A::_ActivationTimeMin)
      .field("_ActivationTimeMax", &A::_ActivationTimeMax)
      .field("_DeactivateAfterTime", &A::_DeactivateAfterTime)
      .method("DeactivateObject", &A::DeactivateObject);
}

// --- ActivateOnstart -------------------------------------------------------------------------------------

void ActivateOnstart::onStart() {
  for (const eng::Ref<eng::Object>& o : _ObjectsToActivate) setActive(o, true);
  // Runs second, so an object in both lists ends up off.
  for (const eng::Ref<eng::Object>& o : _ObjectsToDeactivate) setActive(o, false);
}

void ActivateOnstart::describe(eng::Binder<ActivateOnstart>& b) {
  b.base<eng::Component>()
      .field("_ObjectsToActivate", &ActivateOnstart::_ObjectsToActivate)
      .field("_ObjectsToDeactivate", &ActivateOnstart::_ObjectsToDeactivate);
}

// --- DeactivateOnAwake -----------------------------------------------------------------------------------

void DeactivateOnAwake::onStart() { object().setActive(false); }

void DeactivateOnAwake::describe(eng::Binder<DeactivateOnAwake>& b) { b.base<eng::Component>(); }

}  // namespace game
