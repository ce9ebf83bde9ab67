/*
 * Links coroutine frames to the task that drives them. Nested routines share their parent's task,
 * whose stack has the innermost one on top, and each wait writes its resume condition into that
 * task before control returns to the runtime.
 */
#include "engine/runtime/routine.hpp"

#include <exception>

#include "engine/base/log.hpp"
#include "engine/runtime/internal.hpp"

namespace eng {

void Routine::promise_type::unhandled_exception() noexcept {
  log::error("A routine let an exception escape");
  std::terminate();
}

Routine& Routine::operator=(Routine&& o) noexcept {
  if (this != &o) {
    if (h_) h_.destroy();
    h_ = o.h_;
    o.h_ = {};
  }
  return *this;
}

Routine::~Routine() {
  if (h_) h_.destroy();
}

// Returning the child's handle resumes it directly, without deepening the call stack. At its end
// the final awaiter resumes the parent through continuation.
std::coroutine_handle<> Routine::NestedAwaiter::await_suspend(Handle parent) noexcept {
  detail::RoutineTask* t = parent.promise().task;
  child.promise().task = t;
  child.promise().continuation = parent;
  if (t) t->stack.push_back(child);
  return child;
}

void Routine::NestedAwaiter::await_resume() noexcept {
  if (!child) return;
  detail::RoutineTask* t = child.promise().task;
  if (t && !t->stack.empty() && t->stack.back() == child) t->stack.pop_back();
  // release() took the frame from its Routine and it is now suspended at its end, so it must be
  // freed here.
  child.destroy();
  child = {};
}

void detail::WaitAwaiter::await_suspend(Routine::Handle h) {
  RoutineTask* t = h.promise().task;
  if (!t) return;
  const TimeState& time = t->runtime->time_;
  t->kind = kind;
  t->suspendFrame = time.frameCount;
  // A 0.5 second game wait begun at time 2 ends at 2.5; kinds without a duration add 0 and get the
  // current unscaled time.
  t->until = kind == WaitKind::GameTime ? time.time + seconds : time.unscaledTime + seconds;
  t->predicate = std::move(predicate);
  t->waitFor = routine;
}

detail::WaitAwaiter waitFrame() { return {detail::WaitKind::Frame, 0, nullptr, 0}; }
detail::WaitAwaiter waitSeconds(float seconds) { return {detail::WaitKind::GameTime, seconds, nullptr, 0}; }
detail::WaitAwaiter waitUnscaled(float seconds) { return {detail::WaitKind::UnscaledTime, seconds, nullptr, 0}; }
detail::WaitAwaiter waitUntil(std::function<bool()> predicate) {
  return {detail::WaitKind::Until, 0, std::move(predicate), 0};
}
detail::WaitAwaiter waitRoutine(RoutineId id) { return {detail::WaitKind::Routine, 0, nullptr, id.value}; }

}  // namespace eng
