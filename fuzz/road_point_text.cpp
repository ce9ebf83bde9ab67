// Checkpoint texts of placed road points, as saved and downloaded scenes carry them.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/support.hpp"
#include "terrain/roads/road_waypoint.hpp"

using game::RoadWaypoint;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::quietLog();
  int road = 7, index = 8, style = 9;
  if (!RoadWaypoint::ParseCheckpointData(fuzzing::text(data, size), road, index, style)) {
    FUZZ_CHECK(road == 7 && index == 8 && style == 9);  // refused texts leave the point as it was
    return 0;
  }
  // What SetData writes back for the point reads as the same three numbers.
  const std::string again = std::to_string(road) + "_" + std::to_string(index) + "_" + std::to_string(style);
  int r = 0, i = 0, s = 0;
  FUZZ_CHECK(RoadWaypoint::ParseCheckpointData(again, r, i, s));
  FUZZ_CHECK(r == road && i == index && s == style);
  return 0;
}
