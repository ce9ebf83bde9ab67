#pragma once
// MoveBetweenPositions: slides a widget between anchored positions at a capped speed, stepping on by
// itself after a pause when it loops. Buttons and animation events drive it through MoveNext,
// MovePrevious, MoveToIndex and StopMoving.
#include <vector>

#include "engine/math/math.hpp"
#include "engine/runtime/object.hpp"
#include "engine/runtime/ref.hpp"

namespace eng {
template <class T>
class Binder;
class UiRect;
}  // namespace eng

namespace game {

class MoveBetweenPositions : public eng::Component {
 public:
  // Closer than this to the target counts as there.
  static constexpr float kArriveDistance = 0.01f;

  std::vector<eng::Vec2> positions;  // anchored positions
  float speed = 800;                 // widget units per second
  bool useUnscaledDeltaTime = false;
  bool loop = true;
  float delayBetweenMoves = 0.5f;
  int startIndex = 0;
  bool snapToStartOnAwake = true;
  bool autoRun = false;
  int targetIndex = 0;
  bool isMoving = false;
  float delayTimer = 0;
  eng::Ref<eng::UiRect> rectTransform;

  void MoveNext();
  void MovePrevious();
  void MoveToIndex(int index);
  void StopMoving();

  void onCreate() override;
  void onStart() override;
  void onFrame() override;

  static void describe(eng::Binder<MoveBetweenPositions>& b);
};

}  // namespace game
