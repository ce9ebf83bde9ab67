#pragma once
// ButtonConditionalFormating: a build-slot button whose look follows the money. Declared for the hub; the
// build-phase work fills it in.
#include "engine/runtime/object.hpp"

namespace eng {
template <class T>
class Binder;
}

namespace game {

class ButtonConditionalFormating : public eng::Component {
 public:
  static void describe(eng::Binder<ButtonConditionalFormating>& b);
};

}  // namespace game
