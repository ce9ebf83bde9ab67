#pragma once
// SoldierWW1_AI: the base of every unit the AI drives. It adds the command a unit follows and its target;
// the per-frame AI steps are declared here and given by each kind.
#include "engine/runtime/ref.hpp"
#include "units/soldier_ww1.hpp"

namespace game {

class SoldierWW1_AI : public SoldierWW1 {
 public:
  GlobalEnums::Command _ActualCommand = GlobalEnums::Command::HoldPosition;
  GlobalEnums::Command _StartComand = GlobalEnums::Command::HoldPosition;  // given at the first AI tick
  bool _IsStartComand = false;                                             // the start command was given
  float _NearestEnemyDistance = 0;
  eng::Ref<SoldierWW1> _NearestEnemySoldier;
  eng::Ref<SoldierWW1> _TargetEnemy;

  // Following a way means moving on: the command becomes Offense at once.
  void SetMyWay(std::shared_ptr<Way> pWay) override;

  virtual void SetStartCommand() = 0;
  virtual void UpdateBehavior() = 0;
  virtual void UpdateShooting() = 0;
  virtual void Shoot() = 0;

  static void describe(eng::Binder<SoldierWW1_AI>& b);
};

}  // namespace game
