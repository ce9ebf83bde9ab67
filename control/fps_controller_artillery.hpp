#pragma once
// FpsController_Artillery: the first-person controller of a crewed field gun. Until the field-gun work
// fills it in, it only holds the crew it was given, which the hand-back gives to the rebuilt gun.
#include <vector>

#include "control/fps_controller_tank.hpp"

namespace game {

class SoldierWW1_ArtilleryCrew;

class FpsController_Artillery : public FpsController_Tank {
 public:
  void SetArtillerymen(const std::vector<eng::Ref<SoldierWW1_ArtilleryCrew>>& crew) { crew_ = crew; }
  const std::vector<eng::Ref<SoldierWW1_ArtilleryCrew>>& GetCrewMembers() const { return crew_; }

  static void describe(eng::Binder<FpsController_Artillery>& b);

 private:
  std::vector<eng::Ref<SoldierWW1_ArtilleryCrew>> crew_;
};

}  // namespace game
