#pragma once
// The sandbox's terrain-editing screen as far as the game needs it: while the screen is enabled the terrain
// is being edited, and the touch-gesture input that drives the sculpting sits on its own object, which the
// screens switch (TerrainEditingDisabler). The brushes themselves are not here yet.
#include "engine/runtime/object.hpp"

namespace eng {
template <class T>
class Binder;
}

namespace game {

// Marks the terrain-editing touch-gesture input object.
class TerrainTouchGestures : public eng::Component {
 public:
  static void describe(eng::Binder<TerrainTouchGestures>& b);
};

class TerrainEditingScreen : public eng::Component {
 public:
  void onEnable() override;
  void onDisable() override;

  static void describe(eng::Binder<TerrainEditingScreen>& b);
};

}  // namespace game
