#pragma once
// ModeManager: holds the scene's game mode and carries out every switch between modes: the start of the
// fight after the build phase or the sandbox editor, taking over an own unit in first person and handing it
// back. It also creates the units the build phase buys and is the one place that computes the upgrade
// bonuses.
#include "core/enums/global_enums.hpp"
#include "engine/runtime/object.hpp"
#include "engine/runtime/ref.hpp"

namespace eng {
template <class T>
class Binder;
class Camera;
class TouchJoystick;
class TouchPad;
class Transform;
}  // namespace eng

namespace game {

class BuildArray;
class BuildSlot;
class Ranks;
class SoldierWW1;
class SoldierWW1_FPS;

class ModeManager : public eng::Component {
 public:
  eng::Ref<eng::Camera> _RtsCamera;  // the strategy camera
  eng::Ref<eng::Object> _RtsCanvas;
  eng::Ref<eng::Object> _BuildingCanvas;
  eng::Ref<eng::Object> _FpsCanvas;
  eng::Ref<BuildArray> _BuildArrayCreator;
  GlobalEnums::GameMode _GameMode = GlobalEnums::GameMode::Building;
  GlobalEnums::FactionColor _PlayerFactionColor = GlobalEnums::FactionColor::Red;
  eng::Ref<SoldierWW1_FPS> _PlayingFpsCharacter;  // the player's body, only in the first-person mode
  eng::Ref<eng::TouchJoystick> _VirtualJoystick;
  eng::Ref<eng::TouchPad> _LookTouchPad;
  bool _DeadPlayerInstanced = false;  // a dead unit for the player's body was left within the last 0.5 s
  float _DeadPlayerTimer = 0;
  bool _Sandbox = false;             // this is a sandbox scene
  bool _SandboxGameStarted = false;  // the sandbox battle's units were prepared

  BuildArray* BuildArrayCreator() const;
  SoldierWW1_FPS* PlayingFpsCharacter() const;
  eng::Camera* GetRtsCamera() const;
  void SetFpsCharacter(SoldierWW1_FPS* fpsChar);

  // The fight begins. Before the tutorial has ended a battle scene without own units does not start. The
  // call that leaves the build phase or the editor also clears the build-phase objects, switches to the
  // strategy mode and gives the field guns their crews; a later call only repeats the start-of-fight steps
  // that are safe to repeat.
  void StartBattle();
  void StartBattleFpsMode();
  // From the strategy mode only: the first-person view and overlay take over.
  void ChangeToFps();
  // From the first-person mode only: back to the strategy camera and overlay.
  void ChangeToRts();
  // Lets go of the touch joystick and look pad, unless the battle has ended.
  void ControlAllReset();
  // Once per scene, 0.1 s after a sandbox battle starts.
  void SandboxStartPrepareSoldiers();
  void RegisterSoldiersToSandboxWaypoints();
  void RespawnArtilleryCrews();
  void ActivatePlaneAvoidingTriggers();
  // Iterations per frame the navigation may spend on paths for this many units: 100 up to 20 units, then 9
  // more per unit, at most 1000.
  static int PathBudgetForUnits(int units);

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
