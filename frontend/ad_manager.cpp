#include "frontend/ad_manager.hpp"

namespace game {

void AdManager::LoadInterstitialAd() { requests_.push_back("LoadInterstitialAd"); }
void AdManager::DisplayInterstitialAd() { requests_.push_back("DisplayInterstitialAd"); }
void AdManager::LoadRewardedAd() { requests_.push_back("LoadRewardedAd"); }
void AdManager::DisplayRewardedAd() { requests_.push_back("DisplayRewardedAd"); }

void AdManager::describe(eng::Binder<AdManager>& b) {
  b.base<eng::Component>()
      .method("LoadInterstitialAd", &AdManager::LoadInterstitialAd)
      .method("DisplayInterstitialAd", &AdManager::DisplayInterstitialAd)
      .method("LoadRewardedAd", &AdManager::LoadRewardedAd)
      .method("DisplayRewardedAd", &AdManager::DisplayRewardedAd);
}

}  // namespace game
