#pragma once
// CamFpsHandsFollow: on a first-person body, keeps the (switched off) strategy camera at the offset it had
// from the body when the body was made, so that the strategy view comes back near the body.
#include "engine/math/math.hpp"
#include "engine/runtime/object.hpp"
#include "engine/runtime/ref.hpp"

namespace eng {
template <class T>
class Binder;
class Camera;
}  // namespace eng

namespace game {

class CamFpsHandsFollow : public eng::Component {
 public:
  eng::Ref<eng::Camera> _RTScamera;
  eng::Vec3 _Distance{0, 0, 0};  // the camera's offset from this object

  void onCreate() override;
  void onFrame() override;

  static void describe(eng::Binder<CamFpsHandsFollow>& b);
};

}  // namespace game
