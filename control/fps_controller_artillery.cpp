#include "control/fps_controller_artillery.hpp"

#include <algorithm>

#include "engine/content/binder.hpp"
#include "units/soldier_ww1_artillery_crew.hpp"

namespace game {

void FpsController_Artillery::UnregisterCrewMember(SoldierWW1_ArtilleryCrew* crewMember) {
  const eng::Ref<SoldierWW1_ArtilleryCrew> leaving = crewMember;
  unregistered_.push_back(leaving);
  const auto it = std::find(crew_.begin(), crew_.end(), leaving);
  if (it != crew_.end()) crew_.erase(it);
}

void FpsController_Artillery::describe(eng::Binder<FpsController_Artillery>& b) {
  using F = FpsController_Artillery;
  b.base<FpsController_Tank>().field("crewPositions", &F::crewPositions).field("groundLayer", &F::groundLayer);
}

}  // namespace game
