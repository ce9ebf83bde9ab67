#pragma once
// FpsController: base of the first-person controllers; the hub holds the active one. Declared for the hub;
// the first-person work fills it in.
#include "engine/runtime/object.hpp"
#include "engine/runtime/ref.hpp"

namespace eng {
template <class T>
class Binder;
}

namespace game {

class FpsController : public eng::Component {
 public:
  int _GrenadeCount = 0;                   // grenades left; handed over at take-over and back at hand-back
  eng::Ref<eng::Object> _CameraTransform;  // the controller's own camera object (tanks and field guns)

  static void describe(eng::Binder<FpsController>& b);
};

}  // namespace game
