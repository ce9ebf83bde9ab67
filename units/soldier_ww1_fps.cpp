/*
 * Gathers the wounds of the player's body and turns the last one into a single death sequence.
 * onFrame feeds the timed wounds into TakeDamage, which calls Die once health is gone, while
 * onContact goes straight to Die whatever health is left. Die puts back what the player was using,
 * switches the mode manager to the strategy view, tells it where and how the body fell, and
 * destroys the object last. _IsAlive stops further wounds and _Died stops a second run of the
 * sequence.
 */
#include "units/soldier_ww1_fps.hpp"

#include "control/fps_car.hpp"
#include "control/fps_controller_artillery.hpp"
#include "control/fps_controller_tank.hpp"
#include "control/fps_controller.hpp"
#include "control/fps_overlay_pieces.hpp"
#include "core/game_controller.hpp"
#include "core/mode_manager.hpp"
#include "engine/base/random.hpp"
#include "engine/content/binder.hpp"
#include "engine/content/instantiate.hpp"
#include "engine/physics/collider.hpp"
#include "engine/render/particle_system.hpp"
#include "engine/runtime/layers.hpp"
#include "engine/runtime/runtime.hpp"
#include "engine/runtime/time.hpp"
#include "frontend/audio_manager.hpp"

namespace game {

namespace {
constexpr int kWireWound = 10;
constexpr int kGasWound = 20;
constexpr float kGasWoundInterval = 1.5f;
constexpr float kDeathLift = 3;
constexpr const char* kOwnPlaneLayer = "PlayerFpsPlane";

GameController* hub() { return GameController::_I.get(); }
}  // namespace

void SoldierWW1_FPS::onStart() {
  _IsFPS = true;
  LateStart();
  if (FpsController* controller = _FpsController.get()) _CameraTransform = controller->cameraTransform;
}

void SoldierWW1_FPS::onFrame() {
  const float dt = eng::Time::deltaTime();
  if (_ContinuousDamageDuration) {
    _ContinuousDamageDurationTimer += dt;
    // With the timer starting at 0.9 and an interval of 1, the first wound comes after 0.1 seconds
    // and the next ones a second apart. Leaving the wire does not reset the timer, so a return to
    // it carries on from the time already counted.
    if (_ContinuousDamageDurationTimer >= _IntervalOfDamage) {
      _ContinuousDamageDurationTimer = 0;
      TakeDamage(kWireWound, GlobalEnums::TypeOfDamage::Normal);
    }
  }
  // The same wound rule as the infantry's, for whatever tells the body it stands in gas.
  if (_IsInGas && !_GasMaskEquipped) {
    // This timer starts at 0, so the first gas wound takes the full 1.5 seconds. If the wire wound
    // above has just killed the body, TakeDamage drops this one because _IsAlive is already off.
    _GasMaskWoundTimer += dt;
    if (_GasMaskWoundTimer >= kGasWoundInterval) {
      _GasMaskWoundTimer = 0;
      TakeDamage(kGasWound, GlobalEnums::TypeOfDamage::Normal);
    }
  }
}

void SoldierWW1_FPS::TakeDamage(int pDamage, GlobalEnums::TypeOfDamage typeOfDamage) {
  if (!_IsAlive) return;
  _Health -= pDamage;
  GameController* h = hub();
  if (AudioManager* audio = h ? h->AudioManager() : nullptr)
    AudioManager::CreateSoundAt(audio->_HitBulletAndDyingScream, transform());
  if (typeOfDamage == GlobalEnums::TypeOfDamage::FromCannon) {
    if (const eng::ParticleSystem* effect = h ? h->_BombParticle.get() : nullptr) {
      eng::Random& random = eng::Random::shared();
      const float x = random.rangeClosed(-1.5f, 1.5f);
      const float y = random.rangeClosed(2.0f, 3.8f);
      const float z = random.rangeClosed(-1.5f, 1.5f);
      eng::instantiate(*effect, transform().position() + eng::Vec3{x, y, z}, transform().rotation());
    }
    // Runs before this body's own health is checked, so a shell that kills it still has its area
    // effect.
    BombBlastArea(pDamage);
  }
  if (FpsCanvasScopeController* wound = eng::findObjectOfType<FpsCanvasScopeController>()) wound->ShowHitVisual();
  if (_Health <= 0) {
    _IsAlive = false;
    Die(typeOfDamage);
  }
}

void SoldierWW1_FPS::Die(GlobalEnums::TypeOfDamage) {
  // TakeDamage and onContact both clear _IsAlive before they call, so that flag cannot tell a
  // first death from a second; _Died does.
  if (_Died) return;
  _Died = true;
  _IsAlive = false;
  GameController* h = hub();

  if (h) {
    // The gun has to be switched on before the reference is cleared, since the reference is the
    // way to reach it here.
    if (eng::Object* gun = h->_InteractingMg42.get()) gun->setActive(true);
    h->_InteractingMg42.reset();
  }

  if (_IsFpsPlane) {
    if (const eng::Object* blast = _PlaneDestroyExplosion.get())
      eng::instantiate(*blast, transform().position(), transform().rotation());
    if (const eng::Object* wreck = _PlaneWreck.get())
      eng::instantiate(*wreck, transform().position(), transform().rotation());
  } else {
    AlertOtherAboutDead();
  }

  FpsController* controller = _FpsController.get();
  if ((_IsFpsTank || _IsArtillery) && controller)
    if (eng::Object* camera = controller->cameraTransform.get()) eng::destroy(camera);

  ModeManager* modes = h ? h->ModeManager() : nullptr;
  // The view changes before any FPShandsDie call below. Without a mode manager both are skipped,
  // and the body is still destroyed at the end.
  if (modes) modes->ChangeToRts();

  if (!_IsFpsPlane && modes) {
    // The casts give null for a missing controller or one of another kind, so a tank or artillery
    // body with such a controller falls through to the general branch.
    auto* gunController = dynamic_cast<FpsController_Artillery*>(controller);
    auto* tankController = dynamic_cast<FpsController_Tank*>(controller);
    if (_IsArtillery && gunController) {
      modes->FPShandsDie_Artillery(gunController->GetCrewMembers());
    } else if (_IsFpsTank && tankController) {
      const eng::Object* turret = tankController->_TankTurret.get();
      modes->FPShandsDie(transform(), turret ? turret->transform().localEulerAngles() : eng::Vec3{0, 0, 0});
    } else {
      eng::Object* override = _DeathOverrideTransform.get();
      eng::Transform& at = override ? override->transform() : transform();
      // Raises the chosen transform itself by 3 units before it is handed over: a body that died
      // at height 12 is reported at 15.
      at.setPosition(at.position() + eng::Vec3{0, kDeathLift, 0});
      modes->FPShandsDie(at);
      if (_AutoDestroyActualFpsInstanceOnDeath && h) {
        if (FpsCar* car = _FpsCar.get()) car->InstantiateNonRidableCar();
        if (FpsController* active = h->_ActualFpsInstance.get()) eng::destroy(&active->object());
        h->_ActualFpsInstance.reset();
      }
    }
  }

  eng::destroy(&object());
}

void SoldierWW1_FPS::onContact(eng::Contact& contact) {
  if (!_IsFpsPlane || !_IsAlive) return;
  // The collider's own object carries the layer; a body's parts may sit on other layers than the body.
  const eng::Object* other = contact.collider ? &contact.collider->object() : contact.node;
  if (!other) return;
  if (other->layer() == runtime().layers().layer(kOwnPlaneLayer)) return;
  // A crash bypasses TakeDamage, so health is left as it was; clearing the flag here makes later
  // wounds and contacts return early.
  _IsAlive = false;
  Die(GlobalEnums::TypeOfDamage::Normal);
}

void SoldierWW1_FPS::describe(eng::Binder<SoldierWW1_FPS>& b) {
  using S = SoldierWW1_FPS;
  b.base<SoldierWW1>()
      .field("_FpsController", &S::_FpsController)
      .field("_ContinuousDamageDurationTimer", &S::_ContinuousDamageDurationTimer)
      .field("_IntervalOfDamage", &S::_IntervalOfDamage)
      .field("_ContinuousDamageDuration", &S::_ContinuousDamageDuration)
      .field("_IsFpsPlane", &S::_IsFpsPlane)
      .field("_IsFpsTank", &S::_IsFpsTank)
      .field("_IsArtillery", &S::_IsArtillery)
      .field("_PlaneDestroyExplosion", &S::_PlaneDestroyExplosion)
      .field("_PlaneWreck", &S::_PlaneWreck)
      .field("_Died", &S::_Died)
      .field("_RTSRotationInstantiateOverrideTransform", &S::_RTSRotationInstantiateOverrideTransform)
      .field("_GasMaskEquipped", &S::_GasMaskEquipped)
      .field("_IsInGas", &S::_IsInGas)
      .field("_GasMaskWoundTimer", &S::_GasMaskWoundTimer)
      .field("_DeathOverrideTransform", &S::_DeathOverrideTransform)
      .field("_AutoDestroyActualFpsInstanceOnDeath", &S::_AutoDestroyActualFpsInstanceOnDeath)
      .field("_CameraTransform", &S::_CameraTransform)
      .field("_AiTargetingTransform", &S::_AiTargetingTransform)
      .field("_FpsCar", &S::_FpsCar);
}

}  // namespace game
