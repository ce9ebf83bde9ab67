/*
 * Keeps a music source on the track that suits the active scene. Start keeps the object across
 * loads and sets a short timer, which opens the gate that each frame checks. From then on a frame
 * first chooses clip and cap, then sets the volume from that cap and the fade panel, so a changed
 * cap counts in the same frame. The setters only swap the stored battle clip; the frame pass
 * notices the difference and starts playback.
 */
#include "frontend/music_manager.hpp"

#include "core/game_controller.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/runtime/runtime.hpp"
#include "engine/ui/ui_group.hpp"
#include "frontend/audio_manager.hpp"

namespace game {

namespace {
constexpr float kFirstStartDelay = 0.5f;
constexpr const char* kFadeTag = "UIfade";
}  // namespace

void MusicManager::onStart() {
  Instance = this;
  runtime().scenes().keepAcrossLoads(&object());
  schedule("ChangeFirstStart", &MusicManager::ChangeFirstStart, kFirstStartDelay);
}

void MusicManager::ChangeFirstStart() { _FirstStart = false; }

void MusicManager::onFrame() {
  if (_FirstStart) return;
  UpdateMusic();
  // With cap 0.46, alpha 0.25 gives 0.345 and alpha 1 gives silence. Without a fade panel the
  // source keeps its last volume, even if the cap has changed.
  if (const eng::UiGroup* fade = _FadeUICanvasGroup.get())
    if (eng::AudioSource* source = _MusicAudioSource.get())
      source->volume = _MaxMusicVolume - fade->alpha * _MaxMusicVolume;
}

void MusicManager::UpdateMusic() {
  // A fade panel of a scene that is gone reads empty: the new scene's panel is taken.
  if (!_FadeUICanvasGroup)
    if (eng::Object* fade = runtime().findWithTag(kFadeTag)) _FadeUICanvasGroup = fade->getComponent<eng::UiGroup>();

  eng::AudioSource* source = _MusicAudioSource.get();
  const std::string& scene = runtime().scenes().activeName();
  if (scene == "Scene_Menu" || scene == "Scene_Barracks") {
    // This runs every frame, so play() is called only when the clip differs; otherwise the track
    // would restart each frame. Moving between these two scenes leaves the music running.
    if (source && source->clip != _MenuMusic) {
      _MaxMusicVolume = kMenuCap;
      source->clip = _MenuMusic;
      source->play();
    }
    return;
  }
  // The lobby keeps the clip and cap in force, but the fade still acts, since onFrame sets the
  // volume after this returns.
  if (scene == "Scene_Lobby") return;

  // Battle and sandbox scenes, every frame.
  const GameController* hub = GameController::_I.get();
  // A finished game outranks a cutscene: with both set the cap is 0.13, not 0.2. As it is chosen
  // anew each frame, it returns to 0.46 once neither holds.
  if (hub && hub->_GameEnded)
    _MaxMusicVolume = kGameEndedCap;
  else if (_CutsceneIsPlaying)
    _MaxMusicVolume = kCutsceneCap;
  else
    _MaxMusicVolume = kBattleCap;
  if (source && source->clip != _CombatMusic) {
    source->clip = _CombatMusic;
    source->play();
  }
}

// In a menu or lobby scene the choice waits until a scene that uses the battle track is active.
void MusicManager::SetMusicDay() { _CombatMusic = _DayMusic; }
void MusicManager::SetMusicNight() { _CombatMusic = _NightMusic; }
void MusicManager::SetMusicEpicLevel() { _CombatMusic = _EpicLevelMusic; }

// The template goes to AudioManager and not to _MusicAudioSource, so the music's clip stays as it
// is.
void MusicManager::InstantiateVictorySound() { AudioManager::CreateSoundAtOrigin(_VictorySound); }
void MusicManager::InstantiateDefeatSound() { AudioManager::CreateSoundAtOrigin(_DefeatSound); }

void MusicManager::describe(eng::Binder<MusicManager>& b) {
  b.base<eng::Component>()
      .field("_MusicAudioSource", &MusicManager::_MusicAudioSource)
      .field("_MenuMusic", &MusicManager::_MenuMusic)
      .field("_CombatMusic", &MusicManager::_CombatMusic)
      .field("_DayMusic", &MusicManager::_DayMusic)
      .field("_NightMusic", &MusicManager::_NightMusic)
      .field("_EpicLevelMusic", &MusicManager::_EpicLevelMusic)
      .field("_VictorySound", &MusicManager::_VictorySound)
      .field("_DefeatSound", &MusicManager::_DefeatSound)
      .field("_CutsceneIsPlaying", &MusicManager::_CutsceneIsPlaying)
      .field("_FadeUICanvasGroup", &MusicManager::_FadeUICanvasGroup)
      .field("_FirstStart", &MusicManager::_FirstStart)
      .field("_MaxMusicVolume", &MusicManager::_MaxMusicVolume)
      .method("SetMusicDay", &MusicManager::SetMusicDay)
      .method("SetMusicNight", &MusicManager::SetMusicNight)
      .method("SetMusicEpicLevel", &MusicManager::SetMusicEpicLevel)
      .method("InstantiateVictorySound", &MusicManager::InstantiateVictorySound)
      .method("InstantiateDefeatSound", &MusicManager::InstantiateDefeatSound)
      .method("ChangeFirstStart", &MusicManager::ChangeFirstStart)
      .method("UpdateMusic", &MusicManager::UpdateMusic);
}

}  // namespace game
