#pragma once
// FpsCanvasUpdateButtons: the first-person controls overlay, a scene singleton in _I (set at start). Declared
// for the hub and the first-person controllers; the controls overlay work fills it in. Until then each call
// is noted, so that the controllers' use of it can be seen.
#include <vector>

#include "engine/runtime/object.hpp"
#include "engine/runtime/ref.hpp"

namespace eng {
template <class T>
class Binder;
}

namespace game {

class FpsCanvasUpdateButtons : public eng::Component {
 public:
  static inline eng::Ref<FpsCanvasUpdateButtons> _I;

  bool _IsSovietAtTheMoment = false;  // the controlled unit is a Soviet soldier (its grenade icon)

  void onStart() override { _I = this; }

  // Puts the first-person buttons back in their default places.
  void ActivateDefaultLayout() { ++defaultLayouts_; }
  // Shows or hides the crouch button (planes, tanks and field guns have none).
  void ActivateCrouchButton(bool pActivate) { crouchButtonCalls_.push_back(pActivate); }
  // Shows or hides the interact button.
  void ActivateInteractButton(bool pActivate) { interactButtonCalls_.push_back(pActivate); }
  // Shows the grenade icon of the player's side.
  void UpdateGrenadeIcons() { ++grenadeIconUpdates_; }
  // Flashes the hit marker, and the headshot marker on top of it.
  void FpsEnemyHit() { ++enemyHits_; }
  void FpsHeadshotHit() { ++headshotHits_; }

  int defaultLayouts() const { return defaultLayouts_; }
  const std::vector<bool>& crouchButtonCalls() const { return crouchButtonCalls_; }
  const std::vector<bool>& interactButtonCalls() const { return interactButtonCalls_; }
  int grenadeIconUpdates() const { return grenadeIconUpdates_; }
  int enemyHits() const { return enemyHits_; }
  int headshotHits() const { return headshotHits_; }

  static void describe(eng::Binder<FpsCanvasUpdateButtons>& b);

 private:
  int defaultLayouts_ = 0;
  std::vector<bool> crouchButtonCalls_;
  std::vector<bool> interactButtonCalls_;
  int grenadeIconUpdates_ = 0;
  int enemyHits_ = 0;
  int headshotHits_ = 0;
};

}  // namespace game
