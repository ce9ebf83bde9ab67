/*
 * Adds a process-wide zone offset, held in an atomic, to the virtual UTC clock: 120 minutes move
 * it on by 7,200,000 ms.
 */
#include "engine/platform/local_time.hpp"

#include <atomic>

namespace eng {

namespace {
std::atomic<int> gOffsetMinutes{0};
}

int LocalClock::offsetMinutes() { return gOffsetMinutes.load(); }
void LocalClock::setOffsetMinutes(int minutes) { gOffsetMinutes.store(minutes); }

int64_t LocalClock::nowMs() { return Clock::wallClockMs() + int64_t(offsetMinutes()) * 60000; }
UtcDateTime LocalClock::now() { return Clock::utcFromMs(nowMs()); }

}  // namespace eng
