#include "frontend/resolution_manager.hpp"

#include "core/saved_values.hpp"
#include "engine/math/math.hpp"
#include "engine/render/render_system.hpp"

namespace game {

namespace {
struct LevelLook {
  float fraction;
  float shadowDistance;
};
constexpr LevelLook kLevels[] = {{0.65f, 3}, {0.7f, 13}, {0.75f, 26}, {0.8f, 40}, {1.0f, 180}};
constexpr int kTopLevel = 4;
}  // namespace

void ResolutionManager::SetGameResolution() {
  const int level = SavedValues::_QualityLevel;
  if (level < 0 || level > kTopLevel) return;
  eng::RenderSystem* render = eng::RenderSystem::current();
  if (!render) return;
  const LevelLook& look = kLevels[level];
  const int recordedX = SavedValues::_ScreenResX;
  const int recordedY = SavedValues::_ScreenResY;
  // A size of 0 would ask for a screen of nothing: keep the one there is until the lobby records one.
  if (recordedX > 0 && recordedY > 0) {
    const auto scaled = [&](int recorded) {
      return level == kTopLevel ? recorded : eng::math::roundHalfEven(look.fraction * static_cast<float>(recorded));
    };
    render->setResolution(scaled(recordedX), scaled(recordedY), true);
  }
  render->setShadowDistance(look.shadowDistance);
}

}  // namespace game
