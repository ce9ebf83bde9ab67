#pragma once
// PlayerCoverPointsManager: the sandbox's player cover-point tool. Declared for the hub; the sandbox work
// fills it in.
#include <vector>

#include "engine/runtime/object.hpp"

namespace eng {
template <class T>
class Binder;
}

namespace game {

class PlayerCoverPointsManager : public eng::Component {
 public:
  // Hides the editor markers of the placed cover points. Until the cover-point tool work comes, the two
  // operations only keep what they were asked.
  void HideSpecialEntities() { ++hideRequests_; }
  void SetTakeCoverButtonsActive(bool active) { takeCoverButtonSwitches_.push_back(active); }
  int hideRequests() const { return hideRequests_; }
  const std::vector<bool>& takeCoverButtonSwitches() const { return takeCoverButtonSwitches_; }

  static void describe(eng::Binder<PlayerCoverPointsManager>& b);

 private:
  int hideRequests_ = 0;
  std::vector<bool> takeCoverButtonSwitches_;
};

}  // namespace game
