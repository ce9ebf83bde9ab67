/*
 * Produces uniform integers and floats from a four-word state, and UUID text from a separate
 * 64-bit Mersenne Twister. Seeding stretches one 32-bit value to 128 bits of state. The bounded
 * and float draws all go through below(), which may throw raw values away to stay unbiased, so one
 * call can advance the state more than once. Neither generator takes a lock, so threads that share
 * one must synchronize outside.
 */
#include "engine/base/random.hpp"

#include <random>

namespace eng {

namespace {
uint32_t rotl(uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }

// Advances x itself, so repeated calls on one variable give a sequence; seed() relies on this to
// get two different words.
uint64_t splitmix64(uint64_t& x) {
  uint64_t z = (x += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}
}  // namespace

void Random::seed(int32_t s) {
  // Going through uint32_t first stops sign extension: -1 becomes 0xFFFFFFFF, not 64 set bits.
  uint64_t x = static_cast<uint64_t>(static_cast<uint32_t>(s));
  uint64_t a = splitmix64(x), b = splitmix64(x);
  s_ = {static_cast<uint32_t>(a), static_cast<uint32_t>(a >> 32), static_cast<uint32_t>(b),
        static_cast<uint32_t>(b >> 32)};
}

void Random::setState(const State& st) {
  s_ = st;
  if ((s_[0] | s_[1] | s_[2] | s_[3]) == 0) s_[0] = 1;  // the all-zero state never leaves zero
}

uint32_t Random::nextU32() {
  const uint32_t result = rotl(s_[1] * 5, 7) * 9;
  const uint32_t t = s_[1] << 9;
  s_[2] ^= s_[0];
  s_[3] ^= s_[1];
  s_[1] ^= s_[2];
  s_[0] ^= s_[3];
  s_[2] ^= t;
  s_[3] = rotl(s_[3], 11);
  return result;
}

float Random::value01() {
  // 24 bits over [0, 2^24] inclusive so that both 0 and 1 can come out.
  const uint32_t v = below((1u << 24) + 1);
  return static_cast<float>(v) / static_cast<float>(1u << 24);
}

float Random::value01HalfOpen() {
  return static_cast<float>(below(1u << 24)) / static_cast<float>(1u << 24);
}

float Random::rangeClosed(float lo, float hi) {
  const float t = value01();
  // Returned directly because lo + (hi - lo) can round to a value next to hi.
  if (t >= 1.0f) return hi;
  return lo + (hi - lo) * t;
}

uint32_t Random::below(uint64_t span) {
  // A span of 2^32 would truncate to 0 in n; every raw value is in range then, so it is used as
  // is.
  if (span >= (1ull << 32)) return nextU32();
  const uint32_t n = static_cast<uint32_t>(span);
  // Lemire's unbiased bounded draw.
  uint64_t m = static_cast<uint64_t>(nextU32()) * n;
  uint32_t low = static_cast<uint32_t>(m);
  if (low < n) {
    // Equals 2^32 mod n. For n = 3 it is 1, so only low == 0 is redrawn, which leaves 2^32 - 1 raw
    // values, a multiple of 3.
    const uint32_t threshold = static_cast<uint32_t>(-n) % n;
    while (low < threshold) {
      m = static_cast<uint64_t>(nextU32()) * n;
      low = static_cast<uint32_t>(m);
    }
  }
  return static_cast<uint32_t>(m >> 32);
}

int Random::rangeIncl(int lo, int hi) {
  if (hi < lo) return lo;
  // Widened before subtracting: the full int range gives 2^32, which neither int nor uint32_t can
  // hold.
  const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(hi) - lo) + 1;
  return static_cast<int>(static_cast<int64_t>(lo) + below(span));
}

int Random::rangeBelow(int lo, int hiExcl) {
  if (hiExcl <= lo) return lo;
  const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(hiExcl) - lo);
  return static_cast<int>(static_cast<int64_t>(lo) + below(span));
}

Random& Random::shared() {
  static Random r;
  return r;
}

namespace {
struct UuidSource {
  std::mt19937_64 gen{std::random_device{}()};
};
UuidSource& uuidSource() {
  static UuidSource s;
  return s;
}
}  // namespace

void seedUuids(uint64_t seed) { uuidSource().gen.seed(seed); }
void seedUuidsFromDevice() { uuidSource().gen.seed(std::random_device{}()); }

std::string uuid4() {
  auto& g = uuidSource().gen;
  uint8_t b[16];
  for (int i = 0; i < 16; i += 8) {
    const uint64_t v = g();
    for (int k = 0; k < 8; ++k) b[i + k] = static_cast<uint8_t>(v >> (8 * k));
  }
  // Fixes the version digit to 4; the next line sets the top two bits of byte 8 to 10, so that
  // digit is 8, 9, a or b.
  b[6] = static_cast<uint8_t>((b[6] & 0x0F) | 0x40);
  b[8] = static_cast<uint8_t>((b[8] & 0x3F) | 0x80);
  static const char* hex = "0123456789abcdef";
  std::string out;
  out.reserve(36);
  for (int i = 0; i < 16; ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) out.push_back('-');
    out.push_back(hex[b[i] >> 4]);
    out.push_back(hex[b[i] & 15]);
  }
  return out;
}

}  // namespace eng
