#pragma once
// ModeManager: holds the scene's game mode and carries out every switch between modes: the start of the
// fight after the build phase or the sandbox editor, taking over an own unit in first person and handing it
// back. It also creates the units the build phase buys and is the one place that computes the upgrade
// bonuses.
#include <memory>
#include <vector>

#include "core/enums/global_enums.hpp"
#include "engine/math/math.hpp"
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
class SoldierWW1_ArtilleryCrew;
class SoldierWW1_FPS;
class Way;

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
  // Hands the player's unit back to the AI and returns to the strategy view (the Escape key). A player at
  // an emplaced machine gun or in a car gets up or out first; in a car with no free exit nothing happens.
  void EscapeFpsMode();
  // Rebuilds the AI unit of the player's body with the body's health, damage, path and kit, on the player's
  // side, and removes the body. Nothing happens without a body.
  void LeaveFpsMode();

  // The player's body from a unit's first-person template at the unit's transform, with the unit's health,
  // damage and path; it becomes the played body. Infantry bodies stand 2.5 higher. Null without a
  // template.
  SoldierWW1_FPS* CreateFpsCharacter(const SoldierWW1_FPS& rank, int health, int damage,
                                     const eng::Transform& pTransform, std::shared_ptr<Way> pWay);
  // A tank's body stands at the transform; its turret takes the angles and its camera faces along it.
  SoldierWW1_FPS* CreateFpsCharacter(const SoldierWW1_FPS& rank, int health, int damage,
                                     const eng::Transform& pTransform, const eng::Vec3& pTurretLocalEulerAngles,
                                     std::shared_ptr<Way> pWay);
  // A field gun's body stands at the transform and its controller takes the crew.
  SoldierWW1_FPS* CreateFpsCharacter(const SoldierWW1_FPS& rank, int health, int damage,
                                     const eng::Transform& pTransform,
                                     const std::vector<eng::Ref<SoldierWW1_ArtilleryCrew>>& crew,
                                     std::shared_ptr<Way> pWay);
  // A rifleman's body also takes the grenades left and the gas mask.
  SoldierWW1_FPS* CreateFpsCharacter(const SoldierWW1_FPS& rank, int health, int damage,
                                     const eng::Transform& pTransform, int pGrenadeCount, bool _GasMaskEquipped,
                                     std::shared_ptr<Way> pWay);

  // A dead AI unit of the body's type where the player's body died: 5 below pTransform, or a tank at its
  // override transform. Reports within 0.5 s of the last leave nothing more.
  void FPShandsDie(const eng::Transform& pTransform);
  // As above; a dead tank also keeps the turret's angles.
  void FPShandsDie(const eng::Transform& pTransform, const eng::Vec3& TurretEulerAngles);
  // A dead field gun at the body with the crew that served it.
  void FPShandsDie_Artillery(const std::vector<eng::Ref<SoldierWW1_ArtilleryCrew>>& crew);
  // The player's soldier gets up from the emplaced machine gun: the gun and the soldier are back and the
  // gun's controller goes. Nothing happens without that controller in the scene.
  void LeaveMG42machinegun();
  // From a sandbox battle back to the editor by reloading the scene, which opens the auto-save written at
  // the battle start; with ResetsTerrainClone the terrain is cloned afresh.
  void BackToSandboxMode(bool ResetsTerrainClone);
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
  void onFrame() override;

  static void describe(eng::Binder<ModeManager>& b);

 private:
  SoldierWW1* leaveDeadUnit(const eng::Transform& pTransform);
  SoldierWW1_FPS* createBody(const SoldierWW1_FPS& rank, int health, int damage, const eng::Vec3& position,
                             const eng::Quat& rotation, std::shared_ptr<Way> pWay);
};

}  // namespace game
