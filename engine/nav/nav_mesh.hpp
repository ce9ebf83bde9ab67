#pragma once
// Queries on the scene's navigation mesh, for game code: NavMesh::nearestOnMesh(...), NavMesh::findPath(...).
//
// They act on the navigation system of the current runtime (NavSystem, installed on first use) and see every
// change made before the call: a builder enabled this frame is built at the first query, an obstacle enabled or
// destroyed is carved in or out. Without a runtime or a built mesh they find nothing.
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/math/math.hpp"

namespace eng {

enum class NavPathStatus {
  Complete,  // the corners reach the target
  Partial,   // the target cannot be reached: the corners end at the reachable point nearest to it
  Invalid,   // no mesh, or an end is not on it
};

const char* navPathStatusName(NavPathStatus status);

struct NavPath {
  std::vector<Vec3> corners;  // from the start point to the end point, both included
  NavPathStatus status = NavPathStatus::Invalid;
};

// How many mesh queries were asked since the last reset (benchmarks read them; agents' own work is not
// counted).
struct NavQueryCounts {
  std::uint64_t nearestPoints = 0;  // nearestOnMesh
  std::uint64_t paths = 0;          // findPath
};

struct NavHit {
  Vec3 position{0, 0, 0};  // the point on the mesh
  float distance = 0;      // from the query point, in 3-D
};

class NavMesh {
 public:
  // The mesh point nearest to p over all areas, when it lies within maxDistance of p (in 3-D).
  static std::optional<NavHit> nearestOnMesh(const Vec3& p, float maxDistance);
  // A walkable path as an agent standing at `from` would get to `to`: `from` must lie within the attach
  // distance of the mesh, `to` within the destination distance (NavSystem). Unreachable targets give a partial
  // path (see NavPathStatus).
  static NavPath findPath(const Vec3& from, const Vec3& to);
  // Sliced path-finding iterations per frame shared by every agent's pending path, served in request order.
  static void setPathBudget(int iterations);
  static int pathBudget();
  static bool isBuilt();
  // The current runtime's counts (zero without one), and their reset.
  static NavQueryCounts queryCounts();
  static void resetQueryCounts();
};

}  // namespace eng
