#pragma once
// FpsShotTrail: a first-person tracer. Declared for the first-person controller, which holds one; the weapon
// presentation work fills it in (a line from the muzzle to where the shot ended that fades out).
#include "engine/runtime/object.hpp"

namespace eng {
template <class T>
class Binder;
}

namespace game {

class FpsShotTrail : public eng::Component {
 public:
  static void describe(eng::Binder<FpsShotTrail>& b);
};

}  // namespace game
