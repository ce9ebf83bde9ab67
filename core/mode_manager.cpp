#include "core/mode_manager.hpp"

#include "engine/content/binder.hpp"

namespace game {

void ModeManager::onStart() {
  _GameMode = _Sandbox ? GlobalEnums::GameMode::Sandbox : GlobalEnums::GameMode::Building;
}

void ModeManager::describe(eng::Binder<ModeManager>& b) {
  b.base<eng::Component>().field("_GameMode", &ModeManager::_GameMode).field("_Sandbox", &ModeManager::_Sandbox);
}

}  // namespace game
