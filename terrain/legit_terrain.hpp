#pragma once
// LegitTerrain: marks the scene's one game terrain. Every search for the game terrain accepts only a terrain
// that carries it, so a template or decoration terrain elsewhere in the scene is never stamped or saved.
#include "engine/runtime/object.hpp"

namespace eng {
template <class T>
class Binder;
}

namespace game {

class LegitTerrain : public eng::Component {
 public:
  static void describe(eng::Binder<LegitTerrain>& b);
};

}  // namespace game
