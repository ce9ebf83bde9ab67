#pragma once
// Internal to the navigation module: an agent's state as the navigation system moves it.
#include <DetourPathCorridor.h>

#include <algorithm>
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
  Vec3 cornerTarget{0, 0, 0};
  std::uint64_t cornerMesh = 0;
  // The corridor's path they were found on: its first polygons kept here, beside what the check reads
  // anyway, the rest of a long path in a list of its own.
  static constexpr int kCornerPathHead = 12;
  int cornerPathCount = 0;
  dtPolyRef cornerPathHead[kCornerPathHead] = {};
  std::vector<dtPolyRef> cornerPathRest;

  bool cornerPathIs(const dtPolyRef* path, int count) const {
    if (count != cornerPathCount) return false;
    const int head = std::min(count, kCornerPathHead);
    return std::equal(path, path + head, cornerPathHead) &&
           std::equal(path + head, path + count, cornerPathRest.begin());
  }
  void keepCornerPath(const dtPolyRef* path, int count) {
    const int head = std::min(count, kCornerPathHead);
    cornerPathCount = count;
    std::copy(path, path + head, cornerPathHead);
    cornerPathRest.assign(path + head, path + count);
  }
};

}  // namespace eng::detail
