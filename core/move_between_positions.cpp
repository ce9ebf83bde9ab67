/*
 * Steps a widget through a list of anchored positions, one target at a time. The move methods only
 * choose targetIndex and raise isMoving; onFrame does the travelling, clears the flag on arrival
 * and, with loop set, counts delayTimer down to the next MoveNext. onCreate has to run before
 * them, since it fetches the rect and sets the starting index. With an empty list nothing moves.
 */
#include "core/move_between_positions.hpp"

#include <algorithm>
#include <cmath>

#include "engine/base/log.hpp"
#include "engine/content/binder.hpp"
#include "engine/runtime/time.hpp"
#include "engine/ui/ui_rect.hpp"

namespace game {

namespace {
// Straight toward the target by at most maxStep, landing on it when it is within reach.
eng::Vec2 stepToward(const eng::Vec2& from, const eng::Vec2& to, float maxStep) {
  const eng::Vec2 delta = to - from;
  const float distance = std::sqrt(delta.x * delta.x + delta.y * delta.y);
  // The zero test protects the division below when maxStep is negative, because a distance of 0
  // then fails the first test.
  if (distance <= maxStep || distance == 0) return to;
  // From (0, 0) to (30, 40) the distance is 50, so a maxStep of 10 gives (6, 8).
  return from + delta / distance * maxStep;
}
}  // namespace

void MoveBetweenPositions::onCreate() {
  rectTransform = getComponent<eng::UiRect>();
  if (positions.empty()) {
    eng::log::warn(name() + ": Positions nejsou nastavené.");
    return;
  }
  // With three positions a startIndex of 7 becomes 2 and -1 becomes 0. The early return for an
  // empty list must stay above, as clamp needs an upper bound that is not below the lower one.
  startIndex = std::clamp(startIndex, 0, static_cast<int>(positions.size()) - 1);
  targetIndex = startIndex;
  if (snapToStartOnAwake)
    if (eng::UiRect* rect = rectTransform.get()) rect->setAnchoredPosition(positions[static_cast<size_t>(startIndex)]);
}

void MoveBetweenPositions::onStart() {
  if (autoRun && !positions.empty()) MoveNext();
}

void MoveBetweenPositions::MoveNext() {
  if (positions.empty()) return;
  const int count = static_cast<int>(positions.size());
  // Wraps from the last position to the first: with three positions, 2 is followed by 0.
  targetIndex = (targetIndex + 1) % count;
  isMoving = true;
}

void MoveBetweenPositions::MovePrevious() {
  if (positions.empty()) return;
  const int count = static_cast<int>(positions.size());
  // Adding count first keeps the remainder from going negative, since -1 % 3 is -1 in C++; with
  // three positions, 0 steps back to 2.
  targetIndex = (count + targetIndex - 1) % count;
  isMoving = true;
}

void MoveBetweenPositions::MoveToIndex(int index) {
  if (index < 0 || index >= static_cast<int>(positions.size())) return;
  targetIndex = index;
  isMoving = true;
}

void MoveBetweenPositions::StopMoving() {
  if (positions.empty()) return;
  isMoving = false;
}

void MoveBetweenPositions::onFrame() {
  if (positions.empty()) return;
  const float d = useUnscaledDeltaTime ? eng::Time::unscaledDeltaTime() : eng::Time::deltaTime();
  if (isMoving) {
    eng::UiRect* rect = rectTransform.get();
    if (!rect) return;
    // A target index set before a position was removed in content cannot point past the list.
    const size_t index = static_cast<size_t>(std::clamp(targetIndex, 0, static_cast<int>(positions.size()) - 1));
    const eng::Vec2 target = positions[index];
    const eng::Vec2 now = stepToward(rect->anchoredPosition(), target, speed * d);
    const eng::Vec2 left = target - now;
    // Squared lengths are compared, which spares a square root. Arrival writes the exact target,
    // so no remainder is carried into the next move.
    if (left.x * left.x + left.y * left.y <= kArriveDistance * kArriveDistance) {
      rect->setAnchoredPosition(target);
      isMoving = false;
      delayTimer = delayBetweenMoves;
    } else {
      rect->setAnchoredPosition(now);
    }
  } else if (loop) {
    // delayTimer defaults to 0, so unless content sets it a looping widget departs on its first
    // frame even without autoRun.
    delayTimer -= d;
    if (delayTimer <= 0) MoveNext();
  }
}

void MoveBetweenPositions::describe(eng::Binder<MoveBetweenPositions>& b) {
  using M = MoveBetweenPositions;
  b.base<eng::Component>()
      .field("positions", &M::positions)
      .field("speed", &M::speed)
      .field("useUnscaledDeltaTime", &M::useUnscaledDeltaTime)
      .field("loop", &M::loop)
      .field("delayBetweenMoves", &M::delayBetweenMoves)
      .field("startIndex", &M::startIndex)
      .field("snapToStartOnAwake", &M::snapToStartOnAwake)
      .field("autoRun", &M::autoRun)
      .field("targetIndex", &M::targetIndex)
      .field("isMoving", &M::isMoving)
      .field("delayTimer", &M::delayTimer)
      .field("rectTransform", &M::rectTransform)
      .method("MoveNext", &M::MoveNext)
      .method("MovePrevious", &M::MovePrevious)
      .method<int>("MoveToIndex", &M::MoveToIndex)
      .method("StopMoving", &M::StopMoving);
}

}  // namespace game
