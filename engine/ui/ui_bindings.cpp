#include "engine/ui/ui_bindings.hpp"

#include "engine/base/log.hpp"
#include "engine/content/ref_codec.hpp"
#include "engine/content/type_info.hpp"
#include "engine/runtime/object.hpp"

namespace eng::ui {

namespace {

std::string ownerText(const Component& owner) {
  const TypeInfo* t = typeOfComponent(owner);
  return (t ? t->displayName() : std::string("Widget")) + " \"" + owner.object().name() + "\"";
}

bool hasMethod(const Component& c, const std::string& name, ArgKind kind) {
  const TypeInfo* t = typeOfComponent(c);
  return t && t->findMethod(t->fromComponent(const_cast<Component*>(&c)), name, kind);
}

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
    b.arg = CallArg(static_cast<Object*>(nullptr));
  } else {
    return codec::wrongKind(ctx, "an int, float, string, bool or object argument", j);
  }
  return true;
}

}  // namespace

int invokeBinding(const Binding& b, const Component& owner) {
  Object* t = b.target.get();
  if (!t || t->isDestroying()) return 0;
  const bool namedComponent = !(b.component == Ref<Component>());
  if (namedComponent && !b.component) return 0;  // that component is gone
  const int n = b.invoke();
  if (n == 0)
    log::error(ownerText(owner) + ": no method " + b.method + argKindName(b.arg.kind) + " on \"" + t->name() + "\"");
  return n;
}

int invokeBindings(const BindingList& list, const Component& owner) {
  const std::vector<Binding> snapshot = list.calls;
  int n = 0;
  for (const Binding& b : snapshot) n += invokeBinding(b, owner);
  return n;
}

bool readValueBindings(const Json& j, ArgKind valueKind, std::vector<Binding>& out, std::vector<bool>& passValue,
                       ReadContext& ctx) {
  out.clear();
  passValue.clear();
  if (!j.is_array()) return codec::wrongKind(ctx, "a list of calls [{\"target\", \"method\", \"arg\"}]", j);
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
    bool pass = true;
    if (auto it = e.find("arg"); it != e.end()) {
      ReadContext::Scope a(ctx, ".arg");
      if (!readArg(*it, b, ctx)) good = false;
      pass = false;
    } else {
      b.arg.kind = valueKind;
    }
    if (good && target) {
      const auto lookFor = [&](ArgKind kind) {
        if (Component* c = b.component.get()) return hasMethod(*c, b.method, kind);
        for (std::size_t k = 0; k < target->componentCount(); ++k)
          if (Component* c = target->componentAt(k); c && hasMethod(*c, b.method, kind)) return true;
        return false;
      };
      bool found = lookFor(b.arg.kind);
      if (!found && pass && lookFor(ArgKind::None)) {  // a () method simply hears that the value changed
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
    if (!good) {
      ok = false;
      continue;
    }
    b.target = target;
    out.push_back(std::move(b));
    passValue.push_back(pass);
  }
  return ok;
}

Json writeValueBindings(const std::vector<const Binding*>& calls, const std::vector<bool>& passValue,
                        WriteContext& ctx) {
  Json arr = Json::array();
  for (size_t i = 0; i < calls.size(); ++i) {
    const Binding& b = *calls[i];
    Json e = Json::object();
    Component* c = b.component.get();
    e["target"] = c ? codec::writeObjectRef(&c->object(), c, ctx) : codec::writeObjectRef(b.target.get(), nullptr, ctx);
    e["method"] = b.method;
    if (!passValue[i]) {
      switch (b.arg.kind) {
        case ArgKind::None: break;
        case ArgKind::Int: e["arg"] = b.arg.i; break;
        case ArgKind::Float: e["arg"] = json::number(b.arg.f); break;
        case ArgKind::String: e["arg"] = b.arg.s; break;
        case ArgKind::Bool: e["arg"] = b.arg.b; break;
        case ArgKind::Object: e["arg"] = codec::writeObjectRef(b.argObject.get(), nullptr, ctx); break;
      }
    }
    arr.push_back(std::move(e));
  }
  return arr;
}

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

}  // namespace eng::ui
