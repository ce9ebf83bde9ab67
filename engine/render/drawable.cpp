/*
 * Keeps a drawable's material slots and its entry in the render system's list. A slot starts out
 * pointing at a shared material; material() swaps in a private copy and sets the slot's own flag,
 * which then decides how the slot is copied and written. The setters replace whole slots and so
 * clear that flag. The entry in the list lasts from onCreate to onDestroy.
 */
#include "engine/render/drawable.hpp"

#include "engine/content/binder.hpp"
#include "engine/render/render_assets.hpp"
#include "engine/render/render_system.hpp"
#include "engine/runtime/runtime.hpp"

namespace eng {

template <>
struct Codec<MaterialSlot> {
  static bool read(const Json& j, MaterialSlot& out, ReadContext& ctx) {
    // Reading into a local leaves out untouched when the material cannot be read; on success own
    // goes back to false.
    MaterialSlot s;
    if (!Codec<std::shared_ptr<Material>>::read(j, s.material, ctx)) return false;
    out = std::move(s);
    return true;
  }
  static Json write(const MaterialSlot& v, WriteContext& ctx) {
    // An own copy has no file; it is written as the material it was copied from is not known either.
    return Codec<std::shared_ptr<Material>>::write(v.own ? nullptr : v.material, ctx);
  }
  static void copy(MaterialSlot& dst, const MaterialSlot& src, const CopyContext&) {
    // An own flag without a material is dropped, since there is nothing to clone. A shared
    // material stays shared between both slots.
    dst.own = src.own && src.material;
    dst.material = dst.own ? std::make_shared<Material>(*src.material) : src.material;
  }
};

void Drawable::describe(Binder<Drawable>& b) {
  b.base<Component>()
      .field("materials", &Drawable::slots_)
      .field("castShadows", &Drawable::castShadows)
      .field("receiveShadows", &Drawable::receiveShadows)
      .field("sortingOrder", &Drawable::sortingOrder);
}

std::shared_ptr<Material> Drawable::sharedMaterial(std::size_t slot) const {
  return slot < slots_.size() ? slots_[slot].material : nullptr;
}

void Drawable::setSharedMaterial(std::shared_ptr<Material> material, std::size_t slot) {
  if (slot >= slots_.size()) slots_.resize(slot + 1);
  slots_[slot] = MaterialSlot{std::move(material), false};
}

std::vector<std::shared_ptr<Material>> Drawable::sharedMaterials() const {
  std::vector<std::shared_ptr<Material>> out;
  out.reserve(slots_.size());
  for (const MaterialSlot& s : slots_) out.push_back(s.material);
  return out;
}

void Drawable::setSharedMaterials(std::vector<std::shared_ptr<Material>> materials) {
  slots_.clear();
  for (auto& m : materials) slots_.push_back(MaterialSlot{std::move(m), false});
}

Material* Drawable::material(std::size_t slot) {
  if (slot >= slots_.size()) slots_.resize(slot + 1);
  MaterialSlot& s = slots_[slot];
  // Only the first call copies, so later calls return the same object with its earlier changes.
  // The slot holds the ownership: the raw pointer must not be kept past a setter call that
  // replaces the slot.
  if (!s.own) {
    auto copy = s.material ? std::make_shared<Material>(*s.material) : std::make_shared<Material>();
    if (s.material) copy->setName(s.material->name() + " (Instance)");
    s.material = std::move(copy);
    s.own = true;
  }
  return s.material.get();
}

Bounds Drawable::worldBounds() const { return Bounds(transform().position(), Vec3(0, 0, 0)); }

Bounds Drawable::toWorld(const Bounds& local) const {
  const Mat4& m = transform().localToWorld();
  const Vec3 c = Vec3(m * Vec4(local.center, 1.0f));
  // Half-size of the moved box: |M| * extents (each axis's reach along the world axes).
  const Mat3 r(m);
  // A quarter turn about z carries extents (2, 1, 0) to (1, 2, 0). Without abs, negative axis
  // parts would cancel positive ones and shrink the box. Bounds takes the full size, hence the
  // doubling below.
  const Vec3 e = glm::abs(r[0]) * local.extents.x + glm::abs(r[1]) * local.extents.y + glm::abs(r[2]) * local.extents.z;
  return Bounds(c, e * 2.0f);
}

void Drawable::onCreate() {
  RenderSystem::of(runtime()).add(*this);
  registered_ = true;
}

void Drawable::onDestroy() {
  if (!registered_) return;
  if (RenderSystem* s = runtime().findSystem<RenderSystem>()) s->remove(*this);
  registered_ = false;
}

}  // namespace eng
