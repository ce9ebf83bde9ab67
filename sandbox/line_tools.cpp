/*
 * Finds the hub's sandbox controller, menu and strategy camera, and casts screen points onto the
 * ground for the line tools. Nothing is cached: each call starts again from the hub or a scene
 * search, and does nothing or returns empty when a link is absent.
 */
#include "sandbox/line_tools.hpp"

#include "control/camera_controls.hpp"
#include "core/game_controller.hpp"
#include "core/mode_manager.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/render/camera.hpp"
#include "engine/runtime/runtime.hpp"
#include "sandbox/sandbox_controller.hpp"

namespace game::line_tools {

SandboxController* sandbox() {
  const GameController* hub = GameController::_I.get();
  return hub ? hub->_SandboxController.get() : nullptr;
}

void showMultiPlacingMenu(bool shown) {
  const GameController* hub = GameController::_I.get();
  if (eng::Object* menu = hub ? hub->_MultiPlacingMenu.get() : nullptr) menu->setActive(shown);
}

void setCameraControl(bool on) {
  if (CameraControls* controls = eng::findObjectOfType<CameraControls>()) controls->_Control = on;
}

void resetEditFunctions() {
  if (SandboxController* s = sandbox()) s->ResetEditFunctions();
}

// No camera and no hit within kRayLength both give nullopt, so a caller can't tell them apart and
// should leave its piece where it is.
std::optional<eng::Vec3> groundUnder(const eng::Vec2& screen, eng::LayerMask mask) {
  const GameController* hub = GameController::_I.get();
  const ModeManager* modes = hub ? hub->_ModeManager.get() : nullptr;
  const eng::Camera* camera = modes ? modes->_RtsCamera.get() : nullptr;
  if (!camera) return std::nullopt;
  const eng::Ray ray = camera->screenPointToRay(screen);
  const auto hit = eng::physics().raycast(ray.origin, ray.direction, kRayLength, mask);
  if (!hit) return std::nullopt;
  return hit->point;
}

}  // namespace game::line_tools
