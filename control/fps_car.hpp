#pragma once
// FpsCar: the drivable car's link to the controls overlay: where the driver figure sits, the exit points
// the driver gets out at, and the swap back to a parked car. When enabled it hides the crosshair; at start it
// switches the overlay to the car layout and hands the overlay its car. This much serves getting in and
// out; the free-space test of the exit points and the chase camera come with the car's driving.
#include <vector>

#include "engine/runtime/object.hpp"
#include "engine/runtime/ref.hpp"

namespace eng {
template <class T>
class Binder;
}

namespace game {

class FpsCar : public eng::Component {
 public:
  eng::Ref<eng::Object> _DriverSeatTransform;  // where the driver figure is seated
  eng::Ref<eng::Object> _NonRidableCarTemplate;  // the parked car
  eng::Ref<eng::Object> _NonRidableCarInstantiateTransform;
  eng::Ref<eng::Object> _OrbitChaseCamera;
  std::vector<eng::Ref<eng::Object>> leavePoints;  // exit nodes, in priority order

  // The exit node the driver gets out at: the first one there is; none when the list holds none.
  eng::Object* TryGetExitPoint() const;
  // A parked car where the drivable one stands; the chase camera goes.
  void InstantiateNonRidableCar();

  void onCreate() override;
  void onEnable() override;
  void onStart() override;

  static void describe(eng::Binder<FpsCar>& b);
};

}  // namespace game
