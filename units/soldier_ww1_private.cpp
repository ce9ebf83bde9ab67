/*
 * Runs a rifleman's fight at range: on each shot interval it either orders a grenade throw or,
 * with a clear line to the target, a shot. The decision only sets a command; ThrowGrenade later
 * spawns the grenade and checks the target and distance again, since both may have changed. The
 * same soldier can also be swapped for a first-person body, which takes over its health, damage,
 * pose and remaining grenades.
 */
#include "units/soldier_ww1_private.hpp"

#include "battlefield/throwed_grenade.hpp"
#include "core/faction_controller.hpp"
#include "core/game_controller.hpp"
#include "core/mode_manager.hpp"
#include "core/ranks.hpp"
#include "core/tutorial_controller.hpp"
#include "engine/base/random.hpp"
#include "engine/content/binder.hpp"
#include "units/bone.hpp"
#include "engine/content/instantiate.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/runtime/runtime.hpp"
#include "engine/runtime/time.hpp"
#include "units/soldier_ww1_fps.hpp"
#include "units/spatial_index.hpp"

namespace game {

namespace {

constexpr float kGrenadeDecisionPeriod = 1;
constexpr float kGrenadeMinDistance = 24;
constexpr float kGrenadeOwnSideClearance = 11;
// Added to _Range at the moment of the throw, so a target that stepped back slightly after the
// decision is still thrown at: with a _Range of 50, up to just under 55.
constexpr float kGrenadeRangeMargin = 5;

}  // namespace

bool SoldierWW1_Private::grenadeThrowAllowed(const SoldierWW1& target) {
  if (!_CanCarryGrenades) return false;
  if (target.fliesPlane()) return false;
  // Only 18 and 19 pass out of 0 to 19, so one decision in ten can lead to a throw.
  if (eng::Random::shared().rangeIncl(0, 19) < 18) return false;
  if (_NumberOfGranades <= 0) return false;
  const eng::Vec3 at = target.transform().position();
  if (eng::math::distance(at, transform().position()) <= kGrenadeMinDistance) return false;
  // Refuses when a soldier of the thrower's own side stands near the target. Without a faction
  // controller this check is skipped.
  if (const FactionController* side = _FactionController.get()) {
    if (spatial::any(side->_FactionSoldiersWW1, at, kGrenadeOwnSideClearance, false,
                     [](const SoldierWW1&) { return true; }))
      return false;
  }
  return true;
}

void SoldierWW1_Private::EnemyDistance() {
  SoldierWW1* target = _TargetEnemy.get();
  if (!target) return;
  const float dt = eng::Time::deltaTime();
  // Both timers advance only while there is a target.
  _UpdateShootingTimer += dt;
  _GrenadeTimer += dt;
  if (_UpdateShootingTimer <= _ShotDelay) return;
  // Reset before the range test, so an out-of-range target is looked at again only after another
  // full _ShotDelay.
  _UpdateShootingTimer = 0;
  if (eng::math::distance(target->transform().position(), transform().position()) >= _Range) return;

  if (_GrenadeTimer > kGrenadeDecisionPeriod) {
    _GrenadeTimer = 0;
    if (grenadeThrowAllowed(*target)) {
      // Read before the command is set, so the belt model is chosen by the count before this
      // throw: 2 removes _Grenade1, 1 removes _Grenade2, other counts remove nothing.
      const int carried = _NumberOfGranades;
      SetCommand(GlobalEnums::Command::ThrowGrenade);
      eng::Object* beltGrenade = carried == 2 ? _Grenade1.get() : carried == 1 ? _Grenade2.get() : nullptr;
      if (beltGrenade) eng::destroy(beltGrenade);
      return;
    }
  }

  // Keeps a shot from replacing a throw that is still under way.
  if (_ActualCommand == GlobalEnums::Command::ThrowGrenade) return;
  const eng::Object* muzzle = _ShootingTransform.get();
  if (!muzzle) return;
  const eng::Vec3 from = muzzle->transform().position();
  const eng::Vec3 aim = aimPointOf(*target);
  const auto hit = eng::physics().raycast(from, aim - from, _Range, _ShootingLayerMask);
  // The ray must meet the target itself first; another unit or an obstacle on the mask holds fire.
  if (hit && unitOf(hit->collider ? &hit->collider->object() : hit->node) == target) SetCommand(GlobalEnums::Command::Shoot);
}

void SoldierWW1_Private::ThrowGrenade() {
  const ThrowedGrenade* grenadeTemplate = _GrenadeTemplate.get();
  SoldierWW1* target = _TargetEnemy.get();
  if (!grenadeTemplate || !target) return;
  if (eng::math::distance(target->transform().position(), transform().position()) >= _Range + kGrenadeRangeMargin)
    return;
  const eng::Object* hand = _GrenadeInRightHand.get();
  const eng::Transform& pose = hand ? hand->transform() : transform();
  ThrowedGrenade* grenade = eng::instantiate(*grenadeTemplate, pose.position(), pose.rotation());
  if (!grenade) return;
  // Counted only once the grenade exists, so a failed spawn costs nothing.
  --_NumberOfGranades;
  grenade->Throw(&target->object());
}

void SoldierWW1_Private::ChangeIntoSoldier() {
  GameController* hub = GameController::_I.get();
  ModeManager* modes = hub ? hub->_ModeManager.get() : nullptr;
  if (!modes || modes->_GameMode != GlobalEnums::GameMode::Strategy) return;
  if (_Faction != GlobalEnums::Faction::Ally) return;
  if (TutorialController* tutorial = hub->_TutorialController.get()) tutorial->CheckTutorialIndex(7);
  const Ranks* rank = _Rank.get();
  if (const SoldierWW1_FPS* bodyTemplate = rank ? rank->_TemplateForFPS.get() : nullptr)
    modes->CreateFpsCharacter(*bodyTemplate, _Health, _Damage, transform(), _NumberOfGranades, _GasMaskEquipped,
                              _MyWay);
  modes->ChangeToFps();
  // Comes last because the new body is built from this soldier's transform and values.
  eng::destroy(&object());
}

void SoldierWW1_Private::describe(eng::Binder<SoldierWW1_Private>& b) {
  using P = SoldierWW1_Private;
  // The hit zones are bound here, where the Bone type is known to the unit kinds content creates.
  b.base<SoldierWW1_Soldier>()
      .field("_Bones", &P::_Bones)
      .field("_NumberOfGranades", &P::_NumberOfGranades)
      .field("_GranadeRange", &P::_GranadeRange)
      .field("_Grenade1", &P::_Grenade1)
      .field("_Grenade2", &P::_Grenade2)
      .field("_GrenadeTemplate", &P::_GrenadeTemplate)
      .field("_GrenadeTimer", &P::_GrenadeTimer)
      .field("_UpdateShootingTimer", &P::_UpdateShootingTimer)
      .field("_IsMachineGunner", &P::_IsMachineGunner)
      .field("_IsSniper", &P::_IsSniper)
      .field("_CanCarryGrenades", &P::_CanCarryGrenades)
      .method("ThrowGrenade", &P::ThrowGrenade);
}

}  // namespace game
