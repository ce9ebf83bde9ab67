/*
 * Builds a candidate pair and measures its straight-line distance once, so poles that move later
 * leave the value as it was.
 */
#include "sandbox/proposed_connection.hpp"

#include "engine/content/binder.hpp"
#include "sandbox/pole_controller.hpp"

namespace game {

ProposedConnection::ProposedConnection(PoleController* a, PoleController* b) : A(a), B(b) {
  // With either pole null the distance keeps its default of 0.
  if (a && b) distance = eng::math::distance(a->transform().position(), b->transform().position());
}

void ProposedConnection::describe(eng::Binder<ProposedConnection>& b) {
  b.field("A", &ProposedConnection::A).field("B", &ProposedConnection::B).field("distance", &ProposedConnection::distance);
}

}  // namespace game
