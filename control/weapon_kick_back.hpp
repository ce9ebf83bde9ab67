#pragma once
// WeaponKickBack: the weapon's kick visual. Declared for the first-person controller, which holds one; the weapon
// presentation work fills it in (a shot pushes the weapon back and it returns to rest).
#include "engine/runtime/object.hpp"

namespace eng {
template <class T>
class Binder;
}

namespace game {

class WeaponKickBack : public eng::Component {
 public:
  static void describe(eng::Binder<WeaponKickBack>& b);
};

}  // namespace game
