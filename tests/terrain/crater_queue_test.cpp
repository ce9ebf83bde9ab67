// The stamp cache: one part per frame in the order made, delays on real time (paused or not), parts of a
// terrain that has gone, the singleton and the texture cache.
#include <gtest/gtest.h>

#include <optional>

#include "engine/base/log.hpp"
#include "engine/runtime/scenes.hpp"
#include "engine/runtime/time.hpp"
#include "tests/terrain/crater_world.hpp"

namespace game {
namespace {

using Quarrow::Cache;
using Quarrow::Pit;
using Quarrow::TilesBlock;
using testing_craters::CraterWorld;
using testing_craters::rampPattern;

constexpr eng::Color kZero{0.5f, 0.5f, 0.5f, 1};

// Whether the stamp centred at world (x, z) on the 500 m terrain at the origin has reached the ground.
bool dug(const eng::Terrain& t, float x, float z) {
  const int c = eng::math::roundHalfEven(x / 500 * 512);
  const int r = eng::math::roundHalfEven(z / 500 * 512);
  return t.terrainData().heights().at(r, c) < 0.5f;
}

TEST(CraterQueue, StampsMadeInOneFrameApplyOnePerFrameInTheirOrder) {
  CraterWorld w(true);
  eng::Terrain* t = w.addTerrain();
  w.step();
  const Pit pit(rampPattern(), nullptr, kZero);
  // The stamps lie 45 m apart and are 10 m wide, so the height at a centre tells of its own stamp
  // alone. With a cache, Dig only queues: after frame 3, stamps 0 to 2 are in the ground and the
  // other seven still wait.
  for (int i = 0; i < 10; ++i) pit.Dig(t, {25.0f + 45 * i, 50, 250}, 10, 2, false, 0, 1, 0);
  EXPECT_EQ(w.cache()->queue.size(), 10u);
  for (int frame = 1; frame <= 10; ++frame) {
    w.step();
    for (int i = 0; i < 10; ++i) EXPECT_EQ(dug(*t, 25.0f + 45 * i, 250), i < frame) << frame << " " << i;
  }
  EXPECT_TRUE(w.cache()->queue.empty());
}

TEST(CraterQueue, TwoPartsOfOneStampApplyOnSuccessiveFrames) {
  CraterWorld w(true);
  eng::Terrain* a = w.addTerrain();
  eng::Terrain* b = w.addTerrain({.position = {500, 0, 0}});
  a->setNeighbors(nullptr, nullptr, b, nullptr);
  w.step();
  // The 10 m square around x = 499 crosses the border at 500, so Dig makes a part for each
  // terrain. Column 511 of the first is the sample at 499 m; column 2 of the second lies about 2 m
  // past the border.
  Pit(rampPattern(), nullptr, kZero).Dig(a, {499, 50, 250}, 10, 2, false, 0, 1, 0);
  w.step();
  EXPECT_LT(a->terrainData().heights().at(256, 511), 0.5f);
  EXPECT_EQ(b->terrainData().heights().at(256, 2), 0.5f);
  w.step();
  EXPECT_LT(b->terrainData().heights().at(256, 2), 0.5f);
}

TEST(CraterQueue, ADelayedStampWaitsForRealTimeAlsoWhilePaused) {
  CraterWorld w(true);
  eng::Terrain* t = w.addTerrain();
  w.step();
  eng::Time::setTimeScale(0);
  std::optional<TilesBlock> block = Pit(rampPattern(), nullptr, kZero).GetTilesBlock(t, {250, 50, 250}, 10, 2, false, 0, 1, 0);
  ASSERT_TRUE(block);
  const float madeAt = eng::Time::realtimeSinceStartup();
  block->DigTiles(2);
  ASSERT_EQ(w.cache()->blocks.size(), 1u);
  int frames = 0;
  while (!dug(*t, 250, 250) && frames < 500) {
    // Not dug yet means not due yet. Together with the bounds after the loop this puts the digging
    // in the first frame past 2 seconds; 1e-4 allows for float rounding.
    EXPECT_LE(eng::Time::realtimeSinceStartup(), madeAt + 2.0f + 1e-4f);
    w.step();
    ++frames;
  }
  EXPECT_GT(eng::Time::realtimeSinceStartup(), madeAt + 2.0f);
  EXPECT_LT(eng::Time::realtimeSinceStartup(), madeAt + 2.0f + CraterWorld::kDt + 1e-4f);
  EXPECT_TRUE(w.cache()->blocks.empty());
  // The time scale is shared by the whole test binary, so a pause left on could reach the tests
  // after this one.
  eng::Time::setTimeScale(1);
}

TEST(CraterQueue, APartWhoseTerrainWasReplacedIsDroppedQuietly) {
  CraterWorld w(true);
  eng::Terrain* old = w.addTerrain();
  w.step();
  const Pit pit(rampPattern(), nullptr, kZero);
  pit.Dig(old, {100, 50, 250}, 10, 2, false, 0, 1, 0);
  pit.Dig(old, {300, 50, 250}, 10, 2, false, 0, 1, 0);
  eng::destroy(&old->object());
  // The new terrain takes the same place, so a part that looked its terrain up by position would
  // dig it. The three frames below are more than the two parts need.
  eng::Terrain* fresh = w.addTerrain();
  eng::LogCapture log;
  w.step(3);
  EXPECT_TRUE(w.cache()->queue.empty());
  EXPECT_TRUE(log.lines().empty());
  EXPECT_FALSE(dug(*fresh, 100, 250));
  EXPECT_FALSE(dug(*fresh, 300, 250));
}

TEST(CraterQueue, OneCacheLivesItsTexturesAndQueueGoWithItAndStampsThenApplyAtOnce) {
  CraterWorld w(true);
  eng::Terrain* t = w.addTerrain();
  Cache* first = w.cache();
  EXPECT_EQ(Cache::instance.get(), first);
  eng::Object* second = w.runtime().createObject("Second Cache");
  second->addComponent<Cache>();
  EXPECT_TRUE(second->isDestroying());
  EXPECT_EQ(Cache::instance.get(), first);
  w.step();

  const Pit pit(rampPattern(), nullptr, kZero);
  pit.Dig(t, {100, 50, 250}, 10, 2, false, 0, 1, 0);
  pit.Dig(t, {300, 50, 250}, 10, 2, false, 0, 1, 0);
  EXPECT_EQ(first->texCache.size(), 1u);
  EXPECT_EQ(first->queue.size(), 2u);
  eng::destroy(&first->object());
  // At one part a frame this step can apply the first stamp at most, so the check below looks at
  // the second.
  w.step();
  EXPECT_EQ(Cache::instance.get(), nullptr);
  EXPECT_FALSE(dug(*t, 300, 250));  // the queued part went with the cache
  // With no cache left, Dig works on the ground before it returns, and the pit still has its
  // pixels.
  pit.Dig(t, {400, 50, 250}, 10, 2, false, 0, 1, 0);
  EXPECT_TRUE(dug(*t, 400, 250));
}

TEST(CraterQueue, TheCacheReadsATexturesPixelsOnce) {
  for (const bool withCache : {true, false}) {
    SCOPED_TRACE(withCache ? "with a cache" : "without one");
    CraterWorld w(withCache);
    auto pattern = testing_craters::uniformTexture(0.25f);
    const Pit before(pattern, nullptr, kZero);
    pattern->setPixel(0, 0, eng::Color(0, 0, 0));
    const Pit after(pattern, nullptr, kZero);
    // The texture was changed between the two pits. With a cache the second shares the pixels read
    // before the change, 0.25; without one it reads anew and gets 0.
    EXPECT_EQ(after.patternPixels->front().r, withCache ? 0.25f : 0.0f);
    EXPECT_EQ(after.patternPixels == before.patternPixels, withCache);
  }
}

TEST(CraterQueue, APersistentCacheOutlivesASceneLoad) {
  for (const bool persistent : {true, false}) {
    CraterWorld w;
    // The next scene is empty, so an instance found after the load can only be the old one.
    w.runtime().scenes().add("Next", [](eng::Runtime&) {});
    Cache* cache = w.runtime().createObject("Stamp Cache")->addComponent<Cache>();
    cache->persistent = persistent;
    w.step();
    w.runtime().scenes().load("Next");
    w.step(2);
    EXPECT_EQ(Cache::instance.get() != nullptr, persistent);
  }
}

}  // namespace
}  // namespace game
