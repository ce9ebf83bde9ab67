/*
 * Covers the log capture and the random generator that other tests lean on for exact messages and
 * repeatable runs. A LogCapture collects lines while it is in scope. The generator is checked for
 * replay from a seed or a saved state, for the ends of its ranges and for independence from the
 * shared instance; the uuid source has a seed of its own.
 */
#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "engine/base/log.hpp"
#include "engine/base/random.hpp"

using namespace eng;

TEST(Log, CaptureKeepsLevelAndExactText) {
  LogCapture cap;
  log::info("ScenesController - LoadNextLevel() :Scene_Menu");
  log::warn("Pozor, nedoplnil jsi jaky je NextLevel!");
  log::error("nem\xc3\xa1 shaderovou property");
  ASSERT_EQ(cap.lines().size(), 3u);
  EXPECT_EQ(cap.lines()[0].level, LogLevel::Info);
  EXPECT_EQ(cap.lines()[1].level, LogLevel::Warning);
  EXPECT_EQ(cap.lines()[2].level, LogLevel::Error);
  // The text is kept byte for byte, including the two-byte UTF-8 letter.
  EXPECT_EQ(cap.lines()[2].text, "nem\xc3\xa1 shaderovou property");
  EXPECT_TRUE(cap.contains(LogLevel::Warning, "Pozor, nedoplnil jsi jaky je NextLevel!"));
}

TEST(Log, NestedCaptureRestoresOuter) {
  LogCapture outer;
  {
    LogCapture inner;
    log::info("inner");
    EXPECT_EQ(inner.count("inner"), 1);
  }
  log::info("outer");
  // The inner line went to the inner capture alone, so the outer one holds a single line.
  EXPECT_EQ(outer.lines().size(), 1u);
  EXPECT_EQ(outer.lines()[0].text, "outer");
}

TEST(Random, SeedReplaysAndStateResumes) {
  Random a(42), b(42);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(a.nextU32(), b.nextU32());
  // Taken after 100 draws, so resuming is tested from the middle of a sequence.
  const auto st = a.state();
  const float x = a.value01();
  const int y = a.rangeIncl(0, 1000);
  a.setState(st);
  EXPECT_EQ(a.value01(), x);
  EXPECT_EQ(a.rangeIncl(0, 1000), y);
  Random c(43);
  EXPECT_NE(Random(42).nextU32(), c.nextU32());
}

TEST(Random, RangesReachTheirStatedBounds) {
  Random r(7);
  std::set<int> incl, below;
  // With 2000 draws, missing one of ten values is next to impossible, and the fixed seed repeats
  // the outcome.
  for (int i = 0; i < 2000; ++i) {
    incl.insert(r.rangeIncl(0, 9));
    below.insert(r.rangeBelow(0, 9));
    const float f = r.rangeClosed(-2.0f, 3.0f);
    EXPECT_GE(f, -2.0f);
    EXPECT_LE(f, 3.0f);
    const float h = r.value01HalfOpen();
    EXPECT_GE(h, 0.0f);
    EXPECT_LT(h, 1.0f);
  }
  EXPECT_EQ(incl.size(), 10u);  // 9 can come out
  EXPECT_EQ(*incl.rbegin(), 9);
  EXPECT_EQ(below.size(), 9u);  // 9 never does
  EXPECT_EQ(*below.rbegin(), 8);
  // A reversed or empty range gives its lower bound.
  EXPECT_EQ(r.rangeIncl(5, 4), 5);
  EXPECT_EQ(r.rangeBelow(5, 5), 5);
  // Spans wider than 31 bits.
  for (int i = 0; i < 100; ++i) {
    const int v = r.rangeBelow(-(1 << 30), (1 << 30) - 1);
    EXPECT_GE(v, -(1 << 30));
    EXPECT_LT(v, (1 << 30) - 1);
  }
  // This range has 2^32 values, a count that wraps to 0 in 32 bits; the call merely has to return.
  const int full = r.rangeIncl(INT32_MIN, INT32_MAX);
  (void)full;
}

TEST(Random, PrivateGeneratorLeavesSharedAlone) {
  Random::shared().seed(5);
  Random expected(5);
  Random priv(99);
  for (int i = 0; i < 10; ++i) priv.nextU32();
  EXPECT_EQ(Random::shared().nextU32(), expected.nextU32());
}

TEST(Random, Uuid4Form) {
  // The third group starts with the version digit 4, and the fourth with 8, 9, a or b for the
  // variant.
  const std::regex form("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$");
  seedUuids(1);
  const std::string a = uuid4();
  seedUuids(1);
  EXPECT_EQ(uuid4(), a);
  for (int i = 0; i < 50; ++i) EXPECT_TRUE(std::regex_match(uuid4(), form));
  EXPECT_NE(uuid4(), uuid4());
}
