/*
 * Turns a glTF binary into meshes, skins, nodes and clips in the engine's mirrored frame, then
 * poses and skins them. Loading goes in dependency order, materials, meshes, skins, nodes, clips,
 * so that each index can be checked against what it points to, and the first bad one ends the
 * load. At run time sample or blend fills a pose, nodeMatrices turns it into one matrix per node,
 * skinMatrices joins those with the bind matrices, and skinVertices applies the result to a mesh.
 */
#include "engine/render/model.hpp"

#include <tiny_gltf.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/io/files.hpp"

namespace eng {

namespace {

// The mirror across X that carries glTF's right-handed frame into ours and back.
Vec3 mirror(const Vec3& v) { return {-v.x, v.y, v.z}; }
// Mirroring across X keeps turns about X and reverses those about Y and Z. A quarter turn about Y,
// (0, 0.707, 0, 0.707), becomes (0, -0.707, 0, 0.707).
Quat mirrorRotation(float x, float y, float z, float w) { return math::quatXYZW(x, -y, -z, w); }
Mat4 mirror(const Mat4& m) {
  // The mirror is its own inverse, so it stands on both sides: into the old frame, through m, and
  // back out. Products of mirrored matrices therefore equal the mirrored product.
  const Mat4 s = glm::scale(Mat4(1.0f), Vec3(-1, 1, 1));
  return s * m * s;
}

// Reads one accessor as rows of up to four (or sixteen) numbers, with the bounds of every read checked.
class AccessorReader {
 public:
  // Keeps a reference to the model, which must outlive the reader. `error` may be null.
  AccessorReader(const tinygltf::Model& m, std::string* error) : m_(m), error_(error) {}

  // Fills `out` with count times wantComponents floats, row after row, whatever number type the
  // file stores. On failure it returns false with the reason set, and `out` may be partly filled.
  bool read(int index, int wantComponents, std::vector<float>& out) {
    if (index < 0 || index >= static_cast<int>(m_.accessors.size())) return fail("accessor index out of range");
    const tinygltf::Accessor& a = m_.accessors[static_cast<std::size_t>(index)];
    const int comps = tinygltf::GetNumComponentsInType(static_cast<uint32_t>(a.type));
    const int size = tinygltf::GetComponentSizeInBytes(static_cast<uint32_t>(a.componentType));
    if (comps != wantComponents || size <= 0) return fail("accessor " + std::to_string(index) + " has the wrong type");
    if (a.sparse.isSparse) return fail("sparse accessors are not read");
    out.assign(a.count * static_cast<std::size_t>(comps), 0.0f);
    if (a.bufferView < 0) return true;  // all zeros, as glTF defines
    if (a.bufferView >= static_cast<int>(m_.bufferViews.size())) return fail("buffer view index out of range");
    const tinygltf::BufferView& v = m_.bufferViews[static_cast<std::size_t>(a.bufferView)];
    if (v.buffer < 0 || v.buffer >= static_cast<int>(m_.buffers.size())) return fail("buffer index out of range");
    const std::vector<unsigned char>& data = m_.buffers[static_cast<std::size_t>(v.buffer)].data;
    const std::size_t element = static_cast<std::size_t>(comps * size);
    // A stride of 0 means the rows are packed with no gap.
    const std::size_t stride = v.byteStride ? v.byteStride : element;
    if (a.count == 0) return true;
    const std::size_t first = v.byteOffset + a.byteOffset;
    // The last row needs only its own bytes and not a full stride: 3 rows of 12 bytes at stride 16
    // end 44 bytes after the first, not 48. The count of 0 has to be gone by now, or count - 1
    // would wrap round.
    const std::size_t last = first + (a.count - 1) * stride + element;
    if (stride < element || last > v.byteOffset + v.byteLength || last > data.size())
      return fail("accessor " + std::to_string(index) + " runs past its buffer");
    for (std::size_t i = 0; i < a.count; ++i) {
      const unsigned char* row = data.data() + first + i * stride;
      for (int c = 0; c < comps; ++c) {
        const unsigned char* p = row + c * size;
        float value = 0;
        switch (a.componentType) {
          // Copied with memcpy because nothing ensures that the row is aligned for its type.
          case TINYGLTF_COMPONENT_TYPE_FLOAT: std::memcpy(&value, p, 4); break;
          // Normalized integers map their full range to 0..1, so a byte of 51 reads as 0.2; others
          // keep their value, as joint indices need.
          case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: value = a.normalized ? *p / 255.0f : *p; break;
          case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
            uint16_t s;
            std::memcpy(&s, p, 2);
            value = a.normalized ? s / 65535.0f : s;
            break;
          }
          case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: {
            uint32_t s;
            std::memcpy(&s, p, 4);
            value = static_cast<float>(s);
            break;
          }
          default: return fail("accessor " + std::to_string(index) + " has an unsupported component type");
        }
        out[i * static_cast<std::size_t>(comps) + static_cast<std::size_t>(c)] = value;
      }
    }
    return true;
  }

  bool readIndices(int index, std::vector<std::uint32_t>& out) {
    std::vector<float> f;
    if (!read(index, 1, f)) return false;
    out.resize(f.size());
    for (std::size_t i = 0; i < f.size(); ++i) out[i] = static_cast<std::uint32_t>(f[i]);
    return true;
  }

  // Returns false so that a caller can report and leave in one statement.
  bool fail(std::string why) {
    if (error_) *error_ = std::move(why);
    return false;
  }

 private:
  const tinygltf::Model& m_;
  std::string* error_;
};

// glTF images are never decoded here: the game's textures come from its own PNG files.
bool skipImage(tinygltf::Image*, const int, std::string*, std::string*, int, int, const unsigned char*, int, void*) {
  // Returning true reports the image as loaded, so embedded pictures do not make the whole load
  // fail.
  return true;
}

}  // namespace

std::optional<Model> Model::load(const std::filesystem::path& file, std::string* error) {
  auto bytes = io::readBytes(file);
  if (!bytes) {
    if (error) *error = "cannot read the file";
    return std::nullopt;
  }
  return fromGlb(*bytes, error);
}

std::optional<Model> Model::fromGlb(const std::vector<std::uint8_t>& bytes, std::string* error) {
  auto fail = [&](std::string why) -> std::optional<Model> {
    if (error) *error = std::move(why);
    return std::nullopt;
  };
  // The header of a glTF binary is 12 bytes; the size is tested first so that the comparison stays
  // inside the data.
  if (bytes.size() < 12 || std::memcmp(bytes.data(), "glTF", 4) != 0) return fail("not a glTF binary");
  tinygltf::TinyGLTF loader;
  loader.SetImageLoader(skipImage, nullptr);
  tinygltf::Model g;
  std::string err, warn;
  if (!loader.LoadBinaryFromMemory(&g, &err, &warn, bytes.data(), static_cast<unsigned int>(bytes.size()), "")) {
    return fail(err.empty() ? "cannot read the glTF binary" : err);
  }
  Model m;
  // Shares `error` with the fail lambda. When a read fails its reason is already there, so the
  // code below returns nothing without calling fail.
  AccessorReader read(g, error);
  const int nodeCount = static_cast<int>(g.nodes.size());

  for (const tinygltf::Material& gm : g.materials) {
    ModelMaterial mat;
    mat.name = gm.name;
    const auto& f = gm.pbrMetallicRoughness.baseColorFactor;
    // Without four numbers the material keeps its default colour.
    if (f.size() == 4) mat.color = Color(float(f[0]), float(f[1]), float(f[2]), float(f[3]));
    m.materials_.push_back(mat);
  }

  for (const tinygltf::Mesh& gm : g.meshes) {
    ModelMesh mesh;
    mesh.name = gm.name;
    for (const tinygltf::Primitive& p : gm.primitives) {
      if (p.mode != TINYGLTF_MODE_TRIANGLES) return fail("mesh \"" + gm.name + "\": only triangle lists are read");
      // Gives the accessor index of an attribute, or -1 when the primitive lacks it, which is how
      // optional attributes are skipped.
      auto attr = [&](const char* name) {
        auto it = p.attributes.find(name);
        return it == p.attributes.end() ? -1 : it->second;
      };
      std::vector<float> pos, nrm, uv, joints, weights;
      if (attr("POSITION") < 0) return fail("mesh \"" + gm.name + "\" has no positions");
      if (!read.read(attr("POSITION"), 3, pos)) return std::nullopt;
      // The vertex count comes from the positions, and every other attribute is measured against
      // it.
      const std::size_t n = pos.size() / 3;
      if (attr("NORMAL") >= 0 && !read.read(attr("NORMAL"), 3, nrm)) return std::nullopt;
      if (attr("TEXCOORD_0") >= 0 && !read.read(attr("TEXCOORD_0"), 2, uv)) return std::nullopt;
      if (attr("JOINTS_0") >= 0 && !read.read(attr("JOINTS_0"), 4, joints)) return std::nullopt;
      if (attr("WEIGHTS_0") >= 0 && !read.read(attr("WEIGHTS_0"), 4, weights)) return std::nullopt;
      if (attr("JOINTS_1") >= 0) return fail("mesh \"" + gm.name + "\": more than four joints per vertex");
      // The loops below index these arrays by vertex, so each must be empty or cover all n. Joints
      // and weights must also come together: one without the other gives sizes such as 400 and 0
      // and is refused here.
      if ((!nrm.empty() && nrm.size() != n * 3) || (!uv.empty() && uv.size() != n * 2) ||
          joints.size() != weights.size() || (!joints.empty() && joints.size() != n * 4))
        return fail("mesh \"" + gm.name + "\": attributes of different lengths");
      std::vector<std::uint32_t> idx;
      if (p.indices >= 0) {
        if (!read.readIndices(p.indices, idx)) return std::nullopt;
      } else {
        // Without an index list the vertices form triangles in file order, three at a time.
        idx.resize(n);
        for (std::size_t i = 0; i < n; ++i) idx[i] = static_cast<std::uint32_t>(i);
      }
      // The winding swap below touches three indices at a time, so a list of 7 would run past its
      // end.
      if (idx.size() % 3 != 0) return fail("mesh \"" + gm.name + "\": a triangle list of " + std::to_string(idx.size()));
      for (std::uint32_t i : idx)
        if (i >= n) return fail("mesh \"" + gm.name + "\": an index past its vertices");
      // The mirror turns the winding round.
      for (std::size_t t = 0; t < idx.size(); t += 3) std::swap(idx[t + 1], idx[t + 2]);
      auto out = std::make_shared<Mesh>(gm.name);
      std::vector<Vec3> v(n), vn;
      for (std::size_t i = 0; i < n; ++i) v[i] = mirror(Vec3(pos[i * 3], pos[i * 3 + 1], pos[i * 3 + 2]));
      if (!nrm.empty()) {
        vn.resize(n);
        for (std::size_t i = 0; i < n; ++i) vn[i] = mirror(Vec3(nrm[i * 3], nrm[i * 3 + 1], nrm[i * 3 + 2]));
      }
      out->setVertices(std::move(v));
      out->setTriangles(std::move(idx));
      if (!vn.empty()) out->setNormals(std::move(vn));
      else out->recalculateNormals();
      if (!uv.empty()) {
        std::vector<Vec2> t(n);
        // glTF counts V from the top of the picture, while textures here hold their rows from the
        // bottom, so 0.25 becomes 0.75.
        for (std::size_t i = 0; i < n; ++i) t[i] = Vec2(uv[i * 2], 1.0f - uv[i * 2 + 1]);
        out->setUV(std::move(t));
      }
      if (!joints.empty()) {
        std::vector<BoneWeight> bw(n);
        for (std::size_t i = 0; i < n; ++i) {
          const float* j = &joints[i * 4];
          const float* w = &weights[i * 4];
          // These indices count within the skin's joint list and are not node numbers. No skin is
          // known yet, so their range is checked after the nodes have tied meshes to skins.
          bw[i] = BoneWeight{w[0], w[1], w[2], w[3], int(j[0]), int(j[1]), int(j[2]), int(j[3])};
        }
        out->setBoneWeights(std::move(bw));
      }
      // A negative index stands for no material and passes through to the part.
      if (p.material >= static_cast<int>(m.materials_.size())) return fail("mesh \"" + gm.name + "\": material out of range");
      mesh.parts.push_back({std::move(out), p.material});
    }
    m.meshes_.push_back(std::move(mesh));
  }

  for (const tinygltf::Skin& gs : g.skins) {
    ModelSkin skin;
    skin.name = gs.name;
    for (int j : gs.joints) {
      // Joints are node numbers, checked against the file's count because the model's own nodes
      // are filled in later.
      if (j < 0 || j >= nodeCount) return fail("skin \"" + gs.name + "\": joint out of range");
      skin.joints.push_back(j);
    }
    // Without bind matrices in the file the joints keep the identity, as glTF defines.
    skin.inverseBind.assign(skin.joints.size(), Mat4(1.0f));
    if (gs.inverseBindMatrices >= 0) {
      std::vector<float> f;
      if (!read.read(gs.inverseBindMatrices, 16, f)) return std::nullopt;
      if (f.size() != skin.joints.size() * 16) return fail("skin \"" + gs.name + "\": one bind matrix per joint expected");
      for (std::size_t j = 0; j < skin.joints.size(); ++j) {
        Mat4 mat;
        // Both glTF and glm store matrices column by column, so the 16 floats copy straight
        // across.
        std::memcpy(&mat[0][0], &f[j * 16], sizeof(float) * 16);
        // Mirrored like the nodes, so that the two can be multiplied in skinMatrices.
        skin.inverseBind[j] = mirror(mat);
      }
    }
    m.skins_.push_back(std::move(skin));
  }

  // Sized before the loop, because a node may set the parent of a child that comes later in the
  // list, and so that `node` stays valid throughout.
  m.nodes_.resize(static_cast<std::size_t>(nodeCount));
  for (int i = 0; i < nodeCount; ++i) {
    const tinygltf::Node& gn = g.nodes[static_cast<std::size_t>(i)];
    ModelNode& node = m.nodes_[static_cast<std::size_t>(i)];
    node.name = gn.name;
    if (gn.matrix.size() == 16) return fail("node \"" + gn.name + "\": matrices are not read, only TRS");
    if (gn.translation.size() == 3)
      node.translation = mirror(Vec3(float(gn.translation[0]), float(gn.translation[1]), float(gn.translation[2])));
    if (gn.rotation.size() == 4)
      node.rotation = mirrorRotation(float(gn.rotation[0]), float(gn.rotation[1]), float(gn.rotation[2]), float(gn.rotation[3]));
    // Scale needs no mirror: factors along the axes are the same in both frames.
    if (gn.scale.size() == 3) node.scale = Vec3(float(gn.scale[0]), float(gn.scale[1]), float(gn.scale[2]));
    if (gn.mesh >= static_cast<int>(m.meshes_.size()) || gn.skin >= static_cast<int>(m.skins_.size()))
      return fail("node \"" + gn.name + "\": mesh or skin out of range");
    node.mesh = gn.mesh;
    // A skin without a mesh is dropped, since the joint check below uses node.mesh as an index
    // wherever a skin is set.
    node.skin = gn.mesh >= 0 ? gn.skin : -1;
    for (int c : gn.children) {
      // A node can be claimed by one parent only, so a second claim is refused along with a node
      // that lists itself. The tree walk below relies on this to reach no node twice.
      if (c < 0 || c >= nodeCount || c == i || m.nodes_[static_cast<std::size_t>(c)].parent >= 0)
        return fail("node \"" + gn.name + "\": a bad child");
      m.nodes_[static_cast<std::size_t>(c)].parent = i;
      node.children.push_back(c);
    }
  }
  // Parents before children; a cycle leaves nodes unreached and is refused.
  for (int i = 0; i < nodeCount; ++i) {
    // Each walk starts at a root; the other nodes are reached through their parents.
    if (m.nodes_[static_cast<std::size_t>(i)].parent >= 0) continue;
    std::vector<int> stack{i};
    while (!stack.empty()) {
      const int n = stack.back();
      stack.pop_back();
      m.order_.push_back(n);
      for (int c : m.nodes_[static_cast<std::size_t>(n)].children) stack.push_back(c);
    }
  }
  // No node is entered twice, so comparing counts is enough. If nodes 1 and 2 are each other's
  // child, neither is a root and order_ ends up two short.
  if (static_cast<int>(m.order_.size()) != nodeCount) return fail("the node tree has a cycle");
  for (const ModelNode& node : m.nodes_)
    if (node.skin >= 0)
      for (const ModelPart& p : m.meshes_[static_cast<std::size_t>(node.mesh)].parts) {
        const std::size_t joints = m.skins_[static_cast<std::size_t>(node.skin)].joints.size();
        for (const BoneWeight& w : p.mesh->boneWeights())
          for (int b : {w.boneIndex0, w.boneIndex1, w.boneIndex2, w.boneIndex3})
            if (b < 0 || static_cast<std::size_t>(b) >= joints) return fail("mesh \"" + p.mesh->name() + "\": a joint past its skin");
        // The bind matrices go in the skin's joint order, the same order that the bone indices
        // count in.
        p.mesh->setBindPoses(m.skins_[static_cast<std::size_t>(node.skin)].inverseBind);
      }

  for (const tinygltf::Animation& ga : g.animations) {
    ModelClip clip;
    clip.name = ga.name;
    for (const tinygltf::AnimationChannel& gc : ga.channels) {
      if (gc.sampler < 0 || gc.sampler >= static_cast<int>(ga.samplers.size()) || gc.target_node < 0 ||
          gc.target_node >= nodeCount)
        return fail("clip \"" + ga.name + "\": a channel out of range");
      const tinygltf::AnimationSampler& s = ga.samplers[static_cast<std::size_t>(gc.sampler)];
      ModelChannel ch;
      ch.node = gc.target_node;
      int comps = 3;
      if (gc.target_path == "translation") ch.path = ModelChannel::Path::Translation;
      else if (gc.target_path == "rotation") ch.path = ModelChannel::Path::Rotation, comps = 4;
      else if (gc.target_path == "scale") ch.path = ModelChannel::Path::Scale;
      else continue;  // morph weights: the game has none
      if (s.interpolation == "CUBICSPLINE") return fail("clip \"" + ga.name + "\": cubic splines are not read");
      std::vector<float> times, values;
      if (!read.read(s.input, 1, times) || !read.read(s.output, comps, values)) return std::nullopt;
      // sample depends on these tests: it searches the times by halving, which needs them sorted,
      // and takes the last key, which needs at least one. Equal times are allowed.
      if (times.empty() || values.size() != times.size() * static_cast<std::size_t>(comps) ||
          !std::is_sorted(times.begin(), times.end()))
        return fail("clip \"" + ga.name + "\": keys and values do not match");
      for (std::size_t k = 0; k < times.size(); ++k) {
        const float* v = &values[k * static_cast<std::size_t>(comps)];
        if (ch.path == ModelChannel::Path::Rotation) {
          const Quat q = mirrorRotation(v[0], v[1], v[2], v[3]);
          // All three paths share one list of four-number values. A rotation fills them as x, y,
          // z, w, and the others leave the last at 0.
          ch.values.emplace_back(q.x, q.y, q.z, q.w);
        } else if (ch.path == ModelChannel::Path::Translation) {
          ch.values.emplace_back(-v[0], v[1], v[2], 0.0f);
        } else {
          ch.values.emplace_back(v[0], v[1], v[2], 0.0f);
        }
      }
      // The clip lasts as long as its longest channel: channels ending at 1.2 and 2.0 give 2.0,
      // and the shorter one holds its last key.
      clip.length = std::max(clip.length, times.back());
      ch.times = std::move(times);
      clip.channels.push_back(std::move(ch));
    }
    m.clips_.push_back(std::move(clip));
  }
  return m;
}

// The first match in node order wins when names repeat; -1 means there is none.
int Model::findNode(std::string_view name) const {
  for (std::size_t i = 0; i < nodes_.size(); ++i)
    if (nodes_[i].name == name) return static_cast<int>(i);
  return -1;
}

const ModelClip* Model::findClip(std::string_view name) const {
  for (const ModelClip& c : clips_)
    if (c.name == name) return &c;
  return nullptr;
}

// The pose lists run parallel to nodes_, so one node number indexes all of them.
ModelPose Model::restPose() const {
  ModelPose p;
  for (const ModelNode& n : nodes_) {
    p.translation.push_back(n.translation);
    p.rotation.push_back(n.rotation);
    p.scale.push_back(n.scale);
  }
  return p;
}

// Writes only the nodes and paths that the clip animates, so the rest keep what `pose` held. Start
// from restPose() when switching clips, or values from the last one stay behind.
void Model::sample(const ModelClip& clip, float time, bool loop, ModelPose& pose) const {
  if (pose.rotation.size() != nodes_.size()) pose = restPose();
  if (clip.length > 0) {
    if (loop) {
      // fmod keeps the sign of the time, so a negative one is moved up by a length: -0.5 in a clip
      // of 2 becomes 1.5. A time of exactly 2 wraps to 0.
      time = std::fmod(time, clip.length);
      if (time < 0) time += clip.length;
    } else {
      time = std::clamp(time, 0.0f, clip.length);
    }
  }
  for (const ModelChannel& ch : clip.channels) {
    // Finds the first key later than the time and blends from the key before it. With keys at 0, 1
    // and 2, time 1.25 gives hi 2, lo 1 and t 0.25. Before the first key or after the last, hi and
    // lo meet on the same key, the span is 0 and that key's value holds.
    const auto it = std::upper_bound(ch.times.begin(), ch.times.end(), time);
    std::size_t hi = static_cast<std::size_t>(it - ch.times.begin());
    std::size_t lo = hi == 0 ? 0 : hi - 1;
    if (hi >= ch.times.size()) hi = ch.times.size() - 1;
    const float span = ch.times[hi] - ch.times[lo];
    const float t = span > 0 ? std::clamp((time - ch.times[lo]) / span, 0.0f, 1.0f) : 0.0f;
    const Vec4& a = ch.values[lo];
    const Vec4& b = ch.values[hi];
    const std::size_t n = static_cast<std::size_t>(ch.node);
    switch (ch.path) {
      case ModelChannel::Path::Translation: pose.translation[n] = Vec3(glm::mix(a, b, t)); break;
      case ModelChannel::Path::Scale: pose.scale[n] = Vec3(glm::mix(a, b, t)); break;
      case ModelChannel::Path::Rotation:
        pose.rotation[n] = math::qlerp(math::quatXYZW(a.x, a.y, a.z, a.w), math::quatXYZW(b.x, b.y, b.z, b.w), t);
        break;
    }
  }
}

// Goes from `a` at t 0 to `b` at t 1, over as many nodes as both poses have. `out` may be one of
// the inputs, because each entry is read before it is written.
void Model::blend(const ModelPose& a, const ModelPose& b, float t, ModelPose& out) {
  const std::size_t n = std::min(a.rotation.size(), b.rotation.size());
  out.translation.resize(n);
  out.rotation.resize(n);
  out.scale.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    out.translation[i] = glm::mix(a.translation[i], b.translation[i], t);
    out.rotation[i] = math::qlerp(a.rotation[i], b.rotation[i], t);
    out.scale[i] = glm::mix(a.scale[i], b.scale[i], t);
  }
}

std::vector<Mat4> Model::nodeMatrices(const ModelPose& pose) const {
  std::vector<Mat4> world(nodes_.size(), Mat4(1.0f));
  // A pose made for another node count is ignored as a whole and the rest pose is used instead.
  const bool posed = pose.rotation.size() == nodes_.size();
  // order_ puts parents first, so a parent's world matrix is ready when its child needs it, even
  // if the child has the lower number.
  for (int i : order_) {
    const std::size_t k = static_cast<std::size_t>(i);
    const ModelNode& n = nodes_[k];
    const Vec3 t = posed ? pose.translation[k] : n.translation;
    const Quat r = posed ? pose.rotation[k] : n.rotation;
    const Vec3 s = posed ? pose.scale[k] : n.scale;
    // Applied to a point from right to left: scale, then rotation, then translation.
    const Mat4 local = glm::scale(glm::translate(Mat4(1.0f), t) * glm::mat4_cast(r), s);
    world[k] = n.parent >= 0 ? world[static_cast<std::size_t>(n.parent)] * local : local;
  }
  return world;
}

// Expects one matrix per node, as nodeMatrices returns them. An unknown skin gives an empty list.
std::vector<Mat4> Model::skinMatrices(int skin, const std::vector<Mat4>& nodeMatrices) const {
  std::vector<Mat4> out;
  if (skin < 0 || skin >= static_cast<int>(skins_.size())) return out;
  const ModelSkin& s = skins_[static_cast<std::size_t>(skin)];
  out.reserve(s.joints.size());
  // The inverse bind matrix takes a vertex into the joint's own space and the node matrix carries
  // it to where the joint is now. For a joint bound at height 2 and now at 3, a vertex at 2.5
  // becomes 0.5 and lands at 3.5.
  for (std::size_t j = 0; j < s.joints.size(); ++j)
    out.push_back(nodeMatrices[static_cast<std::size_t>(s.joints[j])] * s.inverseBind[j]);
  return out;
}

void skinVertices(const Mesh& mesh, const std::vector<Mat4>& skinMatrices, int maxBones, std::vector<Vec3>& out) {
  const auto& v = mesh.vertices();
  const auto& w = mesh.boneWeights();
  out.resize(v.size());
  maxBones = std::clamp(maxBones, 1, 4);
  for (std::size_t i = 0; i < v.size(); ++i) {
    // Vertices without weights stay as they are, so an unskinned mesh comes out as a plain copy.
    if (i >= w.size()) {
      out[i] = v[i];
      continue;
    }
    std::array<std::pair<float, int>, 4> inf{{{w[i].weight0, w[i].boneIndex0},
                                              {w[i].weight1, w[i].boneIndex1},
                                              {w[i].weight2, w[i].boneIndex2},
                                              {w[i].weight3, w[i].boneIndex3}}};
    // The strongest bones go first, so a lower maxBones drops the weakest. The stable sort keeps
    // equal weights in file order, so the choice does not vary.
    std::stable_sort(inf.begin(), inf.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    float total = 0;
    // Sums only the weights kept, so that their shares add up to 1 again: 0.5, 0.3 and 0.2 cut to
    // two bones total 0.8 and count as 0.625 and 0.375.
    for (int k = 0; k < maxBones; ++k) total += inf[static_cast<std::size_t>(k)].first;
    Vec4 p(0.0f);
    for (int k = 0; k < maxBones; ++k) {
      const auto& [weight, bone] = inf[static_cast<std::size_t>(k)];
      if (weight <= 0 || bone < 0 || static_cast<std::size_t>(bone) >= skinMatrices.size()) continue;
      p += (weight / (total > 0 ? total : 1.0f)) * (skinMatrices[static_cast<std::size_t>(bone)] * Vec4(v[i], 1.0f));
    }
    // With no weight at all the sum would put the vertex at the origin, so it keeps its rest
    // position.
    out[i] = total > 0 ? Vec3(p) : v[i];
  }
}

}  // namespace eng
