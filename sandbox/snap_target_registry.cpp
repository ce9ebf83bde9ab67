/*
 * Keeps one program-wide list of snap points, which SnapPoint fills and empties as it is enabled
 * and disabled and Snappable searches. The list does not own its points.
 */
#include "sandbox/snap_target_registry.hpp"

#include <algorithm>

namespace game {

std::vector<SnapPoint*>& SnapTargetRegistry::points() {
  static std::vector<SnapPoint*> all;
  return all;
}

void SnapTargetRegistry::Register(SnapPoint* p) {
  if (!p) return;
  std::vector<SnapPoint*>& all = points();
  if (std::find(all.begin(), all.end(), p) == all.end()) all.push_back(p);
}

void SnapTargetRegistry::Unregister(SnapPoint* p) {
  if (!p) return;
  std::vector<SnapPoint*>& all = points();
  // remove keeps the order of the remaining points, on which the tie rule of the search depends.
  all.erase(std::remove(all.begin(), all.end(), p), all.end());
}

// This is the live list, not a copy: enabling or disabling a point during a walk over it would
// invalidate the iteration.
const std::vector<SnapPoint*>& SnapTargetRegistry::AllPoints() { return points(); }

}  // namespace game
