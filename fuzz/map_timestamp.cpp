// The upload time of a shared map as the service writes it: any text is either refused or a real date and
// time that writes back to the very same text.
#include <cstddef>
#include <cstdint>

#include "community/map_timestamp.hpp"
#include "fuzz/support.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text = fuzzing::text(data, size);
  const auto t = game::parseMapTimestamp(text);
  if (!t) return 0;
  FUZZ_CHECK(game::formatMapTimestamp(*t) == text);
  FUZZ_CHECK(t->month >= 1 && t->month <= 12 && t->day >= 1 && t->day <= 31 && t->hour <= 23 && t->minute <= 59 &&
             t->second <= 59 && t->year >= 1);
  FUZZ_CHECK(game::formatMapTimestampShort(*t).size() == 16);
  return 0;
}
