// The parts of a shared map checked before it becomes a local save (the first byte picks the part): a
// scene record that passes has a name safe for its files and every value within its range; the layout
// and the terrain either pass or are refused with a reason.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "fuzz/support.hpp"
#include "sandbox/community_map_download.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::quietLog();
  if (size == 0) return 0;
  const std::uint8_t pick = data[0] % 3;
  const std::span<const std::uint8_t> rest(data + 1, size - 1);
  const std::string_view text = fuzzing::text(data + 1, size - 1);
  namespace cd = game::community_download;
  std::string error;
  switch (pick) {
    case 0: {
      const auto record = cd::ReadDownloadedScene(text, &error);
      if (!record) {
        FUZZ_CHECK(!error.empty());
        break;
      }
      FUZZ_CHECK(cd::IsDownloadableSaveName(record->_NameOfSave));
      FUZZ_CHECK(record->_FactionSandbox >= 0 && record->_FactionSandbox <= 1);
      FUZZ_CHECK(record->_EnemyAICommand >= 0 && record->_EnemyAICommand <= 1);
      FUZZ_CHECK(record->_DayTime >= 0 && record->_DayTime <= 3);
      for (const int level : {record->_RainLevel, record->_FogLevel, record->_SnowLevel})
        FUZZ_CHECK(level >= 0 && level <= 4);
      for (const float v : {record->_CameraPositionX, record->_CameraPositionZ})
        FUZZ_CHECK(std::isfinite(v) && std::fabs(v) <= 10000.0f);
      break;
    }
    case 1:
      if (!cd::CheckDownloadedLayout(text, &error)) FUZZ_CHECK(!error.empty());
      break;
    default:
      if (!cd::CheckDownloadedTerrain(rest, &error)) FUZZ_CHECK(!error.empty());
      break;
  }
  return 0;
}
