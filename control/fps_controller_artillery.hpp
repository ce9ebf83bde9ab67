#pragma once
// FpsController_Artillery: the first-person controller of a crewed field gun. Until the field-gun work
// fills it in, it holds the crew it was given, which the hand-back gives to the rebuilt gun, the crew's
// posts and ground, and the members that left it by dying; its own steps and operations do nothing yet.
#include <vector>

#include "battlefield/crew_posts.hpp"
#include "control/fps_controller_tank.hpp"
#include "engine/runtime/layers.hpp"

namespace game {

class SoldierWW1_ArtilleryCrew;

class FpsController_Artillery : public FpsController_Tank {
 public:
  // The crew posts, laid out as on the AI gun (crew_posts).
  std::vector<eng::Ref<eng::Object>> crewPositions = std::vector<eng::Ref<eng::Object>>(crew_posts::kCount);
  eng::LayerMask groundLayer = 0;

  void UpdateBehavior() override {}
  void PlayerMovement(float, float) override {}
  void PlayerRotation(float, float) override {}
  void PlayerFiring() override {}
  void PressThrowGrenade() override {}

  void onCreate() override {}
  void onStart() override {}
  void onLateStep() override {}

  void SetArtillerymen(const std::vector<eng::Ref<SoldierWW1_ArtilleryCrew>>& crew) { crew_ = crew; }
  const std::vector<eng::Ref<SoldierWW1_ArtilleryCrew>>& GetCrewMembers() const { return crew_; }

  // A dying member leaves the crew; the gun keeps a note of each one, in order.
  void UnregisterCrewMember(SoldierWW1_ArtilleryCrew* crewMember);
  const std::vector<eng::Ref<SoldierWW1_ArtilleryCrew>>& unregisteredCrew() const { return unregistered_; }

  static void describe(eng::Binder<FpsController_Artillery>& b);

 private:
  std::vector<eng::Ref<SoldierWW1_ArtilleryCrew>> crew_;
  std::vector<eng::Ref<SoldierWW1_ArtilleryCrew>> unregistered_;
};

}  // namespace game
