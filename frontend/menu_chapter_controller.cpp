/*
 * Keeps the level select in step with the chapter stored in SavedValues. Enabling derives the
 * chapter from the side's progress, a press toggles it, and both end in the same refresh of label
 * and buttons. The chapter must be stored before that refresh, which reads it from there.
 */
#include "frontend/menu_chapter_controller.hpp"

#include <string>

#include "core/game_controller.hpp"
#include "core/saved_values.hpp"
#include "engine/content/binder.hpp"
#include "engine/ui/ui_graphic.hpp"
#include "frontend/audio_manager.hpp"
#include "frontend/level_menu_button.hpp"
#include "frontend/localization_text.hpp"

namespace game {

void MenuChapterController::onEnable() {
  // Sides other than the two armies keep whatever chapter was set.
  const int side = SavedValues::_Faction;
  if (side == 0 || side == 1) {
    const int unlocked = side == 0 ? SavedValues::_LevelUnlockedAllies : SavedValues::_LevelUnlockedGerman;
    // A counter of 27 still opens chapter 1 and 28 opens chapter 2. For these two sides a chapter
    // picked by hand is therefore replaced when the menu is enabled again.
    SavedValues::_Chapter = unlocked > LevelMenuButton::kLevelsPerChapter ? 2 : 1;
  }
  UpdateChapter();
}

void MenuChapterController::ChangeChapter() {
  if (SavedValues::_Chapter == 1)
    SavedValues::_Chapter = 2;
  else if (SavedValues::_Chapter == 2)
    SavedValues::_Chapter = 1;
  // Without the hub or its audio manager the chapter still changes, just silently.
  if (GameController* hub = GameController::_I.get())
    if (AudioManager* audio = hub->_AudioManager.get()) audio->CreateChangeChapterSound();
  UpdateChapter();
}

void MenuChapterController::UpdateChapter() {
  const int chapter = SavedValues::_Chapter;
  if (eng::UiText* text = _ChapterText.get()) {
    const LocalizationText* word = _LocalizedWordChapter.get();
    text->text = (word ? word->GetLocalizedWord() : std::string()) + " " + std::to_string(chapter);
  }
  for (size_t i = 0; i < _LevelMenuButtons.size(); ++i) {
    LevelMenuButton* button = _LevelMenuButtons[i].get();
    if (!button) continue;
    // Switching each button on first brings back those that chapter 2 had hidden. In chapter 2
    // indexes 0 to 12 stay on, and those from 13 are switched off after their update.
    button->object().setActive(true);
    button->UpdateButton();
    if (chapter == 2 && static_cast<int>(i) >= kChapterTwoButtons) button->object().setActive(false);
  }
}

void MenuChapterController::describe(eng::Binder<MenuChapterController>& b) {
  using M = MenuChapterController;
  b.base<eng::Component>()
      .field("_LevelMenuButtons", &M::_LevelMenuButtons)
      .field("_ChapterText", &M::_ChapterText)
      .field("_LocalizedWordChapter", &M::_LocalizedWordChapter)
      .method("ChangeChapter", &M::ChangeChapter)
      .method("UpdateChapter", &M::UpdateChapter);
}

}  // namespace game
