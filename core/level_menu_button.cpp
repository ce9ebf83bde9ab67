/*
 * Binds the button's scene and level name lists to the keys content uses.
 */
#include "core/level_menu_button.hpp"

#include "engine/content/binder.hpp"

namespace game {

void LevelMenuButton::describe(eng::Binder<LevelMenuButton>& b) {
  b.base<eng::Component>().field("_Scenes", &LevelMenuButton::_Scenes).field("_Levels", &LevelMenuButton::_Levels);
}

}  // namespace game
