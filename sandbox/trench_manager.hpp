#pragma once
// TrenchManager: the sandbox editor's trench tool. Declared for the hub; the sandbox work fills it in.
#include "engine/runtime/object.hpp"

namespace eng {
template <class T>
class Binder;
}

namespace game {

class TrenchManager : public eng::Component {
 public:
  static void describe(eng::Binder<TrenchManager>& b);
};

}  // namespace game
