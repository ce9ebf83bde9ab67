#pragma once
// SoldierWW1_Private: a rifleman, the infantry kind that may carry grenades (machine-gunners, snipers and
// anti-tank soldiers are privates too, told apart by their template). Its enemy-distance step decides,
// every _ShotDelay seconds, between a grenade and a shot along a clear line to the target.
#include "units/soldier_ww1_soldier.hpp"

namespace game {

class ThrowedGrenade;

class SoldierWW1_Private : public SoldierWW1_Soldier {
 public:
  int _NumberOfGranades = 0;  // 0..2
  float _GranadeRange = 30;
  eng::Ref<eng::Object> _Grenade1;  // on the belt while two are carried
  eng::Ref<eng::Object> _Grenade2;  // on the belt while one is carried
  eng::Ref<ThrowedGrenade> _GrenadeTemplate;
  float _GrenadeTimer = 0;
  float _UpdateShootingTimer = 0;
  bool _IsMachineGunner = false;
  bool _IsSniper = false;
  bool _CanCarryGrenades = false;

  void ChangeIntoSoldier() override;
  void EnemyDistance() override;

  // Animation event of the grenade state: the grenade leaves the hand toward the target.
  void ThrowGrenade();

  static void describe(eng::Binder<SoldierWW1_Private>& b);

 private:
  bool grenadeThrowAllowed(const SoldierWW1& target);
};

}  // namespace game
