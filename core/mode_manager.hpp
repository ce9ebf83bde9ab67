#pragma once
// ModeManager: holds the scene's game mode, which AI, artillery, the build phase and the sandbox editor
// read. For now it holds the mode and the sandbox flag with the mode a scene starts in, creates the units
// the build phase buys and computes the upgrade bonuses; the mode switches (battle start, first-person
// hand-over) come with the game modes work.
#include "core/enums/global_enums.hpp"
#include "engine/runtime/object.hpp"
#include "engine/runtime/ref.hpp"

namespace eng {
template <class T>
class Binder;
class Camera;
class Transform;
}  // namespace eng

namespace game {

class BuildSlot;
class Ranks;
class SoldierWW1;

class ModeManager : public eng::Component {
 public:
  eng::Ref<eng::Camera> _RtsCamera;  // the strategy camera
  GlobalEnums::GameMode _GameMode = GlobalEnums::GameMode::Building;
  bool _Sandbox = false;  // this is a sandbox scene

  eng::Camera* GetRtsCamera() const;

  // A build-phase unit of `rank` at the slot (scattered around it on a mass slot), facing along the
  // strategy camera's right, on the player's side with the upgrade bonuses. Returns the unit, or null when
  // the type has no template.
  SoldierWW1* CreateSoldier(const Ranks& rank, const eng::Transform& pTransform, BuildSlot* buildSlot,
                            bool pMassSpawnPoint);
  // Upgrade bonuses from the player's army's levels, whichever army the type belongs to. A type whose rank
  // lies outside the level arrays counts as level 1.
  static int HealthBonusOfUnitLevel(const Ranks& rank);
  static int DamageBonusOfUnitLevel(const Ranks& rank);

  void onStart() override;

  static void describe(eng::Binder<ModeManager>& b);
};

}  // namespace game
