/*
 * Ties a drivable car to the overlay while it is driven and handles the way out of it. Creation
 * and start attach rain to the car, enabling fades the crosshair, and start shows the car layout
 * and hands over the car. When the driver leaves, the overlay's LeaveCar asks for an exit point
 * first, then has the parked car made, and destroys this object itself.
 */
#include "control/fps_car.hpp"

#include "control/crosshair.hpp"
#include "control/fps_canvas_update_buttons.hpp"
#include "core/game_controller.hpp"
#include "core/level_weather_manager.hpp"
#include "engine/content/binder.hpp"
#include "engine/content/instantiate.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/runtime/runtime.hpp"
#include "engine/ui/ui_group.hpp"
#include "sandbox/sandbox_controller.hpp"
#include "sandbox/sandbox_weather_manager.hpp"
#include "control/realistic_car_controller.hpp"

namespace game {

void FpsCar::onCreate() {
  const GameController* hub = GameController::_I.get();
  if (const SandboxController* sandbox = hub ? hub->SandboxController() : nullptr)
    if (SandboxWeatherManager* weather = sandbox->_SandboxWeatherManager.get())
      weather->AddFpsRainPrefabToTransform(&transform());
}

void FpsCar::onEnable() {
  const GameController* hub = GameController::_I.get();
  // Only the alpha changes; the crosshair object stays active. The soldier's own
  // FpsController::onEnable sets the alpha again after the drive.
  if (const Crosshair* crosshair = hub ? hub->_Crosshair.get() : nullptr)
    if (eng::UiGroup* group = crosshair->_CanvasGroup.get()) group->alpha = 0;
}

void FpsCar::onStart() {
  if (FpsCanvasUpdateButtons* overlay = FpsCanvasUpdateButtons::_I.get()) {
    // The layout switch clears the pedal flags before the car is handed over, so the first axes
    // the car receives do not come from an earlier drive.
    overlay->ActivateCarDrivingLayout();
    if (RealisticCarController* car = getComponent<RealisticCarController>()) overlay->_RealisticCarController = car;
  }
  if (LevelWeatherManager* weather = eng::findObjectOfType<LevelWeatherManager>())
    weather->AddFpsRainTemplateToTransform(&transform());
}

// The capsule is given by the centres of its end spheres. With the defaults 4.5 and 1.6 they lie
// 2.1 and 2.85 above the point, so the space from 0.5 to 4.45 is tested; the gap below keeps the
// ground at the point from counting as an obstacle. The height must exceed twice the radius plus
// 0.55, or the two centres change places.
bool FpsCar::IsFree(const eng::Vec3& pos) const {
  const eng::Vec3 up(0, 1, 0);
  return !eng::physics().checkCapsule(pos + up * (playerRadius + 0.5f), pos + up * (playerHeight - playerRadius - 0.05f),
                                      playerRadius, blockingMask);
}

eng::Object* FpsCar::TryGetExitPoint() const {
  // The order of the list decides, not the distance or the amount of room, so the preferred door
  // belongs first.
  for (const eng::Ref<eng::Object>& point : leavePoints)
    if (eng::Object* p = point.get(); p && IsFree(p->transform().position())) return p;
  return nullptr;
}

void FpsCar::InstantiateNonRidableCar() {
  if (const eng::Object* parked = _NonRidableCarTemplate.get()) {
    const eng::Object* at = _NonRidableCarInstantiateTransform.get();
    // Without a node of its own the parked car takes the drivable car's pose, so this must run
    // while the drivable car still exists.
    const eng::Transform& pose = at ? at->transform() : transform();
    eng::instantiate(*parked, pose.position(), pose.rotation());
  }
  // The camera is removed even when no parked template is set.
  if (eng::Object* camera = _OrbitChaseCamera.get()) eng::destroy(camera);
}

void FpsCar::describe(eng::Binder<FpsCar>& b) {
  b.base<eng::Component>()
      .field("_DriverSeatTransform", &FpsCar::_DriverSeatTransform)
      .field("_NonRidableCarTemplate", &FpsCar::_NonRidableCarTemplate)
      .field("_NonRidableCarInstantiateTransform", &FpsCar::_NonRidableCarInstantiateTransform)
      .field("_OrbitChaseCamera", &FpsCar::_OrbitChaseCamera)
      .field("leavePoints", &FpsCar::leavePoints)
      .field("playerHeight", &FpsCar::playerHeight)
      .field("playerRadius", &FpsCar::playerRadius)
      .field("blockingMask", &FpsCar::blockingMask)
      .method("InstantiateNonRidableCar", &FpsCar::InstantiateNonRidableCar);
}

}  // namespace game
