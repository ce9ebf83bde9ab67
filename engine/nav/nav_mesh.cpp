/*
 * Forwards the static queries to the current runtime's NavSystem, which current() installs if it
 * is not there yet. When no runtime is current, a query returns an empty or default result and a
 * setter does nothing.
 */
#include "engine/nav/nav_mesh.hpp"

#include "engine/nav/nav_system.hpp"

namespace eng {

std::optional<NavHit> NavMesh::nearestOnMesh(const Vec3& p, float maxDistance) {
  NavSystem* s = NavSystem::current();
  return s ? s->nearestOnMesh(p, maxDistance) : std::nullopt;
}

NavPath NavMesh::findPath(const Vec3& from, const Vec3& to) {
  NavSystem* s = NavSystem::current();
  return s ? s->findPath(from, to) : NavPath{};
}

void NavMesh::setPathBudget(int iterations) {
  if (NavSystem* s = NavSystem::current()) s->setPathBudget(iterations);
}

int NavMesh::pathBudget() {
  NavSystem* s = NavSystem::current();
  // Without a runtime this reports the budget a new system starts with.
  return s ? s->pathBudget() : NavSystem::kDefaultPathBudget;
}

bool NavMesh::isBuilt() {
  NavSystem* s = NavSystem::current();
  return s && s->hasMesh();
}

NavQueryCounts NavMesh::queryCounts() {
  NavSystem* s = NavSystem::current();
  return s ? s->queryCounts() : NavQueryCounts{};
}

void NavMesh::resetQueryCounts() {
  if (NavSystem* s = NavSystem::current()) s->resetQueryCounts();
}

}  // namespace eng
