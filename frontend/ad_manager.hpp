#pragma once
// AdManager: the scene's advert component, which the hub finds at creation. Until the advert service is
// wired in, it keeps the requests it was given, in order, so callers can be checked.
#include <string>
#include <vector>

#include "engine/content/binder.hpp"
#include "engine/runtime/object.hpp"

namespace game {

class AdManager : public eng::Component {
 public:
  void LoadInterstitialAd();
  void DisplayInterstitialAd();
  void LoadRewardedAd();
  void DisplayRewardedAd();

  // The operations asked for so far, by name.
  const std::vector<std::string>& requests() const { return requests_; }

  static void describe(eng::Binder<AdManager>& b);

 private:
  std::vector<std::string> requests_;
};

}  // namespace game
