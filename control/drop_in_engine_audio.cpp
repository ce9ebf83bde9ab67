#include "control/drop_in_engine_audio.hpp"

#include "engine/content/binder.hpp"

namespace game {

void DropInEngineAudio::SetThrottle(float throttle) {
  lastThrottle = throttle;
  ++throttleCalls;
}

void DropInEngineAudio::SetSpeed(float metersPerSecond) {
  lastSpeed = metersPerSecond;
  ++speedCalls;
}

void DropInEngineAudio::describe(eng::Binder<DropInEngineAudio>& b) {
  b.base<eng::Component>().method("SetThrottle", &DropInEngineAudio::SetThrottle).method("SetSpeed", &DropInEngineAudio::SetSpeed);
}

}  // namespace game
