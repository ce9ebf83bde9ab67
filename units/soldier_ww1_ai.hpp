#pragma once
// SoldierWW1_AI: the base of every unit the AI drives. It adds the command a unit follows, its target, its
// shooting state and the per-frame AI tick, which runs the kind's steps through their slots outside the
// build phase. A press on the unit (from unit picking) can refund it in the build phase.
#include <memory>

#include "engine/runtime/layers.hpp"
#include "engine/runtime/ref.hpp"
#include "units/soldier_ww1.hpp"

namespace game {

class SandboxHistoryRecord;

class SoldierWW1_AI : public SoldierWW1 {
 public:
  GlobalEnums::Command _ActualCommand = GlobalEnums::Command::HoldPosition;
  GlobalEnums::Command _StartComand = GlobalEnums::Command::HoldPosition;  // given at the first AI tick
  bool _IsStartComand = false;                                             // the start command was given
  float _NearestEnemyDistance = 0;
  eng::Ref<SoldierWW1> _NearestEnemySoldier;
  eng::Ref<SoldierWW1> _TargetEnemy;
  float _EnemyTimer = 0;
  float _EnemyTimeDelay = 0.2f;  // period of the base enemy-distance step
  bool _IsCommandBlocked = false;  // commands other than Died are refused
  bool _IsShooting = false;        // the unit fires in its shooting step
  float _ShootTimer = 0;
  float _ShotDelay = 2;
  eng::Ref<eng::Object> _ShootingTransform;  // muzzle point, origin of the unit's rays
  eng::LayerMask _ShootingLayerMask = 0;
  bool _BeingSandboxEdited = false;  // a sandbox drag is in progress on this unit
  float _RotSpeed = 280;
  std::shared_ptr<SandboxHistoryRecord> _RotateSandboxHistoryRecord;  // undo record of the edit in progress
  bool _CanBeDeleted = false;  // a quick sandbox release deletes the unit

  // --- Virtual operations, in slot order after SoldierWW1's ----------------------------------------------
  // Following a way means moving on: the command becomes Offense at once, without the command transition.
  void SetMyWay(std::shared_ptr<Way> pWay) override;
  virtual void SetStartCommand() = 0;
  virtual void UpdateBehavior() = 0;
  virtual void UpdateShooting() = 0;
  virtual void Shoot() = 0;
  // The player takes the unit over: in the strategy mode, for the player's side only, the unit's body is
  // made with its health and damage at its transform, the view goes first person and the unit goes. A dead
  // unit is not handed over.
  virtual void ChangeIntoSoldier();
  // Every _EnemyTimeDelay seconds: a target inside _Range starts the firing. Never stops it.
  virtual void EnemyDistance();

  // A press on the unit. In the build phase with the delete tool, an own unit is sold back: its price is
  // refunded, a tank's or plane's pad comes back, and the unit goes. In the sandbox the press opens the
  // delete tool's 0.6 s tap window and, with an edit tool chosen, an edit of the unit's pose; the copy tool
  // starts a copy, the move tool picks the unit up at once. In the strategy mode, once the fight has run
  // more than 0.1 s, a living own unit is taken over (see Fade).
  void OnDown();
  // Every frame while the press is held: in the sandbox the rotate tool turns the unit about its own up
  // axis, the up-down tool lifts it.
  virtual void Dragging();
  // The release over the unit: with the delete tool on, a tap inside its window deletes the unit.
  virtual void OnRelease();
  void CanBeDeletedVariableReset() { _CanBeDeleted = false; }

  // Take-over entry points: each starts the scene flow's flash, has the strategy camera follow the unit
  // and hands the unit to first person 1 s later (ChangeIntoSoldier), when its condition holds. The
  // sandbox's start-as-first-person trigger: a living own unit in the strategy mode.
  void SetStartingFpsUnit();
  // The plane hand-over button: a living own unit, in any mode.
  void Fade();

  // The AI tick: outside the build phase, the start command, enemy distance, behaviour and shooting steps,
  // in this order; then, in every mode, a release of the pointer closes a sandbox edit of the unit. A kind
  // that needs its own frame step calls this from it.
  void onFrame() override;

  static void describe(eng::Binder<SoldierWW1_AI>& b);

 private:
  void startTakeOver();
  void sandboxPress();
  // The step that says the unit is gone, with its pose, kind and side, so that undo can make it again.
  void recordRemoval();
  void closeSandboxEdit();
};

}  // namespace game
