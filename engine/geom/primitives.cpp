// Built-in shapes. Round shapes are lathed: a profile from top to bottom swept about +Y, so one winding rule
// serves the sphere, the capsule and the cylinder's side.
#include <cmath>
#include <numbers>

#include "engine/geom/mesh.hpp"

namespace eng {
namespace {

constexpr int kSegments = 24;  // around Y; a multiple of 4 so the rings reach exactly ±radius on X and Z
constexpr int kRings = 16;     // pole to pole; even so that the equator is a ring

struct Builder {
  std::vector<Vec3> positions;
  std::vector<Vec3> normals;
  std::vector<Vec2> uvs;
  std::vector<std::uint32_t> indices;

  std::uint32_t add(const Vec3& p, const Vec3& n, const Vec2& uv) {
    positions.push_back(p);
    normals.push_back(n);
    uvs.push_back(uv);
    return static_cast<std::uint32_t>(positions.size() - 1);
  }
  void tri(std::uint32_t a, std::uint32_t b, std::uint32_t c) { indices.insert(indices.end(), {a, b, c}); }

  Mesh finish(const char* name) {
    Mesh m(name);
    m.setVertices(std::move(positions));
    m.setTriangles(std::move(indices));
    m.setNormals(std::move(normals));
    m.setUV(std::move(uvs));
    return m;
  }
};

// Trigonometry in double, with values that should be zero made zero, so that the quarter points land exactly
// on the axes and the seam column matches the first one.
float snap(double v) { return std::fabs(v) < 1e-9 ? 0.0f : static_cast<float>(v); }

struct Ring {
  float cosPhi[kSegments + 1];
  float sinPhi[kSegments + 1];
  Ring() {
    for (int j = 0; j <= kSegments; ++j) {
      const double phi = 2.0 * std::numbers::pi * (j % kSegments) / kSegments;
      cosPhi[j] = snap(std::cos(phi));
      sinPhi[j] = snap(std::sin(phi));
    }
  }
};

const Ring& ring() {
  static const Ring r;
  return r;
}

struct ProfilePoint {
  float radius;   // distance from the Y axis
  float y;
  float nRadial;  // normal, split into its part away from the axis and its Y part
  float nY;
  float v;        // texture row, 1 at the top
};

// Sweeps the profile: phi grows from +X toward +Z, which is to the right for a viewer outside the shape,
// so a quad (top-left, top-right, bottom-left, bottom-right) is front-facing as BL, TL, TR and BL, TR, BR.
// A pole (radius 0) gets one vertex per segment, at the segment's middle texture column, which closes the
// segment's single triangle; every vertex is used.
void lathe(Builder& b, const std::vector<ProfilePoint>& profile) {
  const Ring& r = ring();
  std::vector<std::uint32_t> starts;
  for (const ProfilePoint& p : profile) {
    starts.push_back(static_cast<std::uint32_t>(b.positions.size()));
    if (p.radius == 0) {
      for (int j = 0; j < kSegments; ++j) {
        b.add({0, p.y, 0}, {0, p.nY, 0}, {(j + 0.5f) / kSegments, p.v});
      }
      continue;
    }
    for (int j = 0; j <= kSegments; ++j) {
      const float c = r.cosPhi[j], s = r.sinPhi[j];
      b.add({p.radius * c, p.y, p.radius * s}, {p.nRadial * c, p.nY, p.nRadial * s},
            {static_cast<float>(j) / kSegments, p.v});
    }
  }
  for (std::size_t i = 0; i + 1 < profile.size(); ++i) {
    for (std::uint32_t j = 0; j < static_cast<std::uint32_t>(kSegments); ++j) {
      const std::uint32_t tl = starts[i] + j, bl = starts[i + 1] + j;
      if (profile[i].radius == 0) {
        b.tri(bl, tl, bl + 1);
      } else if (profile[i + 1].radius == 0) {
        b.tri(bl, tl, tl + 1);
      } else {
        b.tri(bl, tl, tl + 1);
        b.tri(bl, tl + 1, bl + 1);
      }
    }
  }
}

// A point on a sphere of radius 0.5 at polar angle step k of kRings, raised by yOffset.
ProfilePoint spherePoint(int k, float yOffset) {
  const double theta = std::numbers::pi * k / kRings;
  const float s = (k == 0 || k == kRings) ? 0.0f : snap(std::sin(theta));
  const float c = snap(std::cos(theta));
  return {0.5f * s, yOffset + 0.5f * c, s, c, 0.0f};
}

Mesh makeSphere() {
  Builder b;
  std::vector<ProfilePoint> profile;
  for (int k = 0; k <= kRings; ++k) {
    ProfilePoint p = spherePoint(k, 0.0f);
    p.v = 1.0f - static_cast<float>(k) / kRings;
    profile.push_back(p);
  }
  lathe(b, profile);
  return b.finish("sphere");
}

Mesh makeCapsule() {
  Builder b;
  std::vector<ProfilePoint> profile;
  for (int k = 0; k <= kRings / 2; ++k) profile.push_back(spherePoint(k, 0.5f));
  for (int k = kRings / 2; k <= kRings; ++k) profile.push_back(spherePoint(k, -0.5f));
  for (ProfilePoint& p : profile) p.v = (p.y + 1.0f) * 0.5f;
  lathe(b, profile);
  return b.finish("capsule");
}

Mesh makeCylinder() {
  Builder b;
  lathe(b, {{0.5f, 1.0f, 1.0f, 0.0f, 1.0f}, {0.5f, -1.0f, 1.0f, 0.0f, 0.0f}});
  const Ring& r = ring();
  for (float side : {1.0f, -1.0f}) {
    const std::uint32_t centre = b.add({0, side, 0}, {0, side, 0}, {0.5f, 0.5f});
    for (int j = 0; j <= kSegments; ++j) {
      b.add({0.5f * r.cosPhi[j], side, 0.5f * r.sinPhi[j]}, {0, side, 0},
            {0.5f + 0.5f * r.cosPhi[j], 0.5f + 0.5f * r.sinPhi[j]});
    }
    for (std::uint32_t j = 0; j < static_cast<std::uint32_t>(kSegments); ++j) {
      const std::uint32_t p = centre + 1 + j, q = p + 1;
      // Seen from above, phi turns counter-clockwise, so the top cap runs q before p.
      if (side > 0) {
        b.tri(centre, q, p);
      } else {
        b.tri(centre, p, q);
      }
    }
  }
  return b.finish("cylinder");
}

Mesh makeBox() {
  Builder b;
  // Per face: outward normal n and the page's "up" v; "right" for a viewer outside is cross(n, v).
  const Vec3 faces[6][2] = {{{1, 0, 0}, {0, 1, 0}},  {{-1, 0, 0}, {0, 1, 0}}, {{0, 1, 0}, {0, 0, 1}},
                            {{0, -1, 0}, {0, 0, 1}}, {{0, 0, 1}, {0, 1, 0}},  {{0, 0, -1}, {0, 1, 0}}};
  for (const auto& f : faces) {
    const Vec3 n = f[0], v = f[1], u = glm::cross(n, v);
    const Vec3 c = n * 0.5f;
    const std::uint32_t bl = b.add(c - 0.5f * u - 0.5f * v, n, {0, 0});
    const std::uint32_t tl = b.add(c - 0.5f * u + 0.5f * v, n, {0, 1});
    const std::uint32_t tr = b.add(c + 0.5f * u + 0.5f * v, n, {1, 1});
    const std::uint32_t br = b.add(c + 0.5f * u - 0.5f * v, n, {1, 0});
    b.tri(bl, tl, tr);
    b.tri(bl, tr, br);
  }
  return b.finish("box");
}

Mesh makePlane() {
  Builder b;
  constexpr int kCells = 10;
  for (int row = 0; row <= kCells; ++row) {
    for (int col = 0; col <= kCells; ++col) {
      b.add({static_cast<float>(col - kCells / 2), 0.0f, static_cast<float>(row - kCells / 2)}, {0, 1, 0},
            {static_cast<float>(col) / kCells, static_cast<float>(row) / kCells});
    }
  }
  for (std::uint32_t row = 0; row < kCells; ++row) {
    for (std::uint32_t col = 0; col < kCells; ++col) {
      const std::uint32_t a = row * (kCells + 1) + col;  // (col, row)
      const std::uint32_t right = a + 1, up = a + kCells + 1, upRight = up + 1;
      b.tri(a, up, right);
      b.tri(right, up, upRight);
    }
  }
  return b.finish("plane");
}

}  // namespace

Mesh Mesh::primitive(PrimitiveType type) {
  switch (type) {
    case PrimitiveType::Box: return makeBox();
    case PrimitiveType::Capsule: return makeCapsule();
    case PrimitiveType::Cylinder: return makeCylinder();
    case PrimitiveType::Sphere: return makeSphere();
    case PrimitiveType::Plane: return makePlane();
  }
  return Mesh();
}

std::optional<Mesh> Mesh::primitive(std::string_view name) {
  const std::optional<PrimitiveType> t = primitiveType(name);
  if (!t) return std::nullopt;
  return primitive(*t);
}

std::optional<PrimitiveType> Mesh::primitiveType(std::string_view name) {
  for (PrimitiveType t : {PrimitiveType::Box, PrimitiveType::Capsule, PrimitiveType::Cylinder,
                          PrimitiveType::Sphere, PrimitiveType::Plane}) {
    if (name == primitiveName(t)) return t;
  }
  return std::nullopt;
}

const char* Mesh::primitiveName(PrimitiveType type) {
  switch (type) {
    case PrimitiveType::Box: return "box";
    case PrimitiveType::Capsule: return "capsule";
    case PrimitiveType::Cylinder: return "cylinder";
    case PrimitiveType::Sphere: return "sphere";
    case PrimitiveType::Plane: return "plane";
  }
  return "";
}

}  // namespace eng
