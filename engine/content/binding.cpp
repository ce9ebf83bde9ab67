/*
 * Reads, runs, writes and copies calls that content binds to an object or to one of its
 * components. Reading resolves the target and looks the method up at once, so a misspelt name is
 * reported then and not when the event fires. An object argument is kept as a Ref beside the plain
 * CallArg: invoke() fetches the live pointer from it just before the call, and copyBinding() maps
 * it into the copy.
 */
#include "engine/content/binding.hpp"

#include "engine/content/methods.hpp"
#include "engine/runtime/object.hpp"

namespace eng {

// With a live component, only that one is called and the result is 0 or 1. Otherwise the call goes
// by name to the target, and the result may be higher. Objects and components already being
// destroyed are not called.
int Binding::invoke() const {
  // A copy, because the method is const and the object pointer must be looked up anew for each
  // call.
  CallArg a = arg;
  if (a.kind == ArgKind::Object) a.o = argObject.get();
  if (component) {
    Component* c = component.get();
    return !c->isDestroying() && callMethod(*c, method, a) ? 1 : 0;
  }
  Object* t = target.get();
  if (!t || t->isDestroying()) return 0;
  return callByName(*t, method, a);
}

void BindingList::invoke() const {
  // A call may change this list (its owner rebinds or goes away): run over a copy.
  const std::vector<Binding> snapshot = calls;
  for (const Binding& b : snapshot) b.invoke();
}

namespace {
// The JSON kind alone picks the argument kind: 2 is an int, 2.0 a float, and null an object
// argument. The method lookup that follows uses this kind.
bool readArg(const Json& j, Binding& b, ReadContext& ctx) {
  if (j.is_boolean()) {
    b.arg = CallArg(j.get<bool>());
  } else if (j.is_number_integer() || j.is_number_unsigned()) {
    int v = 0;
    if (!Codec<int>::read(j, v, ctx)) return false;
    b.arg = CallArg(v);
  } else if (j.is_number_float()) {
    b.arg = CallArg(static_cast<float>(j.get<double>()));
  } else if (j.is_string()) {
    b.arg = CallArg(j.get<std::string>());
  } else if (j.is_object() || j.is_null()) {
    if (!Codec<Ref<Object>>::read(j, b.argObject, ctx)) return false;
    // Only marks the kind as Object; the pointer stays null here and invoke() fills it from
    // argObject.
    b.arg = CallArg(static_cast<Object*>(nullptr));
  } else {
    return codec::wrongKind(ctx, "an int, float, string, bool or object argument", j);
  }
  return true;
}

// The const_cast is there because fromComponent takes a mutable pointer; the component is only
// used to look up its type's methods.
bool hasMethod(const Component& c, const std::string& name, ArgKind kind) {
  const TypeInfo* t = typeOfComponent(c);
  return t && t->findMethod(t->fromComponent(const_cast<Component*>(&c)), name, kind);
}

// One entry {target, method, arg}; false when it is to be dropped (its problems are reported).
bool readEntry(const Json& e, ArgKind valueKind, Binding& b, bool& pass, ReadContext& ctx) {
  if (!e.is_object() || !e.contains("target") || !e.contains("method") || !e["method"].is_string())
    return codec::wrongKind(ctx, "a call {\"target\": ref, \"method\": name, \"arg\": value}", e);
  bool good = true;
  for (const auto& [key, value] : e.items())
    if (key != "target" && key != "method" && key != "arg") {
      // Reading goes on after an unknown key, so the entry's other problems are reported in the
      // same run.
      ctx.problem("unknown key \"" + key + "\" in a call");
      good = false;
    }
  b.method = e["method"].get<std::string>();
  Object* target = nullptr;
  std::string comp;
  int index = 0;
  {
    ReadContext::Scope t(ctx, ".target");
    if (!codec::readObjectRef(e["target"], ctx, target, comp, index)) good = false;
    if (good && target && !comp.empty()) {
      Component* c = codec::findComponent(*target, comp, index, [](Component*) { return true; }, comp, ctx);
      if (!c) good = false;
      b.component = c;
    }
  }
  // Stays true only when the entry has no "arg", meaning the caller's own value is to be passed
  // when the event fires.
  pass = true;
  if (auto it = e.find("arg"); it != e.end()) {
    ReadContext::Scope a(ctx, ".arg");
    if (!readArg(*it, b, ctx)) good = false;
    pass = false;
  } else {
    b.arg.kind = valueKind;
  }
  // A reference that reads successfully as null skips the method check: the entry is kept and does
  // nothing when invoked.
  if (good && target) {
    // With a named component only that one is searched; without one, a single matching component
    // on the target is enough.
    const auto lookFor = [&](ArgKind kind) {
      if (Component* c = b.component.get()) return hasMethod(*c, b.method, kind);
      for (std::size_t k = 0; k < target->componentCount(); ++k)
        if (Component* c = target->componentAt(k); c && hasMethod(*c, b.method, kind)) return true;
      return false;
    };
    bool found = lookFor(b.arg.kind);
    // A () method simply hears that the value changed.
    if (!found && pass && b.arg.kind != ArgKind::None && lookFor(ArgKind::None)) {
      found = true;
      pass = false;
      b.arg = CallArg();
    }
    if (!found) {
      ctx.problem("no method " + b.method + argKindName(b.arg.kind) + " on \"" + target->name() + "\"" +
                  (comp.empty() ? "" : " component " + comp));
      good = false;
    }
  }
  if (good) b.target = target;
  return good;
}
}  // namespace

namespace codec {

// Builds both lists aside and replaces the outputs at the end, so out[i] and passValue[i] describe
// the same call.
bool readBindings(const Json& j, ArgKind valueKind, std::vector<Binding>& out, std::vector<bool>& passValue,
                  ReadContext& ctx) {
  if (!j.is_array()) return codec::wrongKind(ctx, "a list of calls [{\"target\", \"method\", \"arg\"}]", j);
  std::vector<Binding> calls;
  std::vector<bool> pass;
  bool ok = true;
  for (std::size_t i = 0; i < j.size(); ++i) {
    ReadContext::Scope at(ctx, "[" + std::to_string(i) + "]");
    Binding b;
    bool p = true;
    if (!readEntry(j[i], valueKind, b, p, ctx)) {
      // A dropped entry does not stop the rest: for [A, bad, C] the outputs hold A and C, and the
      // result is false.
      ok = false;
      continue;
    }
    calls.push_back(std::move(b));
    pass.push_back(p);
  }
  out = std::move(calls);
  passValue = std::move(pass);
  return ok;
}

// A live component takes precedence over the target, and its object is then written as the
// reference.
Json writeBinding(const Binding& b, bool withArg, WriteContext& ctx) {
  Json e = Json::object();
  Component* c = b.component.get();
  e["target"] = c ? codec::writeObjectRef(&c->object(), c, ctx) : codec::writeObjectRef(b.target.get(), nullptr, ctx);
  e["method"] = b.method;
  if (!withArg) return e;
  switch (b.arg.kind) {
    case ArgKind::None: break;
    case ArgKind::Int: e["arg"] = b.arg.i; break;
    case ArgKind::Float: e["arg"] = json::number(b.arg.f); break;
    case ArgKind::String: e["arg"] = b.arg.s; break;
    case ArgKind::Bool: e["arg"] = b.arg.b; break;
    case ArgKind::Object: e["arg"] = codec::writeObjectRef(b.argObject.get(), nullptr, ctx); break;
  }
  return e;
}

// Starts from a full copy, which carries the method name and plain argument over, then replaces
// the three references. Null ones stay null and are not passed to map().
Binding copyBinding(const Binding& b, const CopyContext& ctx) {
  Binding n = b;
  Object* t = b.target.get();
  n.target = t ? ctx.map(t) : nullptr;
  Component* c = b.component.get();
  n.component = c ? ctx.map(c) : nullptr;
  Object* a = b.argObject.get();
  n.argObject = a ? ctx.map(a) : nullptr;
  return n;
}

}  // namespace codec

// False does not mean that out is unchanged: if j is a list, out already holds the entries that
// were good.
bool Codec<BindingList>::read(const Json& j, BindingList& out, ReadContext& ctx) {
  std::vector<bool> pass;  // every entry has its own argument here
  return codec::readBindings(j, ArgKind::None, out.calls, pass, ctx);
}

Json Codec<BindingList>::write(const BindingList& v, WriteContext& ctx) {
  Json arr = Json::array();
  for (const Binding& b : v.calls) arr.push_back(codec::writeBinding(b, true, ctx));
  return arr;
}

// Collects into a separate list first, so dst is not altered while src is still being walked.
void Codec<BindingList>::copy(BindingList& dst, const BindingList& src, const CopyContext& ctx) {
  BindingList result;
  for (const Binding& b : src.calls) result.calls.push_back(codec::copyBinding(b, ctx));
  dst = std::move(result);
}

}  // namespace eng
