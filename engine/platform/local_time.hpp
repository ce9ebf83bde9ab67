#pragma once
// The device's local time, on the same virtual clock as UTC (engine/app/clock.hpp): UTC plus the time
// zone's offset. The offset is 0 unless a driver sets the zone, so headless runs see local time = UTC.
#include <cstdint>

#include "engine/app/clock.hpp"

namespace eng {

class LocalClock {
 public:
  // Minutes east of UTC.
  static int offsetMinutes();
  static void setOffsetMinutes(int minutes);

  // Local wall-clock milliseconds since 1970-01-01T00:00:00 local, and broken down.
  static int64_t nowMs();
  static UtcDateTime now();
};

}  // namespace eng
