#pragma once
// FpsCanvasUpdateButtons: the first-person controls overlay. Declared for the hub; the controls overlay
// work fills it in.
#include "engine/runtime/object.hpp"

namespace eng {
template <class T>
class Binder;
}

namespace game {

class FpsCanvasUpdateButtons : public eng::Component {
 public:
  static void describe(eng::Binder<FpsCanvasUpdateButtons>& b);
};

}  // namespace game
