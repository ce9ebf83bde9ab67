#pragma once
// MenuBackFromCommunityMaps: the community maps' back button, which swaps the maps panel for the main menu
// only while the fade panel is clear (alpha at most 0.01): a press during a scene fade is ignored.
#include "engine/runtime/object.hpp"
#include "engine/runtime/ref.hpp"

namespace eng {
template <class T>
class Binder;
class UiGroup;
}  // namespace eng

namespace game {

class MenuBackFromCommunityMaps : public eng::Component {
 public:
  static constexpr float kClearAlpha = 0.01f;

  eng::Ref<eng::Object> _MainMenuLink;
  eng::Ref<eng::Object> _CommunityMapsLink;
  eng::Ref<eng::UiGroup> _UiFadeCanvasGroup;

  void BackButtonOnPress();

  static void describe(eng::Binder<MenuBackFromCommunityMaps>& b);
};

}  // namespace game
