/*
 * Binds both pole references and their distance; the struct is plain data, so no component base is
 * named.
 */
#include "core/proposed_connection.hpp"

#include "core/pole_controller.hpp"
#include "engine/content/binder.hpp"

namespace game {

void ProposedConnection::describe(eng::Binder<ProposedConnection>& b) {
  b.field("A", &ProposedConnection::A).field("B", &ProposedConnection::B).field("distance", &ProposedConnection::distance);
}

}  // namespace game
