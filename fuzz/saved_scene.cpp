// The texts of a saved sandbox scene as the editor reads them back: an item file, the save index, and the
// scene record that a downloaded community map brings.
#include <cstddef>
#include <cmath>
#include <cstdint>
#include <string>

#include "fuzz/support.hpp"
#include "sandbox/scene_data.hpp"

namespace {

bool finite(const game::ItemData& r) { return r.finite(); }
bool finite(const game::SceneData& r) { return std::isfinite(r._CameraPositionX) && std::isfinite(r._CameraPositionZ); }

// What was read writes a text that reads back to records writing the very same text. A number too large
// for a float reads as infinity, which JSON cannot write; the loader skips such records.
template <class T, class Read>
void roundTrip(const std::optional<std::vector<T>>& records, const std::string& error, Read read) {
  if (!records) {
    FUZZ_CHECK(!error.empty());
    return;
  }
  for (const T& r : *records)
    if (!finite(r)) return;
  const std::string written = game::JsonHelper::ToJson(*records);
  std::string again;
  const auto back = read(written, &again);
  FUZZ_CHECK(back);
  FUZZ_CHECK(back->size() == records->size());
  FUZZ_CHECK(game::JsonHelper::ToJson(*back) == written);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::quietLog();
  const std::string_view text = fuzzing::text(data, size);

  std::string error;
  const auto items = game::ReadItemList(text, &error);
  roundTrip(items, error, [](std::string_view t, std::string* e) { return game::ReadItemList(t, e); });

  error.clear();
  const auto index = game::ReadSceneIndex(text, &error);
  roundTrip(index, error, [](std::string_view t, std::string* e) { return game::ReadSceneIndex(t, e); });

  error.clear();
  const auto record = game::ReadSceneRecord(text, &error);
  if (record && finite(*record)) {
    const std::string written = eng::toJson(*record);
    const auto back = game::ReadSceneRecord(written);
    FUZZ_CHECK(back);
    FUZZ_CHECK(eng::toJson(*back) == written);
  } else if (!record) {
    FUZZ_CHECK(!error.empty());
  }
  return 0;
}
