// Damaged blobs by the thousand: every one is refused with a reason, or reads as a record that writes and
// reads back the same, and none makes the reader allocate past its cap.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <random>

#include "engine/base/log.hpp"
#include "engine/io/gzip.hpp"
#include "terrain/serialization.hpp"
#include "tests/terrain/terrain_samples.hpp"

namespace {
std::atomic<bool> gTracking{false};
std::atomic<std::size_t> gLargest{0};
}  // namespace

// GCC takes the malloc inside a replaced operator new for a mismatch with the free in operator delete.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

// The largest single allocation while tracking is on. Every other unaligned form is replaced too and reaches this
// one, so that no allocation of the sanitizers' own forms is handed to the free below.
void* operator new(std::size_t size) {
  if (gTracking.load(std::memory_order_relaxed)) {
    std::size_t seen = gLargest.load(std::memory_order_relaxed);
    while (size > seen && !gLargest.compare_exchange_weak(seen, size)) {
    }
  }
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return ::operator new(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t size) { return ::operator new(size); }
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return ::operator new(size, tag); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

using game::Vellacraft::Serialization;
using game::Vellacraft::TerrainFileData;
using eng::io::Bytes;

namespace {

// One to three damages of one kind each: bit flips, a cut, inserted bytes, an overwritten int32, a repeated run.
Bytes mutate(Bytes b, std::mt19937& rng) {
  auto below = [&](std::size_t n) { return n ? static_cast<std::size_t>(rng() % n) : 0; };
  static constexpr std::uint32_t kInts[] = {0, 1, 0xffffffffu, 0x7fffffffu, 0x80000000u, 8192, 8193, 1024, 1025, 16, 17};
  const int damages = 1 + static_cast<int>(rng() % 3);
  for (int d = 0; d < damages; ++d) {
    switch (rng() % 5) {
      case 0:
        for (int i = 1 + static_cast<int>(rng() % 8); i > 0 && !b.empty(); --i) b[below(b.size())] ^= 1u << (rng() % 8);
        break;
      case 1: b.resize(below(b.size())); break;
      case 2: {
        const std::size_t at = below(b.size() + 1);
        const std::size_t n = 1 + below(16);
        Bytes run(n);
        for (auto& v : run) v = static_cast<std::uint8_t>(rng());
        b.insert(b.begin() + static_cast<long>(at), run.begin(), run.end());
        break;
      }
      case 3:
        if (b.size() >= 4) {
          const std::uint32_t v = rng() % 4 ? kInts[rng() % std::size(kInts)] : rng();
          const std::size_t at = below(b.size() - 3);
          for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
        }
        break;
      default:
        if (!b.empty()) {
          const std::size_t from = below(b.size());
          const std::size_t n = 1 + below(std::min<std::size_t>(64, b.size() - from));
          const Bytes run(b.begin() + static_cast<long>(from), b.begin() + static_cast<long>(from + n));
          b.insert(b.begin() + static_cast<long>(below(b.size() + 1)), run.begin(), run.end());
        }
        break;
    }
  }
  return b;
}

TEST(TerrainBlobMutation, EveryDamagedBlobIsRefusedOrReadsBackTheSame) {
  using game::testing_terrain::sampleTerrain;
  const TerrainFileData one{{sampleTerrain(9, 8, 4, 4)}};
  const TerrainFileData two{{sampleTerrain(5, 4, 2, 0, 1), sampleTerrain(3, 2, 1, 2, 2)}};
  // Damage to the blob mostly meets the gzip checks; damage to the stream, packed again, reaches its reader.
  struct Base {
    Bytes bytes;
    bool packAfter;
  };
  const Base bases[] = {{*Serialization::SerializeCompressed(one), false},
                        {*Serialization::serializeStream(one), true},
                        {*Serialization::serializeStream(two), true}};
  const eng::LogSink previous = eng::log::setSink([](eng::LogLevel, std::string_view) {});
  std::mt19937 rng(20260101);
  int read = 0, refused = 0;
  gLargest = 0;
  for (const Base& base : bases) {
    for (int i = 0; i < 3000; ++i) {
      const Bytes damaged = mutate(base.bytes, rng);
      const Bytes blob = base.packAfter ? *eng::io::gzipPack(damaged) : damaged;
      std::string error;
      gTracking = true;
      const auto value = Serialization::DeserializeCompressed(blob, &error);
      gTracking = false;
      if (!value) {
        ++refused;
        ASSERT_FALSE(error.empty());
        continue;
      }
      ++read;
      const auto again = Serialization::SerializeCompressed(*value);
      ASSERT_TRUE(again);
      const auto back = Serialization::DeserializeCompressed(*again);
      ASSERT_TRUE(back);
      ASSERT_TRUE(game::testing_terrain::sameBits(*back, *value));
    }
  }
  eng::log::setSink(previous);
  EXPECT_LE(gLargest.load(), Serialization::kMaxUnpackedBytes);
  EXPECT_GT(refused, 8000);
  EXPECT_GT(read, 0) << "some damage (a value's bits, bytes after the end) leaves a readable record";
}

}  // namespace
