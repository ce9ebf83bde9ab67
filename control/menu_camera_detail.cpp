/*
 * Sets the renderer's shadow distance each late step according to which of the two menu cameras is
 * the primary one.
 */
#include "control/menu_camera_detail.hpp"

#include "core/saved_values.hpp"
#include "engine/content/binder.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/render_system.hpp"

namespace game {

void MenuCameraDetail::onLateStep() {
  const eng::Camera* main = eng::Camera::primary();
  eng::RenderSystem* render = eng::RenderSystem::current();
  if (!main || !render) return;
  // Quality level 3 gives the distant camera 240, and level 0 gives it 0. With a different primary
  // camera the distance stays as last set.
  if (main == closeCamera.get())
    render->setShadowDistance(5);
  else if (main == distanceCamera.get())
    render->setShadowDistance(static_cast<float>(SavedValues::_QualityLevel) * 80);
}

void MenuCameraDetail::describe(eng::Binder<MenuCameraDetail>& b) {
  b.base<eng::Component>()
      .field("closeCamera", &MenuCameraDetail::closeCamera)
      .field("distanceCamera", &MenuCameraDetail::distanceCamera)
      .field("_ShadowDistance", &MenuCameraDetail::_ShadowDistance);
}

}  // namespace game
