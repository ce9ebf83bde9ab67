// Saving a live scene back to scene JSON, in the shape the loader reads.
#include <algorithm>
#include <typeinfo>
#include <unordered_map>

#include "engine/base/log.hpp"
#include "engine/content/content.hpp"
#include "engine/content/memory.hpp"
#include "engine/content/ref_codec.hpp"

namespace eng {

namespace {

// Exact comparison with no tolerance: 0.0 and -0.0 count as equal, while a NaN never equals
// itself, so a pose holding one always counts as changed.
bool sameBits(const Vec3& a, const Vec3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
// q and -q describe the same rotation but compare as different here.
bool sameBits(const Quat& a, const Quat& b) { return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w; }

// Reads three floats starting at x, so it relies on x, y and z lying next to each other in that
// order.
Json vec(const Vec3& v) { return codec::writeVec(&v.x, 3); }

// The component's place among the components of its object that are of its class (or derived from it).
int indexAmongSameClass(const Object& obj, const Component& comp, const TypeInfo& type) {
  int index = 0;
  for (std::size_t i = 0; i < obj.componentCount(); ++i) {
    const Component* c = obj.componentAt(i);
    // Stops before counting comp itself, so the result is the number of matches ahead of it. With
    // components [Light, Sound, Light], the second Light gets 1 and the first gets 0.
    if (c == &comp) break;
    const TypeInfo* t = c ? typeOfComponent(*c) : nullptr;
    if (t && t->isA(type)) ++index;
  }
  return index;
}

// Template parts and their counterparts in an instance.
struct InstanceMap {
  std::unordered_map<const Object*, const Object*> objects;        // template -> instance
  std::unordered_map<const Component*, const Component*> components;
};

// Works in two passes over the live scene: assignIds numbers the objects, then writeObject builds
// the JSON. While fields are written, the write contexts call back into object() and record() to
// turn pointers into addresses. The maps are keyed by raw pointers, so the scene must not change
// during a save, and each save uses a new Saver.
class Saver final : public RefWriter {
 public:
  explicit Saver(Content& content) : content_(content) {
    ctx_.layers = &content.runtime().layers();
    protoCtx_.layers = ctx_.layers;
  }

  Json save() {
    Runtime& rt = content_.runtime();
    const SceneContent* info = rt.scenes().settings().find<SceneContent>();
    std::vector<Object*> roots;
    for (Object* o : rt.objects()) {
      // Only roots are collected, because children are written inside their parents. Objects being
      // destroyed or not yet committed are left out with everything below them.
      if (!o || o->parent() || o->isDestroying() || !o->isCommitted()) continue;
      // An object kept across loads may have come from another scene, so it is saved only when
      // this scene's own content lists it among its roots.
      if (o->isKeptAcrossLoads() && !(info && fromFile(*info, o))) continue;
      roots.push_back(o);
    }
    // Every id must exist before anything is written, since a field of the first object may refer
    // to the last one. Numbering while writing would make such forward references look like
    // objects outside the scene.
    for (Object* o : roots) assignIds(*o);
    Json out = Json::object();
    out["name"] = info ? info->name : rt.scenes().activeName();
    if (info && !info->render.empty()) out["render"] = info->render;
    Json objects = Json::array();
    for (Object* o : roots) objects.push_back(writeObject(*o));
    out["objects"] = std::move(objects);
    return out;
  }

  // Turns a pointer into an address: {"ref": id} for a numbered object, {"asset": path} for a
  // template, either with a "path" for a part below it, and "comp" when a component is meant. What
  // cannot be addressed is logged and written as null.
  Json object(const Object* obj, const Component* comp) override {
    if (!obj) return Json();
    Json ref;
    if (auto it = ids_.find(obj); it != ids_.end()) {
      ref = Json::object({{"ref", it->second}});
    } else if (const std::string* tpl = memory::templatePath(*obj)) {
      ref = Json::object({{"asset", *tpl}});
    } else {
      // A part of a template instance, or of a template: its nearest ancestor with an address, and the path.
      std::string path = obj->name();
      // Climbs until an ancestor has an address, putting each name passed on the way in front of
      // the path. For Muzzle under Gun under an instance with id 5, the path grows from "Muzzle"
      // to "Gun/Muzzle" and the result is {"ref": 5, "path": "Gun/Muzzle"}.
      for (const Object* p = obj->parent(); p; p = p->parent()) {
        Json base;
        if (auto it = ids_.find(p); it != ids_.end())
          base = Json::object({{"ref", it->second}});
        else if (const std::string* t = memory::templatePath(*p))
          base = Json::object({{"asset", *t}});
        if (!base.is_null()) {
          Transform* found = p->transform().find(path);
          // The path is looked up again to prove that it leads back to this very object. With
          // siblings of the same name it may find another one; then ref stays null and the
          // reference is dropped with the warning below, not silently redirected.
          if (!found || &found->object() != obj) break;
          base["path"] = path;
          ref = std::move(base);
          break;
        }
        path = p->name() + "/" + path;
      }
    }
    if (ref.is_null()) {
      log::warn("content: saving drops a reference to \"" + obj->name() + "\", which is not part of the scene");
      return Json();
    }
    if (!comp) return ref;
    const TypeInfo* t = typeOfComponent(*comp);
    if (!t) {
      log::warn("content: saving drops a reference to a component of an unregistered class on \"" + obj->name() + "\"");
      return Json();
    }
    ref["comp"] = t->name();
    // Index 0 is left out, so a missing "index" means the first component of that class. The
    // second Light of object 7 becomes {"ref": 7, "comp": "Light", "index": 1}.
    if (int index = indexAmongSameClass(*obj, *comp, *t)) ref["index"] = index;
    return ref;
  }

  Json record(const void* r) override {
    if (!r) return Json();
    const std::string path = content_.pathOf(r);
    if (path.empty()) {
      log::warn("content: saving drops a reference to a record that was not loaded from a file");
      return Json();
    }
    return Json::object({{"asset", path}});
  }

 private:
  // The template side of a comparison: template parts are written as their instance counterparts, so a
  // reference that points inside both trees in the same way compares equal.
  class TemplateSide final : public RefWriter {
   public:
    TemplateSide(Saver& s, const InstanceMap& m) : saver_(s), map_(m) {}
    Json object(const Object* obj, const Component* comp) override {
      // Objects outside the template are not in the map and are written as themselves. If a
      // template's Turret aims at its own Barrel and the instance's Turret at the instance's
      // Barrel, both sides yield the same address and no override is written.
      auto o = obj ? map_.objects.find(obj) : map_.objects.end();
      if (o == map_.objects.end()) return saver_.object(obj, comp);
      const Component* c = nullptr;
      if (comp) {
        auto it = map_.components.find(comp);
        // A plain string can never equal what Saver::object returns, which is an object or null,
        // so the field is sure to count as changed.
        if (it == map_.components.end()) return Json("<unmatched>");
        c = it->second;
      }
      return saver_.object(o->second, c);
    }
    Json record(const void* r) override { return saver_.record(r); }

   private:
    Saver& saver_;
    const InstanceMap& map_;
  };

  static bool fromFile(const SceneContent& info, const Object* o) {
    for (const Ref<Object>& r : info.roots)
      if (r.get() == o) return true;
    return false;
  }

  // The answer is cached, null included, so assignIds and writeObject take the same decision for
  // an object. If they disagreed, children could be written without an id or numbered and never
  // written.
  const Object* templateOf(const Object& obj) {
    auto it = instances_.find(&obj);
    if (it != instances_.end()) return it->second.first;
    const Object* tpl = memory::origin(obj);
    InstanceMap map;
    // A failed match may leave the map half filled. That does no harm, because the map is read
    // only by writeInstance, which is reached only with a non-null template.
    if (tpl && !matches(obj, *tpl, true, map)) tpl = nullptr;
    auto& slot = instances_[&obj];
    slot.first = tpl;
    slot.second = std::move(map);
    return tpl;
  }

  // Whether an instance can be written as its template plus changed fields: the same parts in the same
  // places, each with the template's object settings (only the root's may differ, and it may have extra
  // children after the template's).
  bool matches(const Object& inst, const Object& tpl, bool root, InstanceMap& map) {
    // An override can only change fields, so an instance that gained or lost a component is
    // written out in full instead.
    if (inst.componentCount() != tpl.componentCount()) return false;
    if (root ? inst.childCount() < tpl.childCount() : inst.childCount() != tpl.childCount()) return false;
    // The root is exempt because writeInstance has separate keys for its name, tag, layer, active
    // state and pose. Parts below it have no such keys, so any difference there rules the template
    // out.
    if (!root) {
      const Transform &a = inst.transform(), &b = tpl.transform();
      if (inst.name() != tpl.name() || inst.tag() != tpl.tag() || inst.layer() != tpl.layer() ||
          inst.activeSelf() != tpl.activeSelf() || !sameBits(a.localPosition(), b.localPosition()) ||
          !sameBits(a.localRotation(), b.localRotation()) || !sameBits(a.localScale(), b.localScale()))
        return false;
    }
    map.objects[&tpl] = &inst;
    for (std::size_t i = 0; i < inst.componentCount(); ++i) {
      const Component* a = inst.componentAt(i);
      const Component* b = tpl.componentAt(i);
      // typeid demands the exact same class, not a derived one. writeOverrides relies on this
      // check: it pairs components by position and uses them and their type without testing for
      // null.
      if (!a || !b || typeid(*a) != typeid(*b) || a->isDestroying() || !typeOfComponent(*a)) return false;
      map.components[b] = a;
    }
    for (std::size_t i = 0; i < tpl.childCount(); ++i) {
      const Object* child = inst.child(i);
      // An override addresses a child by its name path, which finds the first child of that name.
      for (std::size_t k = 0; k < i; ++k)
        if (inst.child(k)->name() == child->name()) return false;
      if (!matches(*child, *tpl.child(i), false, map)) return false;
    }
    return true;
  }

  // Numbers depth first from 1, parent before child. Parts that come from the template get no id:
  // an instance with id 1, two template children and one added child gives the added child id 2.
  // The filter on children must stay the same as in writeChildren, or an object would be written
  // with id 0.
  void assignIds(const Object& obj) {
    ids_[&obj] = nextId_++;
    const Object* tpl = templateOf(obj);
    const std::size_t first = tpl ? tpl->childCount() : 0;
    for (std::size_t i = first; i < obj.childCount(); ++i)
      if (const Object* c = obj.child(i); c && !c->isDestroying()) assignIds(*c);
  }

  Json layerValue(int layer) {
    const std::string& name = content_.runtime().layers().name(layer);
    // An unnamed layer falls back to its number, so no layer setting is lost.
    return name.empty() ? Json(layer) : Json(name);
  }

  Json writeObject(const Object& obj) {
    if (const Object* tpl = templateOf(obj)) return writeInstance(obj, *tpl);
    Json e = Json::object();
    e["id"] = ids_[&obj];
    e["name"] = obj.name();
    // From here on a key is written only when the value differs from its default: tag "Untagged",
    // layer 0, active, position and angles 0, scale 1.
    if (obj.tag() != "Untagged") e["tag"] = obj.tag();
    if (obj.layer() != 0) e["layer"] = layerValue(obj.layer());
    if (!obj.activeSelf()) e["active"] = false;
    const Transform& t = obj.transform();
    if (!sameBits(t.localPosition(), Vec3(0))) e["pos"] = vec(t.localPosition());
    const Vec3 euler = memory::poseEuler(obj);
    if (!sameBits(euler, Vec3(0))) e["euler"] = vec(euler);
    if (!sameBits(t.localScale(), Vec3(1))) e["scale"] = vec(t.localScale());
    Json comps = Json::array();
    bool unique = true;
    std::vector<const TypeInfo*> seen;
    for (std::size_t i = 0; i < obj.componentCount(); ++i) {
      const Component* c = obj.componentAt(i);
      if (!c || c->isDestroying()) continue;
      const TypeInfo* type = typeOfComponent(*c);
      // The prototype is needed as the base of the comparison in writeComponent, so a class that
      // cannot supply one is left out with a warning, as an unregistered one is.
      if (!type || !type->prototype()) {
        log::warn("content: saving \"" + obj.name() + "\" leaves out a component of an unregistered class (" +
                  detail::demangle(typeid(*c).name()) + ")");
        continue;
      }
      if (std::find(seen.begin(), seen.end(), type) != seen.end()) unique = false;
      seen.push_back(type);
      comps.push_back(Json::object({{type->name(), writeComponent(*c, *type)}}));
    }
    if (!comps.empty()) {
      // JSON keys must be unique, so the compact form {"Light": {}, "Sound": {}} works only while
      // no class repeats. Two Lights need the list form [{"Light": {}}, {"Light": {}}].
      if (unique) {
        Json map = Json::object();
        for (auto& item : comps) map[item.begin().key()] = std::move(item.begin().value());
        e["components"] = std::move(map);
      } else {
        e["components"] = std::move(comps);
      }
    }
    writeChildren(obj, 0, e);
    return e;
  }

  Json writeComponent(const Component& c, const TypeInfo& type) {
    void* self = type.fromComponent(const_cast<Component*>(&c));
    // Only fields that differ from the default-constructed prototype are kept; a component with no
    // changes still gets an empty entry, which records that it exists.
    Json fields = writeChangedFields(type, self, type.prototype(), ctx_, protoCtx_);
    // A run still holding what a strings entry gave is written as that entry.
    if (const memory::StringSource* src = memory::stringSource(c)) {
      const auto run = type.stringRunStorage(self);
      // One edited string is enough to give up the shared entry: every string of the run must
      // still equal its source, else the changed ones are written as ordinary fields.
      bool same = run.size() == src->values.size();
      for (std::size_t i = 0; same && i < run.size(); ++i) same = *run[i] == src->values[i];
      if (same) {
        std::vector<std::string> names = type.fieldNames();
        auto first = std::find(names.begin(), names.end(), type.stringRun()->first);
        // Removes the run's fields by walking the names from its first one. This works because
        // fieldNames and stringRunStorage share the order of forEachField.
        for (std::size_t i = 0; first != names.end() && i < run.size(); ++i, ++first) fields.erase(*first);
        Json withFrom = Json::object({{"_from", src->from}});
        for (auto& [k, v] : fields.items()) withFrom[k] = v;
        fields = std::move(withFrom);
      }
    }
    return fields;
  }

  void writeChildren(const Object& obj, std::size_t first, Json& e) {
    Json children = Json::array();
    for (std::size_t i = first; i < obj.childCount(); ++i)
      if (const Object* c = obj.child(i); c && !c->isDestroying()) children.push_back(writeObject(*c));
    if (!children.empty()) e["children"] = std::move(children);
  }

  Json writeInstance(const Object& obj, const Object& tpl) {
    // The entry was filled by templateOf just before. Later insertions while children are written
    // may rehash the table, but references to unordered_map elements stay valid.
    const InstanceMap& map = instances_[&obj].second;
    Json e = Json::object();
    e["id"] = ids_[&obj];
    e["template"] = *memory::templatePath(tpl);
    if (obj.name() != tpl.name()) e["name"] = obj.name();
    if (obj.tag() != tpl.tag()) e["tag"] = obj.tag();
    if (obj.layer() != tpl.layer()) e["layer"] = layerValue(obj.layer());
    if (obj.activeSelf() != tpl.activeSelf()) e["active"] = obj.activeSelf();
    const Transform& t = obj.transform();
    // Position and angles are written even when they equal the template's, unlike the scale below.
    e["pos"] = vec(t.localPosition());
    e["euler"] = vec(memory::poseEuler(obj));
    if (!sameBits(t.localScale(), tpl.transform().localScale())) e["scale"] = vec(t.localScale());

    TemplateSide side(*this, map);
    WriteContext tplCtx(&side);
    tplCtx.layers = ctx_.layers;
    Json override = Json::object();
    writeOverrides(obj, tpl, "", tplCtx, override);
    if (!override.empty()) e["override"] = std::move(override);
    // Starts after the template's own children, which are covered by the overrides, and writes
    // only those added to the instance.
    writeChildren(obj, tpl.childCount(), e);
    return e;
  }

  void writeOverrides(const Object& inst, const Object& tpl, const std::string& path, WriteContext& tplCtx,
                      Json& out) {
    for (std::size_t i = 0; i < inst.componentCount(); ++i) {
      const Component* a = inst.componentAt(i);
      const Component* b = tpl.componentAt(i);
      const TypeInfo* type = typeOfComponent(*a);
      Json changed = writeChangedFields(*type, type->fromComponent(const_cast<Component*>(a)),
                                        type->fromComponent(const_cast<Component*>(b)), ctx_, tplCtx);
      if (changed.empty()) continue;
      // A component on the root is keyed by class alone, as in "Light". The second Light on the
      // part Gun/Muzzle becomes "Gun/Muzzle:Light[1]".
      std::string key = path.empty() ? type->name() : path + ":" + type->name();
      if (int index = indexAmongSameClass(inst, *a, *type)) key += "[" + std::to_string(index) + "]";
      out[key] = std::move(changed);
    }
    for (std::size_t i = 0; i < tpl.childCount(); ++i) {
      const Object* child = inst.child(i);
      writeOverrides(*child, *tpl.child(i), path.empty() ? child->name() : path + "/" + child->name(), tplCtx, out);
    }
  }

  Content& content_;
  WriteContext ctx_{this};
  WriteContext protoCtx_;  // prototypes hold no references
  std::unordered_map<const Object*, long long> ids_;
  long long nextId_ = 1;
  // Per object, the template it is written from, or null when it is written in full, and the map
  // between their parts.
  std::unordered_map<const Object*, std::pair<const Object*, InstanceMap>> instances_;
};

// Writes references as readable text such as "Tank/Gun:Light". Nothing is dropped or looked up
// again, so the text may be ambiguous when siblings share a name.
class DebugWriter final : public RefWriter {
 public:
  Json object(const Object* obj, const Component* comp) override {
    if (!obj) return Json();
    std::string path = obj->name();
    for (const Object* p = obj->parent(); p; p = p->parent()) path = p->name() + "/" + path;
    if (comp) {
      const TypeInfo* t = typeOfComponent(*comp);
      path += ":" + (t ? t->name() : detail::demangle(typeid(*comp).name()));
    }
    return Json(path);
  }
  Json record(const void* r) override {
    const Content* c = Content::current();
    const std::string path = c && r ? c->pathOf(r) : std::string();
    return r ? Json(path.empty() ? "<record>" : path) : Json();
  }
};

// Unlike the saver, this shows every field, defaults included, gives the layer as a number, keeps
// components as a list and includes those being destroyed.
Json debugObject(const Object& obj, WriteContext& ctx) {
  Json e = Json::object();
  e["name"] = obj.name();
  e["tag"] = obj.tag();
  e["layer"] = obj.layer();
  e["active"] = obj.activeSelf();
  const Transform& t = obj.transform();
  e["pos"] = vec(t.localPosition());
  e["euler"] = vec(memory::poseEuler(obj));
  e["scale"] = vec(t.localScale());
  Json comps = Json::array();
  for (std::size_t i = 0; i < obj.componentCount(); ++i) {
    const Component* c = obj.componentAt(i);
    if (!c) continue;
    const TypeInfo* type = typeOfComponent(*c);
    if (!type) {
      comps.push_back(Json::object({{detail::demangle(typeid(*c).name()), "<unregistered>"}}));
      continue;
    }
    comps.push_back(Json::object({{type->name(), writeFields(*type, type->fromComponent(const_cast<Component*>(c)), ctx)}}));
  }
  e["components"] = std::move(comps);
  Json children = Json::array();
  for (std::size_t i = 0; i < obj.childCount(); ++i) children.push_back(debugObject(*obj.child(i), ctx));
  if (!children.empty()) e["children"] = std::move(children);
  return e;
}

}  // namespace

std::string debugDump(const Object& obj) {
  DebugWriter refs;
  WriteContext ctx(&refs);
  // Without a running Runtime the dump still works, with no layer table in the context.
  if (Runtime* rt = Runtime::current()) ctx.layers = &rt->layers();
  return json::pretty(debugObject(obj, ctx));
}

Json Content::saveScene() {
  Saver saver(*this);
  return saver.save();
}

std::string Content::saveSceneText() {
  return json::pretty(saveScene()) + "\n";
}

}  // namespace eng
