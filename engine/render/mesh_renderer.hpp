#pragma once
// Mesh drawing: MeshRenderer draws its object's MeshHolder mesh; SkinnedMesh carries a mesh of its own that
// a skeleton deforms in visual builds (headless runs keep the rest pose).
#include <memory>
#include <vector>

#include "engine/geom/mesh.hpp"
#include "engine/render/drawable.hpp"
#include "engine/runtime/ref.hpp"

namespace eng {

class MeshHolder;

class MeshRenderer : public Drawable {
 public:
  // The object's MeshHolder mesh, or null.
  const Mesh* mesh() const;
  Bounds worldBounds() const override;

  static void describe(Binder<MeshRenderer>& b);

 private:
  // The holder as last looked up, while the object's component list stays as it was then.
  mutable const MeshHolder* holder_ = nullptr;
  mutable uint32_t holderFor_ = 0;
  mutable bool holderKnown_ = false;
};

// Bone influences per vertex used when skinning; a renderer-only setting (the level-of-detail pass lowers it
// with distance).
enum class SkinQuality { Auto = 0, Bone1 = 1, Bone2 = 2, Bone4 = 4 };

class SkinnedMesh : public Drawable {
 public:
  std::shared_ptr<Mesh> mesh;
  SkinQuality quality = SkinQuality::Auto;
  Ref<Object> rootBone;
  std::vector<Ref<Object>> bones;
  bool updateWhenOffscreen = false;

  // The current pose as a plain mesh (names it after the source). Headless runs have no pose, so this is
  // the mesh as it stands.
  void bakeMesh(Mesh& out) const { bakeMesh(out, false); }
  // With useScale the vertices also carry the renderer's world scale (normals follow it), so that only the
  // renderer's position and rotation remain to place them.
  void bakeMesh(Mesh& out, bool useScale) const;
  Bounds worldBounds() const override;

  static void describe(Binder<SkinnedMesh>& b);
};

}  // namespace eng
