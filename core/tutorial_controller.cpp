#include "core/tutorial_controller.hpp"

#include "engine/content/binder.hpp"

namespace game {

void TutorialController::CheckTutorialIndex(int index) { reportedSteps_.push_back(index); }

void TutorialController::describe(eng::Binder<TutorialController>& b) {
  b.base<eng::Component>().method("CheckTutorialIndex", &TutorialController::CheckTutorialIndex);
}

}  // namespace game
