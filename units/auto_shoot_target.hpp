#pragma once
// AutoShootTarget: the aim-assist collider of a unit; first-person aim assist casts against its layer and
// reads the unit from it.
#include "engine/runtime/object.hpp"
#include "engine/runtime/ref.hpp"

namespace eng {
template <class T>
class Binder;
}

namespace game {

class SoldierWW1;

class AutoShootTarget : public eng::Component {
 public:
  eng::Ref<SoldierWW1> _Soldier;

  static void describe(eng::Binder<AutoShootTarget>& b);
};

}  // namespace game
