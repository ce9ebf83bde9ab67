#pragma once
// ShellEjector: the case and empty-clip ejector of a weapon. Declared for the first-person controller, which holds
// one; the weapon presentation work fills it in (a shot throws a case and a magazine change an empty clip).
#include "engine/runtime/object.hpp"

namespace eng {
template <class T>
class Binder;
}

namespace game {

class ShellEjector : public eng::Component {
 public:
  static void describe(eng::Binder<ShellEjector>& b);
};

}  // namespace game
