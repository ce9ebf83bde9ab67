#pragma once
// MenuController: the main menu of "Scene_Menu" (static _I, the last one created). Its handlers are bound
// to the menu's buttons; every one that opens a panel closes all tabs (_Submenu) first, and each plays the
// hub's click unless its line says otherwise. The side, the army and, through the level buttons, the level
// are handed to the battle scenes in SavedValues.
//
// At creation the menu asks the hub for a rewarded advert, opens the panel the previous scene asked for
// (or, on a first visit without a detected language, only the language menu), resets the values handed to
// battle and sandbox scenes, makes the fade opaque (the scene flow fades it in) and saves, so options
// changed elsewhere and not saved yet reach the preferences.
#include <vector>

#include "engine/content/asset.hpp"
#include "engine/runtime/object.hpp"
#include "engine/runtime/ref.hpp"

namespace eng {
template <class T>
class Binder;
class UiGroup;
class UiImage;
}  // namespace eng

namespace game {

class Army;

class MenuController : public eng::Component {
 public:
  static constexpr int kFlagPanel = 1;     // shows the side's flag; opens when _MenuToOpen is set
  static constexpr int kSandboxPanel = 6;  // the save list, after the sandbox side is chosen

  static inline eng::Ref<MenuController> _I;

  std::vector<eng::Ref<eng::Object>> _Submenu;  // the tab panels, in content order
  eng::Ref<eng::Object> _MainMenu;
  eng::Ref<eng::Object> _OptionsMenu;
  eng::Ref<eng::Object> _QuitMenu;
  eng::Ref<eng::Object> _LevelMenu;
  eng::Ref<eng::Object> _ChoiseArmyMenu;
  eng::Asset<Army> _UkArmy;  // Allied
  eng::Asset<Army> _UsArmy;  // German
  eng::Ref<eng::UiImage> _FlagIcon;
  eng::Ref<eng::Object> _LanguageMenu;
  eng::Ref<eng::UiGroup> _ScreenFadeCanvasGroup;

  // An index outside _Submenu is logged and changes nothing.
  void OpenSubmenu(int i);
  void GoToLevelMenu();
  void GoToMainMenu();
  void GoToOptionsMenu();
  void GoToQuitMenu();
  void GotoArmyChoiseArmyMenu();
  // The one click of these is the level menu's.
  void PlayAsUk();
  void PlayAsUs();
  // The click is the sandbox panel's.
  void ChooseArmyForSandbox(int faction);
  void UpdateFlag();    // no sound
  void CloseAllTabs();  // no sound
  void PlayClickSound();
  // Click, then the application is asked to quit.
  void ExitGame();

  void onCreate() override;

  static void describe(eng::Binder<MenuController>& b);

 private:
  void open(const eng::Ref<eng::Object>& panel);
  void resetHandOverValues();
};

}  // namespace game
