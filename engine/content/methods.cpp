/*
 * Finds methods by name in the description of a component's dynamic class and calls them, on one
 * component or on all of an object's components. Scheduling by name uses the same lookup through a
 * resolver installed on Component.
 */
#include "engine/content/methods.hpp"

#include "engine/runtime/object.hpp"

namespace eng {

BoundMethod findMethod(Component& c, std::string_view name, ArgKind kind) {
  const TypeInfo* type = typeOfComponent(c);
  if (!type) return {};
  return type->findMethod(type->fromComponent(&c), name, kind);
}

bool callMethod(Component& c, std::string_view name, const CallArg& arg) {
  BoundMethod m = findMethod(c, name, arg.kind);
  if (!m) return false;
  m(arg);
  return true;
}

int callByName(Object& obj, std::string_view name, const CallArg& arg) {
  // Collect first: a called method may add or remove components of this object.
  std::vector<Ref<Component>> targets;
  for (std::size_t i = 0; i < obj.componentCount(); ++i)
    if (Component* c = obj.componentAt(i)) targets.emplace_back(c);
  int called = 0;
  // Components added by an earlier call are not in the list; those destroyed meanwhile are skipped
  // and not counted.
  for (const Ref<Component>& r : targets)
    if (Component* c = r.get())
      if (!c->isDestroying() && callMethod(*c, name, arg)) ++called;
  return called;
}

void installMethodResolver() {
  Component::setMethodResolver([](Component& c, std::string_view name) -> std::function<void()> {
    BoundMethod m = findMethod(c, name, ArgKind::None);
    if (!m) return nullptr;
    // The lookup happens once, at binding; the closure keeps its own copy of the result.
    return [m] { m(); };
  });
}

}  // namespace eng
