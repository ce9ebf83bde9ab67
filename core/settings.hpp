#pragma once
// Settings: applies the graphics quality level when its scene starts, and on request of the options screen.
// The engine's quality level (0..5) and the player's stored level (SavedValues::_QualityLevel, 0..4) are
// separate: the menu always renders at engine level 5 while its resolution and grass follow the stored one.
#include "terrain/terrain_optimizations.hpp"
#include "engine/runtime/object.hpp"
#include "engine/runtime/ref.hpp"

namespace eng {
template <class T>
class Binder;
}

namespace game {

class Settings : public eng::Component {
 public:
  bool _IsMenu = false;
  eng::Ref<TerrainOptimizations> _TerrainOptimizations;

  void onStart() override;

  // Engine level and stored level become pQualityIndex; resolution and grass follow; then a save.
  void SetQuality(int pQualityIndex);
  // Only the engine level; the stored level is unchanged.
  void SetQualityLevelExplicitOnly(int pQualityIndex);
  // Resolution and grass for the stored level (the argument is not used), then a save.
  void SetQualityWithoutChangingQualityLevel(int pQualityIndex);

  static void describe(eng::Binder<Settings>& b);

 private:
  void applyStoredLevel();
};

}  // namespace game
