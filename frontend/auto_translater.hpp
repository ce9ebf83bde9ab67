#pragma once
// AutoTranslater: a marker that scene content may carry; it has no fields and does nothing.
#include "engine/content/binder.hpp"
#include "engine/runtime/object.hpp"

namespace game {

class AutoTranslater : public eng::Component {
 public:
  static void describe(eng::Binder<AutoTranslater>& b) { b.base<eng::Component>(); }
};

}  // namespace game
