/*
 * Removes objects through the engine's destroy call, either at once when an event asks for it or
 * after a delay counted from start. DestroyOnIos binds no fields or methods.
 */
#include "core/destroy_object.hpp"

#include "engine/content/binder.hpp"
#include "engine/runtime/runtime.hpp"

namespace game {

void Destroy::DestroyOwnObject() { eng::destroy(&object()); }

void Destroy::describe(eng::Binder<Destroy>& b) {
  b.base<eng::Component>().method("DestroyOwnObject", &Destroy::DestroyOwnObject);
}

void DestroyObject::onStart() { eng::destroy(&object(), _Time); }

void DestroyObject::describe(eng::Binder<DestroyObject>& b) {
  b.base<eng::Component>().field("_Time", &DestroyObject::_Time);
}

void DestroyOnIos::describe(eng::Binder<DestroyOnIos>& b) { b.base<eng::Component>(); }

}  // namespace game
