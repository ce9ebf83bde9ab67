#pragma once
// MusicManager: the music player. One object that outlives scene loads (MusicManager::Instance, the last
// one started). It picks the track by the active scene's name, caps the music volume by the game state and
// fades the music with the scene-fade panel (volume = cap x (1 - the panel's alpha)), so every scene change
// fades the music out and in with the picture. For its first 0.5 s it leaves music and volume as content
// set them.
#include "engine/audio/audio_clip.hpp"
#include "engine/content/asset.hpp"
#include "engine/content/binder.hpp"
#include "engine/runtime/object.hpp"
#include "engine/runtime/ref.hpp"

namespace eng {
class AudioSource;
class UiGroup;
}  // namespace eng

namespace game {

class MusicManager : public eng::Component {
 public:
  static inline eng::Ref<MusicManager> Instance;

  // Caps by scene and state.
  static constexpr float kMenuCap = 0.85f;
  static constexpr float kBattleCap = 0.46f;
  static constexpr float kCutsceneCap = 0.2f;
  static constexpr float kGameEndedCap = 0.13f;

  eng::Ref<eng::AudioSource> _MusicAudioSource;  // the looping music source
  eng::Asset<eng::AudioClip> _MenuMusic;
  eng::Asset<eng::AudioClip> _CombatMusic;  // the battle track in force; the weather set-up replaces it
  eng::Asset<eng::AudioClip> _DayMusic;
  eng::Asset<eng::AudioClip> _NightMusic;
  eng::Asset<eng::AudioClip> _EpicLevelMusic;
  eng::Ref<eng::Object> _VictorySound;  // stinger templates
  eng::Ref<eng::Object> _DefeatSound;
  bool _CutsceneIsPlaying = false;           // set and cleared by the campaign cutscenes
  eng::Ref<eng::UiGroup> _FadeUICanvasGroup;  // the current scene's fade panel ("UIfade"), found again after a load
  bool _FirstStart = true;                   // music decisions wait until it is cleared
  float _MaxMusicVolume = 0.3f;              // the cap in force

  // The next frame plays the chosen battle track.
  void SetMusicDay();
  void SetMusicNight();
  void SetMusicEpicLevel();
  // The stingers, at the world origin; they do not stop the music.
  void InstantiateVictorySound();
  void InstantiateDefeatSound();
  void ChangeFirstStart();
  // The track and cap for the active scene.
  void UpdateMusic();

  void onStart() override;
  void onFrame() override;

  static void describe(eng::Binder<MusicManager>& b);
};

}  // namespace game
