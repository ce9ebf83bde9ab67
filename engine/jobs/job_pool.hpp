#pragma once
// JobPool: a small pool of worker threads for data-parallel loops over arrays.
//
//   eng::JobPool pool(3);                                   // three workers besides the calling thread
//   pool.parallelFor(count, 32, [&](int begin, int end) {   // [begin, end) ranges of at most 32 indices
//     for (int i = begin; i < end; ++i) out[i] = f(in[i]);
//   });                                                     // returns once every range has run
//
// A pool of 0 workers runs every range inline, in index order, on the calling thread: what headless runs
// and tests use unless told otherwise. With workers the calling thread takes ranges too. Ranges are handed
// out in rising order but finish in any order, so a loop body must write only its own indices' outputs;
// then the result is the same for any number of workers. One loop runs at a time: parallelFor is meant for
// the main thread, and a call from inside a loop body runs inline.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <type_traits>
#include <vector>

namespace eng {

class JobPool {
 public:
  explicit JobPool(int workers = 0);
  ~JobPool();
  JobPool(const JobPool&) = delete;
  JobPool& operator=(const JobPool&) = delete;

  // The null stand-in of the App's service slot: no workers.
  static std::unique_ptr<JobPool> makeNull() { return std::make_unique<JobPool>(0); }
  // A shared pool without workers, for callers that find no pool in their App.
  static JobPool& inlinePool();

  int workers() const { return static_cast<int>(threads_.size()); }

  // Calls fn(begin, end) over [0, count) in ranges of `batch` indices (the last one shorter); a batch
  // below 1 counts as 1, a count below 1 runs nothing.
  template <class Fn>
  void parallelFor(int count, int batch, Fn&& fn) {
    using F = std::remove_reference_t<Fn>;
    run(count, batch, const_cast<void*>(static_cast<const void*>(&fn)),
        [](void* f, int begin, int end) { (*static_cast<F*>(f))(begin, end); });
  }

 private:
  using RangeFn = void (*)(void* fn, int begin, int end);
  void run(int count, int batch, void* fn, RangeFn call);
  void workerLoop();
  // Takes ranges of the current loop until none is left.
  void drain();

  std::vector<std::thread> threads_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable done_;
  bool stopping_ = false;
  std::uint64_t generation_ = 0;  // moves on with each loop, so a worker joins every loop once

  // The loop being run (valid while generation_ is the loop's).
  void* fn_ = nullptr;
  RangeFn call_ = nullptr;
  int count_ = 0;
  int batch_ = 1;
  std::atomic<int> next_{0};      // first index not yet handed out
  std::atomic<int> finished_{0};  // indices whose range has run
  int busyWorkers_ = 0;           // workers inside drain() for the current loop
};

}  // namespace eng
