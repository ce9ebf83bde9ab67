/*
 * Registers the item's text and selection mark with the binder, by name.
 */
#include "battlefield/item.hpp"

#include "engine/content/binder.hpp"

namespace game {

void Item::describe(eng::Binder<Item>& b) {
  b.base<eng::Component>().field("_CheckpointText", &Item::_CheckpointText).field("_IsSelected", &Item::_IsSelected);
}

}  // namespace game
