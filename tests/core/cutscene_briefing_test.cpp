// Campaign cutscenes and their skipping, the sandbox briefing, the victory rating panel and the two
// visibility rules of scene objects.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/briefing_edit_updater.hpp"
#include "core/briefing_text_fader.hpp"
#include "core/chapter_conditionable.hpp"
#include "core/cutscene_activator.hpp"
#include "core/cutscene_skipper.hpp"
#include "core/cutscener.hpp"
#include "core/deactivate_by_games_won.hpp"
#include "core/saved_values.hpp"
#include "core/tutorial_controller.hpp"
#include "core/victory_rating_activator.hpp"
#include "engine/app/app.hpp"
#include "engine/input/input.hpp"
#include "engine/runtime/runtime.hpp"
#include "engine/ui/ui_graphic.hpp"
#include "engine/ui/ui_group.hpp"
#include "engine/ui/ui_input_field.hpp"
#include "frontend/localization_text.hpp"
#include "frontend/music_manager.hpp"

namespace game {
// World's constructor calls both for every world, and several tests build one world per table row,
// so both run many times in one process.
void registerCoreTypes();
void registerFrontendTypes();

namespace {

using FACTION = CutsceneActivator::FACTION;
using Campaign = ChapterConditionable::Campaign;

// A bare runtime on a 1/64 s step with scripted input; objects are made in code as each test needs them.
class World {
 public:
  // Resets the store before the app exists, so no value from an earlier test reaches this one. A
  // test must therefore write its SavedValues after constructing its World; anything set earlier
  // is lost here.
  World() {
    registerCoreTypes();
    registerFrontendTypes();
    SavedValues::restoreStartValues();
    eng::AppConfig cfg;
    // 1/64 is exact in binary floating point, so whole numbers of frames add up to exact times: 64
    // frames make 1 s with no rounding drift.
    cfg.frameDt = 1.0f / 64.0f;
    app_ = std::make_unique<eng::App>(cfg);
    // The cast is valid because the system just added is an eng::Input. The app's runtime owns it,
    // and input_ merely points into it, so input() can be used only while app_ lives.
    auto& input = static_cast<eng::Input&>(runtime().addSystem(std::make_unique<eng::Input>(), eng::kInputOrder));
    input_ = &input.scripted();
    app_->start();
    runtime().scenes().add("Scene", [](eng::Runtime&) {});
    runtime().scenes().loadNow("Scene");
  }
  // The app goes first, so whatever its objects write to the store while being torn down is
  // overwritten by the restore.
  ~World() {
    app_.reset();
    SavedValues::restoreStartValues();
  }
  eng::Runtime& runtime() { return app_->runtime(); }
  eng::ScriptedInput& input() { return *input_; }
  void step(int frames = 1) { app_->run(frames); }
  // Pass active = false when a component reacts to activation: the test can then fill in its
  // fields and call setActive(true) itself. The runtime owns the object, so the returned pointer
  // dangles once the object is destroyed.
  eng::Object* make(const std::string& name, bool active = true, eng::Object* parent = nullptr) {
    eng::Object* o = runtime().createObject(name);
    if (parent) o->setParent(parent);
    o->setActive(active);
    return o;
  }

 private:
  std::unique_ptr<eng::App> app_;
  eng::ScriptedInput* input_ = nullptr;
};

TEST(CutsceneActivator, ShowsTheCutsceneOnlyForItsChapterLevelAndArmy) {
  const struct {
    const char* what;
    int levelNumber;
    FACTION faction;
    // A stored faction of 0 stands for the Allied player and 1 for the German one: Allies with 1
    // is hidden, Axis with 1 is shown. The last rows pin the chapter border between levels 27 and
    // 28; level 28 with chapter 1 stored fails although the level numbers agree.
    int storeFaction, storeChapter, storeLevel;
    bool shown;
  } cases[] = {
      {"its level of chapter 1", 4, FACTION::Allies, 0, 1, 4, true},
      {"another level", 4, FACTION::Allies, 0, 1, 5, false},
      {"another chapter", 4, FACTION::Allies, 0, 2, 4, false},
      {"the other army", 4, FACTION::Allies, 1, 1, 4, false},
      {"the German army's cutscene", 4, FACTION::Axis, 1, 1, 4, true},
      {"either army", 4, FACTION::Any, 1, 1, 4, true},
      {"level 27 is still chapter 1", 27, FACTION::Any, 0, 1, 27, true},
      {"level 28 is chapter 2", 28, FACTION::Any, 0, 2, 28, true},
      {"level 28 in chapter 1", 28, FACTION::Any, 0, 1, 28, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    World w;
    SavedValues::_Faction = c.storeFaction;
    SavedValues::_Chapter = c.storeChapter;
    SavedValues::_ActualLevelIndex = c.storeLevel;
    eng::Object* cutscene = w.make("Cutscene", false);
    auto* activator = w.make("Activator")->addComponent<CutsceneActivator>();
    activator->_CutsceneActivateObject = cutscene;
    activator->_LevelNumber = c.levelNumber;
    activator->_CutsceneFaction = c.faction;
    // On a mismatch both the cutscene and its activator are destroyed, not just hidden. The Refs
    // turn false then, while the raw pointers would dangle.
    eng::Ref<eng::Object> heldCutscene(cutscene);
    eng::Ref<CutsceneActivator> heldActivator(activator);
    w.step(2);
    EXPECT_EQ(static_cast<bool>(heldCutscene), c.shown);
    EXPECT_EQ(static_cast<bool>(heldActivator), c.shown);
    // The raw pointer may be followed only in the rows where the object survives.
    if (c.shown) {
      EXPECT_TRUE(cutscene->activeSelf());
    }
  }
}

// A cutscene with its skipper: four notices ("Tap 1" .. "Tap 4" in English), objects switched by the
// phase, and a phase action that reports tutorial step 3 (so each run of it can be counted).
struct CutsceneScene {
  // The world must outlive this struct, whose members are plain pointers to objects the runtime
  // owns. The cutscene is left inactive, so each test decides when it begins.
  explicit CutsceneScene(World& w) {
    music = w.make("Music")->addComponent<MusicManager>();
    w.step();
    cutscene = w.make("Cutscene", false)->addComponent<Cutscener>();
    // The assignments inside the calls fill the list and the member together. "After" starts off
    // and "During" starts on, so the phase has to change both to pass.
    cutscene->_ObjectsToActivate.emplace_back(after = w.make("After", false));
    cutscene->_ObjectsToDeactivate.emplace_back(during = w.make("During"));
    tutorial = w.make("Tutorial")->addComponent<TutorialController>();
    eng::Binding report;
    report.target = &tutorial->object();
    // The method is bound by a string, so the compiler won't catch a mismatch if
    // CheckTutorialIndex is renamed.
    report.method = "CheckTutorialIndex";
    report.arg = eng::CallArg(3);
    cutscene->_PhaseEvent.add(report);

    eng::Object* notification = w.make("Notification");
    group = notification->addComponent<eng::UiGroup>();
    // Neither 0 nor 1, so a later reading of either value proves that the skipper wrote it.
    group->alpha = 0.7f;
    text = w.make("Notice", true, notification)->addComponent<eng::UiText>();
    skipper = w.make("Skipper")->addComponent<CutsceneSkipper>();
    skipper->_Cutscener = cutscene;
    skipper->_CanvasGroup = group;
    skipper->_TapsNotificationText = text;
    // The words go in by ascending number, so index 0 holds "Tap 1". The first three taps show
    // indices 2, 1 and 0; "Tap 4" at index 3 is never expected.
    for (int i = 1; i <= 4; ++i) {
      auto* word = w.make("Word " + std::to_string(i))->addComponent<LocalizationText>();
      word->_EnglishText = "Tap " + std::to_string(i);
      skipper->_LocalizedWords.emplace_back(word);
    }
  }
  MusicManager* music;
  Cutscener* cutscene;
  eng::Object* after;
  eng::Object* during;
  TutorialController* tutorial;
  eng::UiGroup* group;
  eng::UiText* text;
  CutsceneSkipper* skipper;
};

TEST(Cutscener, PlayingLowersTheMusicAndThePhaseSwitchesObjectsAndRunsItsAction) {
  World w;
  CutsceneScene s(w);
  EXPECT_FALSE(s.music->_CutsceneIsPlaying);
  // No frame runs from here to the end of the test: both the activation and TriggerPhase must take
  // effect within the call.
  s.cutscene->object().setActive(true);
  EXPECT_TRUE(s.music->_CutsceneIsPlaying);
  s.cutscene->TriggerPhase();
  EXPECT_FALSE(s.music->_CutsceneIsPlaying);
  EXPECT_TRUE(s.after->activeSelf());
  EXPECT_FALSE(s.during->activeSelf());
  EXPECT_EQ(s.tutorial->reportedSteps(), std::vector<int>{3});
}

TEST(CutsceneSkipper, TapsShowTheNoticesFromTheLastToTheFirstAndTheFourthEndsTheCutscene) {
  World w;
  CutsceneScene s(w);
  s.cutscene->object().setActive(true);
  w.step();
  EXPECT_EQ(s.group->alpha, 0.0f);  // hidden from the start

  const char* notices[] = {"Tap 3", "Tap 2", "Tap 1"};
  for (const char* notice : notices) {
    SCOPED_TRACE(notice);
    w.input().click(0, {100, 100});
    w.step();
    // The tap sets the alpha to 1 after this frame's easing; the next frame eases it again.
    EXPECT_EQ(s.group->alpha, 1.0f);
    EXPECT_EQ(s.text->text, notice);
    EXPECT_TRUE(s.music->_CutsceneIsPlaying);
    w.step();
    // The notice fades by 1.2 per second, which is 0.01875 a frame: 1 becomes 0.98125. A full fade
    // would take 54 frames, so the next tap arrives while the notice is still visible and must
    // lift it back to 1.
    EXPECT_FLOAT_EQ(s.group->alpha, 1.0f - 1.2f / 64.0f);
  }
  // The first three taps only warn; the phase action hasn't run yet.
  EXPECT_TRUE(s.tutorial->reportedSteps().empty());
  w.input().tap(0, {50, 50});
  w.step();
  EXPECT_EQ(s.skipper->_Taps, 0);
  // The ending tap writes no notice, so the third one's text stays.
  EXPECT_EQ(s.text->text, "Tap 1");
  EXPECT_FALSE(s.music->_CutsceneIsPlaying);
  EXPECT_TRUE(s.after->activeSelf());
  EXPECT_EQ(s.tutorial->reportedSteps(), std::vector<int>{3});
  // Every further tap runs the phase again.
  w.step();
  s.skipper->Tap();
  EXPECT_EQ(s.tutorial->reportedSteps(), (std::vector<int>{3, 3}));
}

TEST(BriefingTextFader, TheTextStaysTwelveSecondsThenItsFaderTakesOver) {
  World w;
  eng::Object* text = w.make("Briefing", false);
  auto* group = text->addComponent<eng::UiGroup>();
  group->alpha = 0.2f;
  auto* fader = text->addComponent<BriefingTextFader>();
  fader->_CanvasGroup = group;
  // Made active on purpose, so that the check after activation shows the component switching it
  // off.
  fader->_AlphaFader = w.make("Fader");
  text->setActive(true);
  EXPECT_EQ(group->alpha, 1.0f);
  EXPECT_FALSE(fader->_AlphaFader->activeSelf());
  // 767 frames are 11.984375 s, one frame short. The next step reaches exactly 12 s, so the test
  // pins the very frame of the change.
  w.step(12 * 64 - 1);
  EXPECT_FALSE(fader->_AlphaFader->activeSelf());
  EXPECT_FALSE(fader->_IsFinished);
  w.step();
  EXPECT_TRUE(fader->_AlphaFader->activeSelf());
  EXPECT_TRUE(fader->_IsFinished);

  // Shown again: the wait starts over.
  text->setActive(false);
  text->setActive(true);
  EXPECT_FALSE(fader->_IsFinished);
  EXPECT_FALSE(fader->_AlphaFader->activeSelf());
  // Exact equality holds because no frame has run since the reactivation.
  EXPECT_EQ(fader->_TextDisplayedTimer, 0.0f);
}

TEST(BriefingEditUpdater, TheFieldShowsTheStoredBriefingAndItsEditsAreStored) {
  World w;
  SavedValues::_BriefingText = "Hold the bridge";
  eng::Object* holder = w.make("Briefing edit", false);
  auto* field = holder->addComponent<eng::UiInputField>();
  auto* updater = holder->addComponent<BriefingEditUpdater>();
  updater->_InputField = field;
  holder->setActive(true);
  EXPECT_EQ(field->text(), "Hold the bridge");
  field->setText("Take the hill");
  // The edit is stored through this explicit call; the test doesn't claim that setText alone
  // stores it.
  updater->UpdateBriefingText();
  EXPECT_EQ(SavedValues::_BriefingText, "Take the hill");
}

TEST(VictoryRatingActivator, ShowsTheStarsTheLossesEarnedWithTheLossesAndTheLimit) {
  const struct {
    int deaths;
    // Both limits are inclusive: 3 losses still earn three stars and 4 earn two, 6 still earn two
    // and 7 earn one.
    const char* shown;
  } cases[] = {{0, "3 stars"}, {3, "3 stars"}, {4, "2 stars"}, {6, "2 stars"}, {7, "1 star"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.deaths);
    World w;
    SavedValues::_ActualLevelDeaths = c.deaths;
    SavedValues::_ActualLevel3StarMaxDeaths = 3;
    SavedValues::_ActualLevel2StarMaxDeaths = 6;
    eng::Object* panel = w.make("Victory", false);
    auto* rating = panel->addComponent<VictoryRatingActivator>();
    eng::Object* one = w.make("1 star", false, panel);
    eng::Object* two = w.make("2 stars", false, panel);
    eng::Object* three = w.make("3 stars", false, panel);
    rating->_1StarRating = one;
    rating->_2StarRating = two;
    rating->_3StarRating = three;
    rating->_YourLossesTextNumber = w.make("Losses", true, panel)->addComponent<eng::UiText>();
    rating->_MaximumLossesTextNumber = w.make("Limit", true, panel)->addComponent<eng::UiText>();
    panel->setActive(true);
    // The objects' names double as the expected values, so each must match the table's text
    // exactly; this also proves that the other two ratings stay off.
    for (const eng::Object* stars : {one, two, three}) EXPECT_EQ(stars->activeSelf(), stars->name() == c.shown);
    EXPECT_EQ(rating->_YourLossesTextNumber->text, std::to_string(c.deaths));
    // The limit shown is the one for three stars, even at 7 losses where the two-star limit of 6
    // has been passed too.
    EXPECT_EQ(rating->_MaximumLossesTextNumber->text, "3");
  }
}

TEST(SceneObjectRules, AnObjectHiddenUntilEnoughGamesAreWon) {
  const struct {
    int won, threshold;
    // The threshold itself counts as enough: 3 won of 3 shows the object, and 0 of 0 shows it from
    // the start.
    bool shown;
  } cases[] = {{2, 3, false}, {3, 3, true}, {0, 0, true}, {9, 10, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.won << " won, threshold " << c.threshold);
    World w;
    SavedValues::_GamesWon = c.won;
    eng::Object* o = w.make("Offer", false);
    o->addComponent<DeactivateByGamesWon>()->_GamesWonTreshold = c.threshold;
    o->setActive(true);
    // The rule acts inside setActive, so no step is needed. It only deactivates the object, which
    // keeps the raw pointer valid here.
    EXPECT_EQ(o->activeSelf(), c.shown);
  }
}

TEST(SceneObjectRules, AnObjectKeptOnlyInItsChapterAndCampaignAndTheRuleGoesEitherWay) {
  const struct {
    const char* what;
    int chapter;
    Campaign campaign;
    int storeChapter, storeFaction;
    // Chapter 0 means any chapter, and stored faction 1 is the German campaign. Both conditions
    // must hold: in the last row chapter 1 matches, but faction 0 isn't German, so the object
    // goes.
    bool kept;
  } cases[] = {
      {"any chapter, any campaign", 0, Campaign::AnyCampaign, 2, 1, true},
      {"its chapter", 2, Campaign::AnyCampaign, 2, 0, true},
      {"another chapter", 1, Campaign::AnyCampaign, 2, 0, false},
      {"its campaign", 0, Campaign::GermanCampaign, 1, 1, true},
      {"the other campaign", 0, Campaign::BritishCampaign, 1, 1, false},
      {"its chapter of the other campaign", 1, Campaign::GermanCampaign, 1, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    World w;
    SavedValues::_Chapter = c.storeChapter;
    SavedValues::_Faction = c.storeFaction;
    eng::Object* o = w.make("Prop", false);
    auto* rule = o->addComponent<ChapterConditionable>();
    rule->_KeepInChapter = c.chapter;
    rule->_KeepInCampaign = c.campaign;
    eng::Ref<eng::Object> held(o);
    eng::Ref<ChapterConditionable> heldRule(rule);
    o->setActive(true);  // creation
    w.step();
    EXPECT_EQ(static_cast<bool>(held), c.kept);
    // The rule is gone in every row: along with its object when that is removed, and on its own
    // when the object is kept.
    EXPECT_FALSE(heldRule);
  }
}

}  // namespace
}  // namespace game
