#pragma once
// ProceduralTerrainRuntime: the sandbox's terrain generation screen. It moves the terrain-editing camera to
// an overview pose, reads five sliders and rebuilds the game terrain from domain-warped layered noise, worn
// down by thermal erosion and a box blur, then paints the splat map from height, slope and curvature,
// regrows the grass and hands the new ground to the road network as its road-free base. A second command
// scatters trees as ordinary placed items (each with a fresh sandbox object id), and two clear commands
// remove the trees or every placed object. Everything runs on a button press, synchronously on the main
// thread; the generation waits two frames so that the overlay is drawn first.
//
// Tree: the empty marker every tree template carries, by which the clear-trees command finds trees.
#include <vector>

#include "engine/math/math.hpp"
#include "engine/runtime/object.hpp"
#include "engine/runtime/ref.hpp"
#include "engine/terrain/grid.hpp"

namespace eng {
template <class T>
class Binder;
class Terrain;
class UiSlider;
}  // namespace eng

namespace game {

class Tree : public eng::Component {
 public:
  static void describe(eng::Binder<Tree>& b);
};

class ProceduralTerrainRuntime : public eng::Component {
 public:
  // --- Settings --------------------------------------------------------------------------------------
  eng::Ref<eng::Terrain> targetTerrain;  // found on first use when not set
  int seed = 12345;
  bool randomizeSeedOnGenerate = true;
  float amplitude = 0.25f;
  float mountains = 0.6f;
  float roughness = 0.55f;
  float seaLevel = 0.18f;
  float worldScale = 800;
  float warp = 0.35f;
  float postSmooth = 0.15f;
  bool applyErosion = true;
  int erosionIterations = 80;
  float talus = 0.02f;
  float erosionStrength = 0.25f;
  bool autoPaintAfterGenerate = true;
  int grassLayerIndex = 0;  // a negative index leaves that layer unpainted
  int rockLayerIndex = 1;
  int dirtLayerIndex = 2;
  float rockSlopeStart = 28;
  float rockSlopeFull = 42;
  float curvatureGain = 2.5f;
  float valleyWetness = 0.6f;
  float rockTransitionSmoothness = 0.5f;
  float grassVsDirtBias = 0;
  float rockDirtOutline = 0;
  float snowBlendGrassIntoRock = 0;
  std::vector<eng::Ref<eng::Object>> treePrefabs;
  eng::Ref<eng::Object> treesParent;  // "GeneratedTrees" when not set
  float treeAmount = 0.5f;
  float treesPerKm2AtFull = 700;
  float minTreeSpacing = 6;
  float hillHeightStart = 0.35f;
  float maxTreeSlopeDeg = 32;
  float meadowChance = 0.08f;
  eng::Vec2 treeScaleRange{1.5f, 3};
  bool alignToNormal = true;
  float maxDirtWeightForTrees = 0.25f;

  // --- Screen ----------------------------------------------------------------------------------------
  // Amplitude, mountains, roughness, sea level, world scale.
  std::vector<eng::Ref<eng::UiSlider>> _TerrainSlider;
  eng::Ref<eng::Object> _GeneratingScreenOverlay;
  eng::Ref<eng::Object> _GeneratingTerrainCamTransform;
  eng::Ref<eng::Object> _TerrainEditingCamera;

  // --- Run time --------------------------------------------------------------------------------------
  eng::Vec3 _LastCamPos{0, 0, 0};
  eng::Quat _LastCamRot = eng::math::quatXYZW(0, 0, 0, 1);
  int _Generate = 0;  // frames since the press; 0 = idle
  bool _ForceZeroOutline = false;

  // --- Buttons ---------------------------------------------------------------------------------------
  void GoGenerateTerrainButtonPress();
  void ExitGeneratingTerrainButtonPress();
  void GenerateTerrainPress();
  void DeactivateGeneratingOverlay();
  void GenerateTreesButtonPress();
  void ClearMap();

  // --- Generation ------------------------------------------------------------------------------------
  eng::Terrain* EnsureTerrain();
  void GenerateAndMaybePaint();
  void GenerateHeights();
  void AutoPaintSplatmap();
  void RegenerateTrees();
  void ClearTrees();

  // --- Noise and grid operations ---------------------------------------------------------------------
  static float Perlin01(float x, float y);
  static float FBM01(float x, float y, int octaves, float lacunarity, float gain);
  static float Ridge01(float x, float y, int octaves, float lacunarity, float gain);
  static float Smoothstep(float a, float b, float t);
  static void ThermalErosion(eng::HeightGrid& grid, int width, int height, int iterations, float talus,
                             float strength);
  static void BoxBlur(eng::HeightGrid& grid, int width, int height);
  static float EstimateSlopeDegrees(const eng::HeightGrid& heights, int x, int y, int resolution,
                                    const eng::Vec3& terrainSize);
  static float EstimateCurvature(const eng::HeightGrid& heights, int x, int y);

  // The values the sliders and settings lead to, as the height pass uses them.
  struct Derived {
    int octaves = 0;
    float lacunarity = 0;
    float gain = 0;
    float ridgeMix = 0;
    float warpMetres = 0;
    float exponent = 0;
    int blurPasses = 0;
  };
  Derived derived() const;

  void onFrame() override;

  static void describe(eng::Binder<ProceduralTerrainRuntime>& b);

 private:
  bool poseSaved_ = false;  // _LastCamPos and _LastCamRot hold the pose the screen was opened from
};

}  // namespace game
