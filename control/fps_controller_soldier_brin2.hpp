#pragma once
// FpsController_Soldier_Brin2: a first-person soldier with a list of hand items (rifle, monocular, drum, ...),
// each a Weapons component on its own object. L takes the next item, which brings its hand animations, range,
// shot effect and sound; the aim button looks through the monocular or beats the drum, by the item in hand.
// Walking, shooting and the late step are the rifleman's.
#include <vector>

#include "control/fps_controller.hpp"

namespace game {

class Weapons;

class FpsController_Soldier_Brin2 : public FpsController {
 public:
  bool _Druming = false;  // the animator in hand has a "druming" parameter
  std::vector<eng::Ref<Weapons>> _Weapons;
  int _ActualWeaponIndex = 0;

  void AimingButtonPressed() override;
  // Takes up the next item in the list, after the last the first; only while loaded.
  void ChangeWeapon();
  // Puts every item away (deactivates its object).
  void ResetAllWeapons();

  // The drum beat while drumming. It has a slot of its own: the walking step empties the walking sound's
  // slot whenever the body stands still, and a drummer beats standing.
  eng::Ref<eng::AudioSource> _DrumAudioSource;

  void onCreate() override;
  void onFrame() override;

  static void describe(eng::Binder<FpsController_Soldier_Brin2>& b);

 private:
  Weapons* inHand() const;
};

}  // namespace game
