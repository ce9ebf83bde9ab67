#pragma once
// GameController: the hub of every scene after the lobby. Components of all subsystems reach the scene's
// managers and the battle-wide lists and flags through the static _I, which points at the hub created
// last (the next scene's hub once a scene is replaced).
//
// Fields are in the order the scene content and the saved scenes know them; "content" ones are set on the
// component in the scene and no code changes them.
#include <vector>

#include "sandbox/proposed_connection.hpp"
#include "engine/runtime/layers.hpp"
#include "engine/runtime/object.hpp"
#include "engine/runtime/ref.hpp"

namespace eng {
template <class T>
class Binder;
class ParticleSystem;
}  // namespace eng

namespace game {

class AdManager;
class AudioManager;
class BuildEnemyFormation;
class BuildingController;
class ButtonConditionalFormating;
class CameraControls;
class CoverPosition;
class Crosshair;
class FactionController;
class FpsCanvasUpdateButtons;
class FpsController;
class InfoController;
class LevelSetup;
class ModeManager;
class MoneyManager;
class PauseController;
class PlanePathTrigger;
class PlayerCoverPointsManager;
class PoleController;
class SandboxController;
class ScenesController;
class StrategyMarker;
class TerrainOptimizations;
class TrenchManager;
class TutorialController;
class VoiceoverManager;

class GameController : public eng::Component {
 public:
  static inline eng::Ref<GameController> _I;

  eng::Ref<game::ModeManager> _ModeManager;
  eng::Ref<FactionController> _Ally;
  eng::Ref<FactionController> _Enemy;
  eng::Ref<game::BuildingController> _BuildingController;
  eng::Ref<game::LevelSetup> _LevelSetup;  // found in the scene at creation
  eng::Ref<game::MoneyManager> _MoneyManager;
  eng::Ref<game::ScenesController> _ScenesController;
  eng::Ref<game::CameraControls> _CameraControls;
  eng::Ref<game::InfoController> _InfoController;
  eng::Ref<game::BuildEnemyFormation> _BuildEnemyFormation;
  eng::Ref<game::PauseController> _PauseController;
  eng::Ref<game::TutorialController> _TutorialController;  // may be absent
  eng::Ref<game::AdManager> _AdManager;                    // found in the scene at creation; may be absent
  std::vector<eng::Ref<game::ButtonConditionalFormating>> _ButtonConditionalFormating;
  eng::Ref<game::SandboxController> _SandboxController;  // set only in sandbox scenes
  int _SelectedUnitButton = 0;                     // 0..5, or 100 for the delete tool
  eng::Ref<eng::ParticleSystem> _BloodParticle;
  eng::Ref<eng::ParticleSystem> _BombParticle;
  eng::Ref<game::AudioManager> _AudioManager;
  eng::Ref<TerrainOptimizations> _TerrainOptimizations;
  eng::Ref<eng::Object> _MultiPlacingMenu;
  float _BuildPressTimer = 0;
  bool _CameraControll = true;
  bool _GameEnded = false;
  std::vector<eng::Ref<CoverPosition>> _CoverPositions;       // the player's side
  std::vector<eng::Ref<CoverPosition>> _CoverPositionsEnemy;  // the opposing side
  eng::Ref<TrenchManager> _TrenchManager;
  float _LevelTime = 0;  // game seconds since the scene started
  bool _YperitIsInLevel = false;
  float _LevelFlyHeight = 60;
  std::vector<eng::Ref<eng::Object>> _ObjectsToLateActivate;
  std::vector<eng::Ref<StrategyMarker>> _StrategyMarkers;
  bool _IsSnowyMap = false;
  eng::LayerMask _FpsAutoShootLayermask = 0;
  eng::Ref<Crosshair> _Crosshair;
  float _GameStartedTimer = 0;  // game seconds spent in the strategy mode
  std::vector<eng::Ref<PoleController>> poles;
  std::vector<ProposedConnection> proposedConnections;
  std::vector<eng::Ref<eng::Object>> _CableInstances;
  bool rebuildScheduled = false;
  eng::Ref<eng::Object> _GroundHitEffect;
  eng::Ref<eng::Object> _GroundHitEffectPlane;
  eng::Ref<eng::Object> _VehicleHitEffect;
  eng::Ref<eng::Object> _WaterHitEffect;
  int _Frame = 0;
  eng::Ref<FpsCanvasUpdateButtons> _FpsCanvasUpdateButtons;
  eng::Ref<FpsController> _ActualFpsInstance;
  eng::Ref<eng::Object> _InteractingMg42;
  eng::Ref<PlayerCoverPointsManager> _PlayerCoverPointsManager;  // may be absent
  bool _BattleStarted = false;
  eng::Ref<VoiceoverManager> _VoiceoverManager;
  eng::Ref<eng::Object> _LoadingText;
  std::vector<eng::Ref<PlanePathTrigger>> _PlanePathTriggers;
  bool _IsOppositeDirectionLevel = false;  // written by the level set-up

  // --- Managers, read-only -----------------------------------------------------------------------------
  game::ModeManager* ModeManager() const;
  FactionController* Ally() const;
  FactionController* Enemy() const;
  game::BuildingController* BuildingController() const;
  game::LevelSetup* LevelSetup() const;
  game::MoneyManager* MoneyManager() const;
  game::ScenesController* ScenesController() const;
  game::CameraControls* CameraControls() const;
  game::InfoController* InfoController() const;
  game::BuildEnemyFormation* BuildEnemyFormation() const;
  game::PauseController* PauseController() const;
  game::TutorialController* TutorialController() const;
  game::AdManager* AdManager() const;
  const std::vector<eng::Ref<game::ButtonConditionalFormating>>& ButtonConditionalFormating() const {
    return _ButtonConditionalFormating;
  }
  game::SandboxController* SandboxController() const;
  game::AudioManager* AudioManager() const;

  // --- Operations --------------------------------------------------------------------------------------
  // Switches on the late objects in order, then builds the pole-and-cable network (0.35 s after start).
  void LateStart();
  // Hides the loading label (2.5 s after start).
  void DeactivateLoadingText();
  void PlayRewardedAd();
  void LoadRewardedAd();
  void RegisterPlanePathTrigger(game::PlanePathTrigger* pPlanePathTrigger);
  void UnregisterPlanePathTrigger(game::PlanePathTrigger* pPlanePathTrigger);
  // Rebuilds the pole-and-cable network from scratch: a spanning tree over every group of poles that can
  // reach each other in hops shorter than 70 m, one cable per hop.
  void BuildCableNetwork();
  // One BuildCableNetwork on the next frame; requests made before it runs join it.
  void RequestRebuild();
  // Every pair of registered poles, in the order of `poles`.
  void ProposeConnections();

  void onCreate() override;
  void onStart() override;
  void onFrame() override;

  static void describe(eng::Binder<GameController>& b);

 private:
  eng::Routine rebuildNextFrame();
};

}  // namespace game
