#pragma once
// LevelSetup: the battle scene's level configuration. For now it holds only the post-processing values
// the quality settings read; the level set-up work completes it.
#include "engine/math/math.hpp"
#include "engine/runtime/object.hpp"

namespace eng {
template <class T>
class Binder;
}

namespace game {

class LevelSetup : public eng::Component {
 public:
  eng::Color _LevelBloomColor{0, 0.1806064f, 1, 1};
  float _BloomAmount = 0.59f;

  static void describe(eng::Binder<LevelSetup>& b);
};

}  // namespace game
