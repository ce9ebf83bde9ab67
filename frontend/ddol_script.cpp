/*
 * Asks the scene system, at creation, to keep this object when scenes change.
 */
#include "frontend/ddol_script.hpp"

#include "engine/content/binder.hpp"
#include "engine/runtime/runtime.hpp"

namespace game {

void DDOLscript::onCreate() { runtime().scenes().keepAcrossLoads(&object()); }

void DDOLscript::describe(eng::Binder<DDOLscript>& b) { b.base<eng::Component>(); }

}  // namespace game
