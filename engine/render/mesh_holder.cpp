/*
 * Gives an object its mesh, either shared with other holders or its own, and carries that choice
 * through content reading, writing and copying. The built-in shapes live in one table, and asking
 * for an editable mesh first detaches the holder from it.
 */
#include "engine/render/mesh_holder.hpp"

#include <map>

#include "engine/content/binder.hpp"

namespace eng {

// The "mesh" field: a built-in shape's name in content.
template <>
struct Codec<MeshSlot> {
  static bool read(const Json& j, MeshSlot& out, ReadContext& ctx) {
    if (j.is_null()) {
      out = MeshSlot{};
      return true;
    }
    if (!j.is_string() || !MeshHolder::builtIn(j.get<std::string>())) {
      ctx.problem("expected a built-in mesh name (box, capsule, cylinder, sphere, plane)");
      return false;
    }
    out = MeshSlot{MeshHolder::builtIn(j.get<std::string>()), false};
    return true;
  }
  // Only a shared built-in shape can be written back by name.
  static Json write(const MeshSlot& v, WriteContext&) {
    // The name alone does not prove a built-in shape, since another mesh can carry it; the table
    // must hand back this very instance.
    if (v.mesh && !v.own && MeshHolder::builtIn(v.mesh->name()) == v.mesh) return Json(v.mesh->name());
    return Json(nullptr);
  }
  static void copy(MeshSlot& dst, const MeshSlot& src, const CopyContext&) {
    // An own slot without a mesh is copied as a shared empty one, so there is nothing to clone.
    dst.own = src.own && src.mesh;
    dst.mesh = dst.own ? std::make_shared<Mesh>(*src.mesh) : src.mesh;
  }
};

Mesh* MeshHolder::mesh() {
  // The pointer changes only on this first call, so later calls return the same mesh and leave
  // version_ as it is.
  if (!slot_.own) {
    slot_.mesh = slot_.mesh ? std::make_shared<Mesh>(*slot_.mesh) : std::make_shared<Mesh>();
    slot_.own = true;
    ++version_;
  }
  return slot_.mesh.get();
}

void MeshHolder::setMesh(Mesh mesh) {
  slot_.mesh = std::make_shared<Mesh>(std::move(mesh));
  slot_.own = true;
  ++version_;
}

std::shared_ptr<Mesh> MeshHolder::builtIn(std::string_view name) {
  // Keeps a reference to each shape made, so a shape outlives its holders; std::less<> allows the
  // lookup by string_view.
  static std::map<std::string, std::shared_ptr<Mesh>, std::less<>> shapes;
  if (auto it = shapes.find(name); it != shapes.end()) return it->second;
  auto m = Mesh::primitive(name);
  if (!m) return nullptr;
  auto p = std::make_shared<Mesh>(std::move(*m));
  shapes.emplace(std::string(name), p);
  return p;
}

void MeshHolder::describe(Binder<MeshHolder>& b) { b.base<Component>().field("mesh", &MeshHolder::slot_); }

}  // namespace eng
