/*
 * Switches the main menu's panels and records the chosen side for the scenes that follow. Creation
 * consumes the requests left in SavedValues, resets the hand-over values and then saves; after
 * that the button handlers drive it. Panel changes go through one helper that closes the tabs and
 * shows the target, while the handlers add the click and, where needed, the flag. The flag is
 * derived from the stored side, so the side has to be set before a panel showing it is opened.
 */
#include "frontend/menu_controller.hpp"

#include <string>

#include "core/army.hpp"
#include "core/click_sound.hpp"
#include "core/game_controller.hpp"
#include "core/save_game.hpp"
#include "core/saved_values.hpp"
#include "engine/base/log.hpp"
#include "engine/content/binder.hpp"
#include "engine/runtime/runtime.hpp"
#include "engine/ui/ui_graphic.hpp"
#include "engine/ui/ui_group.hpp"

namespace game {

void MenuController::onCreate() {
  _I = this;
  if (GameController* hub = GameController::_I.get()) hub->LoadRewardedAd();

  if (SavedValues::_LanguageMenuFirstTimeOpened == 1) {
    if (!SavedValues::_MenuToOpen.empty()) {
      // Any non-empty _MenuToOpen selects this same panel; its text is not compared with anything
      // here. Clearing it makes the request count once.
      OpenSubmenu(kFlagPanel);
      SavedValues::_MenuToOpen.clear();
    } else {
      // Battle buttons set the index; one this menu has no panel for opens the first.
      const int index = SavedValues::_IndexToOpen;
      // With seven panels, 6 opens the last one, while 7 or -1 falls back to 0. With no panels,
      // OpenSubmenu logs a warning and opens nothing.
      OpenSubmenu(index >= 0 && index < static_cast<int>(_Submenu.size()) ? index : 0);
    }
    // Comes after the panel choice above, because opening a submenu closes the tabs and could hide
    // the level menu again.
    if (SavedValues::_BackFromBarracks) GoToLevelMenu();
    SavedValues::_BackFromBarracks = false;
  } else {
    CloseAllTabs();
    if (eng::Object* language = _LanguageMenu.get()) language->setActive(true);
    SavedValues::_LanguageMenuFirstTimeOpened = 1;
  }

  // This clears _BackFromBarracks, so it has to follow the branch that reads it. The save comes
  // last and so runs with the values already reset.
  resetHandOverValues();
  if (eng::UiGroup* fade = _ScreenFadeCanvasGroup.get()) fade->alpha = 1;
  SaveGame::Save();
}

void MenuController::resetHandOverValues() {
  SavedValues::_EnemyAIstartCommand = 0;
  SavedValues::_LevelRain = 0;
  SavedValues::_LevelSnow = 0;
  SavedValues::_LevelDayTime = 0;
  SavedValues::_LevelFog = 0;
  // The one value here whose resting state is true rather than zero, false or empty.
  SavedValues::_CreateCloneOnBeginning = true;
  SavedValues::_LoadSandboxScene.clear();
  SavedValues::_LoadAutoSave = false;
  SavedValues::ActualOpenedLevelOwnerId.clear();
  SavedValues::_BriefingText.clear();
  SavedValues::_BackFromBarracks = false;
}

// Only panels listed in _Submenu are closed, so a target missing from that list stays open when
// the next one is shown. An unset target leaves the listed tabs closed and shows nothing.
void MenuController::open(const eng::Ref<eng::Object>& panel) {
  CloseAllTabs();
  if (eng::Object* p = panel.get()) p->setActive(true);
}

void MenuController::OpenSubmenu(int i) {
  // The index is checked before anything closes, so a bad one leaves the current panel on screen
  // and makes no click.
  if (i < 0 || i >= static_cast<int>(_Submenu.size())) {
    eng::log::warn("MenuController - OpenSubmenu(): no panel " + std::to_string(i) + " among " +
                   std::to_string(_Submenu.size()));
    return;
  }
  open(_Submenu[static_cast<size_t>(i)]);
  if (i == kFlagPanel) UpdateFlag();
  PlayClickSound();
}

void MenuController::GoToLevelMenu() {
  open(_LevelMenu);
  UpdateFlag();
  PlayClickSound();
}

void MenuController::GoToMainMenu() {
  open(_MainMenu);
  PlayClickSound();
}

void MenuController::GoToOptionsMenu() {
  open(_OptionsMenu);
  PlayClickSound();
}

void MenuController::GoToQuitMenu() {
  open(_QuitMenu);
  PlayClickSound();
}

void MenuController::GotoArmyChoiseArmyMenu() {
  open(_ChoiseArmyMenu);
  PlayClickSound();
}

void MenuController::PlayAsUk() {
  // The side is stored before GoToLevelMenu, which already picks the flag from it.
  SavedValues::_SetArmy = _UkArmy;
  SavedValues::_Faction = 0;
  SavedValues::_FactionSandbox = 0;
  GoToLevelMenu();
  UpdateFlag();
}

void MenuController::PlayAsUs() {
  SavedValues::_SetArmy = _UsArmy;
  SavedValues::_Faction = 1;
  SavedValues::_FactionSandbox = 1;
  GoToLevelMenu();
  UpdateFlag();
}

// Leaves _SetArmy as it was; only the two side values change before the panel opens.
void MenuController::ChooseArmyForSandbox(int faction) {
  SavedValues::_Faction = faction;
  SavedValues::_FactionSandbox = faction;
  OpenSubmenu(kSandboxPanel);
}

void MenuController::UpdateFlag() {
  eng::UiImage* flag = _FlagIcon.get();
  if (!flag) return;
  // Any non-zero side takes _UsArmy, so 2 would show the same flag as 1. When the army is not set,
  // the icon keeps its earlier sprite.
  const eng::Asset<Army>& army = SavedValues::_Faction != 0 ? _UsArmy : _UkArmy;
  if (const Army* a = army.get()) flag->sprite = a->_SmallFlag;
}

void MenuController::CloseAllTabs() {
  for (const eng::Ref<eng::Object>& panel : _Submenu)
    if (eng::Object* p = panel.get()) p->setActive(false);
}

// The qualified name reaches the free function; unqualified, the lookup would stop at this method,
// which takes no argument.
void MenuController::PlayClickSound() { game::PlayClickSound(*this); }

void MenuController::ExitGame() {
  PlayClickSound();
  eng::log::info("MenuController - ExitGame()");
  runtime().requestQuit();
}

void MenuController::describe(eng::Binder<MenuController>& b) {
  using M = MenuController;
  b.base<eng::Component>()
      .field("_Submenu", &M::_Submenu)
      .field("_MainMenu", &M::_MainMenu)
      .field("_OptionsMenu", &M::_OptionsMenu)
      .field("_QuitMenu", &M::_QuitMenu)
      .field("_LevelMenu", &M::_LevelMenu)
      .field("_ChoiseArmyMenu", &M::_ChoiseArmyMenu)
      .field("_UkArmy", &M::_UkArmy)
      .field("_UsArmy", &M::_UsArmy)
      .field("_FlagIcon", &M::_FlagIcon)
      .field("_LanguageMenu", &M::_LanguageMenu)
      .field("_ScreenFadeCanvasGroup", &M::_ScreenFadeCanvasGroup)
      .method<int>("OpenSubmenu", &M::OpenSubmenu)
      .method("GoToLevelMenu", &M::GoToLevelMenu)
      .method("GoToMainMenu", &M::GoToMainMenu)
      .method("GoToOptionsMenu", &M::GoToOptionsMenu)
      .method("GoToQuitMenu", &M::GoToQuitMenu)
      .method("GotoArmyChoiseArmyMenu", &M::GotoArmyChoiseArmyMenu)
      .method("PlayAsUk", &M::PlayAsUk)
      .method("PlayAsUs", &M::PlayAsUs)
      .method<int>("ChooseArmyForSandbox", &M::ChooseArmyForSandbox)
      .method("UpdateFlag", &M::UpdateFlag)
      .method("CloseAllTabs", &M::CloseAllTabs)
      .method("PlayClickSound", &M::PlayClickSound)
      .method("ExitGame", &M::ExitGame);
}

}  // namespace game
