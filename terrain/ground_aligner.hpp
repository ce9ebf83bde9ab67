#pragma once
// GroundAligner: stands an object on uneven ground from four downward rays under sample points on it. A
// placing ghost only tilts, and only when its placer asks; a standing object also follows the ground's height
// whenever it has moved far enough since the last alignment.
#include <vector>

#include "engine/math/math.hpp"
#include "engine/runtime/layers.hpp"
#include "engine/runtime/object.hpp"
#include "engine/runtime/ref.hpp"

namespace eng {
template <class T>
class Binder;
}

namespace game {

class GroundAligner : public eng::Component {
 public:
  std::vector<eng::Ref<eng::Object>> groundRaycastPoints = std::vector<eng::Ref<eng::Object>>(4);
  eng::LayerMask groundLayer;
  float groundCheckDistance = 5;    // ray length below a sample point (each ray starts 5 above it)
  float groundAdaptationSpeed = 10;  // per second, for both height and tilt
  float heightOffset = 0.2f;         // kept above the highest ground point
  eng::Vec3 _LastPosition{0, 0, 0};
  eng::Quat targetRotation{1, 0, 0, 0};
  bool _IsPlacing = false;  // sits on a placing ghost
  eng::Vec3 preservedForwardXZ{0, 0, 0};

  // Realigns when the object has moved by 0.5 or more in x or z since the last alignment.
  void AlignNow() { AlignToGround(true); }
  void AlignToGround(bool checkIfMoved);

  void onStart() override;
  void onLateStep() override;

  static void describe(eng::Binder<GroundAligner>& b);
};

}  // namespace game
