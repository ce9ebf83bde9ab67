#pragma once
// Calendar time for game code. Headless and windowed runs alike read a virtual clock: the runtime's
// wall-clock start plus its real time, which advances by the unscaled frame time. A run with the same
// start therefore sees the same dates and milliseconds every time, and a paused game (time scale 0) still
// sees the clock move.
#include <cstdint>
#include <string>

namespace eng {

// A moment in UTC, broken down (proleptic Gregorian calendar).
struct UtcDateTime {
  int year = 1970;
  int month = 1;  // 1..12
  int day = 1;    // 1..31
  int hour = 0;
  int minute = 0;
  int second = 0;
  int millisecond = 0;
  int dayOfWeek = 4;  // 0 Sunday .. 6 Saturday
  bool operator==(const UtcDateTime&) const = default;
};

class Clock {
 public:
  // Milliseconds since 1970-01-01T00:00:00Z on the current runtime's clock (0 when there is none).
  static int64_t wallClockMs();
  static UtcDateTime utcNow();

  static UtcDateTime utcFromMs(int64_t epochMs);
  // The inverse of utcFromMs; dayOfWeek is ignored, the other fields must be in range.
  static int64_t msFromUtc(const UtcDateTime& t);
  static int64_t msFromUtc(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);
  // "yyyy-MM-dd HH:mm:ss".
  static std::string format(const UtcDateTime& t);
};

}  // namespace eng
