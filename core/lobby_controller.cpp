/*
 * Runs the start screen: records the display size, loads the save, settles the first language and
 * moves on to the menu. Space and the bound GoToMenuFromLobby method take the same path, which
 * sets the sound level before the scene changes. StopLoading only swaps the loading display for
 * the start prompt and does not open the menu itself.
 */
#include "core/lobby_controller.hpp"

#include "core/language_detector.hpp"
#include "core/save_game.hpp"
#include "core/saved_values.hpp"
#include "engine/audio/audio_system.hpp"
#include "engine/content/binder.hpp"
#include "engine/input/input.hpp"
#include "engine/render/render_system.hpp"
#include "engine/runtime/runtime.hpp"

namespace game {

namespace {
constexpr const char* kMenuScene = "Scene_Menu";
constexpr float kSoundOnDb = 0.0f;
// By the usual amplitude rule, -80 dB is a factor of 10^(-80/20) = 0.0001, practically silent,
// while 0 dB leaves the signal unchanged.
constexpr float kSoundOffDb = -80.0f;
}

void LobbyController::describe(eng::Binder<LobbyController>& b) {
  b.base<eng::Component>()
      .field("_LoadingText", &LobbyController::_LoadingText)
      .field("_LoadingImage", &LobbyController::_LoadingImage)
      .field("_TapToStartText", &LobbyController::_TapToStartText)
      .method("GoToMenuFromLobby", &LobbyController::GoToMenuFromLobby)
      .method("StopLoading", &LobbyController::StopLoading);
}

void LobbyController::onCreate() {
  // The base of every later resolution scaling: the display as it is before the game changes anything.
  const eng::ScreenState& screen = eng::RenderSystem::of(runtime()).screen();
  SavedValues::_ScreenResX = screen.displayWidth;
  SavedValues::_ScreenResY = screen.displayHeight;

  SaveGame::Load();

  // Must follow the load, because the flag comes from the save. A successful detection sets it to
  // 1 and saves, so later starts keep the stored language.
  if (SavedValues::_LanguageMenuFirstTimeOpened == 0) {
    int language = 0;
    if (LanguageDetector::TryDetectBestLanguage(language)) {
      SavedValues::_Language = language;
      SavedValues::_LanguageMenuFirstTimeOpened = 1;
      SaveGame::Save();
    } else {
      // Left at 0 so that the menu opens its language screen.
      SavedValues::_Language = 0;
    }
  }
}

void LobbyController::onFrame() {
  if (eng::Input::get().keyDown(eng::Key::Space)) GoToMenuFromLobby();
}

void LobbyController::GoToMenuFromLobby() {
  // Loads again so that the volume below is the stored one; unsaved changes to stored values may
  // be replaced.
  SaveGame::Load();
  // Any other stored value leaves the mixer as it is.
  eng::AudioMixer& mixer = eng::AudioSystem::of(runtime()).mixer();
  if (SavedValues::_SoundVolume == 1) mixer.setFloat("volume", kSoundOnDb);
  if (SavedValues::_SoundVolume == 0) mixer.setFloat("volume", kSoundOffDb);
  runtime().scenes().load(kMenuScene);
}

void LobbyController::StopLoading() {
  // Each reference is checked on its own, so a missing one does not hold back the others.
  if (eng::Object* text = _LoadingText.get()) text->setActive(false);
  if (eng::Object* image = _LoadingImage.get()) image->setActive(false);
  if (eng::Object* tap = _TapToStartText.get()) tap->setActive(true);
}

}  // namespace game
