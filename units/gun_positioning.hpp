#pragma once
// GunPositioning: the pose state of the first-person gun, as the arms' animation events leave it: lowered,
// held at mid height, or neither. The weapon presentation reads the two flags to place the gun.
#include "engine/runtime/object.hpp"

namespace eng {
template <class T>
class Binder;
}

namespace game {

class GunPositioning : public eng::Component {
 public:
  bool _DownPosition = false;
  bool _MidllePosition = false;

  static void describe(eng::Binder<GunPositioning>& b);
};

}  // namespace game
