/*
 * Passes the arms' animation events on: pose events go through setPose to the gun's two flags,
 * sound events through audio() to a sound created at this component's transform. No state is kept
 * between events, so each pose event settles the whole pose by itself.
 */
#include "units/hand_parenting.hpp"

#include "control/gun_positioning.hpp"
#include "core/game_controller.hpp"
#include "engine/content/binder.hpp"
#include "frontend/audio_manager.hpp"

namespace game {

namespace {

// Both flags are written on each call, so a mid-height event after a lowered one leaves false and
// true, never both set.
void setPose(GunPositioning* gun, bool down, bool middle) {
  if (!gun) return;
  gun->_DownPosition = down;
  gun->_MidllePosition = middle;
}

// Looked up anew for each sound; null when either the hub or its audio manager is absent.
AudioManager* audio() {
  GameController* hub = GameController::_I.get();
  return hub ? hub->_AudioManager.get() : nullptr;
}

}  // namespace

void HandParenting::GunPositionDownOn() { setPose(_Gun.get(), true, false); }
void HandParenting::GunPositionMidlleOn() { setPose(_Gun.get(), false, true); }
// Clears the mid-height flag as well, not just the lowered one.
void HandParenting::GunPositionDownOff() { setPose(_Gun.get(), false, false); }

void HandParenting::SoundOffChanger() {
  if (AudioManager* a = audio()) AudioManager::CreateSoundAt(a->_Changer, transform());
}

void HandParenting::SoundOffPaperOfBullet() {
  if (AudioManager* a = audio()) AudioManager::CreateSoundAt(a->_Paper, transform());
}

void HandParenting::describe(eng::Binder<HandParenting>& b) {
  using H = HandParenting;
  b.base<eng::Component>()
      .field("_Gun", &H::_Gun)
      .method("GunPositionDownOn", &H::GunPositionDownOn)
      .method("GunPositionMidlleOn", &H::GunPositionMidlleOn)
      .method("GunPositionDownOff", &H::GunPositionDownOff)
      .method("SoundOffChanger", &H::SoundOffChanger)
      .method("SoundOffPaperOfBullet", &H::SoundOffPaperOfBullet);
}

}  // namespace game
