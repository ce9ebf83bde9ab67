/*
 * Plays the click by way of the hub's audio manager and returns the created object, or null
 * without a hub or manager.
 */
#include "core/click_sound.hpp"

#include "core/game_controller.hpp"
#include "frontend/audio_manager.hpp"

namespace game {

eng::Object* PlayClickSound(const eng::Component& at) {
  GameController* hub = GameController::_I.get();
  if (!hub) return nullptr;
  game::AudioManager* audio = hub->_AudioManager.get();
  if (!audio) return nullptr;
  return AudioManager::CreateSoundAt(audio->_Click, at.transform());
}

}  // namespace game
