/*
 * Stores the chosen language, saves it and swaps the language screen for the main menu; it also
 * sets the drag threshold each time the screen is enabled.
 */
#include "frontend/localization_menu.hpp"

#include "core/click_sound.hpp"
#include "core/save_game.hpp"
#include "core/saved_values.hpp"
#include "engine/ui/ui_canvas.hpp"
#include "engine/ui/ui_events.hpp"

namespace game {

namespace {
constexpr float kDragThreshold = 10;
constexpr float kThresholdAgain = 0.1f;
}  // namespace

void LocalizationMenu::onEnable() {
  SetPixelTreshold();
  // Again a little later, over whatever else set it while the screen opened.
  schedule("SetPixelTreshold", &LocalizationMenu::SetPixelTreshold, kThresholdAgain);
}

void LocalizationMenu::SetPixelTreshold() { eng::setDragThreshold(kDragThreshold); }

// The language is stored before the main menu comes on, because LocalizationText and
// LocalizationScaleChanger read it in their onEnable.
void LocalizationMenu::SetLocalizationLanguage(int p) {
  SavedValues::_Language = p;
  SaveGame::Save();
  // Each canvas is optional: a missing one is skipped and the choice is still saved.
  if (eng::UiCanvas* c = _LocalizationMenuCanvas.get()) c->object().setActive(false);
  if (eng::UiCanvas* c = _MainMenuCanvas.get()) c->object().setActive(true);
  PlayClickSound(*this);
}

void LocalizationMenu::describe(eng::Binder<LocalizationMenu>& b) {
  // The names bound here are what content refers to, so they must keep their spelling.
  b.base<eng::Component>()
      .field("_LocalizationMenuCanvas", &LocalizationMenu::_LocalizationMenuCanvas)
      .field("_MainMenuCanvas", &LocalizationMenu::_MainMenuCanvas)
      .method<int>("SetLocalizationLanguage", &LocalizationMenu::SetLocalizationLanguage)
      .method("SetPixelTreshold", &LocalizationMenu::SetPixelTreshold);
}

}  // namespace game
