/*
 * Checks mesh data as it is stored and derives normals and the box from it. Triangles, UVs,
 * normals and bone weights are checked against the current vertex count, so the vertices have to
 * be set first. combine() gathers its pieces in local arrays and then feeds them through the same
 * setters in that order.
 */
#include "engine/geom/mesh.hpp"

#include <algorithm>
#include <string>

#include "engine/base/log.hpp"

namespace eng {
namespace {

// Returns false so that a setter can log and fail in a single return statement, before it has
// changed any member.
bool refuse(const Mesh& m, const std::string& why) {
  log::error("Mesh '" + m.name() + "': " + why);
  return false;
}

}  // namespace

bool Mesh::setVertices(std::vector<Vec3> vertices) {
  // Exactly 65,536 vertices still pass, since the highest index is then 65,535.
  if (indexFormat_ == IndexFormat::UInt16 && vertices.size() > kMaxVertices16) {
    return refuse(*this, std::to_string(vertices.size()) + " vertices do not fit 16-bit indices");
  }
  // Checking the largest index covers the others: a top index of 3 needs at least 4 vertices. An
  // empty vertex list is refused while triangles remain.
  if (!triangles_.empty()) {
    const std::uint32_t top = *std::max_element(triangles_.begin(), triangles_.end());
    if (top >= vertices.size()) {
      return refuse(*this, "the triangles reference vertex " + std::to_string(top) + " but only " +
                               std::to_string(vertices.size()) + " vertices were given");
    }
  }
  vertices_ = std::move(vertices);
  // An empty array means the mesh lacks that attribute, so it stays empty; only arrays in use
  // follow the new count. Added vertices get bone weights of zero.
  if (!uv_.empty()) uv_.resize(vertices_.size(), Vec2(0.0f));
  if (!normals_.empty()) normals_.resize(vertices_.size(), Vec3(0.0f));
  if (!boneWeights_.empty()) boneWeights_.resize(vertices_.size());
  recalculateBounds();
  return true;
}

bool Mesh::setBoneWeights(std::vector<BoneWeight> weights) {
  if (!weights.empty() && weights.size() != vertices_.size()) {
    return refuse(*this, std::to_string(weights.size()) + " bone weights for " + std::to_string(vertices_.size()) +
                             " vertices");
  }
  boneWeights_ = std::move(weights);
  return true;
}

Mesh Mesh::combine(const std::vector<CombineInstance>& pieces) {
  // The first pass finds out whether any piece has UVs or normals, because the second must then
  // pad the pieces that lack them to keep one entry per vertex.
  std::size_t vertexCount = 0;
  bool anyUv = false, anyNormals = false;
  for (const CombineInstance& p : pieces) {
    if (!p.mesh) continue;
    vertexCount += p.mesh->vertexCount();
    anyUv |= !p.mesh->uv().empty();
    anyNormals |= !p.mesh->normals().empty();
  }
  std::vector<Vec3> vertices;
  std::vector<Vec2> uv;
  std::vector<Vec3> normals;
  std::vector<std::uint32_t> triangles;
  vertices.reserve(vertexCount);
  for (const CombineInstance& p : pieces) {
    if (!p.mesh) continue;
    const Mesh& m = *p.mesh;
    // Taken before this piece's vertices are appended. After a first piece of 4 vertices, index 2
    // of the second becomes 6.
    const auto base = static_cast<std::uint32_t>(vertices.size());
    for (const Vec3& v : m.vertices()) vertices.push_back(Vec3(p.transform * Vec4(v, 1.0f)));
    if (anyUv) {
      // The positions of this piece are already in, so resizing to their count adds zeros for
      // exactly this piece.
      if (m.uv().empty())
        uv.resize(vertices.size(), Vec2(0.0f));
      else
        uv.insert(uv.end(), m.uv().begin(), m.uv().end());
    }
    if (anyNormals) {
      if (m.normals().empty()) {
        normals.resize(vertices.size(), Vec3(0.0f));
      } else {
        // The inverse transpose keeps normals perpendicular to their surface under uneven scale,
        // where the plain matrix would tilt them. It may change their length, hence the normalize
        // below.
        const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(p.transform)));
        for (const Vec3& n : m.normals()) normals.push_back(math::normalize(normalMatrix * n));
      }
    }
    for (std::uint32_t i : m.triangles()) triangles.push_back(base + i);
  }
  Mesh out;
  // Has to come before setVertices, which would refuse the larger list under the default 16-bit
  // format.
  if (vertices.size() > kMaxVertices16) out.setIndexFormat(IndexFormat::UInt32);
  out.setVertices(std::move(vertices));
  out.setTriangles(std::move(triangles));
  out.setUV(std::move(uv));
  out.setNormals(std::move(normals));
  return out;
}

bool Mesh::setTriangles(std::vector<std::uint32_t> indices) {
  if (indices.size() % 3 != 0) {
    return refuse(*this, std::to_string(indices.size()) + " triangle indices are not a multiple of 3");
  }
  for (std::uint32_t i : indices) {
    if (i >= vertices_.size()) {
      return refuse(*this, "triangle index " + std::to_string(i) + " is out of range for " +
                               std::to_string(vertices_.size()) + " vertices");
    }
  }
  triangles_ = std::move(indices);
  return true;
}

bool Mesh::setTriangles(const std::vector<int>& indices) {
  std::vector<std::uint32_t> out;
  out.reserve(indices.size());
  for (int i : indices) {
    // Refused before the cast, which would turn -1 into 4294967295. The unsigned overload then
    // checks the count and the upper bound.
    if (i < 0) return refuse(*this, "negative triangle index " + std::to_string(i));
    out.push_back(static_cast<std::uint32_t>(i));
  }
  return setTriangles(std::move(out));
}

bool Mesh::setUV(std::vector<Vec2> uv) {
  if (!uv.empty() && uv.size() != vertices_.size()) {
    return refuse(*this, std::to_string(uv.size()) + " UVs for " + std::to_string(vertices_.size()) +
                             " vertices");
  }
  uv_ = std::move(uv);
  return true;
}

bool Mesh::setNormals(std::vector<Vec3> normals) {
  if (!normals.empty() && normals.size() != vertices_.size()) {
    return refuse(*this, std::to_string(normals.size()) + " normals for " + std::to_string(vertices_.size()) +
                             " vertices");
  }
  normals_ = std::move(normals);
  return true;
}

bool Mesh::setIndexFormat(IndexFormat format) {
  // Counterpart of the check in setVertices; together they keep a 16-bit mesh within the limit
  // whichever is called first.
  if (format == IndexFormat::UInt16 && vertices_.size() > kMaxVertices16) {
    return refuse(*this, std::to_string(vertices_.size()) + " vertices do not fit 16-bit indices");
  }
  indexFormat_ = format;
  return true;
}

void Mesh::recalculateNormals() {
  std::vector<Vec3> sum(vertices_.size(), Vec3(0.0f));
  // Written as t + 2 < size because size - 2 would wrap around for an empty list.
  for (std::size_t t = 0; t + 2 < triangles_.size(); t += 3) {
    const std::uint32_t a = triangles_[t], b = triangles_[t + 1], c = triangles_[t + 2];
    // Twice the triangle's area times its unit normal, so big faces weigh more.
    const Vec3 n = glm::cross(vertices_[b] - vertices_[a], vertices_[c] - vertices_[a]);
    sum[a] += n;
    sum[b] += n;
    sum[c] += n;
  }
  for (Vec3& n : sum) {
    const float len = glm::length(n);
    // Sums too short to give a direction become zero, which also avoids dividing by zero for
    // unused vertices.
    n = len > 1e-20f ? n / len : Vec3(0.0f);
  }
  normals_ = std::move(sum);
}

void Mesh::recalculateBounds() {
  if (vertices_.empty()) {
    bounds_ = Bounds();
    return;
  }
  // Starts from a real vertex; starting from zero would stretch the box to include the origin.
  Vec3 lo = vertices_.front(), hi = vertices_.front();
  for (const Vec3& v : vertices_) {
    lo = glm::min(lo, v);
    hi = glm::max(hi, v);
  }
  bounds_ = Bounds::fromMinMax(lo, hi);
}

// With the triangles gone, setVertices accepts a list of any length that fits the index format.
void Mesh::clear() {
  vertices_.clear();
  triangles_.clear();
  uv_.clear();
  normals_.clear();
  boneWeights_.clear();
  bindPoses_.clear();
  bounds_ = Bounds();
}

}  // namespace eng
