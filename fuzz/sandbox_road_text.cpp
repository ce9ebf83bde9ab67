// The road form of a placed item's checkpoint text, which saves and shared maps bring in from outside: any
// text either parses to a road above 0 or fails, and an undo step built with it holds a road state exactly
// when it parses, with index and style never below 0.
#include <cstddef>
#include <cstdint>
#include <string>

#include "sandbox/sandbox_history.hpp"
#include "sandbox/sandbox_history_record.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  int road = 0, index = 0, style = 0;
  const bool parsed = game::SandboxHistory::TryParseRoadCheckpointText(text, road, index, style);
  if (parsed && road <= 0) __builtin_trap();
  const game::SandboxHistoryRecord r(0, nullptr, 0, nullptr, nullptr, false, false, game::GlobalEnums::Faction::Neutral,
                                     text);
  if (r._HasRoadState != parsed) __builtin_trap();
  if (r._ActualRoadWaypointIndex < 0 || r._ActualRoadStyleId < 0) __builtin_trap();
  return 0;
}
