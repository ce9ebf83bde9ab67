/*
 * Stores a world-space offset once and applies it again each frame; the camera's rotation is left
 * alone, and turning the body does not swing the camera around it.
 */
#include "control/cam_fps_hands_follow.hpp"

#include "core/game_controller.hpp"
#include "core/mode_manager.hpp"
#include "engine/content/binder.hpp"
#include "engine/render/camera.hpp"
#include "engine/runtime/transform.hpp"

namespace game {

void CamFpsHandsFollow::onCreate() {
  const GameController* hub = GameController::_I.get();
  const ModeManager* modes = hub ? hub->ModeManager() : nullptr;
  _RTScamera = modes ? modes->GetRtsCamera() : nullptr;
  // With the body at x 10 and the camera at x 4 the offset is -6; a body at x 30 then puts the
  // camera at x 24.
  if (const eng::Camera* camera = _RTScamera.get()) _Distance = camera->transform().position() - transform().position();
}

void CamFpsHandsFollow::onFrame() {
  if (eng::Camera* camera = _RTScamera.get()) camera->transform().setPosition(transform().position() + _Distance);
}

void CamFpsHandsFollow::describe(eng::Binder<CamFpsHandsFollow>& b) {
  b.base<eng::Component>()
      .field("_RTScamera", &CamFpsHandsFollow::_RTScamera)
      .field("_Distance", &CamFpsHandsFollow::_Distance);
}

}  // namespace game
