/*
 * Hides the community maps button when this component is enabled in a game mode below Building. It
 * does nothing when the controller, mode manager or button is missing, and it doesn't show the
 * button again in other modes.
 */
#include "sandbox/sandbox_pause_menu_button_update.hpp"

#include "core/game_controller.hpp"
#include "core/mode_manager.hpp"
#include "engine/content/binder.hpp"

namespace game {

void SandboxPauseMenuButtonUpdate::onEnable() {
  const GameController* hub = GameController::_I.get();
  const ModeManager* modes = hub ? hub->_ModeManager.get() : nullptr;
  eng::Object* button = _CommunityMapsButton.get();
  if (!modes || !button) return;
  // Strategy and Fps are the modes below Building: a battle is on.
  if (modes->_GameMode < GlobalEnums::GameMode::Building) button->setActive(false);
}

void SandboxPauseMenuButtonUpdate::describe(eng::Binder<SandboxPauseMenuButtonUpdate>& b) {
  b.base<eng::Component>().field("_CommunityMapsButton", &SandboxPauseMenuButtonUpdate::_CommunityMapsButton);
}

}  // namespace game
