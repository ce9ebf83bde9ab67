/*
 * Runs a cycle of loaded, bombing and reloading on two flags, _CanStartBombarding and
 * _BombingStarted; with both off the plane is reloading. Shoot moves it from loaded to bombing,
 * and onLateStep does the timing, so that step has to keep running for bombs to fall and for the
 * reload to end. With the default values the bombs fall about 2, 3.25 and 4.5 seconds after the
 * burst, and the 15 second reload counts from the end of the run.
 */
#include "units/soldier_ww1_bomber.hpp"

#include "engine/content/binder.hpp"
#include "engine/content/instantiate.hpp"
#include "engine/runtime/time.hpp"

namespace game {

namespace {
// Above any gap between bombs: the first bomb falls as soon as the run's delay is over.
constexpr float kFirstBombAtOnce = 5;
}  // namespace

void SoldierWW1_Bomber::Shoot() {
  SoldierWW1_Plane::Shoot();
  // The base's flash and sounds come with every burst. A burst during a run or a reload stops here
  // and leaves the timers of that run or reload alone.
  if (!_CanStartBombarding || _BombingStarted) return;
  _CanStartBombarding = false;
  _StartBombingDelay = 0;
  _BombingStarted = true;
  _ThrowedBombsThisAttack = 0;
  _TimerBetweenBombs = kFirstBombAtOnce;
}

void SoldierWW1_Bomber::onLateStep() {
  UpdateVisualBankAndTurbulence();
  const float dt = eng::Time::deltaTime();
  if (!_BombingStarted) {
    if (_CanStartBombarding) return;
    _BombardingCooldownReloadTimer += dt;
    if (_BombardingCooldownReloadTimer >= _BombardingReloadCooldown) {
      _BombardingCooldownReloadTimer = 0;
      _CanStartBombarding = true;
    }
    return;
  }
  _StartBombingDelay += dt;
  if (_StartBombingDelay < _BombardingDelayTime) return;
  _TimerBetweenBombs += dt;
  if (_TimerBetweenBombs >= _CooldownBetweenBombs) {
    dropBomb();
    _TimerBetweenBombs = 0;
    // Counts even when dropBomb found no template or no bay, so the run still ends and the reload
    // can begin.
    ++_ThrowedBombsThisAttack;
  }
  if (_ThrowedBombsThisAttack >= _BombsInAttack) {
    _ThrowedBombsThisAttack = 0;
    _TimerBetweenBombs = 0;
    _StartBombingDelay = 0;
    _BombingStarted = false;
  }
}

void SoldierWW1_Bomber::dropBomb() {
  const eng::Object* bomb = _FallingBombTemplate.get();
  const eng::Object* bay = _BombSpawnTransform.get();
  if (!bomb || !bay) return;
  eng::instantiate(*bomb, bay->transform().position(), bay->transform().rotation());
}

void SoldierWW1_Bomber::describe(eng::Binder<SoldierWW1_Bomber>& b) {
  using B = SoldierWW1_Bomber;
  b.base<SoldierWW1_Plane>()
      .field("_CooldownBetweenBombs", &B::_CooldownBetweenBombs)
      .field("_BombardingDelayTime", &B::_BombardingDelayTime)
      .field("_BombSpawnTransform", &B::_BombSpawnTransform)
      .field("_FallingBombTemplate", &B::_FallingBombTemplate)
      .field("_BombingStarted", &B::_BombingStarted)
      .field("_StartBombingDelay", &B::_StartBombingDelay)
      .field("_CanStartBombarding", &B::_CanStartBombarding)
      .field("_BombsInAttack", &B::_BombsInAttack)
      .field("_ThrowedBombsThisAttack", &B::_ThrowedBombsThisAttack)
      .field("_TimerBetweenBombs", &B::_TimerBetweenBombs)
      .field("_BombardingReloadCooldown", &B::_BombardingReloadCooldown)
      .field("_BombardingCooldownReloadTimer", &B::_BombardingCooldownReloadTimer);
}

}  // namespace game
