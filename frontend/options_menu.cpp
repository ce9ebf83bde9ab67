/*
 * The cycling handlers follow one pattern: change a value in SavedValues, pass it to the system it
 * affects if there is one, then redraw that option's text and play the click. Drawing reads
 * SavedValues and not the widgets, so Refresh() can run any number of times and also picks up
 * values changed elsewhere. Enabling, starting, the two delayed calls and the frame update all go
 * through Refresh(). References may be unset, and each is tested before use, so a panel can lack
 * some of its widgets.
 */
#include "frontend/options_menu.hpp"

#include <algorithm>

#include "core/click_sound.hpp"
#include "core/game_controller.hpp"
#include "core/level_setup.hpp"
#include "core/save_game.hpp"
#include "core/saved_values.hpp"
#include "core/settings.hpp"
#include "core/update_post_processing.hpp"
#include "engine/audio/audio_mixer.hpp"
#include "engine/content/binder.hpp"
#include "engine/runtime/runtime.hpp"
#include "engine/runtime/time.hpp"
#include "engine/ui/ui_graphic.hpp"
#include "engine/ui/ui_slider.hpp"
#include "frontend/ad_manager.hpp"
#include "frontend/localization_text.hpp"

namespace game {

namespace {
// Starting positions in _LocalizedWords, to which the option's value is added: graphics level 4
// gives 3 + 4 = 7, the last entry before "off" at 8. A further graphics level would need the two
// entries after it moved.
constexpr int kDifficultyEntry = 0;
constexpr int kGraphicsEntry = 3;
constexpr int kOffEntry = 8;
constexpr int kOnEntry = 9;
// The highest valid values, inclusive. They set both where the buttons wrap round and which values
// have a text, so the two cannot drift apart.
constexpr int kTopDifficulty = 2;
constexpr int kTopGraphics = 4;
// Mixer levels in decibels: 0 dB leaves the signal as it is, and -80 dB scales its amplitude by
// 10^(-80/20) = 0.0001, which is as good as silent.
constexpr float kSoundOnDb = 0;
constexpr float kSoundOffDb = -80;
constexpr float kRefreshSeconds = 1;
constexpr float kRefreshAgainFirst = 0.04f;
constexpr float kRefreshAgainSecond = 0.1f;
}  // namespace

void OptionsMenu::onCreate() { _AudioMixer = eng::AudioMixer::main(); }

void OptionsMenu::onEnable() {
  // Reopening the panel restarts the refresh period; without the reset a panel whose timer had run
  // out would get no more refreshes from onFrame().
  _RefreshTimer = 0;
  Refresh();
  schedule("Refresh", &OptionsMenu::Refresh, kRefreshAgainFirst);
  schedule("Refresh", &OptionsMenu::Refresh, kRefreshAgainSecond);
}

void OptionsMenu::onStart() {
  _RefreshTimer = 0;
  Refresh();
  // Only the level handed to the engine is capped: a stored level of 4 is applied as min(4, 2) =
  // 2, and SavedValues keeps the 4.
  if (_IsMenu)
    if (Settings* settings = _Settings.get())
      settings->SetQualityLevelExplicitOnly(std::min(SavedValues::_QualityLevel, kMenuEngineLevelCap));
  // Without a hub or an ad manager the button is hidden, not left as the scene has it.
  if (eng::Object* privacy = _PrivacySettingsButton.get()) {
    const GameController* hub = GameController::_I.get();
    const AdManager* ads = hub ? hub->_AdManager.get() : nullptr;
    privacy->setActive(ads && ads->ShouldBePrivacyButtonActive());
  }
}

void OptionsMenu::onFrame() {
  // The timer is tested before the frame's time is added: with frames of 0.25 s the panel
  // refreshes on four frames and stops on the fifth, when the timer stands at 1.
  if (_RefreshTimer >= kRefreshSeconds) return;
  _RefreshTimer += eng::Time::deltaTime();
  Refresh();
}

void OptionsMenu::ChangeDifficulty() {
  ++SavedValues::_Difficulty;
  // Steps 0, 1, 2 and back to 0; a stored value already above the top also returns to 0.
  if (SavedValues::_Difficulty > kTopDifficulty) SavedValues::_Difficulty = 0;
  UpdateDifficultyText();
  // Outside the main menu the running level is told at once. Any missing link on the way to the
  // level setup just means that only the stored value changes.
  if (runtime().scenes().activeName() != "Scene_Menu")
    if (GameController* hub = GameController::_I.get())
      if (LevelSetup* level = hub->_LevelSetup.get()) level->SetDificculty();
  PlayClickSound(*this);
}

void OptionsMenu::ChangeGraphics() {
  ++SavedValues::_QualityLevel;
  if (SavedValues::_QualityLevel > kTopGraphics) SavedValues::_QualityLevel = 0;
  const int level = SavedValues::_QualityLevel;
  if (Settings* settings = _Settings.get()) {
    // The menu needs two calls because two levels are in play: stored level 4 sends 2 to the first
    // and 4 to the second. A battle has no cap, so one call with the stored level is enough.
    if (_IsMenu) {
      settings->SetQualityLevelExplicitOnly(std::min(level, kMenuEngineLevelCap));
      settings->SetQualityWithoutChangingQualityLevel(level);
    } else {
      settings->SetQuality(level);
    }
  }
  SaveGame::Save();
  UpdateGraphicsText();
  // Comes after the new level has been stored and applied, so these components do not update ahead
  // of the change.
  for (UpdatePostProcessing* post : runtime().findObjectsOfType<UpdatePostProcessing>()) post->UpdatePostProcesses();
  PlayClickSound(*this);
}

// The second test has to be an else: as a plain if it would see the 0 just written and switch the
// sound straight back on. A value other than 0 or 1 stays as it is, and without a mixer the stored
// value and the text still change.
void OptionsMenu::ChangeVolume() {
  if (SavedValues::_SoundVolume == 1) {
    SavedValues::_SoundVolume = 0;
    if (_AudioMixer) _AudioMixer->setFloat("volume", kSoundOffDb);
  } else if (SavedValues::_SoundVolume == 0) {
    SavedValues::_SoundVolume = 1;
    if (_AudioMixer) _AudioMixer->setFloat("volume", kSoundOnDb);
  }
  UpdateVolumeText();
  PlayClickSound(*this);
}

// The same two-way switch as the volume, but no other system is told here; only the stored value
// and its text change.
void OptionsMenu::ChangeAutomaticShooting() {
  if (SavedValues::_ShootingAssist == 1)
    SavedValues::_ShootingAssist = 0;
  else if (SavedValues::_ShootingAssist == 0)
    SavedValues::_ShootingAssist = 1;
  UpdateAutomaticShootingText();
  PlayClickSound(*this);
}

void OptionsMenu::ChangeSensitivity(float value) {
  SavedValues::_LookSensitivity = value;
  // Without notifying: the slider's own change is what called this.
  if (eng::UiSlider* slider = _SensitivitySlider.get()) slider->setValueWithoutNotify(value);
}

void OptionsMenu::ClickPrivacySettingsButton() {
  // Searches the runtime instead of going through GameController as onStart() does, so it does not
  // depend on the hub being set.
  if (AdManager* ads = runtime().findObjectOfType<AdManager>()) ads->OpenPrivacyOptions();
}

void OptionsMenu::Refresh() {
  UpdateDifficultyText();
  UpdateGraphicsText();
  UpdateVolumeText();
  UpdateSensitivitySlider();
  UpdateAutomaticShootingText();
}

void OptionsMenu::show(const eng::Ref<eng::UiText>& text, int entry) {
  eng::UiText* widget = text.get();
  if (!widget || entry < 0 || entry >= static_cast<int>(_LocalizedWords.size())) return;
  // An entry can be in range and still be an unset reference; the widget then keeps its text.
  if (LocalizationText* word = _LocalizedWords[static_cast<size_t>(entry)].get()) word->LocalizedWord(widget);
}

void OptionsMenu::UpdateDifficultyText() {
  const int d = SavedValues::_Difficulty;
  // The range test belongs here as well as in show(): a difficulty of 3 is a valid list position,
  // but it would display the first graphics word.
  if (d >= 0 && d <= kTopDifficulty) show(_DifficultyText, kDifficultyEntry + d);
}

void OptionsMenu::UpdateGraphicsText() {
  const int g = SavedValues::_QualityLevel;
  if (g >= 0 && g <= kTopGraphics) show(_GraphicsText, kGraphicsEntry + g);
}

void OptionsMenu::UpdateVolumeText() {
  if (SavedValues::_SoundVolume == 0) show(_VolumeText, kOffEntry);
  if (SavedValues::_SoundVolume == 1) show(_VolumeText, kOnEntry);
}

void OptionsMenu::UpdateSensitivitySlider() {
  if (eng::UiSlider* slider = _SensitivitySlider.get()) slider->setValueWithoutNotify(SavedValues::_LookSensitivity);
}

void OptionsMenu::UpdateAutomaticShootingText() {
  // Shares entries 8 and 9 with the volume, so changing those words changes both options.
  if (SavedValues::_ShootingAssist == 0) show(_AutomaticShootingText, kOffEntry);
  if (SavedValues::_ShootingAssist == 1) show(_AutomaticShootingText, kOnEntry);
}

void OptionsMenu::describe(eng::Binder<OptionsMenu>& b) {
  using O = OptionsMenu;
  // _AudioMixer is not registered, as onCreate() fetches it from the runtime.
  b.base<eng::Component>()
      .field("_Settings", &O::_Settings)
      .field("_DifficultyText", &O::_DifficultyText)
      .field("_GraphicsText", &O::_GraphicsText)
      .field("_VolumeText", &O::_VolumeText)
      .field("_AutomaticShootingText", &O::_AutomaticShootingText)
      .field("_SensitivitySlider", &O::_SensitivitySlider)
      .field("_PrivacySettingsButton", &O::_PrivacySettingsButton)
      .field("_LocalizedWords", &O::_LocalizedWords)
      .field("_IsMenu", &O::_IsMenu)
      .field("_RefreshTimer", &O::_RefreshTimer)
      .method("ChangeDifficulty", &O::ChangeDifficulty)
      .method("ChangeGraphics", &O::ChangeGraphics)
      .method("ChangeVolume", &O::ChangeVolume)
      .method("ChangeAutomaticShooting", &O::ChangeAutomaticShooting)
      .method<float>("ChangeSensitivity", &O::ChangeSensitivity)
      .method("ClickPrivacySettingsButton", &O::ClickPrivacySettingsButton)
      .method("Refresh", &O::Refresh)
      .method("UpdateDifficultyText", &O::UpdateDifficultyText)
      .method("UpdateGraphicsText", &O::UpdateGraphicsText)
      .method("UpdateVolumeText", &O::UpdateVolumeText)
      .method("UpdateSensitivitySlider", &O::UpdateSensitivitySlider)
      .method("UpdateAutomaticShootingText", &O::UpdateAutomaticShootingText);
}

}  // namespace game
