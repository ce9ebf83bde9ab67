#pragma once
// Render-facing settings. SceneLook belongs to the scene (reset when a scene loads, filled from the scene
// file's "render" section); the others belong to the run and live in the RenderSystem.
#include <memory>

#include "engine/math/math.hpp"

namespace eng {

class Material;
template <class T>
class Binder;

enum class FogMode { Linear, Exponential, ExponentialSquared };

struct Fog {
  bool on = false;
  FogMode mode = FogMode::ExponentialSquared;
  Color color{0.5f, 0.5f, 0.5f, 1};
  float density = 0.01f;  // the exponential modes
  float start = 0;        // linear
  float end = 300;

  static void describe(Binder<Fog>& b);
};

// The look of one scene. In a scene file:
//   "render": {"fog": {"on": true, "mode": "ExponentialSquared", "color": [0, 0.78, 1, 1], "density": 0.0006},
//              "ambient": [0.5, 0.5, 0.5, 1], "sky": {"asset": "materials/sky.mat.json"}}
struct SceneLook {
  Fog fog;
  Color ambient{0.2f, 0.2f, 0.2f, 1};
  std::shared_ptr<Material> sky;

  static void describe(Binder<SceneLook>& b);
};

// Quality levels 0 (lowest) to 5.
struct QualitySettings {
  static constexpr int kLevels = 6;
  int level = 5;
  float shadowDistance = 150;  // metres
};

// The screen post-processing effect (bloom), as state for the renderer.
struct ScreenEffect {
  bool on = false;
  Color bloomColor{1, 1, 1, 1};
  float bloomAmount = 1;
};

// The output picture: its size in pixels and the full-screen flag. Headless runs use a virtual screen.
struct ScreenState {
  int width = 1920;
  int height = 1080;
  bool fullScreen = false;
  // The display the window is on (what "the device's current resolution" reads).
  int displayWidth = 1920;
  int displayHeight = 1080;
};

}  // namespace eng
