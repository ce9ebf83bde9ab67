#pragma once
// Small helpers the widgets share: handlers on an object, and the nearest object with one.
#include "engine/runtime/object.hpp"

namespace eng::ui {

// Calls fn(handler) for each active and enabled component of obj that implements H, in component order.
template <class H, class F>
int forEachHandler(Object& obj, F&& fn) {
  int n = 0;
  for (size_t i = 0; i < obj.componentCount(); ++i) {
    Component* c = obj.componentAt(i);
    if (!c || !c->isActiveAndEnabled()) continue;
    if (H* h = dynamic_cast<H*>(c)) {
      fn(*h);
      ++n;
    }
  }
  return n;
}

template <class H>
bool hasHandler(const Object& obj) {
  for (size_t i = 0; i < obj.componentCount(); ++i) {
    Component* c = obj.componentAt(i);
    if (c && c->isActiveAndEnabled() && dynamic_cast<H*>(c)) return true;
  }
  return false;
}

// The object itself or its nearest parent with a handler H, or null.
template <class H>
Object* handlerObject(Object* start) {
  for (Object* o = start; o; o = o->parent())
    if (hasHandler<H>(*o)) return o;
  return nullptr;
}

}  // namespace eng::ui
