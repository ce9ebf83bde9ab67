#pragma once
// ResolutionManager: the render resolution and shadow distance of the stored graphics level
// (SavedValues::_QualityLevel), applied whenever the quality settings apply a level. The screen goes full
// screen at a fraction of the display size the lobby recorded (_ScreenResX x _ScreenResY):
//   level        0     1     2     3     4
//   fraction     0.65  0.7   0.75  0.8   1 (the recorded values themselves)
//   shadows (m)  3     13    26    40    180
// Each product is taken in single precision and rounded half to even. Any other level changes nothing.
// Before the lobby recorded a size (a scene started directly, as the headless runner does) the screen
// keeps its size and mode, and only the shadow distance follows the level.
namespace game {

class ResolutionManager {
 public:
  ResolutionManager() = delete;

  static void SetGameResolution();
};

}  // namespace game
