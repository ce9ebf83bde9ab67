#pragma once
// The player's profile on screen. MainMenuProfileUpdater is the main menu's badge (nickname, avatar,
// insignia, progress towards the next level); PlayerProfileUpdater is the profile screen, where the
// nickname is edited, refreshed on each enable and by the message "UpdateProfile". TextCleaner keeps the
// characters the profile's storage and the service's file names cannot hold out of the nickname input.
//
// The profile values are preferences, so outside input: an avatar or rank outside the lists leaves the
// picture as it was, and a level's experience total of 0 or below shows an empty bar.
#include <vector>

#include "engine/runtime/object.hpp"
#include "engine/runtime/ref.hpp"

namespace eng {
template <class T>
class Binder;
class UiImage;
class UiInputField;
class UiSlider;
class UiText;
}  // namespace eng

namespace game {

class RanksAvatarsList;

class MainMenuProfileUpdater : public eng::Component {
 public:
  eng::Ref<eng::UiText> _PlayerNicknameText;
  eng::Ref<eng::UiImage> _RankImage;
  eng::Ref<eng::UiImage> _AvatarImage;
  eng::Ref<RanksAvatarsList> _RanksAvatarsList;
  eng::Ref<eng::UiImage> _ExperienceBar;  // its fill shows the level's progress

  void UpdateProfile();
  void onEnable() override { UpdateProfile(); }

  static void describe(eng::Binder<MainMenuProfileUpdater>& b);
};

class PlayerProfileUpdater : public eng::Component {
 public:
  eng::Ref<eng::UiText> _PlayerNicknameInputFieldPlaceholder;
  eng::Ref<eng::UiText> _PlayerNicknameText;  // the nickname input's text
  eng::Ref<eng::UiImage> _RankImage;
  std::vector<eng::Ref<eng::UiImage>> _AvatarImages;
  eng::Ref<RanksAvatarsList> _RanksAvatarsList;
  eng::Ref<eng::UiText> _RankNameText;
  eng::Ref<eng::UiSlider> _ExperienceBar;
  eng::Ref<eng::Object> _XpProgressBar;
  eng::Ref<eng::UiText> _XpText;
  eng::Ref<eng::UiText> _LevelNumberText;
  eng::Ref<eng::UiText> _StartXPText;
  eng::Ref<eng::UiText> _TargetXPText;

  void UpdateProfile();
  // Bound to the end of editing of the nickname input: stores and saves what the input holds.
  void UpdateUserName();
  void onEnable() override { UpdateProfile(); }

  static void describe(eng::Binder<PlayerProfileUpdater>& b);
};

class TextCleaner : public eng::Component {
 public:
  eng::Ref<eng::UiText> textComponent;
  eng::Ref<eng::UiInputField> _InputFieldComponent;
  bool _AutoClean = false;
  float _AutoCleanTimer = 0.1f;
  bool _AutoFillPlayerName = false;

  // Removes every "/", "\", double quote and "|" from the text, into the widget and the input field.
  void CleanText();

  void onEnable() override;
  void onStart() override;

  static void describe(eng::Binder<TextCleaner>& b);
};

}  // namespace game
