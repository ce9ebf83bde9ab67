#pragma once
// Triangle mesh as plain data: positions, index triples, texture coordinates and normals, with its box.
//
// Winding: in our left-handed frame (+X right, +Y up, +Z forward) a front face runs clockwise when seen from
// the side it faces. For a triangle (a, b, c) the outward face normal is therefore cross(b - a, c - a), and
// recalculateNormals() and every primitive follow that rule. Example: a floor facing +Y seen from above (+X to
// the right, +Z up the page) has (0,0,0), (0,0,1), (1,0,0) as a front face.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/geom/bounds.hpp"
#include "engine/math/math.hpp"

namespace eng {

enum class IndexFormat {
  UInt16,  // at most 65,536 vertices
  UInt32,
};

enum class PrimitiveType { Box, Capsule, Cylinder, Sphere, Plane };

// Up to four bones that move a vertex of a skinned mesh, with their weights (indices into the renderer's
// bone list and the mesh's bind poses).
struct BoneWeight {
  float weight0 = 0, weight1 = 0, weight2 = 0, weight3 = 0;
  int boneIndex0 = 0, boneIndex1 = 0, boneIndex2 = 0, boneIndex3 = 0;
  bool operator==(const BoneWeight&) const = default;
};

class Mesh;

// One piece of a combined mesh: its source and the matrix that carries it into the combined mesh's space.
struct CombineInstance {
  const Mesh* mesh = nullptr;
  Mat4 transform{1.0f};
};

class Mesh {
 public:
  static constexpr std::size_t kMaxVertices16 = 65536;

  Mesh() = default;
  explicit Mesh(std::string name) : name_(std::move(name)) {}

  const std::string& name() const { return name_; }
  void setName(std::string name) { name_ = std::move(name); }

  // Setters check their input; a refused call logs an error, changes nothing and returns false.

  // The box follows the new vertices. Fewer vertices than the triangles reference is refused (clear() first
  // to replace a mesh wholesale); UVs and normals already set are cut or zero-padded to the new count.
  bool setVertices(std::vector<Vec3> vertices);
  const std::vector<Vec3>& vertices() const { return vertices_; }
  std::size_t vertexCount() const { return vertices_.size(); }

  // Index triples into the vertices; the count must be a multiple of 3 and every index below vertexCount().
  bool setTriangles(std::vector<std::uint32_t> indices);
  bool setTriangles(const std::vector<int>& indices);
  const std::vector<std::uint32_t>& triangles() const { return triangles_; }
  std::size_t triangleCount() const { return triangles_.size() / 3; }

  // Empty, or one per vertex.
  bool setUV(std::vector<Vec2> uv);
  const std::vector<Vec2>& uv() const { return uv_; }
  bool setNormals(std::vector<Vec3> normals);
  const std::vector<Vec3>& normals() const { return normals_; }

  // Skinning: one bone weight per vertex (or none), and one bind pose (the inverse of the bone's
  // local-to-mesh matrix at binding) per bone.
  bool setBoneWeights(std::vector<BoneWeight> weights);
  const std::vector<BoneWeight>& boneWeights() const { return boneWeights_; }
  void setBindPoses(std::vector<Mat4> poses) { bindPoses_ = std::move(poses); }
  const std::vector<Mat4>& bindPoses() const { return bindPoses_; }

  // The pieces as one mesh, in order: positions carried by each piece's matrix, normals by its rotation
  // and scale (renormalised), UVs as they are (zeros for a piece that has none, while another has them),
  // triangles renumbered. Pieces without a mesh are skipped. Bone weights and bind poses are not carried
  // (the caller knows how the bones of the pieces line up). Over 65,536 vertices the indices go 32-bit.
  static Mesh combine(const std::vector<CombineInstance>& pieces);

  // 16-bit is refused while the mesh holds more than kMaxVertices16 vertices, and so are such vertex lists
  // while the format is 16-bit. Indices are kept as 32-bit either way; the format says how they are uploaded.
  bool setIndexFormat(IndexFormat format);
  IndexFormat indexFormat() const { return indexFormat_; }

  // Each vertex gets the normalised sum of the area-weighted face normals of the triangles that use it;
  // vertices used by none (or only by degenerate ones) get (0, 0, 0).
  void recalculateNormals();
  // The box over all vertices (centre 0, extents 0 when there are none).
  void recalculateBounds();
  const Bounds& bounds() const { return bounds_; }

  // Drops vertices, triangles, UVs, normals, bone weights and bind poses; keeps the name and the index
  // format.
  void clear();

  // Built-in shapes, each centred on the origin with outward normals and 0..1 UVs:
  //   "box"      unit cube, 24 vertices (four per face, so each face has its own normal)
  //   "sphere"   radius 0.5
  //   "capsule"  height 2 along Y, radius 0.5 (hemisphere centres at y = ±0.5)
  //   "cylinder" height 2 along Y, radius 0.5, with flat caps
  //   "plane"    10 x 10 in XZ facing +Y, 10 x 10 quads
  // The mesh is named after the shape. An unknown name gives nothing.
  static Mesh primitive(PrimitiveType type);
  static std::optional<Mesh> primitive(std::string_view name);
  static std::optional<PrimitiveType> primitiveType(std::string_view name);
  static const char* primitiveName(PrimitiveType type);

 private:
  std::string name_;
  std::vector<Vec3> vertices_;
  std::vector<std::uint32_t> triangles_;
  std::vector<Vec2> uv_;
  std::vector<Vec3> normals_;
  std::vector<BoneWeight> boneWeights_;
  std::vector<Mat4> bindPoses_;
  IndexFormat indexFormat_ = IndexFormat::UInt16;
  Bounds bounds_;
};

}  // namespace eng
