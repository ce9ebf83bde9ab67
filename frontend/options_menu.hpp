#pragma once
// OptionsMenu: the options panel, one in the main menu (_IsMenu) and one in each battle's pause menu.
// Difficulty, sound, shooting assist and look sensitivity change SavedValues without saving: they reach
// the preferences with the next save of any caller (the main menu saves whenever it is created). A graphics
// change is applied and saved at once; in the main menu the engine's quality level stays at most 2 while
// the stored level may go to 4 (its resolution and grass still follow the stored level).
//
// Each option text shows an entry of _LocalizedWords: 0..2 the difficulty, 3..7 graphics levels 0..4,
// 8 sound or assist off, 9 on; a value outside that table leaves its text as it is. The panel refreshes
// on its first frame, on every enable (and again 0.04 s and 0.1 s later), and each frame while its timer,
// on scaled time, is below 1 s: a paused battle (time scale 0) refreshes its open panel every frame.
#include <vector>

#include "engine/runtime/object.hpp"
#include "engine/runtime/ref.hpp"

namespace eng {
template <class T>
class Binder;
class AudioMixer;
class UiSlider;
class UiText;
}  // namespace eng

namespace game {

class LocalizationText;
class Settings;

class OptionsMenu : public eng::Component {
 public:
  static constexpr int kMenuEngineLevelCap = 2;

  eng::Ref<Settings> _Settings;
  eng::Ref<eng::UiText> _DifficultyText;
  eng::Ref<eng::UiText> _GraphicsText;
  eng::Ref<eng::UiText> _VolumeText;
  eng::Ref<eng::UiText> _AutomaticShootingText;
  eng::Ref<eng::UiSlider> _SensitivitySlider;
  eng::AudioMixer* _AudioMixer = nullptr;  // the runtime's mixer, taken at creation
  eng::Ref<eng::Object> _PrivacySettingsButton;
  std::vector<eng::Ref<LocalizationText>> _LocalizedWords;
  bool _IsMenu = false;
  float _RefreshTimer = 0;

  void ChangeDifficulty();
  void ChangeGraphics();
  void ChangeVolume();
  void ChangeAutomaticShooting();
  void ChangeSensitivity(float value);  // no sound
  void ClickPrivacySettingsButton();    // no sound
  void Refresh();
  void UpdateDifficultyText();
  void UpdateGraphicsText();
  void UpdateVolumeText();
  void UpdateSensitivitySlider();
  void UpdateAutomaticShootingText();

  void onCreate() override;
  void onEnable() override;
  void onStart() override;
  void onFrame() override;

  static void describe(eng::Binder<OptionsMenu>& b);

 private:
  // Writes entry `entry` into `text`; nothing for an entry the list lacks.
  void show(const eng::Ref<eng::UiText>& text, int entry);
};

}  // namespace game
