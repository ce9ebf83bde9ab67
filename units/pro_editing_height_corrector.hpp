#pragma once
// ProEditingHeightCorrector: keeps an object standing on the terrain while it is placed and moved in the
// sandbox editor. For now it only carries the soldier flag; the terrain-editing aids fill in the rest.
#include "engine/runtime/object.hpp"

namespace eng {
template <class T>
class Binder;
}

namespace game {

class ProEditingHeightCorrector : public eng::Component {
 public:
  bool _IsSoldierUnit = false;  // the object is an infantry unit

  static void describe(eng::Binder<ProEditingHeightCorrector>& b);
};

}  // namespace game
