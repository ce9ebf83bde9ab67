/*
 * Queues advert events and hands them to listeners later, so no listener is called from inside a
 * load or show request. The base service owns the queue and the listener list, and deliverEvents
 * drains one into the other. The desktop service posts its answers as soon as it is asked. The
 * fake one only records requests, and its answer methods post the events when a test calls them.
 */
#include "engine/platform/adverts.hpp"

#include <algorithm>

#include "engine/app/app.hpp"

namespace eng {

const char* adKindName(AdKind kind) { return kind == AdKind::Interstitial ? "Interstitial" : "Rewarded"; }

const char* consentGeographyName(ConsentGeography geography) {
  switch (geography) {
    case ConsentGeography::Gdpr:
      return "GDPR";
    case ConsentGeography::Other:
      return "Other";
    case ConsentGeography::Unknown:
      // Leaves the switch for the shared return, which also covers values outside the enumeration.
      break;
  }
  return "Unknown";
}

std::string AdError::text() const { return message + " (code " + std::to_string(code) + ")"; }

// --- Service ---------------------------------------------------------------------------------------------

void AdvertService::addListener(AdvertListener* listener) {
  // Null and repeated registrations are ignored, so a listener hears each event once.
  if (listener && !hasListener(listener)) listeners_.push_back(listener);
}

void AdvertService::removeListener(AdvertListener* listener) {
  listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), listener), listeners_.end());
}

bool AdvertService::hasListener(const AdvertListener* listener) const {
  return std::find(listeners_.begin(), listeners_.end(), listener) != listeners_.end();
}

void AdvertService::deliverEvents() {
  std::vector<Event> events;
  // Emptying the queue first means a handler that posts cannot disturb this loop; its event lands
  // in queue_ for the next delivery.
  events.swap(queue_);
  for (const Event& event : events) {
    // A handler may add or remove listeners: those removed meanwhile hear nothing more.
    const std::vector<AdvertListener*> listeners = listeners_;
    // The copy is renewed for each event, so a listener added by a handler misses the current
    // event but hears the next one in the same batch.
    for (AdvertListener* l : listeners)
      if (hasListener(l)) event(*l);
  }
}

std::unique_ptr<AdvertService> AdvertService::makeNull() { return std::make_unique<DesktopAdvertService>(); }

AdvertService* advertService() { return service<AdvertService>(); }

// --- Desktop ---------------------------------------------------------------------------------------------

void DesktopAdvertService::initialize() {
  // Set before the events go out, so configuration() is already non-null while they wait.
  configured_ = true;
  post([](AdvertListener& l) { l.onServiceInitialized(std::nullopt, 0); });
  post([this](AdvertListener& l) { l.onInitializationResult(configuration(), AdError{}); });
}

void DesktopAdvertService::showConsentFormForExistingUser() {
  post([](AdvertListener& l) { l.onConsentFormCompleted(AdError{1, "there is no consent form on desktop"}); });
}

// Keeps no load state: isLoaded answers by kind alone, whether or not load was called.
void DesktopAdvertService::load(AdKind kind) {
  if (kind == AdKind::Interstitial) {
    post([](AdvertListener& l) { l.onAdLoaded(AdKind::Interstitial); });
  } else {
    post([](AdvertListener& l) {
      l.onAdLoadFailed(AdKind::Rewarded, AdError{1, "rewarded adverts are not available on desktop"});
    });
  }
}

// The three events are posted in the order a real show would produce them, and the placement is
// ignored. The interstitial still reads as loaded afterwards.
void DesktopAdvertService::show(AdKind kind, std::string_view) {
  if (kind == AdKind::Interstitial) {
    post([](AdvertListener& l) { l.onAdOpening(AdKind::Interstitial); });
    post([](AdvertListener& l) { l.onAdOpened(AdKind::Interstitial); });
    post([](AdvertListener& l) { l.onAdClosed(AdKind::Interstitial); });
  } else {
    post([](AdvertListener& l) { l.onAdOpenFailed(AdKind::Rewarded, AdError{2, "no rewarded advert is loaded"}); });
  }
}

// --- Fake ------------------------------------------------------------------------------------------------

std::string FakeAdvertService::storedConsentString(std::string_view key) const {
  // The map's transparent comparator lets a string_view be looked up without building a string. A
  // missing key and a stored empty value read the same.
  auto it = stored_.find(key);
  return it == stored_.end() ? std::string() : it->second;
}

void FakeAdvertService::show(AdKind kind, std::string_view placement) {
  // The enumerator's value indexes two-element arrays, so a new AdKind needs them enlarged.
  ++shows_[int(kind)];
  // Both kinds share this list in call order, and empty placements are recorded too.
  placements_.emplace_back(placement);
  loaded_[int(kind)] = false;
}

void FakeAdvertService::completeInitialization(ConsentGeography geography, int userAge) {
  configuration_ = AdConfiguration{geography, std::string("fake configuration, ") + consentGeographyName(geography)};
  post([userAge](AdvertListener& l) { l.onServiceInitialized(std::nullopt, userAge); });
  // Reads configuration() at delivery, not now, so listeners get whatever is set by then.
  post([this](AdvertListener& l) { l.onInitializationResult(configuration(), AdError{}); });
}

void FakeAdvertService::failInitialization(const AdError& error) {
  // Drops any earlier configuration at once, before the failure is heard.
  configuration_.reset();
  // The error is captured by value because the caller's object may be gone by the time of
  // delivery.
  post([error](AdvertListener& l) { l.onServiceInitialized(error, 0); });
  post([error](AdvertListener& l) { l.onInitializationResult(nullptr, error); });
}

void FakeAdvertService::completeLoad(AdKind kind) {
  // isLoaded changes immediately, while the event waits for the next delivery.
  loaded_[int(kind)] = true;
  post([kind](AdvertListener& l) { l.onAdLoaded(kind); });
}

void FakeAdvertService::failLoad(AdKind kind, const AdError& error) {
  loaded_[int(kind)] = false;
  post([kind, error](AdvertListener& l) { l.onAdLoadFailed(kind, error); });
}

void FakeAdvertService::open(AdKind kind) {
  post([kind](AdvertListener& l) { l.onAdOpening(kind); });
  post([kind](AdvertListener& l) { l.onAdOpened(kind); });
}

// Leaves the loaded flag alone; show has already cleared it.
void FakeAdvertService::failOpen(AdKind kind, const AdError& error) {
  post([kind, error](AdvertListener& l) { l.onAdOpenFailed(kind, error); });
}

void FakeAdvertService::close(AdKind kind) {
  post([kind](AdvertListener& l) { l.onAdClosed(kind); });
}

// Independent of close, so a test chooses whether the reward comes before or after the advert
// closes.
void FakeAdvertService::earnReward() {
  post([](AdvertListener& l) { l.onAdRewardEarned(); });
}

void FakeAdvertService::payRevenue(AdKind kind, std::optional<AdValue> value) {
  post([kind, value](AdvertListener& l) { l.onAdRevenuePaid(kind, value); });
}

void FakeAdvertService::enterForeground() {
  post([](AdvertListener& l) { l.onAppForeground(); });
}

void FakeAdvertService::completeConsentForm(std::optional<AdError> error) {
  post([error](AdvertListener& l) { l.onConsentFormCompleted(error); });
}

}  // namespace eng
