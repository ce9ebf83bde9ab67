#pragma once
// GroundAligner: stands an object on uneven ground. For now it neither registers with the placer nor moves
// its object, so a placing ghost keeps the pose the placer gives it.
#include "engine/runtime/object.hpp"

namespace eng {
template <class T>
class Binder;
}

namespace game {

class GroundAligner : public eng::Component {
 public:
  bool _IsPlacing = false;  // sits on a placing ghost

  // Aligns the object to the ground under it at once.
  void AlignNow() {}

  static void describe(eng::Binder<GroundAligner>& b);
};

}  // namespace game
