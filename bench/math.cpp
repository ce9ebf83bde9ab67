/*
 * Times turning Euler angles into a rotation and back again.
 */
#include <benchmark/benchmark.h>

#include "engine/math/math.hpp"

static void BM_EulerRoundTrip(benchmark::State& state) {
  float a = 0;
  for (auto _ : state) {
    const eng::Vec3 e = eng::math::eulerAngles(eng::math::euler(a, 2 * a, 3 * a));
    benchmark::DoNotOptimize(e);
    // New angles each pass, so the result can't be computed once and reused.
    a += 0.37f;
  }
}
BENCHMARK(BM_EulerRoundTrip);

BENCHMARK_MAIN();
