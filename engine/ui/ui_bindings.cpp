/*
 * Runs the method calls that content attaches to widgets, and reads and writes the lists of calls
 * that pass a widget's value. The whole-list and single-call paths meet in invokeBinding, which
 * skips dead targets silently and logs an error when a living target has no matching method.
 */
#include "engine/ui/ui_bindings.hpp"

#include "engine/base/log.hpp"
#include "engine/content/type_info.hpp"
#include "engine/runtime/object.hpp"

namespace eng::ui {

namespace {

std::string ownerText(const Component& owner) {
  const TypeInfo* t = typeOfComponent(owner);
  return (t ? t->displayName() : std::string("Widget")) + " \"" + owner.object().name() + "\"";
}

}  // namespace

int invokeBinding(const Binding& b, const Component& owner) {
  Object* t = b.target.get();
  if (!t || t->isDestroying()) return 0;
  // An empty component reference means none was named; one that was set but no longer resolves
  // means it was destroyed.
  const bool namedComponent = !(b.component == Ref<Component>());
  if (namedComponent && !b.component) return 0;  // that component is gone
  const int n = b.invoke();
  if (n == 0)
    log::error(ownerText(owner) + ": no method " + b.method + argKindName(b.arg.kind) + " on \"" + t->name() + "\"");
  return n;
}

int invokeBindings(const BindingList& list, const Component& owner) {
  // Copied because a call may change the list or destroy the widget that owns it.
  const std::vector<Binding> snapshot = list.calls;
  int n = 0;
  for (const Binding& b : snapshot) n += invokeBinding(b, owner);
  return n;
}

bool readValueBindings(const Json& j, ArgKind valueKind, std::vector<Binding>& out, std::vector<bool>& passValue,
                       ReadContext& ctx) {
  out.clear();
  passValue.clear();
  return codec::readBindings(j, valueKind, out, passValue, ctx);
}

Json writeValueBindings(const std::vector<const Binding*>& calls, const std::vector<bool>& passValue,
                        WriteContext& ctx) {
  Json arr = Json::array();
  // The flag is inverted: an entry that passes the widget's value is saved without "arg". Both
  // vectors must run in parallel.
  for (size_t i = 0; i < calls.size(); ++i) arr.push_back(codec::writeBinding(*calls[i], !passValue[i], ctx));
  return arr;
}

}  // namespace eng::ui
