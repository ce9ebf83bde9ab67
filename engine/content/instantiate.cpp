/*
 * Copies an object tree in two passes. The first creates the objects and components and records
 * each source and its copy in a TreeCopy; the second copies the fields, using that map to turn
 * references within the tree towards the copies. The instantiate overloads share one path that
 * picks the target runtime, copies, adjusts the pose and then commits the batch. Runtimes marked
 * as asset runtimes are a source of copies but are not picked as a target by default.
 */
#include "engine/content/instantiate.hpp"

#include <algorithm>
#include <typeinfo>
#include <vector>

#include "engine/base/log.hpp"
#include "engine/content/codec.hpp"
#include "engine/content/memory.hpp"
#include "engine/content/type_info.hpp"
#include "engine/runtime/runtime.hpp"

namespace eng {

// Anything without an entry comes back unchanged, so a reference to an object outside the copied
// tree still points at that object.
Object* TreeCopy::map(Object* obj) const {
  auto it = objects.find(obj);
  return it == objects.end() ? obj : it->second;
}

Component* TreeCopy::map(Component* c) const {
  auto it = components.find(c);
  return it == components.end() ? c : it->second;
}

namespace detail {

namespace {
std::vector<const Runtime*>& assetRuntimes() {
  static std::vector<const Runtime*> list;
  return list;
}
}  // namespace

// Erasing first keeps at most one entry per runtime, however often it is marked. The list holds
// bare pointers, so a runtime has to be unmarked before it is destroyed, or a later one at the
// same address would count as an asset runtime.
void setAssetRuntime(Runtime* runtime, bool isAsset) {
  auto& list = assetRuntimes();
  list.erase(std::remove(list.begin(), list.end(), runtime), list.end());
  if (isAsset) list.push_back(runtime);
}

bool isAssetRuntime(const Runtime* runtime) {
  const auto& list = assetRuntimes();
  return std::find(list.begin(), list.end(), runtime) != list.end();
}

Component* counterpart(const Component& original, const Object& copy) {
  // The k-th component of the same class: robust to parts the copy left out.
  const Object& source = original.object();
  // For components A, B, A and the second A as original, k becomes 1; the loop below passes the
  // copy's first A and returns its second.
  int k = 0;
  for (std::size_t i = 0; i < source.componentCount(); ++i) {
    const Component* c = source.componentAt(i);
    if (c == &original) break;
    if (c && typeid(*c) == typeid(original)) ++k;
  }
  for (std::size_t i = 0; i < copy.componentCount(); ++i) {
    Component* c = copy.componentAt(i);
    if (c && typeid(*c) == typeid(original) && k-- == 0) return c;
  }
  return nullptr;
}

}  // namespace detail

namespace {

// A created component whose fields are still to be copied.
struct Pending {
  const TypeInfo* type;
  const Component* source;
  Component* copy;
};

Object* makeObjects(CreationBatch& batch, const Object& source, Object* parent, TreeCopy& map,
                    std::vector<Pending>& pending) {
  Object* copy = batch.createObject(source.name(), parent);
  map.objects[&source] = copy;
  copy->setTag(source.tag());
  copy->setLayer(source.layer());
  const Transform& st = source.transform();
  Transform& ct = copy->transform();
  ct.setLocalPosition(st.localPosition());
  ct.setLocalRotation(st.localRotation());
  ct.setLocalScale(st.localScale());
  memory::copyPose(*copy, source);
  for (std::size_t i = 0; i < source.componentCount(); ++i) {
    const Component* c = source.componentAt(i);
    if (!c || c->isDestroying()) continue;
    const TypeInfo* type = typeOfComponent(*c);
    if (!type || !type->canCreate()) {
      log::warn("content: copying \"" + source.name() + "\" leaves out a component of an unregistered class (" +
                detail::demangle(typeid(*c).name()) + ")");
      continue;
    }
    Component* made = type->addTo(*copy);
    if (!made) continue;
    map.components[c] = made;
    // Fields wait until the whole tree exists, since a component here may refer to a child that is
    // not created yet.
    pending.push_back({type, c, made});
  }
  for (std::size_t i = 0; i < source.childCount(); ++i) {
    const Object* child = source.child(i);
    if (child && !child->isDestroying()) makeObjects(batch, *child, copy, map, pending);
  }
  // Last, so that nothing above runs against an inactive copy differently from an active one.
  if (!source.activeSelf()) copy->setActive(false);
  return copy;
}

// A given parent decides the runtime, because a child has to live in the same one.
Runtime* targetRuntime(const Object& source, Object* parent) {
  if (parent) return &parent->runtime();
  return copyTargetRuntime(source);
}

Object* instantiateAt(const Object& source, Object* parent, const Vec3* position, const Quat* rotation,
                      bool keepSourceWorldPose) {
  Runtime* rt = targetRuntime(source, parent);
  if (!rt) {
    log::error("content: instantiate of \"" + source.name() + "\" has no runtime to create in");
    return nullptr;
  }
  CreationBatch batch(*rt);
  TreeCopy map;
  Object* copy = copyTree(batch, source, parent, map);
  if (!copy) return nullptr;
  if (position && rotation) {
    copy->transform().setPose(*position, *rotation);
  } else if (keepSourceWorldPose && source.parent() && !detail::isAssetRuntime(&source.runtime())) {
    // The copy has no parent here, so its copied local pose would be read as a world pose. With a
    // source at local x 1 under an unrotated, unscaled parent at x 10, this puts the copy at 11
    // instead of 1.
    copy->transform().setPose(source.transform().position(), source.transform().rotation());
  }
  // Commit comes last, so it finds the fields and the pose already set.
  batch.commit();
  return copy;
}

}  // namespace

Object* copyTree(CreationBatch& batch, const Object& source, Object* parent, TreeCopy& map) {
  std::vector<Pending> pending;
  map.root = makeObjects(batch, source, parent, map, pending);
  for (const Pending& p : pending) {
    copyFields(*p.type, p.type->fromComponent(p.copy), p.type->fromComponent(const_cast<Component*>(p.source)),
               map);
    memory::copyStringSource(*p.copy, *p.source);
  }
  // The copy remembers its template, so that saving writes it as that template plus what differs.
  if (memory::templatePath(source))
    memory::setOrigin(*map.root, source);
  else if (Object* from = memory::origin(source))
    memory::setOrigin(*map.root, *from);
  return map.root;
}

// An ordinary source is copied within its own runtime, a template into the current one. Null means
// there is no current runtime or it is itself an asset runtime; instantiate then logs an error and
// returns null.
Runtime* copyTargetRuntime(const Object& source) {
  Runtime& own = source.runtime();
  if (!detail::isAssetRuntime(&own)) return &own;
  Runtime* current = Runtime::current();
  return current && !detail::isAssetRuntime(current) ? current : nullptr;
}

Object* instantiate(const Object& source) { return instantiateAt(source, nullptr, nullptr, nullptr, true); }

Object* instantiate(const Object& source, Object* parent) {
  return instantiateAt(source, parent, nullptr, nullptr, false);
}

Object* instantiate(const Object& source, const Vec3& position, const Quat& rotation, Object* parent) {
  return instantiateAt(source, parent, &position, &rotation, false);
}

}  // namespace eng
