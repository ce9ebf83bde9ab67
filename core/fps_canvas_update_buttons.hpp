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
  // Puts the first-person buttons back in their default places; for now only counted.
  void ActivateDefaultLayout() { ++defaultLayouts_; }
  int defaultLayouts() const { return defaultLayouts_; }
  static void describe(eng::Binder<FpsCanvasUpdateButtons>& b);

 private:
  int defaultLayouts_ = 0;
};

}  // namespace game
