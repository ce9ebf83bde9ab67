#pragma once
// Model: the art of one content file (models/*.glb, glTF 2.0 binary): a node tree with meshes, at most one
// skin per mesh node, the materials the meshes name, and animation clips over the nodes. Files are in
// glTF's right-handed frame; the reader mirrors them across X into ours (positions, normals, rotations and
// the triangles' winding), so a model stands in the scene as its tool built it.
//
// A pose is the local transform of every node; posing a clip at a time and blending poses is plain maths
// on this data, so headless tests can check a pose without a window.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/geom/mesh.hpp"
#include "engine/math/math.hpp"

namespace eng {


struct ModelNode {
  std::string name;
  int parent = -1;
  std::vector<int> children;
  Vec3 translation{0, 0, 0};
  Quat rotation{1, 0, 0, 0};
  Vec3 scale{1, 1, 1};
  int mesh = -1;  // index into meshes
  int skin = -1;  // index into skins, with a mesh
};

// One draw of a mesh: its triangles and the model material they use (-1: none).
struct ModelPart {
  std::shared_ptr<Mesh> mesh;
  int material = -1;
};

struct ModelMesh {
  std::string name;
  std::vector<ModelPart> parts;
};

struct ModelMaterial {
  std::string name;
  Color color{1, 1, 1, 1};
};

struct ModelSkin {
  std::string name;
  std::vector<int> joints;  // node indices; a vertex's bone index points into this list
  std::vector<Mat4> inverseBind;
};

struct ModelChannel {
  enum class Path { Translation, Rotation, Scale };
  int node = -1;
  Path path = Path::Rotation;
  std::vector<float> times;  // rising
  std::vector<Vec4> values;  // xyz for translation and scale, a quaternion as (x, y, z, w)
};

struct ModelClip {
  std::string name;
  float length = 0;
  std::vector<ModelChannel> channels;
};

// Local transforms of every node of one model.
struct ModelPose {
  std::vector<Vec3> translation;
  std::vector<Quat> rotation;
  std::vector<Vec3> scale;
};

class Model {
 public:
  // From a .glb file's bytes; nothing (and why) when the data is not a glTF binary this reader can take:
  // indices out of range, accessors that do not fit their buffers, or more than four joints per vertex.
  static std::optional<Model> fromGlb(const std::vector<std::uint8_t>& bytes, std::string* error);
  static std::optional<Model> load(const std::filesystem::path& file, std::string* error);

  const std::vector<ModelNode>& nodes() const { return nodes_; }
  const std::vector<ModelMesh>& meshes() const { return meshes_; }
  const std::vector<ModelMaterial>& materials() const { return materials_; }
  const std::vector<ModelSkin>& skins() const { return skins_; }
  const std::vector<ModelClip>& clips() const { return clips_; }

  int findNode(std::string_view name) const;
  const ModelClip* findClip(std::string_view name) const;

  // The nodes as the file left them.
  ModelPose restPose() const;
  // Sets in `pose` the channels of `clip` at `time` (seconds; looped into the clip when `loop`, else held
  // at its ends). Nodes the clip does not move keep what `pose` had.
  void sample(const ModelClip& clip, float time, bool loop, ModelPose& pose) const;
  // a·(1-t) + b·t, node by node (rotations along the shortest arc).
  static void blend(const ModelPose& a, const ModelPose& b, float t, ModelPose& out);
  // Model-space matrix of every node.
  std::vector<Mat4> nodeMatrices(const ModelPose& pose) const;
  // The matrices that carry a skin's bind-pose vertices to model space, one per joint.
  std::vector<Mat4> skinMatrices(int skin, const std::vector<Mat4>& nodeMatrices) const;


 private:
  std::vector<ModelNode> nodes_;
  std::vector<int> order_;  // parents before children
  std::vector<ModelMesh> meshes_;
  std::vector<ModelMaterial> materials_;
  std::vector<ModelSkin> skins_;
  std::vector<ModelClip> clips_;
};

// A skinned mesh's vertices in model space, moved by `skinMatrices` with at most `maxBones` influences per
// vertex (the heaviest ones, renormalised): what the window's shader does, for tests and baking.
void skinVertices(const Mesh& mesh, const std::vector<Mat4>& skinMatrices, int maxBones, std::vector<Vec3>& out);

}  // namespace eng
