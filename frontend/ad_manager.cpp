/*
 * Connects the game to the engine's advert service: sets it up at start, listens to its events,
 * and offers guarded load and show operations for interstitial and rewarded adverts. Nothing can
 * be loaded or shown through the guarded operations until a configuration arrives and the handler
 * flags are set. After that a flag per kind limits loading: a load request clears it, and showing
 * an advert sets it again. Rewarded adverts also reopen it on failure, closing or reward, and pay
 * out gold that is saved at once.
 */
#include "frontend/ad_manager.hpp"

#include <cstdio>

#include "core/save_game.hpp"
#include "core/saved_values.hpp"
#include "engine/base/log.hpp"
#include "engine/platform/device.hpp"

namespace game {

// Colours are red, green, blue and alpha as fractions of 1, so a byte value is divided by 255: 235
// / 255 gives 0.92156863.
eng::AdPopupColors AdManager::popupColors() {
  eng::AdPopupColors c;
  c.titleBackground = {1, 1, 1, 1};
  c.titleText = {0, 0, 0, 1};
  c.contentBackground = {1, 1, 1, 1};
  c.contentText = {0, 0, 0, 1};
  c.buttonBackground = {1, 0.92156863f, 0.015686275f, 1};  // 255, 235, 4
  c.buttonText = {1, 1, 1, 1};
  return c;
}

// Returns the service taken at start while it is still the engine's current one, otherwise null.
// The old pointer is compared but not dereferenced, so a replaced service is not touched. Callers
// fetch it afresh in each method and must handle null.
eng::AdvertService* AdManager::service() const {
  // A test or driver may replace the service; the old one is gone then.
  return service_ && service_ == eng::advertService() ? service_ : nullptr;
}

void AdManager::onStart() {
  service_ = eng::advertService();
  eng::AdvertService* ads = service();
  if (!ads) return;
  // Registered before initialize(), so a result delivered during that call still reaches this
  // object.
  ads->addListener(this);

  eng::AdBuildConfig config;
  config.serviceOwnPrivacyDialog = false;
  config.popupColors = popupColors();
  config.consentFlow = true;
  config.trackingAuthorizationPrompt = true;
  // The configuration and the privacy flags below are handed over before initialize(), so start-up
  // runs with them in place.
  ads->setBuildConfiguration(config);

  ads->setPrivacyFlags(eng::AdPrivacyFlags{/*coppa*/ false, /*gdpr*/ true, /*ccpa*/ false});
  ads->initialize();
}

void AdManager::onDestroy() {
  // A service that has been replaced is skipped here, because its listener list may no longer
  // exist. Clearing the pointer makes later calls to service() return null.
  if (eng::AdvertService* ads = service()) ads->removeListener(this);
  service_ = nullptr;
}

// --- Logging --------------------------------------------------------------------------------------------

void AdManager::logEvent(const char* name) const {
  const eng::AdvertService* ads = service();
  // The tag and its space are left out when there is no current service; the event is still
  // logged.
  eng::log::info((ads ? ads->logTag() + " " : std::string()) + name + " event received");
}

void AdManager::logEvent(const char* name, const eng::AdError& error) const {
  const eng::AdvertService* ads = service();
  eng::log::info((ads ? ads->logTag() + " " : std::string()) + name + " event received with error: " + error.text());
}

// Logs a revenue event with its network, placement, amount and currency when a value came with it,
// and says so when none did.
void AdManager::logRevenue(const char* name, const std::optional<eng::AdValue>& value) const {
  const eng::AdvertService* ads = service();
  std::string line = (ads ? ads->logTag() + " " : std::string()) + name + " event received";
  if (value) {
    char revenue[64];
    // Fixed at six decimals so that small amounts stay visible: 0.00125 is written as 0.001250.
    // The size argument keeps the text within the buffer.
    std::snprintf(revenue, sizeof revenue, "%.6f", value->revenue);
    line += ", ad value: " + value->network + " " + value->placement + ", revenue: " + revenue + " " + value->currency;
  } else {
    line += ", ad value is missing";
  }
  eng::log::info(line);
}

// --- Public operations ----------------------------------------------------------------------------------

void AdManager::LoadInterstitialAd() {
  eng::AdvertService* ads = service();
  // Without a service or handlers the request is dropped and the flag keeps its value, so a later
  // call can still load.
  if (!_CanLoadInterstitialAd || !ads || !interstitialHandlers_) return;
  // Cleared even if an advert is already loaded. Further calls then do nothing until
  // DisplayInterstitialAd() shows one and sets the flag again.
  _CanLoadInterstitialAd = false;
  if (!ads->isLoaded(eng::AdKind::Interstitial)) LoadInterstitialAdV2();
}

void AdManager::DisplayInterstitialAd() {
  eng::AdvertService* ads = service();
  if (!ads || !interstitialHandlers_) return;
  if (ads->isLoaded(eng::AdKind::Interstitial)) {
    ShowInterstitialAdsV2("");
    // Allows the next load but doesn't start it: the caller has to ask through
    // LoadInterstitialAd(). When no advert is ready the flag is left as it was.
    _CanLoadInterstitialAd = true;
  } else {
    eng::log::info("Intersititial ad not ready!!");
  }
}

// Tests the same conditions as DisplayInterstitialAd(), so true means a display call made now
// would reach the service's show().
bool AdManager::CanShowInterstitialAd() const {
  const eng::AdvertService* ads = service();
  return ads && interstitialHandlers_ && ads->isLoaded(eng::AdKind::Interstitial);
}

void AdManager::LoadRewardedAd() {
  eng::AdvertService* ads = service();
  if (!_CanLoadRewardedAd || !ads || !rewardedHandlers_) return;
  // Closes the gate while a load is under way. It opens again when the load or the opening fails,
  // when the advert closes or pays its reward, or after a display.
  _CanLoadRewardedAd = false;
  if (!ads->isLoaded(eng::AdKind::Rewarded)) LoadRewardAdV2();
}

void AdManager::DisplayRewardedAd() {
  eng::AdvertService* ads = service();
  if (!ads || !rewardedHandlers_) return;
  if (ads->isLoaded(eng::AdKind::Rewarded)) {
    ShowRewardedAdsV2("");
    // Must be true before the scheduled call runs, or LoadRewardedAd() would return without
    // loading. Interstitials have no such automatic reload.
    _CanLoadRewardedAd = true;
    // The delayed call goes through the usual guards, so it does nothing if the service has gone
    // by then.
    schedule("LoadRewardedAd", &AdManager::LoadRewardedAd, kRewardedReloadDelay);
  } else {
    eng::log::info("Rewarded ad not ready");
  }
}

bool AdManager::ShouldBePrivacyButtonActive() const {
  const eng::AdvertService* ads = service();
  const eng::AdConfiguration* config = ads ? ads->configuration() : nullptr;
  // Without a service or a configuration the answer is false, so the button stays hidden until the
  // region is known to be under GDPR.
  return config && config->geography == eng::ConsentGeography::Gdpr;
}

void AdManager::OpenPrivacyOptions() { ShowUmpForExistingUser(); }

// --- Own operations -------------------------------------------------------------------------------------

void AdManager::ShowUmpForExistingUser() {
  // Shows the consent form again for users in the GDPR region, and otherwise logs the region as
  // the reason for refusing. With no configuration it returns silently.
  eng::AdvertService* ads = service();
  const eng::AdConfiguration* config = ads ? ads->configuration() : nullptr;
  if (!config) return;
  eng::log::info("ShowUmpForExistingUser, purposeConsents " + ads->storedConsentString(kPurposeConsentsKey));
  if (config->geography == eng::ConsentGeography::Gdpr)
    ads->showConsentFormForExistingUser();
  else
    eng::log::info(std::string("ShowUmpForExistingUser fail, ") + eng::consentGeographyName(config->geography));
}

void AdManager::InitializeInterstitialAds() { InitializeInterstitialAdsV2(); }
void AdManager::InitializeRewardedAds() { InitializeRewardedAdsV2(); }
// This flag is what opens the interstitial operations and lets interstitial events through;
// setting it again has no further effect.
void AdManager::InitializeInterstitialAdsV2() { interstitialHandlers_ = true; }
void AdManager::InitializeRewardedAdsV2() { rewardedHandlers_ = true; }

// Loads without looking at the handler or load flags, which LoadInterstitialAd() checks first. A
// direct call therefore bypasses the limit on repeated loads.
void AdManager::LoadInterstitialAdV2() {
  if (eng::AdvertService* ads = service()) ads->load(eng::AdKind::Interstitial);
}

void AdManager::LoadRewardAdV2() {
  if (eng::AdvertService* ads = service()) ads->load(eng::AdKind::Rewarded);
}

// Passes the placement on without checking that an advert is loaded; DisplayInterstitialAd() makes
// that check before calling.
void AdManager::ShowInterstitialAdsV2(const std::string& adPlacement) {
  if (eng::AdvertService* ads = service()) ads->show(eng::AdKind::Interstitial, adPlacement);
}

void AdManager::ShowRewardedAdsV2(const std::string& adPlacement) {
  if (eng::AdvertService* ads = service()) ads->show(eng::AdKind::Rewarded, adPlacement);
}

// --- General events -------------------------------------------------------------------------------------

void AdManager::onAppForeground() { eng::log::info("The game has entered the foreground"); }

void AdManager::onConsentFormCompleted(const std::optional<eng::AdError>& error) {
  if (error)
    eng::log::info("Consent form completed with error: " + error->text());
  else
    eng::log::info("Consent form completed");
  // The stored consent string is logged after a failure as well, since it shows which choices are
  // in force.
  if (const eng::AdvertService* ads = service())
    eng::log::info(std::string(kPurposeConsentsKey) + ": " + ads->storedConsentString(kPurposeConsentsKey));
}

// Only logs. Success here doesn't open the advert operations; that waits for
// onInitializationResult() to bring a configuration.
void AdManager::onServiceInitialized(const std::optional<eng::AdError>& error, int userAge) {
  if (error)
    eng::log::info("Advert service initialisation failed: " + error->text());
  else
    eng::log::info("Advert service initialised, user age " + std::to_string(userAge));
}

void AdManager::onInitializationResult(const eng::AdConfiguration* configuration, const eng::AdError& error) {
  // The configuration decides success: the error is read just when it is null. Returning here
  // leaves the handler flags untouched, so after a failed first start the guarded operations stay
  // closed.
  if (!configuration) {
    eng::log::error("Advert service delivered no configuration: " + error.text());
    return;
  }
  eng::log::info("Advert service configuration: " + configuration->description);
  // The user id is set before the handlers are switched on, so guarded loads that follow are made
  // with it in place.
  if (eng::AdvertService* ads = service()) ads->setUserId(eng::deviceUniqueIdentifier());
  InitializeInterstitialAds();
  InitializeRewardedAds();
}

// --- Advert events --------------------------------------------------------------------------------------

void AdManager::onAdLoaded(eng::AdKind kind) {
  // Events for a kind whose handlers are off are dropped. This and the similar callbacks below
  // then split by kind, with everything but an interstitial going to the rewarded handler.
  if (!hasAdHandlers(kind)) return;
  kind == eng::AdKind::Interstitial ? OnInterstitialAdLoadedEvent() : OnRewardAdLoadedEvent();
}
void AdManager::onAdLoadFailed(eng::AdKind kind, const eng::AdError& error) {
  if (!hasAdHandlers(kind)) return;
  kind == eng::AdKind::Interstitial ? OnInterstitialAdLoadFailedEvent(error) : OnRewardAdLoadFailedEvent(error);
}
void AdManager::onAdOpening(eng::AdKind kind) {
  if (!hasAdHandlers(kind)) return;
  kind == eng::AdKind::Interstitial ? OnInterstitialAdOpeningEvent() : OnRewardAdOpeningEvent();
}
void AdManager::onAdOpened(eng::AdKind kind) {
  if (!hasAdHandlers(kind)) return;
  kind == eng::AdKind::Interstitial ? OnInterstitialAdOpenedEvent() : OnRewardAdOpenedEvent();
}
void AdManager::onAdOpenFailed(eng::AdKind kind, const eng::AdError& error) {
  if (!hasAdHandlers(kind)) return;
  kind == eng::AdKind::Interstitial ? OnInterstitialAdOpenFailedEvent(error) : OnRewardAdOpenFailedEvent(error);
}
void AdManager::onAdClosed(eng::AdKind kind) {
  if (!hasAdHandlers(kind)) return;
  kind == eng::AdKind::Interstitial ? OnInterstitialAdClosedEvent() : OnRewardAdClosedEvent();
}
void AdManager::onAdRewardEarned() {
  // The reward event carries no kind, so the rewarded flag is tested directly.
  if (rewardedHandlers_) OnRewardAdEarnedEvent();
}
void AdManager::onAdRevenuePaid(eng::AdKind kind, const std::optional<eng::AdValue>& value) {
  if (!hasAdHandlers(kind)) return;
  kind == eng::AdKind::Interstitial ? OnInterstitialAdPayRevenueEvent(value) : OnRewardAdPayRevenueEvent(value);
}

void AdManager::OnInterstitialAdLoadedEvent() { logEvent("OnInterstitialAdLoadedEvent"); }
void AdManager::OnInterstitialAdLoadFailedEvent(const eng::AdError& error) {
  // No new load is allowed here: the next one waits for a display.
  logEvent("OnInterstitialAdLoadFailedEvent", error);
}
void AdManager::OnInterstitialAdOpeningEvent() { logEvent("OnInterstitialAdOpeningEvent"); }
void AdManager::OnInterstitialAdOpenedEvent() { logEvent("OnInterstitialAdOpenedEvent"); }
void AdManager::OnInterstitialAdOpenFailedEvent(const eng::AdError& error) {
  logEvent("OnInterstitialAdOpenFailedEvent", error);
}
void AdManager::OnInterstitialAdClosedEvent() { logEvent("OnInterstitialAdClosedEvent"); }
void AdManager::OnInterstitialAdPayRevenueEvent(const std::optional<eng::AdValue>& value) {
  logRevenue("OnInterstitialAdPayRevenueEvent", value);
}

void AdManager::OnRewardAdLoadedEvent() { logEvent("OnRewardAdLoadedEvent"); }
// Reopens the gate but schedules no retry, so another attempt needs a new LoadRewardedAd() call. A
// failed interstitial load leaves its gate closed instead.
void AdManager::OnRewardAdLoadFailedEvent(const eng::AdError& error) {
  logEvent("OnRewardAdLoadFailedEvent", error);
  _CanLoadRewardedAd = true;
}
void AdManager::OnRewardAdOpeningEvent() { logEvent("OnRewardAdOpeningEvent"); }
void AdManager::OnRewardAdOpenedEvent() { logEvent("OnRewardAdOpenedEvent"); }
// An advert that couldn't open earns nothing; the gate is set open so that a replacement may be
// loaded.
void AdManager::OnRewardAdOpenFailedEvent(const eng::AdError& error) {
  logEvent("OnRewardAdOpenFailedEvent", error);
  _CanLoadRewardedAd = true;
}
// Closing alone pays nothing. The gold comes from the reward event, so the two may arrive in
// either order.
void AdManager::OnRewardAdClosedEvent() {
  logEvent("OnRewardAdClosedEvent");
  _CanLoadRewardedAd = true;
}
// Adds the gold and saves straight away, so the reward isn't lost if the game stops before its
// next save. Each call pays again; there is no check for a repeated event.
void AdManager::OnRewardAdEarnedEvent() {
  logEvent("OnRewardAdEarnedEvent");
  _CanLoadRewardedAd = true;
  SavedValues::_Gold += kRewardGold;
  SaveGame::Save();
}
void AdManager::OnRewardAdPayRevenueEvent(const std::optional<eng::AdValue>& value) {
  logRevenue("OnRewardAdPayRevenueEvent", value);
}

// Publishes the load flags as fields and the operations as methods that content can bind to by
// name. The strings are what content refers to, so renaming one breaks existing bindings even if
// the C++ still builds.
void AdManager::describe(eng::Binder<AdManager>& b) {
  b.base<eng::Component>()
      .field("_CanLoadInterstitialAd", &AdManager::_CanLoadInterstitialAd)
      .field("_CanLoadRewardedAd", &AdManager::_CanLoadRewardedAd)
      .method("LoadInterstitialAd", &AdManager::LoadInterstitialAd)
      .method("DisplayInterstitialAd", &AdManager::DisplayInterstitialAd)
      .method("LoadRewardedAd", &AdManager::LoadRewardedAd)
      .method("DisplayRewardedAd", &AdManager::DisplayRewardedAd)
      .method("OpenPrivacyOptions", &AdManager::OpenPrivacyOptions)
      .method("ShowUmpForExistingUser", &AdManager::ShowUmpForExistingUser)
      .method("InitializeInterstitialAds", &AdManager::InitializeInterstitialAds)
      .method("InitializeRewardedAds", &AdManager::InitializeRewardedAds)
      .method("LoadInterstitialAdV2", &AdManager::LoadInterstitialAdV2)
      .method("LoadRewardAdV2", &AdManager::LoadRewardAdV2)
      .method("ShowInterstitialAdsV2", &AdManager::ShowInterstitialAdsV2)
      .method("ShowRewardedAdsV2", &AdManager::ShowRewardedAdsV2);
}

}  // namespace game
