#pragma once
// Copying a template (or a live object) with its subtree, through the class descriptions.
//
//   Object* unit = eng::instantiate(*rank->_AITemplate, spawn.position(), spawn.rotation());
//   unit->getComponent<SoldierWW1>()->_Faction = Faction::Enemy;   // seen by the copy's onStart
//
// Every described field is copied; a reference to an object or component inside the copied tree points
// to its counterpart in the copy, any other reference (assets, scene objects outside the tree) is kept.
// The copy's onCreate and onEnable run inside the call (for the parts active in the hierarchy); onStart
// follows in the next start phase. Fields a class does not describe start at their C++ defaults.
// The copy goes into the parent's runtime, else the runtime of a live source, else the current runtime
// (templates live in the asset store's own runtime, which never runs).
#include <unordered_map>

#include "engine/content/context.hpp"
#include "engine/math/math.hpp"
#include "engine/runtime/object.hpp"

namespace eng {

class CreationBatch;
class Runtime;

// Source parts and their copies.
class TreeCopy : public CopyContext {
 public:
  Object* map(Object* obj) const override;
  Component* map(Component* c) const override;
  Object* root = nullptr;
  std::unordered_map<const Object*, Object*> objects;
  std::unordered_map<const Component*, Component*> components;
};

// At the source's own pose (its world pose for a live object; a template's root pose), at the top level.
Object* instantiate(const Object& source);
// Under parent, with the source's local position, rotation and scale relative to it.
Object* instantiate(const Object& source, Object* parent);
// At a world position and rotation, optionally under parent (the world pose is kept).
Object* instantiate(const Object& source, const Vec3& position, const Quat& rotation, Object* parent = nullptr);

namespace detail {
// Marks a runtime whose objects are assets (never stepped), so copies from it go to the current runtime.
void setAssetRuntime(Runtime* runtime, bool isAsset);
bool isAssetRuntime(const Runtime* runtime);
// The component of `copy` at the place `original` has in its own object.
Component* counterpart(const Component& original, const Object& copy);
template <class T>
T* copyAndMapImpl(const T& component, Object* copy) {
  if (!copy) return nullptr;
  return dynamic_cast<T*>(counterpart(component, *copy));
}
}  // namespace detail

template <class T>
T* copyAndMap(const T& component, Object* copy) {
  return detail::copyAndMapImpl(component, copy);
}

// The same, given one component of the source's root: returns the copy's corresponding component.
template <class T>
  requires std::is_base_of_v<Component, T>
T* instantiate(const T& component) {
  return copyAndMap(component, instantiate(component.object()));
}
template <class T>
  requires std::is_base_of_v<Component, T>
T* instantiate(const T& component, Object* parent) {
  return copyAndMap(component, instantiate(component.object(), parent));
}
template <class T>
  requires std::is_base_of_v<Component, T>
T* instantiate(const T& component, const Vec3& position, const Quat& rotation, Object* parent = nullptr) {
  return copyAndMap(component, instantiate(component.object(), position, rotation, parent));
}

// The building block: makes the copy in `batch` (no callbacks until the batch commits), under parent with
// the source's local pose, and fills `map`. Components of unregistered classes are left out with a warning.
Object* copyTree(CreationBatch& batch, const Object& source, Object* parent, TreeCopy& map);

// The runtime copies of `source` go to when no parent decides it.
Runtime* copyTargetRuntime(const Object& source);

}  // namespace eng
