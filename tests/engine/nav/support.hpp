#pragma once
// Shared fixture: a runtime stepped at 1/60 s over a flat 64 x 64 m terrain source, with helpers for walls,
// platforms, obstacles and agents.
#include <gtest/gtest.h>

#include <string>

#include "engine/base/log.hpp"
#include "engine/geom/mesh.hpp"
#include "engine/nav/nav_agent.hpp"
#include "engine/nav/nav_builder.hpp"
#include "engine/nav/nav_mesh.hpp"
#include "engine/nav/nav_obstacle.hpp"
#include "engine/nav/nav_source.hpp"
#include "engine/nav/nav_system.hpp"
#include "engine/runtime/runtime.hpp"
#include "engine/terrain/terrain_data.hpp"

namespace eng::test {

inline constexpr float kDt = 1.0f / 60.0f;

inline float pathLength(const NavPath& p) {
  float len = 0;
  for (size_t i = 1; i < p.corners.size(); ++i) len += math::distance(p.corners[i - 1], p.corners[i]);
  return len;
}

inline float flatDistance(const Vec3& a, const Vec3& b) { return math::distance(Vec3(a.x, 0, a.z), Vec3(b.x, 0, b.z)); }

class NavTest : public ::testing::Test {
 protected:
  NavTest() {
    ground.setHeightmapResolution(65);
    ground.setSize({64, 10, 64});
  }

  void steps(int n) {
    for (int i = 0; i < n; ++i) rt.step(kDt);
  }

  // The flat ground as a terrain source at the origin (0..64 along x and z, height 0).
  Object* terrainSource() {
    Object* o = rt.createObject("Terrain");
    o->addComponent<NavSource>()->setTerrain(&ground);
    return o;
  }
  // A solid box as a mesh source (a wall when tall, a platform when flat).
  Object* boxSource(const std::string& name, const Vec3& center, const Vec3& size) {
    Object* o = rt.createObject(name);
    o->transform().setPosition(center);
    o->transform().setLocalScale(size);
    o->addComponent<NavSource>()->setMesh(Mesh::primitive(PrimitiveType::Box));
    return o;
  }
  NavBuilder* builder() { return rt.createObject("NavBuilder")->addComponent<NavBuilder>(); }
  NavObstacle* obstacle(const Vec3& center, const Vec3& size) {
    Object* o = rt.createObject("Obstacle");
    o->transform().setPosition(center);
    auto* ob = o->addComponent<NavObstacle>();
    ob->size = size;
    return ob;
  }
  NavAgent* agent(const Vec3& at, const std::string& name = "Agent") {
    Object* o = rt.createObject(name);
    o->transform().setPosition(at);
    return o->addComponent<NavAgent>();
  }
  NavSystem& nav() { return NavSystem::of(rt); }

  LogCapture logs;     // build lines and warnings stay out of the test output
  TerrainData ground;  // outlives the runtime, whose sources point at it
  Runtime rt;
};

}  // namespace eng::test
