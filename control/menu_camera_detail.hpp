#pragma once
// MenuCameraDetail: short shadows for the close-up menu camera, the quality level's for the distant one.
#include "engine/runtime/object.hpp"
#include "engine/runtime/ref.hpp"

namespace eng {
template <class T>
class Binder;
class Camera;
}  // namespace eng

namespace game {

class MenuCameraDetail : public eng::Component {
 public:
  eng::Ref<eng::Camera> closeCamera;
  eng::Ref<eng::Camera> distanceCamera;
  float _ShadowDistance = 200;  // kept for content; the distances come from the cameras

  void onLateStep() override;

  static void describe(eng::Binder<MenuCameraDetail>& b);
};

}  // namespace game
