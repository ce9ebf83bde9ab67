/*
 * Converts between epoch milliseconds and UTC calendar fields with integer arithmetic only. Both
 * directions pass through a count of days since 1970, and rounding is downwards, so moments before
 * 1970 work too.
 */
#include "engine/app/clock.hpp"

#include <cstdio>

#include "engine/runtime/time.hpp"

namespace eng {

namespace {

constexpr int64_t kMsPerDay = 86400000;

// Days since 1970-01-01 of a civil date, and back (H. Hinnant's algorithms; exact for any int year).
int64_t daysFromCivil(int64_t y, unsigned m, unsigned d) {
  // Years are counted from March, which puts the leap day last; January and February belong to the
  // year before.
  y -= m <= 2;
  // Division truncates toward zero, so negative years are shifted first: -1 gives -400 / 400 = era
  // -1, not 0.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  // Day of the March-based year, from 0: 1 April gives (153 * 1 + 2) / 5 = 31.
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

void civilFromDays(int64_t z, int& year, int& month, int& day) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  // The corrections take out leap days before dividing: day 1460, the 29 February closing the
  // fourth year, gives 1459 / 365 = 3, where a plain division would give 4.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned d = doy - (153 * mp + 2) / 5 + 1;
  const unsigned m = mp < 10 ? mp + 3 : mp - 9;
  year = static_cast<int>(static_cast<int64_t>(yoe) + era * 400 + (m <= 2));
  month = static_cast<int>(m);
  day = static_cast<int>(d);
}

}  // namespace

int64_t Clock::wallClockMs() { return Time::wallClockMs(); }

UtcDateTime Clock::utcNow() { return utcFromMs(wallClockMs()); }

// The weekday adds 11, Thursday's 4 plus 7, to keep a negative remainder positive: day -1 gives 10
// % 7 = 3, Wednesday.
UtcDateTime Clock::utcFromMs(int64_t epochMs) {
  int64_t days = epochMs / kMsPerDay;
  int64_t rest = epochMs % kMsPerDay;
  // Borrows a day so the time of day is never negative: -1 ms becomes day -1 with 86399999 ms,
  // 1969-12-31 23:59:59.999.
  if (rest < 0) {
    rest += kMsPerDay;
    --days;
  }
  UtcDateTime t;
  civilFromDays(days, t.year, t.month, t.day);
  t.hour = static_cast<int>(rest / 3600000);
  t.minute = static_cast<int>(rest / 60000 % 60);
  t.second = static_cast<int>(rest / 1000 % 60);
  t.millisecond = static_cast<int>(rest % 1000);
  // 1970-01-01 was a Thursday.
  t.dayOfWeek = static_cast<int>(((days % 7) + 11) % 7);
  return t;
}

int64_t Clock::msFromUtc(const UtcDateTime& t) {
  const int64_t days = daysFromCivil(t.year, static_cast<unsigned>(t.month), static_cast<unsigned>(t.day));
  return days * kMsPerDay + int64_t(t.hour) * 3600000 + int64_t(t.minute) * 60000 + int64_t(t.second) * 1000 +
         t.millisecond;
}

int64_t Clock::msFromUtc(int year, int month, int day, int hour, int minute, int second) {
  UtcDateTime t;
  t.year = year;
  t.month = month;
  t.day = day;
  t.hour = hour;
  t.minute = minute;
  t.second = second;
  t.millisecond = 0;
  return msFromUtc(t);
}

std::string Clock::format(const UtcDateTime& t) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute,
                t.second);
  return buf;
}

}  // namespace eng
