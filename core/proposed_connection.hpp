#pragma once
// ProposedConnection: a candidate cable between two poles with their distance, gathered when the
// pole-and-cable network is rebuilt.
#include "engine/runtime/ref.hpp"

namespace eng {
template <class T>
class Binder;
}

namespace game {

class PoleController;

struct ProposedConnection {
  eng::Ref<PoleController> A;
  eng::Ref<PoleController> B;
  float distance = 0;

  static void describe(eng::Binder<ProposedConnection>& b);
};

}  // namespace game
