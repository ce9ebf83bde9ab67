#pragma once
// AdManager: the scene's link to the advert service (engine/platform/adverts.hpp), reached through the
// hub's _AdManager. At its first step it sets up the privacy and consent flow and initialises the service;
// once the service delivers its configuration, the interstitial and rewarded handlers are registered and
// the four operations below work. A completed rewarded advert pays 500 gold, saved at once.
//
// Per advert kind a load is either allowed or requested: a load request moves to requested, a display
// (and, for rewarded adverts, a failure, a close or a reward) allows the next one. The service, and the
// adverts it has loaded, outlive the scene; a new AdManager starts with both loads allowed.
#include <optional>
#include <string>

#include "engine/content/binder.hpp"
#include "engine/platform/adverts.hpp"
#include "engine/runtime/object.hpp"

namespace game {

class AdManager : public eng::Component, private eng::AdvertListener {
 public:
  static constexpr int kRewardGold = 500;
  static constexpr float kRewardedReloadDelay = 0.5f;
  static constexpr const char* kPurposeConsentsKey = "IABTCF_PurposeConsents";

  bool _CanLoadInterstitialAd = true;
  bool _CanLoadRewardedAd = true;

  // --- Used by the rest of the game ---------------------------------------------------------------------
  void LoadInterstitialAd();
  void DisplayInterstitialAd();
  bool CanShowInterstitialAd() const;
  void LoadRewardedAd();
  void DisplayRewardedAd();
  // The configuration places the user in the GDPR consent geography.
  bool ShouldBePrivacyButtonActive() const;
  void OpenPrivacyOptions();

  // --- Own operations and content bindings ----------------------------------------------------------------
  void ShowUmpForExistingUser();
  void InitializeInterstitialAds();
  void InitializeRewardedAds();
  void InitializeInterstitialAdsV2();
  void InitializeRewardedAdsV2();
  void LoadInterstitialAdV2();
  void LoadRewardAdV2();
  void ShowInterstitialAdsV2(const std::string& adPlacement);
  void ShowRewardedAdsV2(const std::string& adPlacement);

  // --- Event handlers ------------------------------------------------------------------------------------
  void OnInterstitialAdLoadedEvent();
  void OnInterstitialAdLoadFailedEvent(const eng::AdError& error);
  void OnInterstitialAdOpeningEvent();
  void OnInterstitialAdOpenedEvent();
  void OnInterstitialAdOpenFailedEvent(const eng::AdError& error);
  void OnInterstitialAdClosedEvent();
  void OnInterstitialAdPayRevenueEvent(const std::optional<eng::AdValue>& value);
  void OnRewardAdLoadedEvent();
  void OnRewardAdLoadFailedEvent(const eng::AdError& error);
  void OnRewardAdOpeningEvent();
  void OnRewardAdOpenedEvent();
  void OnRewardAdOpenFailedEvent(const eng::AdError& error);
  void OnRewardAdClosedEvent();
  void OnRewardAdEarnedEvent();
  void OnRewardAdPayRevenueEvent(const std::optional<eng::AdValue>& value);

  // The handlers of that kind are registered (the service delivered its configuration to this manager).
  bool hasAdHandlers(eng::AdKind kind) const {
    return kind == eng::AdKind::Interstitial ? interstitialHandlers_ : rewardedHandlers_;
  }

  // The privacy pop-up's colours: white and black, with a yellow button.
  static eng::AdPopupColors popupColors();

  void onStart() override;
  void onDestroy() override;

  static void describe(eng::Binder<AdManager>& b);

 private:
  // The service while it is the one this manager registered with.
  eng::AdvertService* service() const;
  void logEvent(const char* name) const;
  void logEvent(const char* name, const eng::AdError& error) const;
  void logRevenue(const char* name, const std::optional<eng::AdValue>& value) const;

  void onAppForeground() override;
  void onConsentFormCompleted(const std::optional<eng::AdError>& error) override;
  void onServiceInitialized(const std::optional<eng::AdError>& error, int userAge) override;
  void onInitializationResult(const eng::AdConfiguration* configuration, const eng::AdError& error) override;
  void onAdLoaded(eng::AdKind kind) override;
  void onAdLoadFailed(eng::AdKind kind, const eng::AdError& error) override;
  void onAdOpening(eng::AdKind kind) override;
  void onAdOpened(eng::AdKind kind) override;
  void onAdOpenFailed(eng::AdKind kind, const eng::AdError& error) override;
  void onAdClosed(eng::AdKind kind) override;
  void onAdRewardEarned() override;
  void onAdRevenuePaid(eng::AdKind kind, const std::optional<eng::AdValue>& value) override;

  eng::AdvertService* service_ = nullptr;
  bool interstitialHandlers_ = false;
  bool rewardedHandlers_ = false;
};

}  // namespace game
