#include "engine/jobs/job_pool.hpp"

namespace eng {

namespace {
// Set on a thread while it runs a range, so that a nested loop runs inline instead of waiting on itself.
thread_local bool tInsideLoop = false;
}  // namespace

JobPool::JobPool(int workers) {
  for (int i = 0; i < workers; ++i) threads_.emplace_back([this] { workerLoop(); });
}

JobPool::~JobPool() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (std::thread& t : threads_) t.join();
}

JobPool& JobPool::inlinePool() {
  static JobPool pool(0);
  return pool;
}

void JobPool::run(int count, int batch, void* fn, RangeFn call) {
  if (count <= 0) return;
  if (batch < 1) batch = 1;
  if (threads_.empty() || tInsideLoop || count <= batch) {
    const bool outer = !tInsideLoop;
    tInsideLoop = true;
    for (int begin = 0; begin < count; begin += batch) call(fn, begin, begin + batch < count ? begin + batch : count);
    if (outer) tInsideLoop = false;
    return;
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    fn_ = fn;
    call_ = call;
    count_ = count;
    batch_ = batch;
    next_.store(0, std::memory_order_relaxed);
    finished_.store(0, std::memory_order_relaxed);
    ++generation_;
  }
  wake_.notify_all();
  tInsideLoop = true;
  drain();
  tInsideLoop = false;
  // Every range has run once `finished_` reaches the count; the wait on busy workers keeps the loop's
  // state from being replaced while a late worker still reads it.
  std::unique_lock<std::mutex> lock(mutex_);
  done_.wait(lock, [this] { return finished_.load(std::memory_order_acquire) >= count_ && busyWorkers_ == 0; });
  fn_ = nullptr;
  call_ = nullptr;
}

void JobPool::drain() {
  for (;;) {
    const int begin = next_.fetch_add(batch_, std::memory_order_relaxed);
    if (begin >= count_) return;
    const int end = begin + batch_ < count_ ? begin + batch_ : count_;
    call_(fn_, begin, end);
    finished_.fetch_add(end - begin, std::memory_order_release);
  }
}

void JobPool::workerLoop() {
  tInsideLoop = true;
  std::uint64_t seen = 0;
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    wake_.wait(lock, [&] { return stopping_ || (generation_ != seen && call_ != nullptr); });
    if (stopping_) return;
    seen = generation_;
    ++busyWorkers_;
    lock.unlock();
    drain();
    lock.lock();
    --busyWorkers_;
    if (busyWorkers_ == 0 && finished_.load(std::memory_order_acquire) >= count_) done_.notify_all();
  }
}

}  // namespace eng
