#pragma once
// Bone: a hit collider of an infantry skeleton. The soldier writes itself into each of its bones when it is
// created; first-person fire that hits a bone damages that soldier, a head bone five times over.
#include "engine/runtime/object.hpp"
#include "engine/runtime/ref.hpp"

namespace eng {
template <class T>
class Binder;
}

namespace game {

class SoldierWW1_Soldier;

class Bone : public eng::Component {
 public:
  bool _IsHead = false;
  eng::Ref<SoldierWW1_Soldier> _SoldierParent;

  static void describe(eng::Binder<Bone>& b);
};

}  // namespace game
