#pragma once
// SnapTargetRegistry: every enabled snap point of the scene, in the order they were enabled, so that a
// search that meets two equally near points picks the same one on every run.
#include <vector>

namespace game {

class SnapPoint;

class SnapTargetRegistry {
 public:
  // Both ignore a missing point; a point is held once.
  static void Register(SnapPoint* p);
  static void Unregister(SnapPoint* p);
  static const std::vector<SnapPoint*>& AllPoints();

 private:
  static std::vector<SnapPoint*>& points();
};

}  // namespace game
