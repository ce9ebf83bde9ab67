#pragma once
// Clocks of one runtime. The runtime is stepped with a real frame time from outside (the App's real clock,
// or a fixed dt in tests and headless runs), so every clock here is virtual and a run replays exactly.
#include <cstdint>

namespace eng {

struct TimeState {
  float deltaTime = 0;          // game: min(real, maxDeltaTime) * timeScale
  float unscaledDeltaTime = 0;  // the real frame time as given
  double time = 0;              // game seconds since the runtime began
  double unscaledTime = 0;
  double realtime = 0;          // real seconds since start-up
  double fixedTime = 0;         // game time of the last physics step
  float timeScale = 1;
  float fixedDeltaTime = 0.02f;
  float maxDeltaTime = 0.333f;
  int frameCount = 0;           // 1 in the first stepped frame
  bool inPhysicsStep = false;
  int64_t wallClockStartMs = 1704067200000;  // 2024-01-01T00:00:00Z unless the driver sets the real one
};

// What gameplay code calls; reads the current runtime (zeros when there is none).
class Time {
 public:
  // Inside a physics step deltaTime() is fixedDeltaTime() and time() is the step's time.
  static float deltaTime();
  static float unscaledDeltaTime();
  static float time();
  static float unscaledTime();
  static float realtimeSinceStartup();
  static float fixedTime();
  static int frameCount();
  static float timeScale();
  static void setTimeScale(float scale);  // clamped to >= 0; 0 pauses game time, scheduled calls, physics
  static float fixedDeltaTime();
  static float maxDeltaTime();
  static bool inPhysicsStep();
  // Milliseconds since 1970 (UTC) on the virtual clock: the start value plus real time since start-up.
  static int64_t wallClockMs();
};

}  // namespace eng
