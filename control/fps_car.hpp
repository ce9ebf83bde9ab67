#pragma once
// FpsCar: the drivable car's link to the controls overlay: where the driver figure sits, the exit points
// the driver gets out at, and the swap back to a parked car. When enabled it hides the crosshair; at start it
// switches the overlay to the car layout and hands the overlay its car. The driver gets out at the first
// exit point with room for a standing soldier (a capsule of playerRadius, playerHeight tall, clear of the
// blocking layers).
#include <vector>

#include "engine/math/math.hpp"
#include "engine/physics/physics_types.hpp"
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
  float playerHeight = 4.5f;
  float playerRadius = 1.6f;
  eng::LayerMask blockingMask = eng::kDefaultRaycastLayers;  // what blocks an exit

  // Room for the driver to stand at this point.
  bool IsFree(const eng::Vec3& pos) const;
  // The first exit node (missing entries skipped) with room to stand; none when all are blocked.
  eng::Object* TryGetExitPoint() const;
  // A parked car where the drivable one stands; the chase camera goes.
  void InstantiateNonRidableCar();

  void onCreate() override;
  void onEnable() override;
  void onStart() override;

  static void describe(eng::Binder<FpsCar>& b);
};

}  // namespace game
