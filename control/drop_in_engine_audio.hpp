#pragma once
// DropInEngineAudio: the car's engine sound. For now it only keeps what the car last told it, the throttle
// (0 to 1, or the back pedal's -1) and the speed in metres per second, and how often it was told.
#include "engine/runtime/object.hpp"

namespace eng {
template <class T>
class Binder;
}

namespace game {

class DropInEngineAudio : public eng::Component {
 public:
  void SetThrottle(float throttle);
  void SetSpeed(float metersPerSecond);

  float lastThrottle = 0;
  float lastSpeed = 0;
  int throttleCalls = 0;
  int speedCalls = 0;

  static void describe(eng::Binder<DropInEngineAudio>& b);
};

}  // namespace game
