/*
 * Copies the profile held in SavedValues to the widgets and takes an edited nickname back. Both
 * updaters redraw everything from SavedValues and share the helpers below, so the badge and the
 * profile screen agree on progress and on when the top level is reached. A nickname travels the
 * other way: TextCleaner strips the input's text, then UpdateUserName() stores it, saves and
 * redraws. UpdateUserName() takes the text as it finds it, so the cleaning has to happen before
 * it.
 */
#include "frontend/player_profile_updater.hpp"

#include <algorithm>
#include <string>

#include "core/ranks_avatars_list.hpp"
#include "core/save_game.hpp"
#include "core/saved_values.hpp"
#include "engine/content/binder.hpp"
#include "engine/ui/ui_graphic.hpp"
#include "engine/ui/ui_input_field.hpp"
#include "engine/ui/ui_slider.hpp"

namespace game {

namespace {

// An unset reference is skipped, so a screen can leave out any of its labels.
void setText(const eng::Ref<eng::UiText>& t, const std::string& text) {
  if (eng::UiText* w = t.get()) w->text = text;
}
// Switches the whole object that holds the component, not just the component. Null is accepted so
// that callers can pass a reference's get() directly.
void setShown(eng::Component* c, bool shown) {
  if (c) c->object().setActive(shown);
}

// Share of the current level's experience that has been earned. The early return prevents a
// division by zero, and the casts keep the fraction: 50 of 200 gives 0.25, where an integer
// division would give 0.
float levelRatio() {
  if (SavedValues::_PlayerMaxExp <= 0) return 0;
  return static_cast<float>(SavedValues::_PlayerExp) / static_cast<float>(SavedValues::_PlayerMaxExp);
}

// False at the maximum level, where no next level is left to progress towards; both updaters then
// hide their experience bar.
bool belowTopLevel() { return SavedValues::_PlayerLevel < SavedValues::_PlayerMaxLevel; }

}  // namespace

void MainMenuProfileUpdater::UpdateProfile() {
  setText(_PlayerNicknameText, SavedValues::_PlayerNickname);
  if (const RanksAvatarsList* ranks = _RanksAvatarsList.get()) {
    ranks->showAvatar(_AvatarImage.get(), SavedValues::_PlayerAvatarIndex);
    // The level is first turned into a rank index, because the insignia are looked up by rank and
    // not by level.
    ranks->showRank(_RankImage.get(), ranks->rankIndex(SavedValues::_PlayerLevel));
  }
  if (eng::UiImage* bar = _ExperienceBar.get()) {
    setShown(bar, belowTopLevel());
    bar->setFillAmount(levelRatio());
  }
}

void PlayerProfileUpdater::UpdateProfile() {
  setText(_PlayerNicknameText, SavedValues::_PlayerNickname);
  setText(_PlayerNicknameInputFieldPlaceholder, SavedValues::_PlayerNickname);
  if (const RanksAvatarsList* ranks = _RanksAvatarsList.get()) {
    for (const auto& image : _AvatarImages) ranks->showAvatar(image.get(), SavedValues::_PlayerAvatarIndex);
    // Looked up once so that the insignia and the rank name below come from the same rank.
    const int r = ranks->rankIndex(SavedValues::_PlayerLevel);
    ranks->showRank(_RankImage.get(), r);
    setText(_RankNameText, ranks->rankName(r));
  }
  setText(_LevelNumberText, std::to_string(SavedValues::_PlayerLevel));
  const bool progress = belowTopLevel();
  setShown(_ExperienceBar.get(), progress);
  if (eng::Object* bar = _XpProgressBar.get()) bar->setActive(progress);
  setShown(_XpText.get(), progress);
  // At the top level the texts and the slider below keep their last content. The level number is
  // written before this return because it is shown at every level.
  if (!progress) return;
  setText(_StartXPText, "0");
  setText(_TargetXPText, std::to_string(SavedValues::_PlayerMaxExp));
  setText(_XpText, std::to_string(SavedValues::_PlayerExp) + " XP");
  // The slider gets the ratio and not the raw experience. Setting it without notifying keeps a
  // redraw from being taken for a change made by the player.
  if (eng::UiSlider* slider = _ExperienceBar.get()) slider->setValueWithoutNotify(levelRatio());
}

// The nickname goes into SavedValues first, because UpdateProfile() redraws from there and would
// otherwise bring back the old name. With no input text set, an empty nickname is stored.
void PlayerProfileUpdater::UpdateUserName() {
  // The input's cleaner has already taken out what the nickname must not hold.
  SavedValues::_PlayerNickname = _PlayerNicknameText.get() ? _PlayerNicknameText->text : std::string();
  setText(_PlayerNicknameInputFieldPlaceholder, SavedValues::_PlayerNickname);
  SaveGame::Save();
  UpdateProfile();
}

// Fills the input with the stored nickname. Both the widget and the input field are written, so
// they start out equal before CleanText() reads the one and copies to the other.
void TextCleaner::onStart() {
  if (!_AutoFillPlayerName || !textComponent.get()) return;
  textComponent->text = SavedValues::_PlayerNickname;
  if (eng::UiInputField* input = _InputFieldComponent.get()) input->setText(SavedValues::_PlayerNickname);
  if (_AutoClean) CleanText();
}

void TextCleaner::onEnable() {
  if (!_AutoClean) return;
  // Clears the repeat left from an earlier enable; otherwise each enable could add one more
  // cleaning cycle to those already running.
  cancelAllScheduled();
  // A rate of 0 or below would repeat without end within a frame; the content's default stands in.
  scheduleRepeating("CleanText", 0.1f, _AutoCleanTimer > 0 ? _AutoCleanTimer : 0.1f);
}

void TextCleaner::CleanText() {
  eng::UiText* widget = textComponent.get();
  if (!widget) return;
  std::string text = widget->text;
  // Works byte by byte, which is sound for UTF-8 too: the four characters are ASCII, and no byte
  // of a multi-byte character equals an ASCII one. For example, a/b|c becomes abc.
  std::erase_if(text, [](char c) { return c == '/' || c == '\\' || c == '"' || c == '|'; });
  widget->text = text;
  // The field gets the cleaned text as well, so that it does not go on holding the characters just
  // removed from the widget.
  if (eng::UiInputField* input = _InputFieldComponent.get()) input->setText(text);
}

void MainMenuProfileUpdater::describe(eng::Binder<MainMenuProfileUpdater>& b) {
  using M = MainMenuProfileUpdater;
  b.base<eng::Component>()
      .field("_PlayerNicknameText", &M::_PlayerNicknameText)
      .field("_RankImage", &M::_RankImage)
      .field("_AvatarImage", &M::_AvatarImage)
      .field("_RanksAvatarsList", &M::_RanksAvatarsList)
      .field("_ExperienceBar", &M::_ExperienceBar)
      .method("UpdateProfile", &M::UpdateProfile);
}

void PlayerProfileUpdater::describe(eng::Binder<PlayerProfileUpdater>& b) {
  using P = PlayerProfileUpdater;
  // "UpdateProfile" is also the name of the message that refreshes this screen, so the string has
  // to stay even if the C++ method is renamed.
  b.base<eng::Component>()
      .field("_PlayerNicknameInputFieldPlaceholder", &P::_PlayerNicknameInputFieldPlaceholder)
      .field("_PlayerNicknameText", &P::_PlayerNicknameText)
      .field("_RankImage", &P::_RankImage)
      .field("_AvatarImages", &P::_AvatarImages)
      .field("_RanksAvatarsList", &P::_RanksAvatarsList)
      .field("_RankNameText", &P::_RankNameText)
      .field("_ExperienceBar", &P::_ExperienceBar)
      .field("_XpProgressBar", &P::_XpProgressBar)
      .field("_XpText", &P::_XpText)
      .field("_LevelNumberText", &P::_LevelNumberText)
      .field("_StartXPText", &P::_StartXPText)
      .field("_TargetXPText", &P::_TargetXPText)
      .method("UpdateProfile", &P::UpdateProfile)
      .method("UpdateUserName", &P::UpdateUserName);
}

void TextCleaner::describe(eng::Binder<TextCleaner>& b) {
  using T = TextCleaner;
  b.base<eng::Component>()
      .field("textComponent", &T::textComponent)
      .field("_InputFieldComponent", &T::_InputFieldComponent)
      .field("_AutoClean", &T::_AutoClean)
      .field("_AutoCleanTimer", &T::_AutoCleanTimer)
      .field("_AutoFillPlayerName", &T::_AutoFillPlayerName)
      .method("CleanText", &T::CleanText);
}

}  // namespace game
