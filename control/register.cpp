// Registers this folder's component and record types with the engine's type registry.
#include "control/bolt_mechanism.hpp"
#include "control/fps_controller_artillery.hpp"
#include "control/fps_controller_soldier_static_machinegun.hpp"
#include "control/fps_controller_tank.hpp"
#include "engine/content/binder.hpp"

namespace game {
void registerControlTypes() {
  eng::registerType<FpsController_Tank>("FpsController_Tank");
  eng::registerType<FpsController_Artillery>("FpsController_Artillery");
  eng::registerType<FpsController_Soldier_StaticMachinegun>("FpsController_Soldier_StaticMachinegun");
  eng::registerType<BoltMechanism>("BoltMechanism");
}
}  // namespace game
