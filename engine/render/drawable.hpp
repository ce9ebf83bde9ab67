#pragma once
// Base of everything the renderer draws from an object: its material slots and draw flags.
//
// Materials: each slot points at a shared material (content's, or one set in code). material(slot) gives
// this drawable's own copy, made on the first call, so a change through it reaches no other drawable;
// sharedMaterial(slot) is the material itself, and a change to it reaches every drawable that shares it.
#include <memory>
#include <vector>

#include "engine/geom/bounds.hpp"
#include "engine/render/material.hpp"
#include "engine/runtime/object.hpp"

namespace eng {

template <class T>
class Binder;

struct MaterialSlot {
  std::shared_ptr<Material> material;
  bool own = false;  // this drawable's own copy (copying the drawable copies it again)
};

class Drawable : public Component {
 public:
  std::size_t materialCount() const { return slots_.size(); }
  // Null for a slot that does not exist.
  std::shared_ptr<Material> sharedMaterial(std::size_t slot = 0) const;
  // Points the slot (growing the list when needed) at a shared material; an own copy there is dropped.
  void setSharedMaterial(std::shared_ptr<Material> material, std::size_t slot = 0);
  std::vector<std::shared_ptr<Material>> sharedMaterials() const;
  void setSharedMaterials(std::vector<std::shared_ptr<Material>> materials);
  // This drawable's own copy of the slot's material, made on the first call (a blank material when the
  // slot was empty; the slot list grows as needed).
  Material* material(std::size_t slot = 0);
  bool hasOwnMaterial(std::size_t slot = 0) const { return slot < slots_.size() && slots_[slot].own; }
  const std::vector<MaterialSlot>& materialSlots() const { return slots_; }

  bool castShadows = true;
  bool receiveShadows = true;
  int sortingOrder = 0;

  // The world box of what is drawn (zero size at the object's position when nothing is).
  virtual Bounds worldBounds() const;

  void onCreate() override;
  void onDestroy() override;

  static void describe(Binder<Drawable>& b);

 protected:
  // A local box carried to the world by the object's transform.
  Bounds toWorld(const Bounds& local) const;
  bool registered() const { return registered_; }

 private:
  std::vector<MaterialSlot> slots_;
  bool registered_ = false;
};

}  // namespace eng
