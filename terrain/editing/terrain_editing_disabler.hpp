#pragma once
// TerrainEditingDisabler: sits on a sandbox screen and switches the terrain-editing touch input on or off as
// the screen opens; a terrain-editing screen can also have the road network take the sculpted terrain as its
// road-free copy when it closes, so that later road stamps keep what was sculpted.
#include "engine/runtime/object.hpp"

namespace eng {
template <class T>
class Binder;
}

namespace game {

class TerrainEditingDisabler : public eng::Component {
 public:
  bool IsActivator = false;                 // the touch input is on while this screen is enabled
  bool _RecreateCacheOnDeactivate = false;  // refresh the road-free terrain copy when this screen closes

  void onEnable() override;
  void onDisable() override;

  static void describe(eng::Binder<TerrainEditingDisabler>& b);
};

// TerrainEditingTutorialDisplayer: shows the terrain-editing tutorial on the first visit of the screen ever.
class TerrainEditingTutorialDisplayer : public eng::Component {
 public:
  eng::Ref<eng::Object> _TerrainEditingTutorialObject;

  // The tutorial panel's own button: hides the panel.
  void CloseTutorial();
  void onStart() override;

  static void describe(eng::Binder<TerrainEditingTutorialDisplayer>& b);
};

}  // namespace game
