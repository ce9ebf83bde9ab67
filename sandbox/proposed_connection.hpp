#pragma once
// ProposedConnection: a candidate cable between two poles with the distance between the pole objects when
// it was proposed, gathered when the pole-and-cable network is rebuilt.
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

  ProposedConnection() = default;
  ProposedConnection(PoleController* a, PoleController* b);

  static void describe(eng::Binder<ProposedConnection>& b);
};

}  // namespace game
