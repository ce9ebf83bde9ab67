#pragma once
// BuildEnemyFormation: the enemy's line-up at the battle start. Declared for the hub; the sides work fills
// it in.
#include "engine/runtime/object.hpp"

namespace eng {
template <class T>
class Binder;
}

namespace game {

class BuildEnemyFormation : public eng::Component {
 public:
  static void describe(eng::Binder<BuildEnemyFormation>& b);
};

}  // namespace game
