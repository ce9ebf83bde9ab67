#pragma once
// TutorialController: the first-battle tutorial. Until the tutorial work fills it in, CheckTutorialIndex
// only keeps the steps it was told of, so the many callers can be checked.
#include <vector>

#include "engine/runtime/object.hpp"

namespace eng {
template <class T>
class Binder;
}

namespace game {

class TutorialController : public eng::Component {
 public:
  // The player did the action of tutorial step `index`.
  void CheckTutorialIndex(int index);

  // Every step reported so far, in order.
  const std::vector<int>& reportedSteps() const { return reportedSteps_; }

  static void describe(eng::Binder<TutorialController>& b);

 private:
  std::vector<int> reportedSteps_;
};

}  // namespace game
