#pragma once
// TutorialController: the first battle's tutorial, one hint object per step (the list index is the step
// number). Other components report with CheckTutorialIndex that the player did a step's action. Steps are
// taken one after the other; a step done early is remembered and passed over when the tutorial reaches
// the step before it; only step 7 (the fight began, or a unit was taken over) is taken from anywhere. A
// step number of N or more, once steps 1 to N - 2 are done, ends the tutorial for good (persisted). Once
// ended, the component removes itself at the start of every later battle.
#include <map>
#include <memory>
#include <vector>

#include "engine/math/math.hpp"
#include "engine/runtime/object.hpp"
#include "engine/runtime/ref.hpp"

namespace eng {
template <class T>
class Binder;
class Sprite;
class UiButton;
}  // namespace eng

namespace game {

class TutorialController : public eng::Component {
 public:
  static constexpr int kStepTakenFromAnywhere = 7;
  static constexpr int kStartButtonStep = 5;
  static constexpr int kFirstPersonStep = 11;
  static constexpr int kFirstPersonFollowUpStep = 12;
  static constexpr float kFollowUpDelay = 1.0f;

  int _TutorialIndex = 0;                            // the current step
  std::vector<eng::Ref<eng::Object>> _ListOfHands;  // the hints, index = step number
  std::map<int, bool> _CheckList;                    // steps 1..N, done or not
  int _SizeOfListOfHands = 0;                        // N, the number of hints
  eng::Ref<eng::UiButton> _StartBattleButton;
  std::shared_ptr<eng::Sprite> _StartBattleButtonImage;  // its picture once usable
  eng::Color _ColorBattleButtonText{1, 1, 1, 1};         // its text colour once usable

  // The player did the action of step `index`. Numbers outside 1..N are not remembered.
  void CheckTutorialIndex(int index);
  // Shows only the current step's hint.
  void UpdateTutorial();
  void InvokeCheckTutorialIndex12();

  // Every step reported so far, in order, whatever became of it.
  const std::vector<int>& reportedSteps() const { return reportedSteps_; }

  void onStart() override;
  void onFrame() override;

  static void describe(eng::Binder<TutorialController>& b);

 private:
  void takeStep(int index);
  void hideAllHints();
  void unlockStartButton();
  bool isDone(int step) const;

  std::vector<int> reportedSteps_;
};

}  // namespace game
