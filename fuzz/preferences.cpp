// The preferences file as the desktop backend reads it back at start-up.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>

#include "engine/io/files.hpp"
#include "engine/io/preferences.hpp"
#include "fuzz/support.hpp"

using eng::FilePreferencesBackend;
using eng::PrefMap;

namespace {

// Floats compare by their bits (a NaN is the same NaN), everything else by value.
bool same(const PrefMap& a, const PrefMap& b) {
  if (a.size() != b.size()) return false;
  for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j) {
    if (i->first != j->first || i->second.index() != j->second.index()) return false;
    if (const float* f = std::get_if<float>(&i->second)) {
      const float g = std::get<float>(j->second);
      if (std::memcmp(f, &g, sizeof g) != 0) return false;
    } else if (i->second != j->second) {
      return false;
    }
  }
  return true;
}

const std::filesystem::path& folder() {
  static const std::filesystem::path dir = fuzzing::scratchFolder("fuzz_preferences");
  return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::quietLog();
  const std::string text(fuzzing::text(data, size));
  std::string error;
  const auto decoded = FilePreferencesBackend::decode(text, &error);
  if (decoded) {
    // What was read writes back to a file that reads as the same store, and writes the same again.
    const std::string written = FilePreferencesBackend::encode(*decoded);
    const auto again = FilePreferencesBackend::decode(written, &error);
    FUZZ_CHECK(again);
    FUZZ_CHECK(same(*decoded, *again));
    FUZZ_CHECK(FilePreferencesBackend::encode(*again) == written);
  } else {
    FUZZ_CHECK(!error.empty());
  }

  // Through the file, as at start-up: a file that is refused is kept, byte for byte, beside the new store.
  const auto file = folder() / "prefs.json";
  const auto aside = folder() / "prefs.json.bad";
  std::filesystem::remove(aside);
  FUZZ_CHECK(fuzzing::writeFile(file, text));
  const eng::io::Bytes bytes(text.begin(), text.end());
  const auto expected = FilePreferencesBackend::decode(*eng::io::readText(file));  // what the backend reads
  FilePreferencesBackend backend(file);
  const PrefMap loaded = backend.load();
  if (expected) {
    FUZZ_CHECK(same(loaded, *expected));
    FUZZ_CHECK(eng::io::readBytes(file) == bytes);
  } else {
    FUZZ_CHECK(loaded.empty());
    FUZZ_CHECK(!eng::io::exists(file));
    FUZZ_CHECK(eng::io::readBytes(aside) == bytes);
  }
  return 0;
}
