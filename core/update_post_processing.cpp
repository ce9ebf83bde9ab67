/*
 * Two triggers, enabling and a delayed call 0.1 s after creation, run the same update, which
 * copies the level's bloom settings into the run's single screen effect. The update overwrites
 * instead of accumulating, so repeating it is harmless.
 */
#include "core/update_post_processing.hpp"

#include "core/level_setup.hpp"
#include "core/saved_values.hpp"
#include "engine/content/binder.hpp"
#include "engine/render/render_system.hpp"
#include "engine/runtime/runtime.hpp"

namespace game {

void UpdatePostProcessing::describe(eng::Binder<UpdatePostProcessing>& b) {
  b.base<eng::Component>()
      .method("LateStart", &UpdatePostProcessing::LateStart)
      .method("UpdatePostProcesses", &UpdatePostProcessing::UpdatePostProcesses);
}

void UpdatePostProcessing::onCreate() { schedule("LateStart", &UpdatePostProcessing::LateStart, 0.1f); }

void UpdatePostProcessing::onEnable() { UpdatePostProcesses(); }

void UpdatePostProcessing::LateStart() { UpdatePostProcesses(); }

void UpdatePostProcessing::UpdatePostProcesses() {
  // The run has one screen effect; every such component drives the same one.
  eng::ScreenEffect& effect = eng::RenderSystem::of(runtime()).screenEffect();
  // Returns before the bloom values are touched, so the effect keeps its last colour and amount
  // while off.
  if (SavedValues::_QualityLevel <= 0) {
    effect.on = false;
    return;
  }
  effect.on = true;
  if (const LevelSetup* level = runtime().findObjectOfType<LevelSetup>()) {
    effect.bloomColor = level->_LevelBloomColor;
    effect.bloomAmount = level->_BloomAmount;
  }
}

}  // namespace game
