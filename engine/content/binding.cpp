#include "engine/content/binding.hpp"

#include "engine/content/methods.hpp"
#include "engine/runtime/object.hpp"

namespace eng {

int Binding::invoke() const {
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
bool readArg(const Json& j, Binding& b, ReadContext& ctx) {
  if (j.is_boolean()) {
    b.arg = CallArg(j.get<bool>());
  } else if (j.is_number_integer() || j.is_number_unsigned()) {
    Codec<int>::read(j, b.arg.i, ctx);
    b.arg.kind = ArgKind::Int;
  } else if (j.is_number_float()) {
    b.arg = CallArg(static_cast<float>(j.get<double>()));
  } else if (j.is_string()) {
    b.arg = CallArg(j.get<std::string>());
  } else if (j.is_object() || j.is_null()) {
    if (!Codec<Ref<Object>>::read(j, b.argObject, ctx)) return false;
    b.arg = CallArg(static_cast<Object*>(nullptr));
  } else {
    return codec::wrongKind(ctx, "an int, float, string, bool or object argument", j);
  }
  return true;
}

bool hasMethod(const Component& c, const std::string& name, ArgKind kind) {
  const TypeInfo* t = typeOfComponent(c);
  return t && t->findMethod(t->fromComponent(const_cast<Component*>(&c)), name, kind);
}
}  // namespace

bool Codec<BindingList>::read(const Json& j, BindingList& out, ReadContext& ctx) {
  if (!j.is_array()) return codec::wrongKind(ctx, "a list of calls [{\"target\", \"method\", \"arg\"}]", j);
  BindingList result;
  bool ok = true;
  for (std::size_t i = 0; i < j.size(); ++i) {
    ReadContext::Scope at(ctx, "[" + std::to_string(i) + "]");
    const Json& e = j[i];
    if (!e.is_object() || !e.contains("target") || !e.contains("method") || !e["method"].is_string()) {
      ok = codec::wrongKind(ctx, "a call {\"target\": ref, \"method\": name, \"arg\": value}", e);
      continue;
    }
    bool good = true;
    for (const auto& [key, value] : e.items())
      if (key != "target" && key != "method" && key != "arg") {
        ctx.problem("unknown key \"" + key + "\" in a call");
        good = false;
      }
    Binding b;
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
    if (auto it = e.find("arg"); it != e.end()) {
      ReadContext::Scope a(ctx, ".arg");
      if (!readArg(*it, b, ctx)) good = false;
    }
    if (good && target) {
      bool found = false;
      if (Component* c = b.component.get()) {
        found = hasMethod(*c, b.method, b.arg.kind);
      } else {
        for (std::size_t k = 0; k < target->componentCount() && !found; ++k)
          if (Component* c = target->componentAt(k)) found = hasMethod(*c, b.method, b.arg.kind);
      }
      if (!found) {
        ctx.problem("no method " + b.method + argKindName(b.arg.kind) + " on \"" + target->name() + "\"" +
                    (comp.empty() ? "" : " component " + comp));
        good = false;
      }
    }
    if (!good) {
      ok = false;
      continue;
    }
    b.target = target;
    result.calls.push_back(std::move(b));
  }
  out = std::move(result);
  return ok;
}

Json Codec<BindingList>::write(const BindingList& v, WriteContext& ctx) {
  Json arr = Json::array();
  for (const Binding& b : v.calls) {
    Json e = Json::object();
    Component* c = b.component.get();
    e["target"] = c ? codec::writeObjectRef(&c->object(), c, ctx) : codec::writeObjectRef(b.target.get(), nullptr, ctx);
    e["method"] = b.method;
    switch (b.arg.kind) {
      case ArgKind::None: break;
      case ArgKind::Int: e["arg"] = b.arg.i; break;
      case ArgKind::Float: e["arg"] = json::number(b.arg.f); break;
      case ArgKind::String: e["arg"] = b.arg.s; break;
      case ArgKind::Bool: e["arg"] = b.arg.b; break;
      case ArgKind::Object: e["arg"] = codec::writeObjectRef(b.argObject.get(), nullptr, ctx); break;
    }
    arr.push_back(std::move(e));
  }
  return arr;
}

void Codec<BindingList>::copy(BindingList& dst, const BindingList& src, const CopyContext& ctx) {
  BindingList result;
  for (const Binding& b : src.calls) {
    Binding n = b;
    Object* t = b.target.get();
    n.target = t ? ctx.map(t) : nullptr;
    Component* c = b.component.get();
    n.component = c ? ctx.map(c) : nullptr;
    Object* a = b.argObject.get();
    n.argObject = a ? ctx.map(a) : nullptr;
    result.calls.push_back(std::move(n));
  }
  dst = std::move(result);
}

}  // namespace eng
