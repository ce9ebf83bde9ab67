#pragma once
// Internal to the navigation module: an agent's state as the navigation system moves it.
#include <DetourPathCorridor.h>

#include <cstdint>
#include <vector>

#include "engine/math/math.hpp"
#include "engine/nav/nav_mesh.hpp"

namespace eng::detail {

struct NavAgentCore {
  static constexpr int kMaxPath = 512;  // polygons a corridor holds; a longer path is planned on the way

  NavAgentCore() { corridor.init(kMaxPath); }

  std::uint64_t ticket = 0;  // creation order across all agents
  dtPathCorridor corridor;   // first polygon = where the agent stands
  bool attached = false;
  Vec3 position{0, 0, 0};  // on the mesh
  Vec3 velocity{0, 0, 0};
  Vec3 placed{0, 0, 0};  // the object position last written, to notice moves made from outside
  bool placedValid = false;
  std::uint64_t meshVersion = 0;

  bool hasDestination = false;
  Vec3 target{0, 0, 0};
  dtPolyRef targetRef = 0;
  bool hasPath = false;
  bool truncated = false;  // the path was longer than a corridor holds: re-planned once half is walked
  NavPathStatus pathStatus = NavPathStatus::Invalid;
  float distanceLeft = 0;

  bool queued = false;         // a path request waits in the system's queue
  Vec3 searchStart{0, 0, 0};   // where the agent stood when its running search began,
  Vec3 searchTarget{0, 0, 0};  // and where it was searching to
  dtPolyRef searchTargetRef = 0;

  bool stopped = false;
  bool warned = false;

  // The corners it steers by, kept between refreshes, and the corridor they were found on.
  static constexpr int kSteerCorners = 4;
  float corners[kSteerCorners * 3] = {};
  unsigned char cornerFlags[kSteerCorners] = {};
  int cornerCount = -1;  // -1: none kept
  int cornerAge = 0;     // frames since they were found
  std::vector<dtPolyRef> cornerPath;
  Vec3 cornerTarget{0, 0, 0};
  std::uint64_t cornerMesh = 0;
};

}  // namespace eng::detail
