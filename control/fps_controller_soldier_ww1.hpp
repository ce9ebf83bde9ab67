#pragma once
// FpsController_Soldier_WW1: the plain rifleman's first-person controller, the base controller as it is.
#include "control/fps_controller.hpp"

namespace game {

class FpsController_Soldier_WW1 : public FpsController {
 public:
  static void describe(eng::Binder<FpsController_Soldier_WW1>& b);
};

}  // namespace game
