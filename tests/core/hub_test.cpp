// The hub: its start steps, the per-frame counters, the delayed starts and the small operations.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "core/enums/global_enums.hpp"
#include "units/plane_path_trigger.hpp"
#include "core/tutorial_controller.hpp"
#include "engine/base/log.hpp"
#include "engine/content/records.hpp"
#include "engine/nav/nav_mesh.hpp"
#include "engine/platform/adverts.hpp"
#include "engine/ui/register.hpp"
#include "engine/ui/ui_events.hpp"
#include "hub_fixture.hpp"

namespace game {
// Checks the hub against scenes that HubWorld builds in code, apart from the last test, which
// reads enumerations from JSON and needs no scene. The usual path is to make the world, plant
// stale or odd values, load the scene and step frames. Loading runs the creation callbacks at
// once, while component starts wait for the first frame, so a check before the first step sees
// creation only. The saved values are static and HubWorld restores them when it is made and when
// it goes, so a test must plant its own after the world exists.
void registerCoreTypes();

namespace {

using testing_hub::HubOptions;
using testing_hub::HubWorld;
using SV = SavedValues;
constexpr float kDt = HubWorld::kDt;

// Notes the order its objects come on, and whether the cables of the last build were still standing.
struct LateProbe : eng::Component {
  // Static because the probes are made inside the scene and the test reads the notes from outside.
  // The lists outlive a world, so a test clears them before it builds one.
  static inline std::vector<std::string> order;
  // Runs parallel to order: entry i tells about the object named in order[i].
  static inline std::vector<bool> cablesStanding;
  eng::Ref<eng::Object> cable;
  void onEnable() override {
    order.push_back(object().name());
    // A cable that is already gone and one that is only marked for destruction both count as no
    // longer standing.
    cablesStanding.push_back(cable && !cable->isDestroying());
  }
};

TEST(Hub, StartStepsHoldInABattleScene) {
  for (const bool withAds : {true, false}) {
    SCOPED_TRACE(withAds);
    HubWorld w;
    eng::addUiServices(w.runtime());
    HubOptions options;
    options.withAdManager = withAds;
    w.addHubScene("Scene_Battle", options);
    // Planted after HubWorld has restored the start values and before the load, so the zeros
    // expected below can only come from the scene's own start.
    SV::_ActualLevelDeaths = 7;
    SV::_IsFpsCrouching = true;
    SV::_BombardingCooldown = 3;
    SV::_IsInRtsCamMode = false;
    // The path budget is static too. 5 differs from the expected 100, so a start that leaves it
    // alone is noticed.
    eng::NavMesh::setPathBudget(5);
    w.start("Scene_Battle");

    // At creation: the hub is the scene's, found its advert manager and is in the strategy camera.
    EXPECT_EQ(GameController::_I.get(), w.hub());
    EXPECT_EQ(w.hub()->AdManager() != nullptr, withAds);
    EXPECT_TRUE(SV::_IsInRtsCamMode);

    w.step();
    EXPECT_EQ(eng::UiEvents::current()->dragThreshold(), 1.0f);
    EXPECT_EQ(eng::NavMesh::pathBudget(), 100);
    EXPECT_EQ(SV::_ActualLevelDeaths, 0);
    EXPECT_FALSE(SV::_IsFpsCrouching);
    EXPECT_EQ(SV::_BombardingCooldown, 0.0f);
    EXPECT_FALSE(w.hub()->_GameEnded);
  }
}

TEST(Hub, TheBarracksKeepsItsDragThreshold) {
  HubWorld w;
  eng::addUiServices(w.runtime());
  w.addHubScene("Scene_Barracks");
  w.start("Scene_Barracks");
  // Set between the load and the first frame, which is when the hub starts. In Scene_Battle the
  // same start brings the threshold to 1, so a 10 that survives shows that the scene's name
  // decides.
  eng::UiEvents::current()->setDragThreshold(10);
  w.step();
  EXPECT_EQ(eng::UiEvents::current()->dragThreshold(), 10.0f);
}

TEST(Hub, LateObjectsComeOnInOrderAt035ThenTheCablesAreRebuilt) {
  LateProbe::order.clear();
  LateProbe::cablesStanding.clear();
  HubWorld w;
  HubOptions options;
  options.lateObjects = 3;
  // Runs while the batch is still open, so the cable and the probes are in place before any
  // creation callback runs.
  options.extra = [](eng::CreationBatch& batch, std::map<std::string, eng::Ref<eng::Object>>& objects) {
    eng::Object* cable = batch.createObject("Cable");
    objects["Cable"] = cable;
    objects["GameController"]->getComponent<GameController>()->_CableInstances.emplace_back(cable);
    for (const char* late : {"Late 0", "Late 1", "Late 2"})
      objects[late]->addComponent<LateProbe>()->cable = cable;
  };
  w.addHubScene("Scene_Battle", options);
  w.start("Scene_Battle");
  w.step();
  const float started = eng::Time::time();  // the hub started in this frame

  float cameOn = -1;
  // 40 frames are 0.625 s, well past the delay. If the objects never come on, the loop still ends
  // and cameOn stays -1, which fails the lower bound below.
  for (int i = 0; i < 40 && cameOn < 0; ++i) {
    w.step();
    if (w.shown("Late 0")) cameOn = eng::Time::time();
  }
  EXPECT_GE(cameOn - started, 0.35f);
  // 0.35 s is 22.4 frames, so the 23rd frame after the start, at 0.359375 s, is the first that
  // qualifies. The two bounds together leave room for that one frame only.
  EXPECT_LT(cameOn - started, 0.35f + kDt);
  EXPECT_EQ(LateProbe::order, (std::vector<std::string>{"Late 0", "Late 1", "Late 2"}));
  // All three probes saw the cable standing, so the rebuild comes after the last late object, not
  // between them.
  EXPECT_EQ(LateProbe::cablesStanding, (std::vector<bool>{true, true, true}));
  EXPECT_EQ(w.object("Cable"), nullptr);  // the rebuild took the old cable away
  EXPECT_TRUE(w.hub()->_CableInstances.empty());
}

TEST(Hub, LoadingTextHidesAt25Seconds) {
  HubWorld w;
  w.addHubScene("Scene_Battle");
  w.start("Scene_Battle");
  w.step();
  const float started = eng::Time::time();
  while (w.shown("Loading Text") && eng::Time::time() < 5) w.step();
  EXPECT_GE(eng::Time::time() - started, 2.5f);
  // 2.5 s is exactly 160 frames, and one more frame is allowed. If the text stays on, the loop
  // stops at about 5 s and this bound fails.
  EXPECT_LE(eng::Time::time() - started, 2.5f + kDt);

  // Without a loading text the call does nothing.
  w.hub()->_LoadingText = nullptr;
  w.hub()->DeactivateLoadingText();
}

TEST(Hub, CountersAdvanceEveryFrameAndTheBattleTimerOnlyInStrategy) {
  HubWorld w;
  w.addHubScene("Scene_Battle");
  w.start("Scene_Battle");
  w.step(10);
  GameController* hub = w.hub();
  EXPECT_EQ(w.modes()->_GameMode, GlobalEnums::GameMode::Building);
  // The frame in which the hub starts counts as well: ten steps give 10, not 9.
  EXPECT_EQ(hub->_Frame, 10);
  EXPECT_FLOAT_EQ(hub->_LevelTime, 10 * kDt);
  EXPECT_EQ(hub->_GameStartedTimer, 0.0f);

  w.modes()->_GameMode = GlobalEnums::GameMode::Strategy;
  w.step(8);
  EXPECT_FLOAT_EQ(hub->_GameStartedTimer, 8 * kDt);
  w.modes()->_GameMode = GlobalEnums::GameMode::Fps;
  w.step(4);
  // Still the 8 frames from Strategy, 0.125 s; the four Fps frames add nothing.
  EXPECT_FLOAT_EQ(hub->_GameStartedTimer, 8 * kDt);
  EXPECT_EQ(hub->_Frame, 22);

  // Paused, frames still count; game time does not.
  w.runtime().setTimeScale(0);
  // Back to Strategy, so that only the zero time scale can be what holds the battle timer.
  w.modes()->_GameMode = GlobalEnums::GameMode::Strategy;
  w.step(5);
  EXPECT_EQ(hub->_Frame, 27);
  EXPECT_FLOAT_EQ(hub->_LevelTime, 22 * kDt);
  EXPECT_FLOAT_EQ(hub->_GameStartedTimer, 8 * kDt);
}

TEST(Hub, ModeManagerStartsInSandboxOnlyInASandboxScene) {
  for (const bool sandbox : {false, true}) {
    HubWorld w;
    HubOptions options;
    // The flag is captured by value because the scene keeps this function and runs it later, at
    // the load.
    options.extra = [sandbox](eng::CreationBatch&, std::map<std::string, eng::Ref<eng::Object>>& objects) {
      ModeManager* modes = objects["ModeManager"]->getComponent<ModeManager>();
      modes->_Sandbox = sandbox;
      modes->_GameMode = GlobalEnums::GameMode::Fps;  // whatever content says, the start decides
    };
    w.addHubScene("Scene_Battle", options);
    w.start("Scene_Battle");
    w.step();
    EXPECT_EQ(w.modes()->_GameMode, sandbox ? GlobalEnums::GameMode::Sandbox : GlobalEnums::GameMode::Building);
  }
}

// Makes the advert service answer its initialisation at once, so the advert manager made before it is
// ready by the time the hub starts.
struct AdvertsReady : eng::Component {
  // Not owned: the App's services hold the fake. It has to be set before the first frame, because
  // onStart uses it unchecked.
  eng::FakeAdvertService* service = nullptr;
  void onStart() override {
    service->completeInitialization(eng::ConsentGeography::Other);
    service->deliverEvents();
  }
};

TEST(Hub, AdvertsGoThroughTheAdvertManagerWhenThereIsOne) {
  for (const bool withAds : {true, false}) {
    SCOPED_TRACE(withAds);
    HubWorld w;
    auto& fake = w.app().services().provide<eng::AdvertService>(std::make_unique<eng::FakeAdvertService>());
    HubOptions options;
    // The fixture would make its manager after the hub. The advert manager must start first here,
    // so it is made in the before step instead.
    options.withAdManager = false;
    if (withAds)
      options.before = [&fake](eng::CreationBatch& batch, std::map<std::string, eng::Ref<eng::Object>>& objects) {
        eng::Object* ads = batch.createObject("AdManager");
        objects["AdManager"] = ads;
        ads->addComponent<AdManager>();
        // Added after AdManager on the same object, so the manager exists when the service
        // answers.
        ads->addComponent<AdvertsReady>()->service = &fake;
      };
    w.addHubScene("Scene_Menu", options);
    w.start("Scene_Menu");
    w.step();
    // The hub's start asked for an interstitial advert.
    EXPECT_EQ(fake.loads(eng::AdKind::Interstitial), withAds ? 1 : 0);

    eng::LogCapture log;
    w.hub()->LoadRewardedAd();
    // Without a manager the hub's advert calls do nothing, so every count in this test stays 0 in
    // that run.
    EXPECT_EQ(fake.loads(eng::AdKind::Rewarded), withAds ? 1 : 0);
    w.hub()->PlayRewardedAd();
    EXPECT_EQ(log.count("Rewarded ad not ready"), withAds ? 1 : 0);
    // A load request alone does not make the advert ready. The fake has to be told, and only then
    // does the second play call show it.
    fake.setLoaded(eng::AdKind::Rewarded, true);
    w.hub()->PlayRewardedAd();
    EXPECT_EQ(fake.shows(eng::AdKind::Rewarded), withAds ? 1 : 0);
  }
}

TEST(Hub, PlanePathTriggersRegisterAndUnregister) {
  HubWorld w;
  w.addHubScene("Scene_Battle");
  w.start("Scene_Battle");
  GameController* hub = w.hub();
  PlanePathTrigger* a = w.object("BuildCanvas")->addComponent<PlanePathTrigger>();
  PlanePathTrigger* b = w.object("Loading Text")->addComponent<PlanePathTrigger>();
  hub->RegisterPlanePathTrigger(a);
  hub->RegisterPlanePathTrigger(b);
  hub->UnregisterPlanePathTrigger(a);
  hub->UnregisterPlanePathTrigger(a);  // not there any more: nothing happens
  // An assertion that stops the test, because the next line reads element 0.
  ASSERT_EQ(hub->_PlanePathTriggers.size(), 1u);
  EXPECT_EQ(hub->_PlanePathTriggers[0].get(), b);
}

TEST(Hub, TheTutorialKeepsTheStepsItIsTold) {
  HubWorld w;
  w.addHubScene("Scene_Battle");
  w.start("Scene_Battle");
  // Added while the scene runs. The steps are noted inside the call itself, so no frame has to
  // pass before they are read.
  TutorialController* tutorial = w.object("GameController")->addComponent<TutorialController>();
  tutorial->CheckTutorialIndex(3);
  tutorial->CheckTutorialIndex(7);
  EXPECT_EQ(tutorial->reportedSteps(), (std::vector<int>{3, 7}));
}

// Content and saves give the shared enumerations by number; the names are for authors. The odd spots
// (no BattleCommand 2, Tank4 before Tank3) must read the way they were stored.
struct EnumProbe {
  // The defaults differ from the values given in the first two reads below, so a field that was
  // skipped would show up.
  GlobalEnums::BattleCommand command = GlobalEnums::BattleCommand::Defense;
  GlobalEnums::Rank rank = GlobalEnums::Rank::Infantryman;
  static void describe(eng::Binder<EnumProbe>& b) { b.field("command", &EnumProbe::command).field("rank", &EnumProbe::rank); }
};

TEST(Hub, SharedEnumerationsReadByNumberAndByName) {
  // The names of the enumerations are registered here; reading them by name depends on it.
  registerCoreTypes();
  auto byNumber = eng::fromJson<EnumProbe>(R"({"command": 3, "rank": 8})");
  ASSERT_TRUE(byNumber);
  EXPECT_EQ(byNumber->command, GlobalEnums::BattleCommand::InFight);
  EXPECT_EQ(byNumber->rank, GlobalEnums::Rank::Tank4);
  // Names must match as they are registered, odd spelling included.
  auto byName = eng::fromJson<EnumProbe>(R"({"command": "HoldPosition", "rank": "ArttileryUnit"})");
  ASSERT_TRUE(byName);
  EXPECT_EQ(static_cast<int>(byName->command), 8);
  EXPECT_EQ(static_cast<int>(byName->rank), 15);
  eng::LogCapture log;
  auto missing = eng::fromJson<EnumProbe>(R"({"command": 2})");
  // A number without a value does not fail the whole record; only that field is left as it was.
  ASSERT_TRUE(missing);
  EXPECT_EQ(missing->command, GlobalEnums::BattleCommand::Defense);  // no such value: the default stays
}

}  // namespace
}  // namespace game
