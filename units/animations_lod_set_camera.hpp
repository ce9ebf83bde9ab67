#pragma once
// AnimationsLODsetCamera: on a camera object, hands that camera to the scene's animation level of detail
// each time it is enabled.
#include "engine/runtime/object.hpp"

namespace eng {
template <class T>
class Binder;
}

namespace game {

class AnimationsLODsetCamera : public eng::Component {
 public:
  void onEnable() override;
  static void describe(eng::Binder<AnimationsLODsetCamera>& b);
};

}  // namespace game
