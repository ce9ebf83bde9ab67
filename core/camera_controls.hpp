#pragma once
// CameraControls: the strategy camera. For now it holds the side stops the level set-up writes; the camera
// work fills in the movement.
#include "engine/runtime/object.hpp"

namespace eng {
template <class T>
class Binder;
}

namespace game {

class CameraControls : public eng::Component {
 public:
  float _LeftStop = 100;   // lowest x the camera may reach
  float _RightStop = 300;  // highest x
  bool _Control = true;    // the player steers the camera; off while something is dragged
  static void describe(eng::Binder<CameraControls>& b);
};

}  // namespace game
