#pragma once
// MoneyManager: the build phase's money. Declared for the hub; the build-phase work fills it in.
#include "engine/runtime/object.hpp"

namespace eng {
template <class T>
class Binder;
}

namespace game {

class MoneyManager : public eng::Component {
 public:
  static void describe(eng::Binder<MoneyManager>& b);
};

}  // namespace game
