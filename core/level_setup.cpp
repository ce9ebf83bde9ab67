#include "core/level_setup.hpp"

#include "core/level_weather_manager.hpp"
#include "engine/content/binder.hpp"

namespace game {

void LevelSetup::describe(eng::Binder<LevelSetup>& b) {
  b.base<eng::Component>()
      .field("_LevelBloomColor", &LevelSetup::_LevelBloomColor)
      .field("_FogColor", &LevelSetup::_FogColor)
      .field("_FogDensity", &LevelSetup::_FogDensity)
      .field("_BloomAmount", &LevelSetup::_BloomAmount)
      .field("_LevelWeatherManager", &LevelSetup::_LevelWeatherManager)
      .field("_OverrideImpostorColor", &LevelSetup::_OverrideImpostorColor)
      .field("_ImpostorActualOverrideColor", &LevelSetup::_ImpostorActualOverrideColor)
      .field("_IsEpicLevel", &LevelSetup::_IsEpicLevel);
}

}  // namespace game
