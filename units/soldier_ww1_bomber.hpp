#pragma once
// SoldierWW1_Bomber: a fighter that also drops bombs. A burst from its guns starts a bomb run when it is
// loaded: after a delay the bombs fall one by one under the bomb bay, and a reload must pass before a later
// burst can start the next run. The run goes on whatever the plane does meanwhile, falling included.
#include "units/soldier_ww1_plane.hpp"

namespace game {

class SoldierWW1_Bomber : public SoldierWW1_Plane {
 public:
  float _CooldownBetweenBombs = 1.25f;
  float _BombardingDelayTime = 2;  // from the burst to the first bomb
  eng::Ref<eng::Object> _BombSpawnTransform;
  eng::Ref<eng::Object> _FallingBombTemplate;
  bool _BombingStarted = false;  // a run is under way
  float _StartBombingDelay = 0;
  bool _CanStartBombarding = true;  // loaded
  int _BombsInAttack = 3;
  int _ThrowedBombsThisAttack = 0;
  float _TimerBetweenBombs = 0;
  float _BombardingReloadCooldown = 15;
  float _BombardingCooldownReloadTimer = 0;

  void Shoot() override;
  // The bank and turbulence, then the bomb run or the reload.
  void onLateStep() override;

  static void describe(eng::Binder<SoldierWW1_Bomber>& b);

 private:
  void dropBomb();
};

}  // namespace game
