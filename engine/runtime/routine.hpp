#pragma once
// Stepwise routines: C++20 coroutines owned by a component.
//
//   eng::Routine Fader::fadeOut() {
//     for (float t = 0; t < 1; t += eng::Time::unscaledDeltaTime()) { setAlpha(1 - t); co_await eng::waitFrame(); }
//     co_await eng::waitSeconds(0.5f);   // game time: waits while paused
//     co_await flash(3);                 // runs another Routine inside this one and waits for its end
//   }
//   ...  startRoutine(fadeOut());
//
// Calling a routine function runs nothing; Component::startRoutine runs it at once up to its first wait.
// It resumes in the frame's routine phase (after due scheduled calls), never in the frame it suspended in.
// Waits: one frame; game seconds; unscaled seconds; until a predicate (tested once per frame) is true;
// another started routine (by RoutineId) or a nested Routine.
// A routine ends when it returns, when stopped (stopRoutine, stopAllRoutines), when its object stops being
// active in the hierarchy, and when a destroy of its component or object takes hold. Disabling only the
// component does not end it. An ended routine's frame is destroyed, so its locals' destructors run.
// Coroutine lambdas must not capture: the lambda object dies before the routine resumes.
#include <coroutine>
#include <cstdint>
#include <functional>

namespace eng {

namespace detail {
struct RoutineTask;
}

// A started routine; 0 means none.
struct RoutineId {
  uint64_t value = 0;
  explicit operator bool() const { return value != 0; }
  bool operator==(const RoutineId&) const = default;
};

class Routine {
 public:
  struct promise_type {
    detail::RoutineTask* task = nullptr;
    std::coroutine_handle<> continuation;  // the routine awaiting this one, when nested

    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    struct FinalAwaiter {
      bool await_ready() noexcept { return false; }
      std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept {
        auto c = h.promise().continuation;
        return c ? c : std::noop_coroutine();
      }
      void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() noexcept;
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  Routine(Routine&& o) noexcept : h_(o.h_) { o.h_ = {}; }
  Routine& operator=(Routine&& o) noexcept;
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine();

  bool valid() const { return bool(h_); }
  // Hands the coroutine over (used by the runtime).
  Handle release() {
    Handle h = h_;
    h_ = {};
    return h;
  }

  // co_await on a Routine runs it inside the awaiting one; the awaiting one goes on when it returns.
  struct NestedAwaiter {
    Handle child;
    bool await_ready() const noexcept { return !child; }
    std::coroutine_handle<> await_suspend(Handle parent) noexcept;
    void await_resume() noexcept;
  };
  NestedAwaiter operator co_await() && { return NestedAwaiter{release()}; }

 private:
  explicit Routine(Handle h) : h_(h) {}
  Handle h_;
};

namespace detail {
enum class WaitKind { None, Frame, GameTime, UnscaledTime, Until, Routine };
// Records what the routine waits for, then suspends it.
struct WaitAwaiter {
  WaitKind kind;
  double seconds = 0;
  std::function<bool()> predicate;
  uint64_t routine = 0;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h);
  void await_resume() const noexcept {}
};
}  // namespace detail

// Resumes in the next frame's routine phase.
detail::WaitAwaiter waitFrame();
// Game seconds: scaled by the time scale, so nothing elapses while paused.
detail::WaitAwaiter waitSeconds(float seconds);
// Unscaled seconds: runs on while paused.
detail::WaitAwaiter waitUnscaled(float seconds);
// Tested once per frame in the routine phase, first in the frame after the wait began.
detail::WaitAwaiter waitUntil(std::function<bool()> predicate);
// Until the started routine `id` has ended; tested in routine order, so it goes on in the same phase when
// `id` (started earlier) ended earlier in that phase.
detail::WaitAwaiter waitRoutine(RoutineId id);
inline detail::WaitAwaiter operator co_await(RoutineId id) { return waitRoutine(id); }

}  // namespace eng
