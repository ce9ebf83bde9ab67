#pragma once
// A 64-bit digest of a runtime's state, to tell whether two runs went the same way. It covers every live
// object in creation order: name, tag, layer, own active flag, parent, the exact bits of the local pose, and
// for each component its class, enabled flag and every described field (references as the creation serial
// of their target). Objects and components of classes without a description count with their pose and
// class only; components of a type registered as presentation-only do not count at all.
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace eng {

class Runtime;

// FNV-1a, 64 bit. Values go in as fixed-size little-endian bytes, strings with their length first, so
// ("ab", "c") and ("a", "bc") differ.
class StateHasher {
 public:
  static constexpr uint64_t kOffsetBasis = 0xcbf29ce484222325ull;
  static constexpr uint64_t kPrime = 0x100000001b3ull;

  void addBytes(const void* data, size_t size) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) {
      hash_ ^= p[i];
      hash_ *= kPrime;
    }
  }
  void addU64(uint64_t v) {
    unsigned char b[8];
    for (int i = 0; i < 8; ++i) b[i] = static_cast<unsigned char>(v >> (8 * i));
    addBytes(b, 8);
  }
  void addU32(uint32_t v) {
    unsigned char b[4];
    for (int i = 0; i < 4; ++i) b[i] = static_cast<unsigned char>(v >> (8 * i));
    addBytes(b, 4);
  }
  void addBool(bool v) { addBytes(v ? "\1" : "\0", 1); }
  // The bit pattern: -0 and 0 differ, and so do NaNs of different payloads.
  void addFloat(float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    addU32(bits);
  }
  void addString(std::string_view s) {
    addU64(s.size());
    addBytes(s.data(), s.size());
  }
  uint64_t value() const { return hash_; }

 private:
  uint64_t hash_ = kOffsetBasis;
};

uint64_t stateHash(const Runtime& runtime);

// 16 lower-case hex digits.
std::string hashText(uint64_t hash);

}  // namespace eng
