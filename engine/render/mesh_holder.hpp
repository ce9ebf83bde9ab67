#pragma once
// MeshHolder: the mesh of an object, drawn by its MeshRenderer and read by whatever else needs the shape
// (a mesh collider can take it). In content: "MeshHolder": {"mesh": "box"} names a built-in shape (box,
// capsule, cylinder, sphere, plane); meshes built at run time are set with setMesh.
#include <memory>

#include "engine/geom/mesh.hpp"
#include "engine/runtime/object.hpp"

namespace eng {

template <class T>
class Binder;

// A mesh and whether its holder owns it: copying a holder shares a shared mesh and clones an own one.
struct MeshSlot {
  std::shared_ptr<Mesh> mesh;
  bool own = false;
};

class MeshHolder : public Component {
 public:
  // The mesh as shared (a built-in shape is one Mesh for every holder that names it).
  const std::shared_ptr<Mesh>& sharedMesh() const { return slot_.mesh; }
  void setSharedMesh(std::shared_ptr<Mesh> mesh) {
    slot_.mesh = std::move(mesh);
    slot_.own = false;
    ++version_;
  }
  // This holder's own copy, made on the first call (an empty mesh when there was none): edits reach no
  // other holder.
  Mesh* mesh();
  // Takes the mesh as this holder's own.
  void setMesh(Mesh mesh);
  bool hasOwnMesh() const { return slot_.own; }
  // Moves on when the holder points at another mesh.
  uint32_t version() const { return version_; }

  // One shared instance per built-in shape name; null for an unknown name.
  static std::shared_ptr<Mesh> builtIn(std::string_view name);

  static void describe(Binder<MeshHolder>& b);

 private:
  MeshSlot slot_;
  uint32_t version_ = 1;
};

}  // namespace eng
