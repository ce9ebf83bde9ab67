// The job pool: every index runs exactly once in ranges of the batch, with or without workers, and a pool
// without workers runs the ranges in order on the calling thread.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <utility>
#include <vector>

#include "engine/jobs/job_pool.hpp"

using namespace eng;

TEST(JobPool, EveryIndexRunsOnceInRangesOfTheBatchForAnyNumberOfWorkers) {
  const struct {
    int count, batch;
  } loops[] = {{0, 32}, {1, 32}, {31, 32}, {32, 32}, {33, 32}, {1000, 32}, {1000, 1}, {7, 0}, {-3, 4}};
  for (int workers : {0, 1, 3}) {
    JobPool pool(workers);
    EXPECT_EQ(pool.workers(), workers);
    for (const auto& l : loops) {
      SCOPED_TRACE(testing::Message() << workers << " workers, " << l.count << " in batches of " << l.batch);
      // A negative count would turn into a huge size, so it is clamped to 0. The counters are
      // atomic because ranges may run on several threads at once.
      std::vector<std::atomic<int>> hits(l.count > 0 ? l.count : 0);
      std::atomic<int> badRanges{0};
      // A batch below 1 is expected to behave as 1, so {7, 0} gives seven ranges of one index.
      const int batch = l.batch < 1 ? 1 : l.batch;
      pool.parallelFor(l.count, l.batch, [&](int begin, int end) {
        // A range must start on a multiple of the batch, hold at least one index and not exceed
        // the batch; only the last may be shorter. With 33 in batches of 32 that means [0, 32) and
        // [32, 33).
        if (begin % batch != 0 || end <= begin || end - begin > batch || (end - begin < batch && end != l.count))
          ++badRanges;
        for (int i = begin; i < end; ++i) ++hits[i];
      });
      EXPECT_EQ(badRanges.load(), 0);
      for (int i = 0; i < l.count; ++i) ASSERT_EQ(hits[i].load(), 1) << "index " << i;
    }
  }
}

TEST(JobPool, WithoutWorkersRangesRunInOrderOnTheCallingThread) {
  JobPool pool(0);
  // Plain vector and bool are enough here, because without workers no other thread runs the body.
  std::vector<std::pair<int, int>> ranges;
  const std::thread::id caller = std::this_thread::get_id();
  bool elsewhere = false;
  pool.parallelFor(70, 32, [&](int b, int e) {
    ranges.emplace_back(b, e);
    elsewhere |= std::this_thread::get_id() != caller;
  });
  EXPECT_EQ(ranges, (std::vector<std::pair<int, int>>{{0, 32}, {32, 64}, {64, 70}}));
  EXPECT_FALSE(elsewhere);
  EXPECT_EQ(JobPool::inlinePool().workers(), 0);
}

TEST(JobPool, ManyLoopsInARowEachCompleteBeforeReturningAndANestedLoopRunsInline) {
  JobPool pool(3);
  std::vector<int> out(500);
  for (int round = 0; round < 200; ++round) {
    pool.parallelFor(500, 32, [&](int b, int e) {
      for (int i = b; i < e; ++i) out[i] = round * 1000 + i;
    });
    // Values carry the round number and i stays below 1000, so an element left over from an
    // earlier round cannot match.
    for (int i = 0; i < 500; i += 97) ASSERT_EQ(out[i], round * 1000 + i);
  }
  std::atomic<int> inner{0};
  // The outer loop makes 64 / 8 = 8 ranges and each inner loop adds 10, hence 80. If the inner
  // loop waited for workers that are themselves busy in the outer one, this could hang.
  pool.parallelFor(64, 8, [&](int, int) { pool.parallelFor(10, 3, [&](int b, int e) { inner += e - b; }); });
  EXPECT_EQ(inner.load(), 80);
}
