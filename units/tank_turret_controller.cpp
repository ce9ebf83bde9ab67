#include "units/tank_turret_controller.hpp"

#include <cmath>
#include <limits>

#include "battlefield/artillery_unit.hpp"
#include "core/faction_controller.hpp"
#include "core/game_controller.hpp"
#include "core/mode_manager.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/content/binder.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/render/particle_system.hpp"
#include "engine/runtime/runtime.hpp"
#include "engine/runtime/time.hpp"
#include "units/soldier_ww1_ai.hpp"
#include "units/spatial_index.hpp"

namespace game {

namespace {

using Command = GlobalEnums::Command;

constexpr float kSearchDelay = 1;
constexpr float kSearchRate = 1;
constexpr float kLateStartDelay = 0.5f;
constexpr float kFiringAngle = 30;
constexpr float kShotReach = 500;
constexpr float kAimLift = 0.95f;  // shots go for a unit's chest, not its feet
constexpr float kTowerHalfAngle = 45;
constexpr float kHullHalfAngle = 75;

struct Arc {
  float from, to;  // local yaw, both ends excluded
};
constexpr Arc kTowerRight{0, 105};
constexpr Arc kTowerLeft{270, 360};
constexpr Arc kHullRight{15, 165};
constexpr Arc kHullLeft{195, 345};

bool inMode(GlobalEnums::GameMode mode) {
  const GameController* hub = GameController::_I.get();
  const ModeManager* m = hub ? hub->ModeManager() : nullptr;
  return m && m->_GameMode == mode;
}

// Planes, field guns and the player's own body are no work for a gunner; a field gun is also skipped while
// it is listed as a tank, which it is for the side's commands.
bool gunnerMayTarget(const SoldierWW1& unit) {
  if (dynamic_cast<const ArtilleryUnit*>(&unit)) return false;
  if ((unit._IsFPS || unit._IsMilitaryEquipment) && !unit._IsTank) return false;
  return true;
}

// The first-person body always lets its gunners pick; an AI tank only while it is attacking or fighting.
bool tankLetsGunnerPick(const SoldierWW1& tank) {
  if (tank._IsFPS) return true;
  if (!tank._IsTank) return false;
  const auto* ai = dynamic_cast<const SoldierWW1_AI*>(&tank);
  return ai && (ai->_ActualCommand == Command::Offense || ai->_ActualCommand == Command::InFight);
}

}  // namespace

// --- Start and the side --------------------------------------------------------------------------------------

void TankTurretController::onStart() {
  _IsTankTurret = true;
  scheduleRepeating<TankTurretController>("FindNearestEnemy", &TankTurretController::FindNearestEnemy, kSearchDelay,
                                          kSearchRate);
  // The tank has joined its side by then, and a tank body made during the fight has its side set.
  schedule<TankTurretController>("LateStart", &TankTurretController::LateStart, kLateStartDelay);
}

void TankTurretController::LateStart() {
  const SoldierWW1* tank = _Tank.get();
  const GameController* hub = GameController::_I.get();
  if (!tank || !hub) return;
  if (tank->_Faction == GlobalEnums::Faction::Enemy)
    _FactionController = hub->_Enemy;
  else if (tank->_Faction == GlobalEnums::Faction::Ally)
    _FactionController = hub->_Ally;
}

bool TankTurretController::tankAlive() const {
  const SoldierWW1* tank = _Tank.get();
  return tank && tank->_IsAlive;
}

// --- Turning ---------------------------------------------------------------------------------------------------

void TankTurretController::onFrame() {
  if (!tankAlive()) {
    eng::destroy(this);
    return;
  }
  if (inMode(GlobalEnums::GameMode::Building)) return;
  const float dt = eng::Time::deltaTime();
  const SoldierWW1* target = _TargetEnemy.get();
  if (!target) {
    turnToRest(dt);
    return;
  }
  eng::Transform& gun = transform();
  eng::Vec3 h = target->transform().position() - gun.position();
  h.y = 0;  // the gun only traverses: a target's height never tilts it
  if (insideArc())
    gun.setRotation(eng::math::qlerp(gun.rotation(), eng::math::lookRotation(h), dt * _RotationSpeed));
  else
    turnToRest(dt);
  if (eng::math::angle(h, gun.forward()) >= kFiringAngle) return;
  _IsShooting = true;
  UpdateShooting();
}

void TankTurretController::turnToRest(float dt) {
  eng::Transform& gun = transform();
  gun.setLocalRotation(
      eng::math::qlerp(gun.localRotation(), eng::math::lookRotation(_StartRotationVector), dt * _RotationSpeed));
}

bool TankTurretController::insideArc() const {
  const Arc arc = _Tower ? (_RightCanon ? kTowerRight : kTowerLeft) : (_RightCanon ? kHullRight : kHullLeft);
  const float yaw = transform().localEulerAngles().y;
  return yaw > arc.from && yaw < arc.to;
}

// --- Shooting --------------------------------------------------------------------------------------------------

void TankTurretController::UpdateShooting() {
  SoldierWW1* target = _TargetEnemy.get();
  if (!_IsShooting || !target) return;
  _ShootTimer += eng::Time::deltaTime();
  if (_ShootTimer < _ShotDelay || !target->_IsAlive) return;
  const eng::Object* muzzle = _ShootingTransform.get();
  if (!muzzle) return;
  const eng::Vec3 from = muzzle->transform().position();
  const eng::Vec3 aim = target->transform().position() + eng::Vec3{0, kAimLift, 0};
  const auto hit = eng::physics().raycast(from, aim - from, kShotReach, _ShootingLayerMask);
  if (!hit) return;  // nothing in the way at all: the gun stays ready and tries next frame
  _ShootTimer = 0;
  const eng::Object* struck = hit->collider ? &hit->collider->object() : hit->node;
  // Any unit the ray meets counts as a hit on the target: the gun's fire is not aimed at one body part.
  if (struck && struck->getComponentInParent<SoldierWW1>(true)) {
    target->TakeDamage(_Damage, GlobalEnums::TypeOfDamage::Normal);
    Shoot();
  }
  _IsShooting = false;
}

void TankTurretController::Shoot() {
  if (eng::ParticleSystem* flash = _ShotParticle.get()) flash->play();
  if (eng::AudioSource* source = _ShotSoundAudioSource1.get()) source->playOneShot(source->clip.get());
}

// --- Target search ---------------------------------------------------------------------------------------------

void TankTurretController::FindNearestEnemy() {
  if (!tankAlive()) return;
  _NearestEnemyDistance = std::numeric_limits<float>::infinity();
  _NearestEnemySoldier = nullptr;
  if (inMode(GlobalEnums::GameMode::Building)) return;
  const FactionController* own = _FactionController.get();
  const FactionController* enemies = own ? own->_Enemy.get() : nullptr;
  if (!enemies) return;

  const std::vector<eng::Ref<SoldierWW1>>& list = enemies->_FactionSoldiersWW1;
  // The range itself still counts: the query wants a bound it may not reach.
  const float below = std::nextafter(_Range, std::numeric_limits<float>::infinity());
  float best = std::numeric_limits<float>::infinity();
  const int found = spatial::nearest(
      list, transform().position(), below,
      [this](const SoldierWW1& unit) {
        return gunnerMayTarget(unit) && TurretFieldOfView(&unit);
      },
      &best);
  if (found < 0) return;
  _NearestEnemySoldier = list[static_cast<size_t>(found)];
  _NearestEnemyDistance = best;
  if (tankLetsGunnerPick(*_Tank.get())) _TargetEnemy = _NearestEnemySoldier;
}

bool TankTurretController::TurretFieldOfView(const SoldierWW1* pTargetEnemy) const {
  if (!tankAlive() || !pTargetEnemy) return false;
  const eng::Transform& tank = _Tank.get()->transform();
  eng::Vec3 centre;
  if (_Tower)
    centre = _RightCanon ? tank.forward() - _StartRotationVector : tank.forward() + _StartRotationVector;
  else
    centre = _RightCanon ? tank.right() : -tank.right();
  const eng::Vec3 v = pTargetEnemy->transform().position() - transform().position();
  return eng::math::angle(v, centre) < (_Tower ? kTowerHalfAngle : kHullHalfAngle);
}

// --- Description -------------------------------------------------------------------------------------------------

void TankTurretController::describe(eng::Binder<TankTurretController>& b) {
  using T = TankTurretController;
  b.base<SoldierWW1>()
      .field("_Tank", &T::_Tank)
      .field("_RotationSpeed", &T::_RotationSpeed)
      .field("_MaxRotation", &T::_MaxRotation)
      .field("_MinRotation", &T::_MinRotation)
      .field("_StartRotationVector", &T::_StartRotationVector)
      .field("_RightCanon", &T::_RightCanon)
      .field("_NearestEnemyDistance", &T::_NearestEnemyDistance)
      .field("_NearestEnemySoldier", &T::_NearestEnemySoldier)
      .field("_TargetEnemy", &T::_TargetEnemy)
      .field("_EnemyTimer", &T::_EnemyTimer)
      .field("_EnemyTimeDelay", &T::_EnemyTimeDelay)
      .field("_IsShooting", &T::_IsShooting)
      .field("_ShootTimer", &T::_ShootTimer)
      .field("_ShotDelay", &T::_ShotDelay)
      .field("_ShootingTransform", &T::_ShootingTransform)
      .field("_ShootingLayerMask", &T::_ShootingLayerMask)
      .field("_Tower", &T::_Tower)
      .method("LateStart", &T::LateStart)
      .method("FindNearestEnemy", &T::FindNearestEnemy);
}

}  // namespace game
