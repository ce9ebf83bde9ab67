/*
 * Reads and writes references to objects, components and shared records, and layer masks, as JSON.
 * A reference is resolved in steps: the selector keys are checked, the context's resolver supplies
 * the object, an optional child path moves to a descendant, and a second call picks the component
 * on it. Failures are reported through the read context and returned as false or null. Writing
 * hands the pointer to the write context's resolver.
 */
#include "engine/content/ref_codec.hpp"

#include <cstdint>

#include "engine/content/type_info.hpp"

namespace eng {

// Looks up the dynamic class, so a component held through a base reference still gives its own
// description; null when that class is not registered.
const TypeInfo* typeOfComponent(const Component& c) { return types().find(std::type_index(typeid(c))); }

namespace codec {

namespace {
bool readSelector(const Json& j, ReadContext& ctx, std::string& compName, int& index) {
  compName.clear();
  index = 0;
  if (auto it = j.find("comp"); it != j.end()) {
    if (!it->is_string()) return wrongKind(ctx, "a class name in \"comp\"", *it);
    compName = it->get<std::string>();
  }
  if (auto it = j.find("index"); it != j.end()) {
    // Unsigned first: a huge one read as signed would turn negative, or wrap into a small index.
    if (!it->is_number_integer() || (it->is_number_unsigned() ? it->get<unsigned long long>() > INT32_MAX
                                                               : it->get<long long>() < 0 || it->get<long long>() > INT32_MAX))
      return wrongKind(ctx, "an index >= 0", *it);
    index = static_cast<int>(it->get<long long>());
  }
  // "path" is accepted here but read later by readObjectRef. Any other key fails the whole
  // reference, so a misspelt selector cannot silently pick the wrong component.
  for (const auto& [key, value] : j.items()) {
    if (key != "ref" && key != "asset" && key != "comp" && key != "index" && key != "path") {
      ctx.problem("unknown key \"" + key + "\" in a reference");
      return false;
    }
  }
  return true;
}
}  // namespace

// A true result with a null out means the content said null, so callers must test both. After
// false, out is not to be used.
bool readObjectRef(const Json& j, ReadContext& ctx, Object*& out, std::string& compName, int& index) {
  out = nullptr;
  compName.clear();
  index = 0;
  if (j.is_null()) return true;
  if (!j.is_object() || (!j.contains("ref") && !j.contains("asset")))
    return wrongKind(ctx, "a reference ({\"ref\": id} or {\"asset\": path}) or null", j);
  if (!readSelector(j, ctx, compName, index)) return false;
  RefResolver* refs = ctx.refs();
  if (!refs) {
    ctx.problem("references can only be resolved in content files");
    return false;
  }
  // "ref" wins when both keys are present. The check above guarantees that "asset" exists in the
  // other branch, which the const lookup there relies on.
  if (auto it = j.find("ref"); it != j.end()) {
    if (!it->is_number_integer()) return wrongKind(ctx, "an object id in \"ref\"", *it);
    const long long id = it->get<long long>();
    out = refs->objectById(id);
    if (!out) {
      ctx.problem("unresolved reference to object id " + std::to_string(id));
      return false;
    }
  } else {
    const Json& path = j["asset"];
    if (!path.is_string()) return wrongKind(ctx, "a content path in \"asset\"", path);
    out = refs->templateRoot(path.get<std::string>());
    if (!out) {
      ctx.problem("unresolved template asset \"" + path.get<std::string>() + "\"");
      return false;
    }
  }
  // The path starts at the object found by either route, so it can also reach inside a template.
  if (auto it = j.find("path"); it != j.end()) {
    if (!it->is_string()) return wrongKind(ctx, "a child path in \"path\"", *it);
    Transform* t = out->transform().find(it->get<std::string>());
    if (!t) {
      ctx.problem("\"" + out->name() + "\" has no child at \"" + it->get<std::string>() + "\"");
      out = nullptr;
      return false;
    }
    out = &t->object();
  }
  return true;
}

Component* findComponent(Object& obj, const std::string& compName, int index, bool (*accept)(Component*),
                         const std::string& wantedName, ReadContext& ctx) {
  const TypeInfo* type = nullptr;
  if (!compName.empty()) {
    type = types().find(compName);
    if (!type) {
      ctx.problem("unknown component type \"" + compName + "\" in a reference");
      return nullptr;
    }
  }
  int seen = 0;
  for (std::size_t i = 0; i < obj.componentCount(); ++i) {
    Component* c = obj.componentAt(i);
    if (!c || !accept(c)) continue;
    if (type) {
      const TypeInfo* actual = typeOfComponent(*c);
      if (!actual || !actual->isA(*type)) continue;
    }
    // Only components that passed both filters are counted, so index is a position among matches:
    // with components A, B, B, the selector "B" and index 1 give the third component.
    if (seen++ == index) return c;
  }
  const std::string what = compName.empty() ? wantedName : compName;
  // For comp "Gun", index 1 and wanted type "Weapon" the message ends in: has no component #1 Gun
  // that is a Weapon.
  ctx.problem("object \"" + obj.name() + "\" has no " + (index ? "component #" + std::to_string(index) + " " : "") +
              what + (compName.empty() || compName == wantedName ? "" : " that is a " + wantedName));
  return nullptr;
}

// Without a resolver the reference is written as null, the same as an empty one.
Json writeObjectRef(const Object* obj, const Component* comp, WriteContext& ctx) {
  if (!obj || !ctx.refs()) return Json();
  return ctx.refs()->object(obj, comp);
}

// Stricter than object references: "asset" must be the sole key. The wanted type goes to the
// resolver because out is untyped and the caller casts it to that type.
bool readRecordRef(const Json& j, ReadContext& ctx, const TypeInfo& type, void*& out) {
  out = nullptr;
  if (j.is_null()) return true;
  if (!j.is_object() || !j.contains("asset") || j.size() != 1 || !j["asset"].is_string())
    return wrongKind(ctx, "a record asset {\"asset\": path} or null", j);
  RefResolver* refs = ctx.refs();
  if (!refs) {
    ctx.problem("record assets can only be resolved in content files");
    return false;
  }
  const std::string path = j["asset"].get<std::string>();
  out = refs->record(path, type);
  if (!out) {
    ctx.problem("unresolved record asset \"" + path + "\" (a " + type.displayName() + " is wanted)");
    return false;
  }
  return true;
}

Json writeRecordRef(const void* record, WriteContext& ctx) {
  if (!record || !ctx.refs()) return Json();
  return ctx.refs()->record(record);
}

}  // namespace codec

bool Codec<LayerMask>::read(const Json& j, LayerMask& out, ReadContext& ctx) {
  if (j.is_number_unsigned() || j.is_number_integer()) {
    // Read as unsigned, 2^64 - 1 would pass as -1, "every layer".
    const long long v = j.is_number_unsigned() && j.get<unsigned long long>() > 0xFFFFFFFFull ? 0x100000000ll
                                                                                             : j.get<long long>();
    if (v < -1 || v > 0xFFFFFFFFll) {
      ctx.problem("layer mask " + std::to_string(v) + " is out of range");
      return false;
    }
    // -1 is shorthand for all 32 bits set.
    out = static_cast<LayerMask>(v == -1 ? 0xFFFFFFFFll : v);
    return true;
  }
  auto bitOf = [&](const Json& name, LayerMask& bits) {
    if (!name.is_string()) return codec::wrongKind(ctx, "a layer name", name);
    const std::string& s = name.get_ref<const std::string&>();
    const int layer = ctx.layers ? ctx.layers->layer(s) : -1;
    if (layer < 0) {
      ctx.problem("unknown layer \"" + s + "\"");
      return false;
    }
    // Names add up: layers 3 and 5 give 8 | 32 = 40.
    bits |= LayerMask(1) << layer;
    return true;
  };
  LayerMask bits = 0;
  if (j.is_string()) {
    if (!bitOf(j, bits)) return false;
  } else if (j.is_array()) {
    for (const Json& e : j)
      if (!bitOf(e, bits)) return false;
  } else {
    return codec::wrongKind(ctx, "a layer mask (number, layer name or list of names)", j);
  }
  // Assigned only after every name resolved, so a bad name in a list leaves the caller's mask
  // unchanged.
  out = bits;
  return true;
}

Json Codec<LayerMask>::write(const LayerMask& v, WriteContext& ctx) {
  if (!ctx.layers || v == kAllLayers) return Json(v);
  Json names = Json::array();
  for (int i = 0; i < LayerRegistry::kCount; ++i) {
    if (!(v & (LayerMask(1) << i))) continue;
    const std::string& n = ctx.layers->name(i);
    // One unnamed layer in the mask makes the whole mask a number, since a list of names would
    // lose that bit.
    if (n.empty()) return Json(v);
    names.push_back(n);
  }
  return names;
}

}  // namespace eng
