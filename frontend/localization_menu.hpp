#pragma once
// LocalizationMenu: the language screen. Its 24 buttons call SetLocalizationLanguage with their language;
// the choice is saved at once and the screen gives way to the main menu, whose texts refresh as its canvas
// comes back on.
#include "engine/content/binder.hpp"
#include "engine/runtime/object.hpp"
#include "engine/runtime/ref.hpp"

namespace eng {
class UiCanvas;
}

namespace game {

class LocalizationMenu : public eng::Component {
 public:
  eng::Ref<eng::UiCanvas> _LocalizationMenuCanvas;
  eng::Ref<eng::UiCanvas> _MainMenuCanvas;

  // Any int is stored: a value outside 0..23 reads as English everywhere.
  void SetLocalizationLanguage(int p);
  // Lists on the language screen scroll with a short drag.
  void SetPixelTreshold();

  void onEnable() override;

  static void describe(eng::Binder<LocalizationMenu>& b);
};

}  // namespace game
