// Checkpoint texts of placed path points, as saved and downloaded scenes carry them.
#include <cstddef>
#include <cstdint>

#include "battlefield/way_point.hpp"
#include "fuzz/support.hpp"

using game::CheckpointText;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::quietLog();
  const auto parsed = CheckpointText::parse(fuzzing::text(data, size));
  if (!parsed) return 0;
  FUZZ_CHECK(parsed->wayIndex <= CheckpointText::kMaxWayIndex);
  FUZZ_CHECK(parsed->orderIndex >= 0 && parsed->orderIndex <= CheckpointText::kMaxOrderIndex);
  const int mode = parsed->mode ? static_cast<int>(*parsed->mode) : 0;
  FUZZ_CHECK(mode >= 0 && mode <= 2);
  // What the game writes back for the point reads as the same slot.
  const auto again = CheckpointText::parse(CheckpointText::format(parsed->wayIndex, parsed->orderIndex, mode));
  FUZZ_CHECK(again);
  FUZZ_CHECK(again->wayIndex == parsed->wayIndex && again->orderIndex == parsed->orderIndex);
  FUZZ_CHECK(again->mode && static_cast<int>(*again->mode) == mode);
  return 0;
}
