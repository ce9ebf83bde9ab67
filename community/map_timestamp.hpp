#pragma once
// The upload time the community service writes into a map's `created_at`: exactly "yyyy-MM-dd HH:mm:ss",
// read and written here by fixed digit positions, so neither the machine's locale nor a lenient date
// parser decides what a server's text means. Outside text: anything else, or a date that does not exist,
// is refused and the caller shows the raw text.
#include <optional>
#include <string>
#include <string_view>

namespace game {

struct MapTimestamp {
  int year = 0;    // 1..9999
  int month = 0;   // 1..12
  int day = 0;     // 1..days of that month
  int hour = 0;    // 0..23
  int minute = 0;  // 0..59
  int second = 0;  // 0..59
  bool operator==(const MapTimestamp&) const = default;
};

// Nineteen characters, ASCII digits where the form has them, a real Gregorian date and time of day.
std::optional<MapTimestamp> parseMapTimestamp(std::string_view text);
// "yyyy-MM-dd HH:mm:ss", the form parseMapTimestamp reads.
std::string formatMapTimestamp(const MapTimestamp& t);
// "dd.MM.yyyy HH:mm", as the details panel shows it.
std::string formatMapTimestampShort(const MapTimestamp& t);

}  // namespace game
