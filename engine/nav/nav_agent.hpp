#pragma once
// Walks its object over the navigation mesh toward a destination.
//
// Enabling attaches the agent to the mesh point nearest to its object (within NavSystem::attachDistance; the
// object is set onto that point); farther away it stays off the mesh (onMesh() false) until warped, or until a
// build or a carve brings the mesh within reach. Disabling leaves the object where it stands and forgets the
// destination and the path.
//
// A destination is planned by the navigation system under the shared per-frame path budget; meanwhile
// planning() is true and the agent keeps walking an older path if it has one. In the navigation phase it steers
// toward the next corner of its path at up to `speed`, changing velocity by at most `acceleration` per second,
// braking so as to stop `stoppingDistance` short of the end; it turns its object toward its velocity at
// `angularSpeed`. When the mesh under its path changes (an obstacle, a rebuild) it re-attaches and re-plans.
// Moving the object from outside (its transform): within the attach distance the agent follows along the mesh
// surface and keeps its path; farther it re-attaches where it was put and re-plans, as warp does.
//
// radius and height are for game rules: the mesh is built for the builder's agent size (NavBuildSettings).
#include <memory>

#include "engine/math/math.hpp"
#include "engine/nav/nav_mesh.hpp"
#include "engine/runtime/object.hpp"

namespace eng {

template <class T>
class Binder;
class NavSystem;
namespace detail {
struct NavAgentCore;
}

class NavAgent : public Component {
 public:
  NavAgent();
  ~NavAgent() override;

  float speed = 3.5f;           // metres per second
  float angularSpeed = 120.0f;  // degrees per second
  float acceleration = 8.0f;    // metres per second squared, for speeding up and for braking
  float stoppingDistance = 0.0f;
  float radius = 0.5f;
  float height = 2.0f;
  float baseOffset = 0.0f;  // the object stands this far above its mesh point

  // --- Destination ----------------------------------------------------------------------------------------
  // Snaps the target to the mesh (within NavSystem::destinationDistance) and asks for a path. A disabled agent,
  // one off the mesh, or a target with no mesh near it: nothing changes, false, and a warning (once per agent).
  bool setDestination(const Vec3& target);
  // The snapped target of the last accepted destination (the object's position when there is none).
  Vec3 destination() const;
  bool hasDestination() const;
  // Forgets the destination and the path; the agent slows to a halt.
  void resetPath();
  // A path is being followed (from when it is served until the agent has come to rest at its end).
  bool hasPath() const;
  // A path request is waiting for or using the path budget.
  bool planning() const;
  // The status of the path being followed (Invalid without one).
  NavPathStatus pathStatus() const;
  // Along the path's corners to its end (0 without a path).
  float distanceLeft() const;

  // --- Motion ---------------------------------------------------------------------------------------------
  Vec3 velocity() const;
  // Taken as the agent's present velocity; steering goes on from it in the next navigation phase.
  void setVelocity(const Vec3& velocity);
  bool isStopped() const;
  // Halts at once (velocity zero) and holds still, keeping the destination and path; resume() walks on.
  void stop();
  void resume();
  // Moves the agent and its object onto the mesh point nearest to p (within NavSystem::attachDistance) and
  // re-plans to the destination. False, and nothing moves, when disabled or no mesh is near p.
  bool warp(const Vec3& p);
  bool onMesh() const;
  // The agent's point on the mesh (the object's position less baseOffset when off the mesh).
  Vec3 meshPosition() const;

  void onEnable() override;
  void onDisable() override;

  static void describe(Binder<NavAgent>& b);

 private:
  friend class NavSystem;
  std::unique_ptr<detail::NavAgentCore> core_;
  NavSystem* system_ = nullptr;
};

}  // namespace eng
