// The first battle's tutorial: taking steps in order, remembering early ones, step 7 from anywhere, the
// follow-up of step 11, the end rule, the start button and the R key.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/tutorial_controller.hpp"
#include "engine/input/input.hpp"
#include "engine/io/preferences.hpp"
#include "engine/render/sprite.hpp"
#include "engine/ui/ui_button.hpp"
#include "engine/ui/ui_graphic.hpp"
#include "hub_fixture.hpp"

namespace game {
void registerCoreTypes();

namespace {

using testing_hub::HubOptions;
using testing_hub::HubWorld;

constexpr int kHints = 15;  // steps 0..14; step 15 or more ends the tutorial
const eng::Color kReadyText{0.2f, 0.9f, 0.3f, 1};

// A battle scene whose tutorial has one hint per step ("Hint 0" .. "Hint 14", all hidden) and the build
// phase's start button, not yet usable, with its picture and its label.
class TutorialWorld : public HubWorld {
 public:
  TutorialWorld() {
    registerCoreTypes();
    auto& input = static_cast<eng::Input&>(runtime().addSystem(std::make_unique<eng::Input>(), eng::kInputOrder));
    input_ = &input.scripted();
    HubOptions options;
    options.extra = [this](eng::CreationBatch& batch, std::map<std::string, eng::Ref<eng::Object>>& objects) {
      auto make = [&](const std::string& name, bool active = true, eng::Object* parent = nullptr) {
        eng::Object* o = batch.createObject(name, parent);
        o->setActive(active);
        objects[name] = o;
        return o;
      };
      auto* tutorial = make("TutorialController")->addComponent<TutorialController>();
      objects["GameController"]->getComponent<GameController>()->_TutorialController = tutorial;
      // Hint i sits at index i of the list, so a step number is also the number of its hint. All
      // start inactive, so one seen active later was switched on by the controller.
      for (int i = 0; i < kHints; ++i) tutorial->_ListOfHands.emplace_back(make("Hint " + std::to_string(i), false));
      auto* button = make("StartButton")->addComponent<eng::UiButton>();
      // The button starts unusable, without the ready picture and with a grey label, so all three
      // conditions in startButtonReady() have to be brought about by the tutorial.
      button->interactable = false;
      make("StartPicture", true, &button->object())->addComponent<eng::UiImage>();
      make("StartLabel", true, &button->object())->addComponent<eng::UiText>()->color = {0.5f, 0.5f, 0.5f, 1};
      tutorial->_StartBattleButton = button;
      tutorial->_StartBattleButtonImage = readyPicture_;
      tutorial->_ColorBattleButtonText = kReadyText;
    };
    addHubScene("Scene_Battle", options);
  }

  // The recording preferences go in after the scene has started but before the first frame, so
  // saves made from that frame on are counted by saves().
  void begin() {
    start("Scene_Battle");
    prefs_ = std::make_unique<eng::Preferences>(backend_);
    prefsScope_ = std::make_unique<eng::PreferencesScope>(*prefs_);
    step();
  }
  TutorialController* tutorial() const { return component<TutorialController>("TutorialController"); }
  // Sends the steps back to back with no frame between them, so nothing that waits for time, such
  // as the follow-up of step 11, happens on the way.
  void report(const std::vector<int>& steps) {
    for (int s : steps) tutorial()->CheckTutorialIndex(s);
  }
  std::vector<int> shownHints() const {
    std::vector<int> shown;
    for (int i = 0; i < kHints; ++i)
      if (this->shown("Hint " + std::to_string(i))) shown.push_back(i);
    return shown;
  }
  // Reads the list in key order, so the result is ascending whatever the order of the reports: 4,
  // 3, 2, 1 comes back as {1, 2, 3, 4}.
  std::vector<int> marked() const {
    std::vector<int> steps;
    for (const auto& [step, done] : tutorial()->_CheckList)
      if (done) steps.push_back(step);
    return steps;
  }
  bool startButtonReady() const {
    const auto* button = component<eng::UiButton>("StartButton");
    return button->interactable && component<eng::UiImage>("StartPicture")->sprite == readyPicture_ &&
           component<eng::UiText>("StartLabel")->color == kReadyText;
  }
  int saves() const { return backend_->flushCount(); }
  eng::ScriptedInput& input() { return *input_; }

 private:
  eng::ScriptedInput* input_ = nullptr;
  std::shared_ptr<eng::Sprite> readyPicture_ = std::make_shared<eng::Sprite>();
  std::shared_ptr<eng::RecordingPreferencesBackend> backend_ = std::make_shared<eng::RecordingPreferencesBackend>();
  std::unique_ptr<eng::Preferences> prefs_;
  // Declared after prefs_ because members are destroyed in reverse order: the scope was built on
  // *prefs_ and has to go first.
  std::unique_ptr<eng::PreferencesScope> prefsScope_;
};

// The checklist and the hints are offset by one: the list has keys 1 to 15, the hints run from 0
// to 14. Hint 0 is shown without an entry to mark, and step 15 has an entry but no hint.
TEST(TutorialController, StartsAtTheFirstHintWithEveryStepOpen) {
  TutorialWorld w;
  w.begin();
  EXPECT_EQ(w.tutorial()->_SizeOfListOfHands, kHints);
  EXPECT_EQ(w.tutorial()->_CheckList.size(), static_cast<size_t>(kHints));
  EXPECT_EQ(w.tutorial()->_CheckList.begin()->first, 1);
  EXPECT_EQ(w.tutorial()->_CheckList.rbegin()->first, kHints);
  EXPECT_TRUE(w.marked().empty());
  EXPECT_EQ(w.shownHints(), std::vector<int>{0});
  EXPECT_FALSE(w.startButtonReady());
}

TEST(TutorialController, StepsAreTakenInOrderEarlyOnesRememberedAndSevenFromAnywhere) {
  // Here index is the step reached in the end. With {1, 9, 7, 8}, 1 moves the index to 1, 9 is
  // only marked, 7 jumps ahead, and 8 moves on and passes through the waiting 9. With {7, 2} the 2
  // is marked but the index does not go back.
  const struct {
    const char* what;
    std::vector<int> steps;
    int index;
    std::vector<int> marked;
  } cases[] = {
      {"in order", {1, 2, 3}, 3, {1, 2, 3}},
      {"an early step waits", {1, 3}, 1, {1, 3}},
      {"and is passed through when its turn comes", {1, 3, 2}, 3, {1, 2, 3}},
      {"a chain of early steps", {4, 3, 2, 1}, 4, {1, 2, 3, 4}},
      {"a step already taken again", {1, 2, 1}, 2, {1, 2}},
      {"step 7 from the start", {7}, 7, {7}},
      {"step 7 then its follower, with an early 9", {1, 9, 7, 8}, 9, {1, 7, 8, 9}},
      {"numbers outside 1..N are not remembered", {0, -3, 40, 1}, 1, {1}},
      {"a step behind the current one", {7, 2}, 7, {2, 7}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TutorialWorld w;
    w.begin();
    w.report(c.steps);
    EXPECT_EQ(w.tutorial()->_TutorialIndex, c.index);
    EXPECT_EQ(w.marked(), c.marked);
    EXPECT_EQ(w.shownHints(), std::vector<int>{c.index});
    EXPECT_EQ(SavedValues::_IsTutorialEnded, 0);
  }
}

TEST(TutorialController, ReachingStepElevenBringsStepTwelveASecondLater) {
  TutorialWorld w;
  w.begin();
  w.report({7, 8, 9, 10, 11});
  EXPECT_EQ(w.tutorial()->_TutorialIndex, 11);
  // The second is 64 frames long: after 63 the index is still 11, and the next frame brings 12.
  // Step 12 is then marked too, although nobody reported it.
  w.step(63);
  EXPECT_EQ(w.tutorial()->_TutorialIndex, 11);
  w.step();
  EXPECT_EQ(w.tutorial()->_TutorialIndex, 12);
  EXPECT_EQ(w.shownHints(), std::vector<int>{12});
  EXPECT_EQ(w.marked(), (std::vector<int>{7, 8, 9, 10, 11, 12}));
}

TEST(TutorialController, AStepOfNOrMoreEndsTheTutorialOnlyOnceStepsOneToNMinusTwoAreDone) {
  // N is 15, so steps 1 to 13 count and 14 may stay open. In the last row 2 to 6 are only
  // remembered, 7 jumps and 8 to 13 follow; the missing 1 alone keeps the tutorial from ending.
  const struct {
    const char* what;
    std::vector<int> before;
    int finalStep;
    bool ends;
  } cases[] = {
      {"step N with all but N-1 done", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}, kHints, true},
      {"one above N", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}, kHints + 1, true},
      {"step N-2 missing", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, kHints, false},
      {"an early step missing", {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}, kHints, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TutorialWorld w;
    w.begin();
    w.report(c.before);
    const int savesBefore = w.saves();
    ASSERT_FALSE(w.shownHints().empty());
    w.tutorial()->CheckTutorialIndex(c.finalStep);
    // The first two rows leave this flag at 1 and the next expects 0, so a new world has to begin
    // with it cleared.
    EXPECT_EQ(SavedValues::_IsTutorialEnded, c.ends ? 1 : 0);
    EXPECT_EQ(w.shownHints().empty(), c.ends);
    EXPECT_EQ(w.saves() > savesBefore, c.ends);
    // Step N itself is remembered; numbers above it are not.
    EXPECT_EQ(w.tutorial()->_CheckList.at(kHints), c.finalStep == kHints);
  }
}

TEST(TutorialController, TheFirstMarkOfStepFiveOrReachingItMakesTheStartButtonUsable) {
  {
    SCOPED_TRACE("reported early");
    TutorialWorld w;
    w.begin();
    // Step 5 is out of turn, so the index stays 0, yet its mark alone unlocks the button.
    w.report({5});
    EXPECT_EQ(w.tutorial()->_TutorialIndex, 0);
    EXPECT_TRUE(w.startButtonReady());
  }
  {
    SCOPED_TRACE("the hint of step 5 shown");
    TutorialWorld w;
    w.begin();
    w.report({1, 2, 3, 4});
    EXPECT_FALSE(w.startButtonReady());
    // Setting the index by hand leaves step 5 unmarked, so here it is the display of its hint, not
    // the mark, that unlocks the button.
    w.tutorial()->_TutorialIndex = 5;
    w.tutorial()->UpdateTutorial();
    EXPECT_TRUE(w.startButtonReady());
    EXPECT_EQ(w.shownHints(), std::vector<int>{5});
  }
}

TEST(TutorialController, TheRKeyReportsTheNextStep) {
  TutorialWorld w;
  w.begin();
  for (int i = 0; i < 3; ++i) {
    w.input().tapKey(eng::Key::R);
    w.step(2);
  }
  EXPECT_EQ(w.tutorial()->_TutorialIndex, 3);
  EXPECT_EQ(w.marked(), (std::vector<int>{1, 2, 3}));
}

TEST(TutorialController, AnEndedTutorialRemovesItselfAndTheStepsGoNowhere) {
  TutorialWorld w;
  // Set between the constructor and begin(), so the controller finds the flag when the scene
  // starts.
  SavedValues::_IsTutorialEnded = 1;
  w.begin();
  w.step();
  EXPECT_EQ(w.tutorial(), nullptr);
  EXPECT_EQ(w.hub()->TutorialController(), nullptr);
  EXPECT_TRUE(w.shownHints().empty());
}

}  // namespace
}  // namespace game
