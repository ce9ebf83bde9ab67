/*
 * Shows one level of the campaign as open or locked for the current side and chapter, and records
 * which button was chosen. The state is read from SavedValues on each UpdateButton, so the button
 * must be updated again after the side, the chapter or the progress changes.
 */
#include "frontend/level_menu_button.hpp"

#include <string>

#include "core/saved_values.hpp"
#include "engine/content/binder.hpp"
#include "engine/ui/ui_button.hpp"
#include "engine/ui/ui_graphic.hpp"
#include "frontend/rating_activator.hpp"

namespace game {

// Chapters count from 1: index 5 in chapter 3 gives 5 + 27 x 2 = 59.
int LevelMenuButton::levelNumber() const { return _LevelIndex + kLevelsPerChapter * (SavedValues::_Chapter - 1); }

void LevelMenuButton::UpdateButton() {
  _Button = getComponent<eng::UiButton>();
  eng::UiImage* lock = _LockedVisual.get();
  eng::UiButton* button = _Button.get();
  // Locks first and opens at the end, so a button that was open for the other side does not stay
  // open.
  if (lock) lock->setEnabled(true);
  if (button) button->interactable = false;

  const int n = levelNumber();
  const int side = SavedValues::_Faction;
  // For a side other than 0 or 1 the stars keep their last look.
  if (RatingActivator* rating = _RatingActivator.get(); rating && (side == 0 || side == 1)) {
    const auto& stars = side == 0 ? SavedValues::_USLevelStars : SavedValues::_GERLevelStars;
    // A number past the star arrays (a chapter no content has) has won no stars.
    const bool known = n >= 1 && n <= static_cast<int>(stars.size());
    rating->SetRating(known ? stars[static_cast<size_t>(n - 1)] : 0);
  }
  if (eng::UiText* number = _LevelNumberText.get()) number->text = std::to_string(n);

  const int unlocked = side != 0 ? SavedValues::_LevelUnlockedGerman : SavedValues::_LevelUnlockedAllies;
  // The counter is inclusive: at 30, level 30 is open and level 31 stays locked.
  if (unlocked >= n) {
    if (lock) lock->setEnabled(false);
    if (button) button->interactable = true;
  }
}

// Stores the place within the chapter and not the global number: 5, not 59, for that button.
void LevelMenuButton::SetupLevelIndex() { SavedValues::_ActualLevelIndex = _LevelIndex; }

void LevelMenuButton::describe(eng::Binder<LevelMenuButton>& b) {
  using L = LevelMenuButton;
  b.base<eng::Component>()
      .field("_Scenes", &L::_Scenes)
      .field("_Levels", &L::_Levels)
      .field("_Indexes", &L::_Indexes)
      .field("_LevelIndex", &L::_LevelIndex)
      .field("_LevelNumberText", &L::_LevelNumberText)
      .field("_LockedVisual", &L::_LockedVisual)
      .field("_Button", &L::_Button)
      .field("_RatingActivator", &L::_RatingActivator)
      .method("UpdateButton", &L::UpdateButton)
      .method("SetupLevelIndex", &L::SetupLevelIndex);
}

}  // namespace game
