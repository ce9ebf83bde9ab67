/*
 * Answers clock queries from the current runtime's TimeState, or from a default one when no
 * runtime is current. During a physics step deltaTime() and time() switch to the fixed-step
 * values; the other getters read the same field either way.
 */
#include "engine/runtime/time.hpp"

#include "engine/runtime/runtime.hpp"

namespace eng {

namespace {
const TimeState& state() {
  static const TimeState none{};
  Runtime* r = Runtime::current();
  return r ? r->timeState() : none;
}
}  // namespace

float Time::deltaTime() {
  const TimeState& t = state();
  return t.inPhysicsStep ? t.fixedDeltaTime : t.deltaTime;
}
float Time::unscaledDeltaTime() { return state().unscaledDeltaTime; }
float Time::time() {
  const TimeState& t = state();
  return float(t.inPhysicsStep ? t.fixedTime : t.time);
}
float Time::unscaledTime() { return float(state().unscaledTime); }
float Time::realtimeSinceStartup() { return float(state().realtime); }
float Time::fixedTime() { return float(state().fixedTime); }
int Time::frameCount() { return state().frameCount; }
float Time::timeScale() { return state().timeScale; }
void Time::setTimeScale(float scale) {
  if (Runtime* r = Runtime::current()) r->setTimeScale(scale);
}
float Time::fixedDeltaTime() { return state().fixedDeltaTime; }
float Time::maxDeltaTime() { return state().maxDeltaTime; }
bool Time::inPhysicsStep() { return state().inPhysicsStep; }
// The product is taken in double and cut to whole milliseconds: a start of 1704067200000 with
// realtime 1.5 gives 1704067201500.
int64_t Time::wallClockMs() {
  const TimeState& t = state();
  return t.wallClockStartMs + int64_t(t.realtime * 1000.0);
}

}  // namespace eng
