/*
 * Reports the box to the NavSystem as it goes on and off, and works out its eight world corners.
 */
#include "engine/nav/nav_obstacle.hpp"

#include "engine/nav/nav_system.hpp"

namespace eng {

void NavObstacle::worldCorners(Vec3 (&out)[8]) const {
  const Vec3 h = size * 0.5f;
  const Transform& t = transform();
  int i = 0;
  // z varies fastest, so corners 0 and 1 differ only in z. The system compares corners by index to
  // notice movement, so the order must stay fixed.
  for (float x : {-h.x, h.x})
    for (float y : {-h.y, h.y})
      for (float z : {-h.z, h.z}) out[i++] = t.transformPoint(center + Vec3(x, y, z));
}

void NavObstacle::onEnable() { NavSystem::of(runtime()).obstacleEnabled(*this); }

void NavObstacle::onDisable() {
  if (NavSystem* s = NavSystem::find(runtime())) s->obstacleDisabled(*this);
}

}  // namespace eng
