/*
 * Converts between the text form "yyyy-MM-dd HH:mm:ss" and a MapTimestamp, and writes a shorter
 * day-first form. Parsing checks the layout first, then the digits, then the ranges, each step
 * relying on the one before. No time zone is read or applied.
 */
#include "community/map_timestamp.hpp"

#include <cstdio>

namespace game {

namespace {

// The value of `count` ASCII digits from `at`, or -1.
int digits(std::string_view text, size_t at, size_t count) {
  // The caller guarantees that the range lies inside `text`. A sign or blank also gives -1.
  int value = 0;
  for (size_t i = at; i < at + count; ++i) {
    const char c = text[i];
    if (c < '0' || c > '9') return -1;
    value = value * 10 + (c - '0');
  }
  return value;
}

// 2000 and 2024 are leap years, 1900 is not.
bool leapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// `month` must be 1 to 12, as it indexes the table.
int daysIn(int year, int month) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && leapYear(year) ? 29 : kDays[month - 1];
}

}  // namespace

std::optional<MapTimestamp> parseMapTimestamp(std::string_view text) {
  //                      0123456789012345678
  // The one form read:   yyyy-MM-dd HH:mm:ss
  if (text.size() != 19) return std::nullopt;
  if (text[4] != '-' || text[7] != '-' || text[10] != ' ' || text[13] != ':' || text[16] != ':') return std::nullopt;
  MapTimestamp t;
  t.year = digits(text, 0, 4);
  t.month = digits(text, 5, 2);
  t.day = digits(text, 8, 2);
  t.hour = digits(text, 11, 2);
  t.minute = digits(text, 14, 2);
  t.second = digits(text, 17, 2);
  // Year 0 is no year of the calendar the service writes.
  if (t.year < 1 || t.month < 1 || t.month > 12 || t.day < 1 || t.hour < 0 || t.minute < 0 || t.second < 0)
    return std::nullopt;
  // Must follow the month check above. "2023-02-29 00:00:00" fails here, since daysIn gives 28.
  if (t.day > daysIn(t.year, t.month) || t.hour > 23 || t.minute > 59 || t.second > 59) return std::nullopt;
  return t;
}

std::string formatMapTimestamp(const MapTimestamp& t) {
  char out[32];
  std::snprintf(out, sizeof out, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute,
                t.second);
  return out;
}

std::string formatMapTimestampShort(const MapTimestamp& t) {
  char out[32];
  // "2024-03-05 07:08:09" becomes "05.03.2024 07:08"; the seconds are dropped.
  std::snprintf(out, sizeof out, "%02d.%02d.%04d %02d:%02d", t.day, t.month, t.year, t.hour, t.minute);
  return out;
}

}  // namespace game
