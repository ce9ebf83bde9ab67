/*
 * Makes this car the overlay's car at creation and binds the pedal axes and the leaving sound. Of
 * several cars the last one created stays linked; if no overlay exists at that moment, no link is
 * made here.
 */
#include "units/realistic_car_controller.hpp"

#include "control/fps_canvas_update_buttons.hpp"
#include "engine/content/binder.hpp"

namespace game {

void RealisticCarController::onCreate() {
  if (FpsCanvasUpdateButtons* overlay = FpsCanvasUpdateButtons::_I.get()) overlay->_RealisticCarController = this;
}

void RealisticCarController::describe(eng::Binder<RealisticCarController>& b) {
  using R = RealisticCarController;
  b.base<eng::Component>()
      .field("_VertAxis", &R::_VertAxis)
      .field("_HorAxis", &R::_HorAxis)
      .field("_LeaveCarSound", &R::_LeaveCarSound);
}

}  // namespace game
