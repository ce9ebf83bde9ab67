/*
 * Drives AdManager against a fake advert service that answers only when a test tells it to, and
 * checks the outcome through the fake's counters, the manager's flags, the saved gold and the log.
 * The fake is put in place before a manager exists; the manager then needs one step for its
 * set-up, an answer from the fake and another step for that answer to arrive. Later answers follow
 * the same pattern: a test gives one to the fake, steps, and looks at the result. The last test
 * leaves the fake out and runs the same manager on the desktop backend.
 */
#include <gtest/gtest.h>

#include "core/saved_values.hpp"
#include "engine/base/log.hpp"
#include "engine/io/preferences.hpp"
#include "engine/platform/adverts.hpp"
#include "engine/platform/device.hpp"
#include "frontend/ad_manager.hpp"
#include "tests/frontend/support.hpp"

namespace game {
namespace {

using SV = SavedValues;
using eng::AdKind;
using testing::FrontendTest;

// Replaces the advert service for each test; a test makes its manager itself or through ready(),
// depending on whether it looks at the set-up.
class AdManagerTest : public FrontendTest {
 protected:
  void SetUp() override {
    FrontendTest::SetUp();
    // The services take ownership of the fake and fake_ only borrows it, so it must not be used
    // once the app is gone. This comes after the base SetUp because it needs the app.
    fake_ = &app().services().provide<eng::AdvertService>(std::make_unique<eng::FakeAdvertService>());
  }

  // A manager whose set-up ran and whose service answered with a configuration.
  AdManager* ready(eng::ConsentGeography geography = eng::ConsentGeography::Other) {
    // The order matters: the set-up step has to call the service before the fake can answer, and
    // the answer reaches the manager only in the step after it.
    AdManager* ads = runtime().createObject("Ads")->addComponent<AdManager>();
    step();  // set-up
    fake_->completeInitialization(geography, 21);
    step();  // the result arrives
    return ads;
  }

  eng::FakeAdvertService* fake_ = nullptr;
  // Built with the fixture, before SetUp, so lines logged during a manager's set-up are captured
  // too.
  eng::LogCapture log_;
};

// Follows the set-up one stage at a time: nothing is asked of the service when the component is
// added, one initialisation call comes with the first step, and the handlers exist once the result
// has arrived.
TEST_F(AdManagerTest, SetUpConfiguresConsentAndPrivacyThenRegistersTheHandlersOnTheResult) {
  AdManager* ads = runtime().createObject("Ads")->addComponent<AdManager>();
  EXPECT_EQ(fake_->initializeCalls(), 0);
  step();
  EXPECT_EQ(fake_->initializeCalls(), 1);
  const eng::AdBuildConfig& config = fake_->buildConfiguration();
  EXPECT_FALSE(config.serviceOwnPrivacyDialog);
  EXPECT_TRUE(config.consentFlow);
  EXPECT_TRUE(config.trackingAuthorizationPrompt);
  ASSERT_TRUE(config.popupColors.has_value());
  // The channels are 255, 235 and 4 out of 255, written as fractions.
  EXPECT_EQ(config.popupColors->buttonBackground, eng::Color(1, 0.92156863f, 0.015686275f, 1));
  EXPECT_EQ(config.popupColors->buttonText, eng::Color(1, 1, 1, 1));
  EXPECT_EQ(config.popupColors->titleText, eng::Color(0, 0, 0, 1));
  EXPECT_EQ(fake_->privacyFlags(), (eng::AdPrivacyFlags{false, true, false}));

  // Until the configuration arrives there is no advert service to load from.
  ads->LoadInterstitialAd();
  ads->LoadRewardedAd();
  EXPECT_EQ(fake_->loads(AdKind::Interstitial), 0);
  // A request made too early is not used up: the flag stays set, so a later one can still load.
  EXPECT_TRUE(ads->_CanLoadInterstitialAd);

  fake_->completeInitialization(eng::ConsentGeography::Other, 21);
  step();
  EXPECT_TRUE(log_.contains("Advert service initialised, user age 21"));
  EXPECT_EQ(fake_->userId(), eng::deviceUniqueIdentifier());
  EXPECT_TRUE(ads->hasAdHandlers(AdKind::Interstitial));
  EXPECT_TRUE(ads->hasAdHandlers(AdKind::Rewarded));
}

TEST_F(AdManagerTest, AnInitialisationWithoutConfigurationLeavesNoAdvertToLoadOrShow) {
  AdManager* ads = runtime().createObject("Ads")->addComponent<AdManager>();
  step();
  fake_->failInitialization(eng::AdError{7, "no network"});
  step();
  EXPECT_TRUE(log_.contains(eng::LogLevel::Error, "Advert service delivered no configuration: no network (code 7)"));
  // The fake now has an advert ready, so the zero shows below come from the missing configuration
  // and not from a lack of adverts.
  fake_->setLoaded(AdKind::Interstitial, true);
  ads->LoadInterstitialAd();
  ads->DisplayInterstitialAd();
  ads->DisplayRewardedAd();
  EXPECT_EQ(fake_->loads(AdKind::Interstitial), 0);
  EXPECT_EQ(fake_->shows(AdKind::Interstitial), 0);
  EXPECT_FALSE(ads->CanShowInterstitialAd());
  EXPECT_FALSE(ads->ShouldBePrivacyButtonActive());
  fake_->completeLoad(AdKind::Interstitial);
  step();
  EXPECT_FALSE(log_.contains("OnInterstitialAdLoadedEvent"));  // no handlers, nothing heard
}

// _CanLoadInterstitialAd carries the rule: a load request clears it, a display that really shows
// an advert sets it again, and neither a display without an advert nor a failed load does.
TEST_F(AdManagerTest, InterstitialsLoadOncePerDisplayAndSayWhenNoneIsReady) {
  AdManager* ads = ready();
  ads->LoadInterstitialAd();
  // The flag is already cleared, so this second request never reaches the service.
  ads->LoadInterstitialAd();
  EXPECT_EQ(fake_->loads(AdKind::Interstitial), 1);
  EXPECT_FALSE(ads->_CanLoadInterstitialAd);

  ads->DisplayInterstitialAd();
  EXPECT_TRUE(log_.contains(eng::LogLevel::Info, "Intersititial ad not ready!!"));
  EXPECT_EQ(fake_->shows(AdKind::Interstitial), 0);
  EXPECT_FALSE(ads->_CanLoadInterstitialAd);  // no new load from a failed display

  fake_->completeLoad(AdKind::Interstitial);
  step();
  EXPECT_TRUE(log_.contains("[FakeAdverts] OnInterstitialAdLoadedEvent event received"));
  EXPECT_TRUE(ads->CanShowInterstitialAd());
  ads->DisplayInterstitialAd();
  EXPECT_EQ(fake_->shows(AdKind::Interstitial), 1);
  EXPECT_EQ(fake_->placements(), std::vector<std::string>{""});
  EXPECT_TRUE(ads->_CanLoadInterstitialAd);

  // The next request loads the next one; a failed load allows no new one in this scene.
  ads->LoadInterstitialAd();
  EXPECT_EQ(fake_->loads(AdKind::Interstitial), 2);
  fake_->failLoad(AdKind::Interstitial, eng::AdError{3, "no fill"});
  step();
  EXPECT_TRUE(log_.contains("[FakeAdverts] OnInterstitialAdLoadFailedEvent event received with error: no fill (code 3)"));
  // Still two loads: the failure left the flag cleared, unlike for rewarded adverts, where a
  // failed load sets it again.
  ads->LoadInterstitialAd();
  EXPECT_EQ(fake_->loads(AdKind::Interstitial), 2);

  // One already loaded is not loaded again, but the request still counts.
  ads->_CanLoadInterstitialAd = true;
  fake_->setLoaded(AdKind::Interstitial, true);
  ads->LoadInterstitialAd();
  EXPECT_EQ(fake_->loads(AdKind::Interstitial), 2);
  EXPECT_FALSE(ads->_CanLoadInterstitialAd);
}

TEST_F(AdManagerTest, ARewardPaysFiveHundredGoldSavedAtOnceAndTheNextLoadComesHalfASecondAfterADisplay) {
  // A start value other than 0 shows that the reward is added and not assigned: 40 + 500 = 540.
  SV::_Gold = 40;
  AdManager* ads = ready();
  ads->DisplayRewardedAd();
  EXPECT_TRUE(log_.contains(eng::LogLevel::Info, "Rewarded ad not ready"));

  ads->LoadRewardedAd();
  EXPECT_EQ(fake_->loads(AdKind::Rewarded), 1);
  fake_->completeLoad(AdKind::Rewarded);
  step();
  ads->DisplayRewardedAd();
  EXPECT_EQ(fake_->shows(AdKind::Rewarded), 1);
  EXPECT_TRUE(ads->_CanLoadRewardedAd);
  EXPECT_EQ(SV::_Gold, 40);  // the display pays nothing

  fake_->open(AdKind::Rewarded);
  // The reward comes from this event alone; opening and closing pay nothing. All three events are
  // delivered in the single step below.
  fake_->earnReward();
  fake_->close(AdKind::Rewarded);
  step();
  EXPECT_EQ(SV::_Gold, 540);
  // The default of -1 sets a missing key apart from a saved amount, so this proves the gold was
  // written without a separate save.
  EXPECT_EQ(eng::preferences().getInt("GoldKey", -1), 540);
  EXPECT_TRUE(log_.contains("[FakeAdverts] OnRewardAdEarnedEvent event received"));
  EXPECT_TRUE(log_.contains("[FakeAdverts] OnRewardAdClosedEvent event received"));

  // 0.4 s is still short of the half second; with the next 0.15 s the total is 0.55 s and the load
  // has been made, which clears the flag again.
  runSeconds(0.4f);
  EXPECT_EQ(fake_->loads(AdKind::Rewarded), 1);
  runSeconds(0.15f);
  EXPECT_EQ(fake_->loads(AdKind::Rewarded), 2);
  EXPECT_FALSE(ads->_CanLoadRewardedAd);
}

TEST_F(AdManagerTest, ARewardedAdvertClosedEarlyPaysNothingAndFailuresAllowANewLoad) {
  SV::_Gold = 10;
  AdManager* ads = ready();
  // Marks an advert as ready without a load, so only the display and the close are in play.
  fake_->setLoaded(AdKind::Rewarded, true);
  ads->DisplayRewardedAd();
  // Closed with no reward earned before it, so the gold stays at 10.
  fake_->close(AdKind::Rewarded);
  step();
  EXPECT_EQ(SV::_Gold, 10);

  struct Case {
    const char* what;
    void (*answer)(eng::FakeAdvertService&);
  };
  // Each of these answers must allow a new load by itself. The lambdas capture nothing, which lets
  // them convert to the plain function pointer in Case.
  const Case cases[] = {
      {"load failed", [](eng::FakeAdvertService& f) { f.failLoad(AdKind::Rewarded, {1, "x"}); }},
      {"open failed", [](eng::FakeAdvertService& f) { f.failOpen(AdKind::Rewarded, {2, "y"}); }},
      {"closed", [](eng::FakeAdvertService& f) { f.close(AdKind::Rewarded); }},
      {"reward", [](eng::FakeAdvertService& f) { f.earnReward(); }},
  };
  for (const Case& c : cases) {
    // An answer can leave a delayed load behind, and that load would clear the flag while a later
    // row is checked. With the schedule emptied and the flag set to false, only this row's answer
    // can make it true.
    ads->cancelAllScheduled();
    ads->_CanLoadRewardedAd = false;
    c.answer(*fake_);
    step();
    EXPECT_TRUE(ads->_CanLoadRewardedAd) << c.what;
  }
  // A revenue event may come without a value; the handler then logs that it is missing instead of
  // reading it.
  fake_->payRevenue(AdKind::Rewarded, std::nullopt);
  fake_->payRevenue(AdKind::Interstitial, eng::AdValue{"net", "Main", 0.25, "USD"});
  step();
  EXPECT_TRUE(log_.contains("[FakeAdverts] OnRewardAdPayRevenueEvent event received, ad value is missing"));
  EXPECT_TRUE(log_.contains("[FakeAdverts] OnInterstitialAdPayRevenueEvent event received, ad value: net Main, "
                            "revenue: 0.250000 USD"));
}

TEST_F(AdManagerTest, ThePrivacyButtonOnlyInTheGdprGeography) {
  // Stored before the manager is made; the string is read back for the log when the options are
  // opened and again when the form completes.
  fake_->setStoredConsentString(AdManager::kPurposeConsentsKey, "1011");
  AdManager* gdpr = ready(eng::ConsentGeography::Gdpr);
  EXPECT_TRUE(gdpr->ShouldBePrivacyButtonActive());
  gdpr->OpenPrivacyOptions();
  EXPECT_TRUE(log_.contains("ShowUmpForExistingUser, purposeConsents 1011"));
  EXPECT_EQ(fake_->consentFormShows(), 1);
  fake_->completeConsentForm();
  step();
  EXPECT_TRUE(log_.contains("Consent form completed"));
  EXPECT_TRUE(log_.contains("IABTCF_PurposeConsents: 1011"));

  // A second result reaches the same manager and replaces the geography, so the button goes away
  // and the options are refused. The form count stays at 1.
  fake_->completeInitialization(eng::ConsentGeography::Other);
  step();
  EXPECT_FALSE(gdpr->ShouldBePrivacyButtonActive());
  gdpr->OpenPrivacyOptions();
  EXPECT_TRUE(log_.contains("ShowUmpForExistingUser fail, Other"));
  EXPECT_EQ(fake_->consentFormShows(), 1);
}

TEST_F(AdManagerTest, ANewSceneStartsANewManagerThatAloneHearsTheService) {
  AdManager* first = ready();
  // Uses up the first manager's permission to load, so the set flag on the second one shows that
  // it is kept per manager and does not carry over.
  first->LoadInterstitialAd();
  loadScene("Next", [](eng::Runtime& r) { r.createObject("Ads")->addComponent<AdManager>(); });
  step();
  AdManager* second = runtime().findObjectOfType<AdManager>();
  ASSERT_NE(second, nullptr);
  EXPECT_TRUE(second->_CanLoadInterstitialAd);
  EXPECT_EQ(fake_->initializeCalls(), 2);
  fake_->completeInitialization(eng::ConsentGeography::Other);
  fake_->completeLoad(AdKind::Interstitial);
  // Cleared after the answers are given but before they are delivered. If the first manager's
  // handlers were still registered, the loaded event would be logged twice.
  log_.clear();
  step();
  EXPECT_EQ(log_.count("[FakeAdverts] OnInterstitialAdLoadedEvent event received"), 1);
}

// The desktop backend as the game meets it: interstitials at once, no rewarded adverts.
TEST_F(FrontendTest, OnDesktopInterstitialsAreAlwaysThereAndRewardedAdvertsNever) {
  // Stands on FrontendTest itself, so no fake replaces the service and the log capture has to be
  // made here.
  eng::LogCapture log;
  AdManager* ads = runtime().createObject("Ads")->addComponent<AdManager>();
  // Nobody answers by hand here: two steps are enough for the set-up and the backend's own result.
  step(2);
  EXPECT_TRUE(ads->CanShowInterstitialAd());
  EXPECT_FALSE(ads->ShouldBePrivacyButtonActive());
  ads->DisplayInterstitialAd();
  step();
  EXPECT_TRUE(log.contains("[Adverts] OnInterstitialAdClosedEvent event received"));
  // Another interstitial is ready after the close, without any load request.
  EXPECT_TRUE(ads->CanShowInterstitialAd());
  ads->LoadRewardedAd();
  step();
  EXPECT_TRUE(log.contains("[Adverts] OnRewardAdLoadFailedEvent event received with error: "
                           "rewarded adverts are not available on desktop (code 1)"));
  ads->DisplayRewardedAd();
  EXPECT_TRUE(log.contains("Rewarded ad not ready"));
}

}  // namespace
}  // namespace game
