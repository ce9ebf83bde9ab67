#pragma once
// PlayerCoverPointsManager: the sandbox's player cover-point tool. Declared for the hub; the sandbox work
// fills it in.
#include "engine/runtime/object.hpp"

namespace eng {
template <class T>
class Binder;
}

namespace game {

class PlayerCoverPointsManager : public eng::Component {
 public:
  static void describe(eng::Binder<PlayerCoverPointsManager>& b);
};

}  // namespace game
