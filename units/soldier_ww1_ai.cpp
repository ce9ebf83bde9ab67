#include "units/soldier_ww1_ai.hpp"

#include "engine/content/binder.hpp"

namespace game {

void SoldierWW1_AI::SetMyWay(std::shared_ptr<Way> pWay) {
  SoldierWW1::SetMyWay(std::move(pWay));
  _ActualCommand = GlobalEnums::Command::Offense;
}

void SoldierWW1_AI::describe(eng::Binder<SoldierWW1_AI>& b) {
  using S = SoldierWW1_AI;
  b.base<SoldierWW1>()
      .field("_ActualCommand", &S::_ActualCommand)
      .field("_StartComand", &S::_StartComand)
      .field("_IsStartComand", &S::_IsStartComand)
      .field("_NearestEnemyDistance", &S::_NearestEnemyDistance)
      .field("_NearestEnemySoldier", &S::_NearestEnemySoldier)
      .field("_TargetEnemy", &S::_TargetEnemy);
}

}  // namespace game
