/*
 * Starts a machine's engine loop once, on the first behaviour step outside the build phase and the
 * sandbox; derived kinds get this by calling the base step.
 */
#include "units/soldier_ww1_military_vehicle.hpp"

#include "core/game_controller.hpp"
#include "core/mode_manager.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/content/binder.hpp"

namespace game {

void SoldierWW1_MilitaryVehicle::UpdateBehavior() {
  // Returning in the wrong mode leaves this flag off, so the test repeats each step until the
  // fight begins. A vehicle with no sound source still sets it, which ends the checks.
  if (_EngineSoundPlay) return;
  const GameController* hub = GameController::_I.get();
  const ModeManager* modes = hub ? hub->ModeManager() : nullptr;
  // Without a mode manager the fight counts as on, as for the AI tick itself.
  if (modes &&
      (modes->_GameMode == GlobalEnums::GameMode::Building || modes->_GameMode == GlobalEnums::GameMode::Sandbox))
    return;
  if (eng::AudioSource* engine = _EngineSound.get()) engine->play();
  _EngineSoundPlay = true;
}

void SoldierWW1_MilitaryVehicle::describe(eng::Binder<SoldierWW1_MilitaryVehicle>& b) {
  using V = SoldierWW1_MilitaryVehicle;
  b.base<SoldierWW1_AI>()
      .field("_SmokeParticle", &V::_SmokeParticle)
      .field("_ExplosionTemplate", &V::_ExplosionTemplate)
      .field("_DestroyedTemplateInstanced", &V::_DestroyedTemplateInstanced)
      .field("_EngineSound", &V::_EngineSound)
      .field("_EngineSoundPlay", &V::_EngineSoundPlay);
}

}  // namespace game
