/*
 * Leads the player through a list of hint objects, one shown at a time. Reports of finished steps
 * arrive at CheckTutorialIndex, which moves on through takeStep or just marks the step in
 * _CheckList for later. A report at or past the list size tries to end the tutorial. The ending is
 * saved, and onStart then removes the component in later scenes.
 */
#include "core/tutorial_controller.hpp"

#include "core/save_game.hpp"
#include "core/saved_values.hpp"
#include "engine/content/binder.hpp"
#include "engine/input/input.hpp"
#include "engine/render/render_assets.hpp"
#include "engine/runtime/runtime.hpp"
#include "engine/ui/ui_button.hpp"
#include "engine/ui/ui_graphic.hpp"

namespace game {

void TutorialController::onStart() {
  if (SavedValues::_IsTutorialEnded == 1) {
    eng::destroy(this);
    return;
  }
  if (!_ListOfHands.empty())
    if (eng::Object* hint = _ListOfHands.front().get()) hint->setActive(true);
  _SizeOfListOfHands = static_cast<int>(_ListOfHands.size());
  _CheckList.clear();
  // Keys run from 1 to the list size; hint 0 is the opening one and has no entry. isDone treats a
  // missing key as not done.
  for (int step = 1; step <= _SizeOfListOfHands; ++step) _CheckList[step] = false;
}

void TutorialController::onFrame() {
  if (eng::Input::get().keyDown(eng::Key::R)) CheckTutorialIndex(_TutorialIndex + 1);
}

bool TutorialController::isDone(int step) const {
  auto it = _CheckList.find(step);
  return it != _CheckList.end() && it->second;
}

void TutorialController::CheckTutorialIndex(int index) {
  // Records every report, including those that change nothing.
  reportedSteps_.push_back(index);
  const int n = _SizeOfListOfHands;
  if (index < n) {
    // At step 2, a report of 4 is only marked. A later report of 3 takes step 3, finds 4 done and
    // goes on to 4.
    if (index == kStepTakenFromAnywhere || index == _TutorialIndex + 1) takeStep(index);
  } else {
    bool readyToEnd = true;
    // The last hint's own step is not required: with 4 hints, a report of 4 or more ends the
    // tutorial once steps 1 and 2 are done.
    for (int step = 1; step <= n - 2; ++step) readyToEnd = readyToEnd && isDone(step);
    if (readyToEnd) {
      hideAllHints();
      SavedValues::_IsTutorialEnded = 1;
      SaveGame::Save();
    }
  }
  auto it = _CheckList.find(index);
  // Only the first report of a step counts. The start button unlocks here even when its step is
  // reported out of order.
  if (it != _CheckList.end() && !it->second) {
    it->second = true;
    if (index == kStartButtonStep) unlockStartButton();
  }
}

void TutorialController::takeStep(int index) {
  // Iterative walk down the chain of steps that were done ahead of time.
  for (int step = index;; ++step) {
    _TutorialIndex = step;
    UpdateTutorial();
    // The follow-up report comes back through CheckTutorialIndex after the delay, like any other.
    if (step == kFirstPersonStep)
      schedule("InvokeCheckTutorialIndex12", &TutorialController::InvokeCheckTutorialIndex12, kFollowUpDelay);
    if (!isDone(step + 1)) break;
  }
}

void TutorialController::UpdateTutorial() {
  hideAllHints();
  // An index outside the list leaves all hints hidden.
  if (_TutorialIndex >= 0 && _TutorialIndex < static_cast<int>(_ListOfHands.size()))
    if (eng::Object* hint = _ListOfHands[static_cast<size_t>(_TutorialIndex)].get()) hint->setActive(true);
  if (_TutorialIndex == kStartButtonStep) unlockStartButton();
}

void TutorialController::InvokeCheckTutorialIndex12() { CheckTutorialIndex(kFirstPersonFollowUpStep); }

void TutorialController::hideAllHints() {
  for (const eng::Ref<eng::Object>& hint : _ListOfHands)
    if (eng::Object* o = hint.get()) o->setActive(false);
}

void TutorialController::unlockStartButton() {
  eng::UiButton* button = _StartBattleButton.get();
  if (!button) return;
  button->interactable = true;
  // Relies on child order: the picture is child 0, the label child 1. A missing child or component
  // is skipped, and the button still becomes usable.
  const eng::Object& o = button->object();
  if (eng::Object* picture = o.child(0))
    if (eng::UiImage* image = picture->getComponent<eng::UiImage>()) image->sprite = _StartBattleButtonImage;
  if (eng::Object* label = o.child(1))
    if (eng::UiText* text = label->getComponent<eng::UiText>()) text->color = _ColorBattleButtonText;
}

void TutorialController::describe(eng::Binder<TutorialController>& b) {
  using T = TutorialController;
  b.base<eng::Component>()
      .field("_TutorialIndex", &T::_TutorialIndex)
      .field("_ListOfHands", &T::_ListOfHands)
      .field("_SizeOfListOfHands", &T::_SizeOfListOfHands)
      .field("_StartBattleButton", &T::_StartBattleButton)
      .field("_StartBattleButtonImage", &T::_StartBattleButtonImage)
      .field("_ColorBattleButtonText", &T::_ColorBattleButtonText)
      .method("CheckTutorialIndex", &T::CheckTutorialIndex)
      .method("UpdateTutorial", &T::UpdateTutorial)
      .method("InvokeCheckTutorialIndex12", &T::InvokeCheckTutorialIndex12);
}

}  // namespace game
