#pragma once
// The navigation service of one runtime: the mesh built from the scene's sources, obstacle carving, the sliced
// path-finding budget and the agents' movement.
//
// Frame: in the navigation phase it (1) carries out a pending build and re-carves obstacles that moved or
// changed, (2) lets agents whose polygons changed re-attach and re-plan, (3) spends the path budget on pending
// path requests in request order (an unfinished search carries over to the next frame), then (4) moves every
// agent in creation order. Queries (NavMesh, NavAgent) carry out pending builds and carving first, so they see
// every change made before the call.
//
// Building: an enabled NavBuilder asks for a build; it runs at the first query or navigation phase after that and
// takes in every live NavSource of the scene at that moment (sources that come later wait for the next build).
// Disabling the builder drops the mesh; with several builders enabled, the last one enabled gives the settings.
#include <cstdint>
#include <memory>
#include <optional>

#include "engine/math/math.hpp"
#include "engine/nav/nav_mesh.hpp"
#include "engine/nav/nav_settings.hpp"
#include "engine/runtime/system.hpp"

namespace eng {

class NavAgent;
class NavBuilder;
class NavObstacle;
class Runtime;

struct NavStats {
  int iterationsLastFrame = 0;   // path-finding iterations the last navigation phase spent
  int pathsServedLastFrame = 0;  // requests it finished (complete, partial or failed)
  int pendingPaths = 0;          // requests waiting or in progress now
  int tiles = 0;                 // tiles of the current mesh, and their polygons
  int polygons = 0;
  int builds = 0;        // full builds so far
  int tileRebuilds = 0;  // tiles rebuilt for obstacles so far
};

class NavSystem final : public System {
 public:
  static constexpr int kDefaultPathBudget = 100;

  NavSystem();
  ~NavSystem() override;
  NavSystem(const NavSystem&) = delete;
  NavSystem& operator=(const NavSystem&) = delete;

  // The runtime's navigation system, or null.
  static NavSystem* find(const Runtime& runtime);
  // The runtime's navigation system, installed (owned by the runtime) when it has none.
  static NavSystem& of(Runtime& runtime);
  // of(*Runtime::current()); null without a runtime.
  static NavSystem* current();

  // --- Mesh -------------------------------------------------------------------------------------------------
  // Carries out a pending build and pending carving now.
  void flush();
  bool hasMesh();
  // Moves on whenever polygons change (build, drop, obstacle carving): old polygon references are then stale.
  std::uint64_t meshVersion() const;
  std::optional<NavHit> nearestOnMesh(const Vec3& p, float maxDistance);
  NavPath findPath(const Vec3& from, const Vec3& to);
  // The two queries above, counted since the last reset.
  NavQueryCounts queryCounts() const;
  void resetQueryCounts();

  // Agents attach and warp to the mesh within this distance of their position; findPath's start too.
  float attachDistance = 1.0f;
  // A destination (and findPath's target) snaps to the mesh within this distance.
  float destinationDistance = 5.0f;

  // --- Path budget ------------------------------------------------------------------------------------------
  // At least 1.
  void setPathBudget(int iterations);
  int pathBudget() const;
  NavStats stats() const;

  void onNavigation(float dt) override;

  struct Impl;  // internal

 private:
  friend class NavAgent;
  friend class NavBuilder;
  friend class NavObstacle;

  void builderEnabled(NavBuilder& builder);
  void builderDisabled(NavBuilder& builder);
  void obstacleEnabled(NavObstacle& obstacle);
  void obstacleDisabled(NavObstacle& obstacle);
  void agentEnabled(NavAgent& agent);
  void agentDisabled(NavAgent& agent);
  // Agent operations (see NavAgent).
  bool agentSetDestination(NavAgent& agent, const Vec3& target);
  bool agentWarp(NavAgent& agent, const Vec3& position);
  void agentResetPath(NavAgent& agent);
  void syncAgent(NavAgent& agent);

  std::unique_ptr<Impl> impl_;
};

}  // namespace eng
