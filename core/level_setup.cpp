#include "core/level_setup.hpp"

#include "engine/content/binder.hpp"

namespace game {

void LevelSetup::describe(eng::Binder<LevelSetup>& b) {
  b.base<eng::Component>()
      .field("_LevelBloomColor", &LevelSetup::_LevelBloomColor)
      .field("_BloomAmount", &LevelSetup::_BloomAmount);
}

}  // namespace game
