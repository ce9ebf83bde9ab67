#pragma once
// TPSRaycastCamera: the third-person camera of the vehicle views. It keeps the camera behind the pivot at the
// distance it was placed at, pulled in when a sphere swept back from the pivot meets something, and eased
// out again once the way is clear. The tank and field-gun controllers switch it off while aiming.
#include "engine/math/math.hpp"
#include "engine/runtime/layers.hpp"
#include "engine/runtime/object.hpp"
#include "engine/runtime/ref.hpp"

namespace eng {
template <class T>
class Binder;
}

namespace game {

class TPSRaycastCamera : public eng::Component {
 public:
  eng::Ref<eng::Object> pivot;         // this object when unset
  eng::Ref<eng::Object> camTransform;  // the main camera's object when unset, else this object
  float baseDistance = 4;              // replaced at creation by the measured distance
  float minDistance = 0.5f;
  float hitPercent = 0.9f;
  float distanceLerpSpeed = 10;
  eng::LayerMask collisionMask = eng::kAllLayers;
  float sphereCastRadius = 0.15f;
  eng::Vec3 YpivotOffset{0, 0, 0};  // its y is replaced at creation by the camera's local height
  float currentDistance = 0;
  bool _UseOffset = false;

  void onCreate() override;
  void onLateStep() override;

  static void describe(eng::Binder<TPSRaycastCamera>& b);
};

}  // namespace game
