#pragma once
// XpManager: the experience manager of a scene (static _instance, the last one created). Until the
// progression work fills it in, AddNewXpPoints only keeps what it was asked to add and finishes when its
// owner says so, so the battle end can be followed through the award and the panel after it.
#include <functional>
#include <vector>

#include "engine/runtime/object.hpp"
#include "engine/runtime/ref.hpp"

namespace eng {
template <class T>
class Binder;
}

namespace game {

class XpManager : public eng::Component {
 public:
  static inline eng::Ref<XpManager> _instance;

  // Adds `points` to the player's experience; `onComplete` runs once when the adding has finished.
  void AddNewXpPoints(int points, std::function<void()> onComplete);

  // Every amount asked for, in order.
  const std::vector<int>& requestedPoints() const { return requested_; }
  // An award is still adding.
  bool isAdding() const { return static_cast<bool>(pending_); }
  // Ends the award in progress: saves, then runs its completion action. Nothing without one.
  void FinishAdding();

  void onCreate() override;

  static void describe(eng::Binder<XpManager>& b);

 private:
  std::vector<int> requested_;
  std::function<void()> pending_;
};

}  // namespace game
