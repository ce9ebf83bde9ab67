#pragma once
// Seedable 32-bit generator (xoshiro128**) with closed and half-open ranges named by their bounds.
#include <array>
#include <cstdint>
#include <string>

namespace eng {

class Random {
 public:
  using State = std::array<uint32_t, 4>;

  Random() { seed(0); }
  explicit Random(int32_t s) { seed(s); }

  void seed(int32_t s);
  State state() const { return s_; }
  void setState(const State& st);

  uint32_t nextU32();
  // Uniform in [0, 1], both ends possible.
  float value01();
  // Uniform in [0, 1): 1 never comes out.
  float value01HalfOpen();
  // Uniform float in [lo, hi], both ends possible; hi < lo swaps the roles as a plain lerp would.
  float rangeClosed(float lo, float hi);
  // Uniform int in [lo, hi], both ends possible; hi < lo gives lo.
  int rangeIncl(int lo, int hi);
  // Uniform int in [lo, hiExcl); hiExcl <= lo gives lo.
  int rangeBelow(int lo, int hiExcl);

  // The one generator the game shares.
  static Random& shared();

 private:
  uint32_t below(uint64_t span);  // uniform in [0, span), span >= 1, span <= 2^32
  State s_{};
};

// Lower-case version-4 UUID text from its own generator: device-seeded unless a run seed is set.
std::string uuid4();
void seedUuids(uint64_t seed);
void seedUuidsFromDevice();

}  // namespace eng
