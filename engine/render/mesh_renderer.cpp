/*
 * Finds the mesh a renderer draws and the world bounds that follow from it. MeshRenderer borrows
 * the mesh of the MeshHolder beside it and remembers that holder, while SkinnedMesh keeps its own
 * mesh and can bake it into a plain one. Content names a skinned mesh by a built-in shape, through
 * a small wrapper type with its own Codec.
 */
#include "engine/render/mesh_renderer.hpp"

#include "engine/content/binder.hpp"
#include "engine/render/mesh_holder.hpp"

namespace eng {

const Mesh* MeshRenderer::mesh() const {
  const uint32_t version = object().componentsVersion();
  // The holder is looked up again only when the object's component list has changed. Finding none
  // is remembered as well, and holderKnown_ tells that from never having looked, even when the
  // version equals holderFor_'s starting 0.
  if (!holderKnown_ || holderFor_ != version) {
    holder_ = getComponent<MeshHolder>();
    holderFor_ = version;
    holderKnown_ = true;
  }
  return holder_ ? holder_->sharedMesh().get() : nullptr;
}

Bounds MeshRenderer::worldBounds() const {
  const Mesh* m = mesh();
  return m ? toWorld(m->bounds()) : Drawable::worldBounds();
}

void MeshRenderer::describe(Binder<MeshRenderer>& b) { b.base<Drawable>(); }

void SkinnedMesh::bakeMesh(Mesh& out, bool useScale) const {
  if (!mesh) {
    out.clear();
    return;
  }
  // Replaces all that `out` held, the name included, before any scaling.
  out = *mesh;
  if (!useScale) return;
  const Vec3 scale = transform().lossyScale();
  if (scale == Vec3(1, 1, 1)) return;
  std::vector<Vec3> vertices = out.vertices();
  for (Vec3& v : vertices) v *= scale;
  std::vector<Vec3> normals = out.normals();
  for (Vec3& n : normals) {
    // Normals divide by the scale where positions multiply, which keeps them square to the
    // surface: scale (2, 1, 1) turns (0.6, 0.8, 0) into (0.3, 0.8, 0) before normalizing. An axis
    // of scale 0 gives 0 instead of a division by zero.
    const Vec3 m(scale.x != 0 ? n.x / scale.x : 0, scale.y != 0 ? n.y / scale.y : 0, scale.z != 0 ? n.z / scale.z : 0);
    n = math::normalize(m);
  }
  out.setVertices(std::move(vertices));
  out.setNormals(std::move(normals));
  // The bounds copied with the mesh belong to the unscaled vertices.
  out.recalculateBounds();
}

Bounds SkinnedMesh::worldBounds() const { return mesh ? toWorld(mesh->bounds()) : Drawable::worldBounds(); }

namespace {
// The mesh field names a built-in shape until skinned meshes come from art files.
struct SkinnedMeshName {
  // A type of its own, so that the Codec below is picked for this field and not for every shared
  // mesh pointer.
  std::shared_ptr<Mesh> mesh;
};
}  // namespace

template <>
struct Codec<SkinnedMeshName> {
  static bool read(const Json& j, SkinnedMeshName& out, ReadContext& ctx) {
    if (j.is_null()) {
      out.mesh = nullptr;
      return true;
    }
    if (!j.is_string() || !MeshHolder::builtIn(j.get<std::string>())) {
      ctx.problem("expected a built-in mesh name (box, capsule, cylinder, sphere, plane)");
      return false;
    }
    // Cloned, so that edits to this mesh do not reach the shared shape.
    out.mesh = std::make_shared<Mesh>(*MeshHolder::builtIn(j.get<std::string>()));
    return true;
  }
  static Json write(const SkinnedMeshName& v, WriteContext&) {
    // Reading makes a clone, so comparing pointers as MeshHolder does would not match; the name
    // decides here.
    return v.mesh && Mesh::primitiveType(v.mesh->name()) ? Json(v.mesh->name()) : Json(nullptr);
  }
  static void copy(SkinnedMeshName& dst, const SkinnedMeshName& src, const CopyContext&) {
    dst.mesh = src.mesh ? std::make_shared<Mesh>(*src.mesh) : nullptr;
  }
};

void SkinnedMesh::describe(Binder<SkinnedMesh>& b) {
  b.base<Drawable>()
      .property<SkinnedMeshName>(
          "mesh", [](const SkinnedMesh& s) { return SkinnedMeshName{s.mesh}; },
          [](SkinnedMesh& s, SkinnedMeshName n) { s.mesh = std::move(n.mesh); })
      .field("quality", &SkinnedMesh::quality)
      .field("rootBone", &SkinnedMesh::rootBone)
      .field("bones", &SkinnedMesh::bones)
      .field("updateWhenOffscreen", &SkinnedMesh::updateWhenOffscreen);
}

}  // namespace eng
