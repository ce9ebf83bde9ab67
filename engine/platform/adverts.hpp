#pragma once
// AdvertService: the game's advertising mediation service. It is set up once per run (build configuration,
// privacy flags, initialisation), then loads and shows full-screen adverts of two kinds. Whatever it has to
// say comes back as events to its listeners, always on the main thread: implementations post them and the
// service delivers them at the beginning of the next frame (the service is a System of the App's runtime),
// or when deliverEvents() is called.
//
// Two implementations come with the engine:
//  - DesktopAdvertService, the slot's default: no advert network. Interstitials always read as loaded and
//    a show completes at once (opening, opened, closed), so flows that wait for one go on; rewarded adverts
//    never load, so nothing pays a reward for free. Its configuration lies outside the GDPR geography.
//  - FakeAdvertService, for tests: nothing happens unless the test says so.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/math.hpp"
#include "engine/runtime/system.hpp"

namespace eng {

enum class AdKind { Interstitial, Rewarded };
const char* adKindName(AdKind kind);

// Where the user's consent rules come from: the GDPR geography asks for consent through the consent form.
enum class ConsentGeography { Unknown, Gdpr, Other };
const char* consentGeographyName(ConsentGeography geography);  // "Unknown", "GDPR", "Other"

// The colours of the service's privacy pop-up.
struct AdPopupColors {
  Color titleBackground{1, 1, 1, 1};
  Color titleText{0, 0, 0, 1};
  Color contentBackground{1, 1, 1, 1};
  Color contentText{0, 0, 0, 1};
  Color buttonBackground{1, 1, 1, 1};
  Color buttonText{0, 0, 0, 1};
  bool operator==(const AdPopupColors&) const = default;
};

struct AdBuildConfig {
  bool serviceOwnPrivacyDialog = true;  // the service's own user-privacy dialog
  std::optional<AdPopupColors> popupColors;
  bool consentFlow = false;             // the user messaging platform's consent flow
  bool trackingAuthorizationPrompt = false;
};

struct AdPrivacyFlags {
  bool coppa = false;
  bool gdpr = false;
  bool ccpa = false;
  bool operator==(const AdPrivacyFlags&) const = default;
};

// What the service delivers once initialised.
struct AdConfiguration {
  ConsentGeography geography = ConsentGeography::Unknown;
  std::string description;  // a line fit for the log
};

struct AdError {
  int code = 0;
  std::string message;
  std::string text() const;  // "<message> (code <code>)"
};

// The value of one shown advert.
struct AdValue {
  std::string network;
  std::string placement;
  double revenue = 0;
  std::string currency = "USD";
};

// Default handlers do nothing; a listener overrides what it wants to hear.
class AdvertListener {
 public:
  virtual ~AdvertListener() = default;
  virtual void onAppForeground() {}
  // No error: the form was completed.
  virtual void onConsentFormCompleted(const std::optional<AdError>& /*error*/) {}
  // No error: the service is ready; userAge is what the service knows of the user (0 when nothing).
  virtual void onServiceInitialized(const std::optional<AdError>& /*error*/, int /*userAge*/) {}
  // The initialisation result: the configuration, or null and the error.
  virtual void onInitializationResult(const AdConfiguration* /*configuration*/, const AdError& /*error*/) {}
  virtual void onAdLoaded(AdKind) {}
  virtual void onAdLoadFailed(AdKind, const AdError&) {}
  virtual void onAdOpening(AdKind) {}
  virtual void onAdOpened(AdKind) {}
  virtual void onAdOpenFailed(AdKind, const AdError&) {}
  virtual void onAdClosed(AdKind) {}
  virtual void onAdRewardEarned() {}
  // No value: the service could not tell what the advert earned.
  virtual void onAdRevenuePaid(AdKind, const std::optional<AdValue>& /*value*/) {}
};

class AdvertService : public System {
 public:
  ~AdvertService() override = default;

  // The tag the service's own log lines carry, and that its users put before theirs.
  virtual std::string logTag() const = 0;

  virtual void setBuildConfiguration(const AdBuildConfig& config) = 0;
  virtual void setPrivacyFlags(const AdPrivacyFlags& flags) = 0;
  virtual void setUserId(const std::string& id) = 0;
  // Answers with onServiceInitialized and onInitializationResult.
  virtual void initialize() = 0;
  // The delivered configuration; null until the service delivered one.
  virtual const AdConfiguration* configuration() const = 0;
  // Shows the consent form again for a user who answered it before; answers with onConsentFormCompleted.
  virtual void showConsentFormForExistingUser() = 0;
  // A value the consent platform stored on the device ("IABTCF_PurposeConsents"); empty when none.
  virtual std::string storedConsentString(std::string_view key) const = 0;

  virtual void load(AdKind kind) = 0;
  virtual bool isLoaded(AdKind kind) const = 0;
  // An empty placement shows without one.
  virtual void show(AdKind kind, std::string_view placement) = 0;

  // Listeners hear events delivered while they are registered.
  void addListener(AdvertListener* listener);
  void removeListener(AdvertListener* listener);
  bool hasListener(const AdvertListener* listener) const;

  // Delivers the posted events in order (events posted meanwhile wait for the next delivery).
  void deliverEvents();
  size_t pendingEvents() const { return queue_.size(); }
  void onFrameBegin() override { deliverEvents(); }

  // The slot's default: the desktop service.
  static std::unique_ptr<AdvertService> makeNull();

 protected:
  using Event = std::function<void(AdvertListener&)>;
  void post(Event event) { queue_.push_back(std::move(event)); }

 private:
  std::vector<AdvertListener*> listeners_;
  std::vector<Event> queue_;
};

// The current App's advert service (the desktop one unless a driver or test provided another).
AdvertService* advertService();

class DesktopAdvertService : public AdvertService {
 public:
  std::string logTag() const override { return "[Adverts]"; }
  void setBuildConfiguration(const AdBuildConfig& config) override { build_ = config; }
  void setPrivacyFlags(const AdPrivacyFlags& flags) override { flags_ = flags; }
  void setUserId(const std::string& id) override { userId_ = id; }
  void initialize() override;
  const AdConfiguration* configuration() const override { return configured_ ? &configuration_ : nullptr; }
  void showConsentFormForExistingUser() override;
  std::string storedConsentString(std::string_view) const override { return {}; }
  void load(AdKind kind) override;
  bool isLoaded(AdKind kind) const override { return kind == AdKind::Interstitial; }
  void show(AdKind kind, std::string_view placement) override;

  const AdBuildConfig& buildConfiguration() const { return build_; }
  const AdPrivacyFlags& privacyFlags() const { return flags_; }
  const std::string& userId() const { return userId_; }

 private:
  AdBuildConfig build_;
  AdPrivacyFlags flags_;
  std::string userId_;
  AdConfiguration configuration_{ConsentGeography::Other, "desktop: no advert network, outside the GDPR geography"};
  bool configured_ = false;
};

// A service that does only what the test tells it: calls are recorded, and the test makes the service
// answer (each answer is posted like a real one and heard at the next delivery).
class FakeAdvertService : public AdvertService {
 public:
  std::string logTag() const override { return "[FakeAdverts]"; }
  void setBuildConfiguration(const AdBuildConfig& config) override { build_ = config; }
  void setPrivacyFlags(const AdPrivacyFlags& flags) override { flags_ = flags; }
  void setUserId(const std::string& id) override { userId_ = id; }
  void initialize() override { ++initializeCalls_; }
  const AdConfiguration* configuration() const override { return configuration_ ? &*configuration_ : nullptr; }
  void showConsentFormForExistingUser() override { ++consentFormShows_; }
  std::string storedConsentString(std::string_view key) const override;
  void load(AdKind kind) override { ++loads_[int(kind)]; }
  bool isLoaded(AdKind kind) const override { return loaded_[int(kind)]; }
  // Records the show; the advert is no longer loaded. Nothing is posted: the test answers.
  void show(AdKind kind, std::string_view placement) override;

  // --- What the game asked for --------------------------------------------------------------------
  const AdBuildConfig& buildConfiguration() const { return build_; }
  const AdPrivacyFlags& privacyFlags() const { return flags_; }
  const std::string& userId() const { return userId_; }
  int initializeCalls() const { return initializeCalls_; }
  int consentFormShows() const { return consentFormShows_; }
  int loads(AdKind kind) const { return loads_[int(kind)]; }
  int shows(AdKind kind) const { return shows_[int(kind)]; }
  const std::vector<std::string>& placements() const { return placements_; }

  // --- Answers ------------------------------------------------------------------------------------
  // Delivers a configuration (sets it and posts both initialisation events), or fails the initialisation.
  void completeInitialization(ConsentGeography geography, int userAge = 0);
  void failInitialization(const AdError& error);
  void setLoaded(AdKind kind, bool loaded) { loaded_[int(kind)] = loaded; }
  void completeLoad(AdKind kind);  // loaded, and the loaded event
  void failLoad(AdKind kind, const AdError& error);
  void open(AdKind kind);          // opening, then opened
  void failOpen(AdKind kind, const AdError& error);
  void close(AdKind kind);
  void earnReward();
  void payRevenue(AdKind kind, std::optional<AdValue> value);
  void enterForeground();
  void completeConsentForm(std::optional<AdError> error = std::nullopt);
  void setStoredConsentString(std::string key, std::string value) { stored_[std::move(key)] = std::move(value); }

 private:
  AdBuildConfig build_;
  AdPrivacyFlags flags_;
  std::string userId_;
  std::optional<AdConfiguration> configuration_;
  int initializeCalls_ = 0;
  int consentFormShows_ = 0;
  int loads_[2] = {0, 0};
  int shows_[2] = {0, 0};
  bool loaded_[2] = {false, false};
  std::vector<std::string> placements_;
  std::map<std::string, std::string, std::less<>> stored_;
};

}  // namespace eng
