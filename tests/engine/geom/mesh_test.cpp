/*
 * Checks the triangle mesh, its built-in shapes and the bounding box against values worked out by
 * hand. Two helpers derive face normals and enclosed volume from the raw vertices and indices, so
 * the winding of a shape is judged apart from its stored normals. The mesh tests first build a
 * valid mesh and then try changes that must be refused, which makes the order of the setter calls
 * part of each test. Where a LogCapture is present it covers the whole test, and its line count
 * adds up everything logged so far.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/base/log.hpp"
#include "engine/geom/mesh.hpp"

namespace eng {
namespace {

// Crosses the two edges that leave the triangle's first vertex. The result is not normalized: its
// length is twice the area, so a collapsed triangle gives almost zero. Swapping two indices flips
// its sign. t must be below triangleCount().
Vec3 faceNormal(const Mesh& m, std::size_t t) {
  const auto& v = m.vertices();
  const auto& i = m.triangles();
  return glm::cross(v[i[3 * t + 1]] - v[i[3 * t]], v[i[3 * t + 2]] - v[i[3 * t]]);
}

// Divergence theorem: positive only when every face is wound outward.
float signedVolume(const Mesh& m) {
  double sum = 0;
  for (std::size_t t = 0; t < m.triangleCount(); ++t) {
    // Each term is six times the signed volume of the tetrahedron between the origin and the face,
    // hence the division by 6 below. Faces turned toward the origin subtract, so the origin need
    // not lie inside the shape.
    sum += glm::dot(m.vertices()[m.triangles()[3 * t]], faceNormal(m, t));
  }
  return static_cast<float>(sum / 6.0);
}

struct PrimitiveCase {
  const char* name;
  Vec3 min, max;
  float volume;  // of the ideal solid; 0 for the open plane
  // Flat faces only approximate the round shapes, so those get a wider margin than the box.
  float volumeTolerance;
};

TEST(Primitives, BoundsWindingAndNormals) {
  const float pi = 3.14159265f;
  // Volumes use radius 0.5. The sphere is 4/3 * pi * 0.125 = pi/6, the capsule adds that to a
  // cylinder of height 1, pi * 0.25, and the cylinder of height 2 is pi * 0.5.
  const PrimitiveCase cases[] = {
      {"box", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, 1.0f, 1e-6f},
      {"sphere", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, pi / 6, 0.03f},
      {"capsule", {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}, pi * 0.25f + pi / 6, 0.04f},
      {"cylinder", {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}, pi * 0.5f, 0.03f},
      {"plane", {-5, 0, -5}, {5, 0, 5}, 0.0f, 1e-6f},
  };
  for (const PrimitiveCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<Mesh> m = Mesh::primitive(c.name);
    ASSERT_TRUE(m.has_value());
    EXPECT_EQ(m->name(), c.name);
    EXPECT_EQ(m->bounds().min(), c.min);  // exact: the quarter points sit on the axes
    EXPECT_EQ(m->bounds().max(), c.max);
    ASSERT_EQ(m->normals().size(), m->vertexCount());
    ASSERT_EQ(m->uv().size(), m->vertexCount());
    EXPECT_EQ(m->indexFormat(), IndexFormat::UInt16);
    EXPECT_NEAR(signedVolume(*m), c.volume, c.volumeTolerance);

    for (std::size_t i = 0; i < m->vertexCount(); ++i) {
      EXPECT_NEAR(glm::length(m->normals()[i]), 1.0f, 1e-5f);
      EXPECT_GE(m->uv()[i].x, 0.0f);
      EXPECT_LE(m->uv()[i].y, 1.0f);
    }
    // Failures are counted and checked once, so a wrong shape gives one message rather than one
    // for every corner.
    int bad = 0;
    for (std::size_t t = 0; t < m->triangleCount(); ++t) {
      const Vec3 fn = faceNormal(*m, t);
      if (glm::length(fn) < 1e-8f) ++bad;  // no degenerate triangles at the poles
      for (int k = 0; k < 3; ++k) {
        const std::uint32_t idx = m->triangles()[3 * t + k];
        if (glm::dot(fn, m->normals()[idx]) <= 0) ++bad;  // winding agrees with the stored normals
        // Outward: away from the shape's axis segment (the origin for box and sphere, +Y for the plane).
        const Vec3 p = m->vertices()[idx];
        // The reference point is chosen so that p - core leans the same way as a correct normal.
        // For the plane it lies below the vertex, so the difference points up. For capsule and
        // cylinder it is the nearest point on the axis between -0.5 and 0.5: a cap vertex at y = 1
        // is measured from y = 0.5, leaving +0.5 along y.
        const Vec3 core = std::string(c.name) == "plane" ? Vec3(p.x, -1, p.z)
                          : std::string(c.name) == "box" || std::string(c.name) == "sphere"
                              ? Vec3(0)
                              : Vec3(0, glm::clamp(p.y, -0.5f, 0.5f), 0);
        if (glm::dot(m->normals()[idx], p - core) <= 0) ++bad;
      }
    }
    EXPECT_EQ(bad, 0);
  }
  EXPECT_FALSE(Mesh::primitive("cube").has_value());
  EXPECT_EQ(Mesh::primitiveType("capsule"), PrimitiveType::Capsule);
}

TEST(Primitives, RecalculatedNormalsPointOutward) {
  Mesh box = *Mesh::primitive("box");
  const std::vector<Vec3> made = box.normals();
  // Drops the stored normals first, so the comparison can only succeed with newly computed ones.
  box.setNormals({});
  box.recalculateNormals();
  EXPECT_EQ(box.normals(), made);  // one flat face per vertex: exactly the axis normals
  EXPECT_EQ(box.normals()[0], Vec3(1, 0, 0));

  Mesh sphere = *Mesh::primitive("sphere");
  sphere.recalculateNormals();
  for (std::size_t i = 0; i < sphere.vertexCount(); ++i) {
    const Vec3 radial = glm::normalize(sphere.vertices()[i]);
    // On a sphere around the origin the true normal is the direction of the vertex. Normals
    // computed from flat faces only come near it, and 0.95 allows about 18 degrees.
    EXPECT_GT(glm::dot(sphere.normals()[i], radial), 0.95f) << i;
  }
}

TEST(Mesh, RecalculateNormalsFollowsClockwiseFrontFaces) {
  Mesh m("floor");
  // From vertex 0 the edges run along +z and +x, and +z cross +x is +y, so 0, 1, 2 faces up. The
  // order 0, 2, 1 used later turns that into -y.
  ASSERT_TRUE(m.setVertices({{0, 0, 0}, {0, 0, 1}, {1, 0, 0}, {5, 5, 5}}));
  ASSERT_TRUE(m.setTriangles(std::vector<int>{0, 1, 2}));
  m.recalculateNormals();
  EXPECT_EQ(m.normals()[0], Vec3(0, 1, 0));
  EXPECT_EQ(m.normals()[3], Vec3(0, 0, 0));  // used by no triangle
  ASSERT_TRUE(m.setTriangles(std::vector<int>{0, 2, 1}));
  m.recalculateNormals();
  EXPECT_EQ(m.normals()[1], Vec3(0, -1, 0));
}

TEST(Mesh, BadInputIsRefusedAndChangesNothing) {
  LogCapture logs;
  Mesh m("m");
  ASSERT_TRUE(m.setVertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}));
  ASSERT_TRUE(m.setTriangles(std::vector<int>{0, 1, 2}));
  ASSERT_TRUE(m.setUV({{0, 0}, {1, 0}, {0, 1}}));

  // In turn: a count that is not a multiple of three, an index past the last vertex, a negative
  // index, then UV and normal lists that do not match the three vertices. Together with the
  // shorter vertex list, that makes the six log lines counted below.
  EXPECT_FALSE(m.setTriangles(std::vector<int>{0, 1}));
  EXPECT_FALSE(m.setTriangles(std::vector<int>{0, 1, 3}));
  EXPECT_FALSE(m.setTriangles(std::vector<int>{0, -1, 2}));
  EXPECT_FALSE(m.setUV({{0, 0}}));
  EXPECT_FALSE(m.setNormals({{0, 0, 1}, {0, 0, 1}}));
  EXPECT_FALSE(m.setVertices({{0, 0, 0}, {1, 0, 0}}));  // triangle 0 needs vertex 2
  EXPECT_EQ(m.triangles(), (std::vector<std::uint32_t>{0, 1, 2}));
  EXPECT_EQ(m.vertexCount(), 3u);
  EXPECT_EQ(m.uv().size(), 3u);
  EXPECT_EQ(logs.lines().size(), 6u);

  // Growing the vertex list pads the UVs; the box follows the vertices.
  ASSERT_TRUE(m.setVertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {-2, 3, 4}}));
  EXPECT_EQ(m.uv().size(), 4u);
  EXPECT_EQ(m.bounds().min(), Vec3(-2, 0, 0));
  EXPECT_EQ(m.bounds().max(), Vec3(1, 3, 4));
}

TEST(Mesh, BoneWeightsFollowTheVertexCountAndCombiningCarriesPiecesUnderTheirMatrices) {
  LogCapture logs;
  Mesh a = Mesh::primitive(PrimitiveType::Box);
  // There must be one entry for each vertex, and the box has far more than three.
  EXPECT_FALSE(a.setBoneWeights(std::vector<BoneWeight>(3)));
  ASSERT_TRUE(a.setBoneWeights(std::vector<BoneWeight>(a.vertexCount(), BoneWeight{1, 0, 0, 0, 2, 0, 0, 0})));
  a.setBindPoses({Mat4(1.0f), Mat4(2.0f)});
  EXPECT_EQ(a.bindPoses().size(), 2u);

  // One piece moved 10 m along x and turned a quarter about y, one without UVs or normals.
  Mesh bare("bare");
  bare.setVertices({{0, 0, 0}, {0, 1, 0}, {1, 0, 0}});
  bare.setTriangles(std::vector<int>{0, 1, 2});
  Mat4 moved = glm::mat4_cast(math::euler(0, 90, 0));
  // The fourth column of a glm matrix is the translation. Setting it after the rotation makes the
  // box turn about its own centre and then move.
  moved[3] = Vec4(10, 0, 0, 1);
  // The null piece is skipped: the vertex count below is the box plus the three bare vertices.
  const Mesh c = Mesh::combine({{&a, moved}, {nullptr, Mat4(1.0f)}, {&bare, Mat4(1.0f)}});
  ASSERT_EQ(c.vertexCount(), a.vertexCount() + 3);
  EXPECT_EQ(c.triangleCount(), a.triangleCount() + 1);
  // Indices of a later piece are shifted by the vertices ahead of it, so index 0 of the bare
  // triangle becomes the box's vertex count.
  EXPECT_EQ(c.triangles()[3 * a.triangleCount()], a.vertexCount());
  // The moved box spans 9.5 to 10.5 along x and the bare triangle 0 to 1, so the middle of 0 and
  // 10.5 is 5.25.
  EXPECT_NEAR(c.bounds().center.x, 5.25f, 1e-4f);
  EXPECT_EQ(c.uv().size(), c.vertexCount());
  // The last vertex comes from the piece without UVs and is padded with zero.
  EXPECT_EQ(c.uv().back(), Vec2(0, 0));
  ASSERT_EQ(c.normals().size(), c.vertexCount());
  // The box's +z face now faces +x: a rotated normal keeps unit length.
  for (std::size_t i = 0; i < a.vertexCount(); ++i)
    if (a.normals()[i] == Vec3(0, 0, 1)) {
      EXPECT_NEAR(c.normals()[i].x, 1.0f, 1e-5f);
      EXPECT_NEAR(glm::length(c.normals()[i]), 1.0f, 1e-5f);
    }
  EXPECT_TRUE(c.boneWeights().empty()) << "bones are the caller's to line up";
  // A single line by now, so the refused weight list and the null piece do not both log.
  EXPECT_EQ(logs.lines().size(), 1u);

  // Past 65,536 vertices the combined mesh takes 32-bit indices.
  Mesh big("big");
  big.setIndexFormat(IndexFormat::UInt32);
  big.setVertices(std::vector<Vec3>(40000, Vec3(0)));
  // The same mesh may be used for more than one piece; 2 * 40,000 vertices is past the 16-bit
  // limit.
  const Mesh twice = Mesh::combine({{&big, Mat4(1.0f)}, {&big, Mat4(1.0f)}});
  EXPECT_EQ(twice.vertexCount(), 80000u);
  EXPECT_EQ(twice.indexFormat(), IndexFormat::UInt32);
}

TEST(Mesh, SixteenBitIndicesCapTheVertexCount) {
  LogCapture logs;
  Mesh m("big");
  // One vertex over the limit, the smallest list that must be refused.
  std::vector<Vec3> many(Mesh::kMaxVertices16 + 1, Vec3(0));
  EXPECT_FALSE(m.setVertices(many));
  EXPECT_EQ(m.vertexCount(), 0u);
  ASSERT_TRUE(m.setIndexFormat(IndexFormat::UInt32));
  ASSERT_TRUE(m.setVertices(many));
  // Narrowing is refused while the vertices still need wide indices. Once the mesh is cleared
  // below, the same call succeeds.
  EXPECT_FALSE(m.setIndexFormat(IndexFormat::UInt16));
  EXPECT_EQ(m.indexFormat(), IndexFormat::UInt32);
  m.clear();
  EXPECT_TRUE(m.setIndexFormat(IndexFormat::UInt16));
}

TEST(Mesh, CopiesAreIndependent) {
  const Mesh original = *Mesh::primitive("box");
  Mesh copy = original;
  copy.setName("crate");
  copy.clear();
  EXPECT_EQ(original.name(), "box");
  // Six faces with four corners each: corners are not shared, so each can carry the flat normal of
  // its face.
  EXPECT_EQ(original.vertexCount(), 24u);
  EXPECT_EQ(copy.name(), "crate");
  EXPECT_EQ(copy.bounds(), Bounds());
}

TEST(Bounds, GrowsAndTests) {
  Bounds b = Bounds::fromMinMax({1, 2, 3}, {-1, -2, -3});  // corners in any order
  EXPECT_EQ(b.center, Vec3(0));
  EXPECT_EQ(b.extents, Vec3(1, 2, 3));
  // The constructor takes the centre and the full size, while extents are half sizes: 1 - 2/2 = 0,
  // 1 - 4/2 = -1, 1 - 6/2 = -2.
  EXPECT_EQ(Bounds({1, 1, 1}, {2, 4, 6}).min(), Vec3(0, -1, -2));

  b.encapsulate(Vec3(3, 0, 0));
  EXPECT_EQ(b.min(), Vec3(-1, -2, -3));
  EXPECT_EQ(b.max(), Vec3(3, 2, 3));
  // This box covers 9 to 11 along y and lies within the present range on x and z, so only the
  // upper y changes.
  b.encapsulate(Bounds({0, 10, 0}, {2, 2, 2}));
  EXPECT_EQ(b.max(), Vec3(3, 11, 3));

  const Bounds unit({0, 0, 0}, {1, 1, 1});
  EXPECT_TRUE(unit.contains({0.5f, -0.5f, 0.5f}));  // faces are inside
  EXPECT_FALSE(unit.contains({0.5f, 0.6f, 0}));
  EXPECT_TRUE(unit.intersects(Bounds({1, 0, 0}, {1, 1, 1})));  // touching
  // The unit box ends at x = 0.5 and this one starts at 0.51, a gap of just 0.01.
  EXPECT_FALSE(unit.intersects(Bounds({1.01f, 0, 0}, {1, 1, 1})));
  EXPECT_FALSE(unit.intersects(Bounds({0, 0, 2}, {1, 1, 1})));
  // Each coordinate is clamped on its own to -0.5 to 0.5: 2 becomes 0.5, 0.25 stays, -3 becomes
  // -0.5.
  EXPECT_EQ(unit.closestPoint({2, 0.25f, -3}), Vec3(0.5f, 0.25f, -0.5f));
  // The nearest point has x = 0.5, so the gap is 1.5 and its square 2.25.
  EXPECT_FLOAT_EQ(unit.sqrDistance({2, 0, 0}), 2.25f);

  Bounds e = unit;
  // The amount is added to the full size, half on each side, so 1 grows to 2 and not to 3.
  e.expand(1);
  EXPECT_EQ(e.size(), Vec3(2));
}

}  // namespace
}  // namespace eng
