// Fuzz target of the terrain blob reader. Every input is refused with a reason, or reads as a record that
// writes and reads back to the same bits. Inputs that do not begin like a gzip member are packed first, so
// that mutations reach the object stream reader instead of stopping at the gzip checksums.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "engine/base/log.hpp"
#include "engine/io/gzip.hpp"
#include "terrain/serialization.hpp"

using game::Vellacraft::Serialization;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool quiet = [] {
    eng::log::setSink([](eng::LogLevel, std::string_view) {});
    return true;
  }();
  (void)quiet;

  const std::span<const std::uint8_t> input(data, size);
  std::optional<eng::io::Bytes> packed;
  if (size < 2 || data[0] != 0x1f || data[1] != 0x8b) {
    packed = eng::io::gzipPack(input);
    if (!packed) std::abort();
  }
  std::string error;
  const auto value = Serialization::DeserializeCompressed(packed ? std::span<const std::uint8_t>(*packed) : input,
                                                          &error);
  if (!value) {
    if (error.empty()) std::abort();  // a refusal always says why
    return 0;
  }
  const auto blob = Serialization::SerializeCompressed(*value);
  if (!blob) std::abort();  // what was read can be written
  const auto back = Serialization::DeserializeCompressed(*blob);
  if (!back) std::abort();
  // The same value, bit for bit: written once more it gives the same bytes.
  const auto again = Serialization::SerializeCompressed(*back);
  if (!again || *again != *blob) std::abort();
  return 0;
}
