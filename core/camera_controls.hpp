#pragma once
// CameraControls: the strategy camera. Declared for the hub; the camera work fills it in.
#include "engine/runtime/object.hpp"

namespace eng {
template <class T>
class Binder;
}

namespace game {

class CameraControls : public eng::Component {
 public:
  static void describe(eng::Binder<CameraControls>& b);
};

}  // namespace game
