#pragma once
// TransformRecord: a copied pose of an object, kept by value in an undo step: world position, world
// rotation and local scale. Without a transform it is the neutral pose.
#include "engine/math/math.hpp"

namespace eng {
class Transform;
}

namespace game {

class TransformRecord {
 public:
  eng::Vec3 _Position{0, 0, 0};
  eng::Quat _Rotation{1, 0, 0, 0};
  eng::Vec3 _Scale{1, 1, 1};

  TransformRecord() = default;
  explicit TransformRecord(const eng::Transform* t);
};

}  // namespace game
