/*
 * Handles the press that leaves the community maps: the fade's opacity decides whether the press
 * counts, then one panel is hidden and the other shown.
 */
#include "frontend/menu_back_from_community_maps.hpp"

#include "engine/content/binder.hpp"
#include "engine/ui/ui_group.hpp"

namespace game {

void MenuBackFromCommunityMaps::BackButtonOnPress() {
  // An unset fade group does not block the press. With one, alpha 0.01 still passes and 0.02
  // returns before either panel changes.
  if (const eng::UiGroup* fade = _UiFadeCanvasGroup.get(); fade && fade->alpha > kClearAlpha) return;
  if (eng::Object* maps = _CommunityMapsLink.get()) maps->setActive(false);
  if (eng::Object* main = _MainMenuLink.get()) main->setActive(true);
}

void MenuBackFromCommunityMaps::describe(eng::Binder<MenuBackFromCommunityMaps>& b) {
  using M = MenuBackFromCommunityMaps;
  b.base<eng::Component>()
      .field("_MainMenuLink", &M::_MainMenuLink)
      .field("_CommunityMapsLink", &M::_CommunityMapsLink)
      .field("_UiFadeCanvasGroup", &M::_UiFadeCanvasGroup)
      .method("BackButtonOnPress", &M::BackButtonOnPress);
}

}  // namespace game
