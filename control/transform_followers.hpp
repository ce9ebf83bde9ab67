#pragma once
// Small followers of other transforms: a point part-way between two transforms (DistanceAdjustor), a
// billboard that faces the camera (LookAtCamera), and an object pinned to one transform while it looks at
// another (LookAtTransform).
#include "engine/runtime/object.hpp"
#include "engine/runtime/ref.hpp"

namespace eng {
template <class T>
class Binder;
class Camera;
}  // namespace eng

namespace game {

class DistanceAdjustor : public eng::Component {
 public:
  eng::Ref<eng::Object> _StartingTransform;
  eng::Ref<eng::Object> _EndTransform;
  float _PercentageDistance = 0.6f;  // 0 at the start, 1 at the end

  void onFrame() override;
  static void describe(eng::Binder<DistanceAdjustor>& b);
};

class LookAtCamera : public eng::Component {
 public:
  eng::Ref<eng::Camera> cam;  // the scene's first camera when unset

  void onLateStep() override;
  static void describe(eng::Binder<LookAtCamera>& b);
};

class LookAtTransform : public eng::Component {
 public:
  eng::Ref<eng::Object> _TransformToConnect;
  eng::Ref<eng::Object> _TransformToLookAt;

  void onFrame() override;
  static void describe(eng::Binder<LookAtTransform>& b);
};

}  // namespace game
