#pragma once
// FaceChanger: marks the face of an infantry figure, which the soldier refers to; it carries no state.
#include "engine/runtime/object.hpp"

namespace eng {
template <class T>
class Binder;
}

namespace game {

class FaceChanger : public eng::Component {
 public:
  static void describe(eng::Binder<FaceChanger>& b);
};

}  // namespace game
