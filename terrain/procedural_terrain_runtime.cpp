/*
 * Builds a terrain from layered noise, paints its texture layers from slope, curvature and height,
 * and scatters trees over it. A button press copies the slider values and starts a short frame
 * count in onFrame, which then runs heights, painting, grass and roads in that order, because each
 * step reads what the earlier ones wrote. Trees have their own button and read the finished
 * heights and paint. The steps share the public settings and seed, and find their terrain through
 * EnsureTerrain.
 */
#include "terrain/procedural_terrain_runtime.hpp"

#include <algorithm>
#include <cmath>

#include "engine/app/clock.hpp"
#include "engine/base/log.hpp"
#include "engine/base/random.hpp"
#include "engine/content/binder.hpp"
#include "engine/content/instantiate.hpp"
#include "engine/runtime/runtime.hpp"
#include "engine/terrain/terrain.hpp"
#include "engine/ui/ui_slider.hpp"
#include "frontend/fonts_setup.hpp"
#include "sandbox/item.hpp"
#include "sandbox/sandbox_history.hpp"
#include "terrain/editing/terrain_editing_screen.hpp"
#include "terrain/legit_terrain.hpp"
#include "terrain/roads/road_system.hpp"
#include "terrain/terrain_setter.hpp"
#include "units/soldier_ww1.hpp"

namespace game {

namespace {

constexpr int kMaxDrawnSeed = 9999999;
// Mixed into seed for the trees, so their random sequence differs from the one GenerateHeights
// starts from the plain seed.
constexpr int kTreeSeedMask = 1013904223;

float c01(float v) { return std::clamp(v, 0.0f, 1.0f); }

// Eases in and out: 0, 0.25, 0.5 and 1 become 0, 0.156, 0.5 and 1. The input must already lie in
// 0..1, since the cubic leaves that range outside it.
float smooth01(float s) { return s * s * (3.0f - 2.0f * s); }

// Equal bounds give 0 instead of a division by zero; values outside the bounds are clamped to 0 or
// 1.
float inverseLerp(float a, float b, float v) {
  if (a == b) return 0.0f;
  return c01((v - a) / (b - a));
}

// Base and ridge sums over the same octaves share every noise sample.
void fbmAndRidge(float x, float y, int octaves, float lacunarity, float gain, float& base, float& ridge) {
  float amp = 0.5f, freq = 1.0f, sumB = 0.0f, sumR = 0.0f, norm = 0.0f;
  for (int o = 0; o < octaves; ++o) {
    const float p = eng::math::perlin(freq * x, freq * y);
    // Folds the noise around its middle: 0.5 becomes a crest of 1, while 0 and 1 become 0.
    // Squaring below narrows the crests.
    const float r = 1.0f - std::fabs(2.0f * p - 1.0f);
    sumB += amp * p;
    sumR += amp * r * r;
    norm += amp;
    freq *= lacunarity;
    amp *= gain;
  }
  // Dividing by the summed amplitudes keeps the result in the range of one sample, whatever the
  // octave count; a gain of 0.5 over two octaves divides by 0.75.
  if (norm > 0.0f) {
    base = sumB / norm;
    ridge = sumR / norm;
  } else {
    base = ridge = 0.0f;
  }
}

}  // namespace

void Tree::describe(eng::Binder<Tree>& b) { b.base<eng::Component>(); }

void ProceduralTerrainRuntime::describe(eng::Binder<ProceduralTerrainRuntime>& b) {
  using P = ProceduralTerrainRuntime;
  b.base<eng::Component>()
      .field("targetTerrain", &P::targetTerrain)
      .field("seed", &P::seed)
      .field("randomizeSeedOnGenerate", &P::randomizeSeedOnGenerate)
      .field("amplitude", &P::amplitude)
      .field("mountains", &P::mountains)
      .field("roughness", &P::roughness)
      .field("seaLevel", &P::seaLevel)
      .field("worldScale", &P::worldScale)
      .field("warp", &P::warp)
      .field("postSmooth", &P::postSmooth)
      .field("applyErosion", &P::applyErosion)
      .field("erosionIterations", &P::erosionIterations)
      .field("talus", &P::talus)
      .field("erosionStrength", &P::erosionStrength)
      .field("autoPaintAfterGenerate", &P::autoPaintAfterGenerate)
      .field("grassLayerIndex", &P::grassLayerIndex)
      .field("rockLayerIndex", &P::rockLayerIndex)
      .field("dirtLayerIndex", &P::dirtLayerIndex)
      .field("rockSlopeStart", &P::rockSlopeStart)
      .field("rockSlopeFull", &P::rockSlopeFull)
      .field("curvatureGain", &P::curvatureGain)
      .field("valleyWetness", &P::valleyWetness)
      .field("rockTransitionSmoothness", &P::rockTransitionSmoothness)
      .field("grassVsDirtBias", &P::grassVsDirtBias)
      .field("rockDirtOutline", &P::rockDirtOutline)
      .field("snowBlendGrassIntoRock", &P::snowBlendGrassIntoRock)
      .field("treePrefabs", &P::treePrefabs)
      .field("treesParent", &P::treesParent)
      .field("treeAmount", &P::treeAmount)
      .field("treesPerKm2AtFull", &P::treesPerKm2AtFull)
      .field("minTreeSpacing", &P::minTreeSpacing)
      .field("hillHeightStart", &P::hillHeightStart)
      .field("maxTreeSlopeDeg", &P::maxTreeSlopeDeg)
      .field("meadowChance", &P::meadowChance)
      .field("treeScaleRange", &P::treeScaleRange)
      .field("alignToNormal", &P::alignToNormal)
      .field("maxDirtWeightForTrees", &P::maxDirtWeightForTrees)
      .field("_TerrainSlider", &P::_TerrainSlider)
      .field("_GeneratingScreenOverlay", &P::_GeneratingScreenOverlay)
      .field("_GeneratingTerrainCamTransform", &P::_GeneratingTerrainCamTransform)
      .field("_TerrainEditingCamera", &P::_TerrainEditingCamera)
      .field("_ForceZeroOutline", &P::_ForceZeroOutline)
      .method("GoGenerateTerrainButtonPress", &P::GoGenerateTerrainButtonPress)
      .method("ExitGeneratingTerrainButtonPress", &P::ExitGeneratingTerrainButtonPress)
      .method("GenerateTerrainPress", &P::GenerateTerrainPress)
      .method("DeactivateGeneratingOverlay", &P::DeactivateGeneratingOverlay)
      .method("GenerateTreesButtonPress", &P::GenerateTreesButtonPress)
      .method("ClearMap", &P::ClearMap);
}

// --- Screen ----------------------------------------------------------------------------------------------

void ProceduralTerrainRuntime::GoGenerateTerrainButtonPress() {
  // Strokes must not reach the ground while the generation screen is open.
  if (FontsSetup* fonts = FontsSetup::_I.get())
    if (eng::Object* gestures = fonts->_TouchGestures.get()) gestures->setActive(false);
  eng::Object* cam = _TerrainEditingCamera.get();
  if (!cam) return;
  // Pressed again while open, the overview pose must not replace the one to go back to.
  if (!poseSaved_) {
    _LastCamPos = cam->transform().position();
    _LastCamRot = cam->transform().rotation();
    poseSaved_ = true;
  }
  // Without an overview pose the camera stays where it is, though its own pose has been saved by
  // now.
  if (const eng::Object* pose = _GeneratingTerrainCamTransform.get()) {
    cam->transform().setPosition(pose->transform().position());
    cam->transform().setRotation(pose->transform().rotation());
  }
}

void ProceduralTerrainRuntime::ExitGeneratingTerrainButtonPress() {
  if (FontsSetup* fonts = FontsSetup::_I.get())
    if (eng::Object* gestures = fonts->_TouchGestures.get()) gestures->setActive(true);
  // Without an opening there is no pose to go back to, and the camera stays.
  eng::Object* cam = _TerrainEditingCamera.get();
  if (!cam || !poseSaved_) return;
  cam->transform().setPosition(_LastCamPos);
  cam->transform().setRotation(_LastCamRot);
  // Lets the next opening record a fresh pose.
  poseSaved_ = false;
}

void ProceduralTerrainRuntime::GenerateTerrainPress() {
  // Sliders are matched by position, so the list in the scene must follow this order. A missing
  // slider leaves its setting as it was.
  float* const targets[] = {&amplitude, &mountains, &roughness, &seaLevel, &worldScale};
  for (size_t i = 0; i < std::size(targets) && i < _TerrainSlider.size(); ++i)
    if (const eng::UiSlider* slider = _TerrainSlider[i].get()) *targets[i] = slider->value();
  if (eng::Object* overlay = _GeneratingScreenOverlay.get()) overlay->setActive(true);
  // The overlay goes away by timer, independent of when the generation ends.
  schedule("DeactivateGeneratingOverlay", &ProceduralTerrainRuntime::DeactivateGeneratingOverlay, 0.25f);
  // Starts the count in onFrame. The heavy work waits there for a later frame, which leaves time
  // for the overlay to be shown.
  _Generate = 1;
}

void ProceduralTerrainRuntime::DeactivateGeneratingOverlay() {
  if (eng::Object* overlay = _GeneratingScreenOverlay.get()) overlay->setActive(false);
}

void ProceduralTerrainRuntime::onFrame() {
  if (_Generate < 1) return;
  // The press leaves 1; the first frame makes it 2 and returns, the second makes it 3 and
  // generates.
  ++_Generate;
  if (_Generate < 3) return;
  _Generate = 0;
  GenerateAndMaybePaint();
  RoadSystem* roads = RoadSystem::_I.get();
  if (!roads) return;
  roads->ActivatePathColliders(false);
  // Must follow the generation, so that the ground cached for the roads is the new one and not the
  // one just replaced.
  roads->CacheCurrentTerrainAsBase();
  roads->OrderRoadsRebuildAfterSecond();
}

// --- Generation ------------------------------------------------------------------------------------------

eng::Terrain* ProceduralTerrainRuntime::EnsureTerrain() {
  // A terrain that is set or was found earlier is reused; otherwise the first marked object with a
  // terrain component is remembered. Null means there is none, and the callers then do nothing.
  if (eng::Terrain* t = targetTerrain.get()) return t;
  for (LegitTerrain* marker : runtime().findObjectsOfType<LegitTerrain>())
    if (eng::Terrain* t = marker->getComponent<eng::Terrain>()) {
      targetTerrain = t;
      return t;
    }
  return nullptr;
}

void ProceduralTerrainRuntime::GenerateAndMaybePaint() {
  if (!EnsureTerrain()) return;
  eng::Random& shared = eng::Random::shared();
  shared.seed(eng::Clock::utcNow().millisecond);
  // GenerateHeights replaces this seed again when randomizeSeedOnGenerate is set.
  seed = shared.rangeBelow(0, kMaxDrawnSeed);
  warp = shared.rangeClosed(0.0f, 0.4f);
  rockDirtOutline = _ForceZeroOutline ? 0.0f : shared.rangeClosed(0.0f, 0.27f);
  GenerateHeights();
  // Painting reads the heights back from the terrain data, so it can only come after
  // GenerateHeights has stored them.
  if (autoPaintAfterGenerate) AutoPaintSplatmap();
  // Undo steps recorded on the old ground would now write it back over the new one.
  TerrainEditingScreen::ForgetTerrainEdits(runtime());
  // The grass is derived from the splat maps, hence last.
  if (Vellacraft::TerrainSetter* setter = Vellacraft::TerrainSetter::_I.get()) setter->RegenerateGrassFromSplatMaps();
}

ProceduralTerrainRuntime::Derived ProceduralTerrainRuntime::derived() const {
  Derived d;
  const float r = c01(roughness);
  d.octaves = std::clamp(eng::math::roundHalfEven(3.0f + 4.0f * r), 3, 8);
  d.lacunarity = 1.85f + 0.5f * r;
  d.gain = 0.45f + 0.17f * r;
  d.ridgeMix = c01(0.15f + 0.6f * c01(mountains));
  d.warpMetres = 250.0f * c01(warp);
  // Mountains at 0 give 1.2 and at 1 give 0.8. On heights in 0..1 a lower exponent lifts the
  // middle: 0.5 becomes about 0.44 with 1.2 and 0.57 with 0.8.
  d.exponent = 1.2f - 0.4f * c01(mountains);
  // A setting of 0.5 gives 3 passes. A tiny one such as 0.01 rounds to 0 but is raised to 1, so
  // smoothing is off only at 0.001 or below.
  d.blurPasses = postSmooth > 0.001f ? std::clamp(eng::math::roundHalfEven(6.0f * postSmooth), 1, 6) : 0;
  return d;
}

void ProceduralTerrainRuntime::GenerateHeights() {
  eng::Terrain* terrain = EnsureTerrain();
  if (!terrain) return;
  eng::TerrainData& data = terrain->terrainData();
  if (randomizeSeedOnGenerate) seed = eng::Random::shared().rangeBelow(-(1 << 30), (1 << 30) - 1);

  const int R = data.heightmapResolution();
  // The sample spacing divides by R - 1.
  if (R < 2) return;
  const eng::Vec3 S = data.size();
  eng::HeightGrid grid(R, R, 0.0f);
  const Derived d = derived();

  eng::Random own(seed);
  float o[4];
  // The first two offsets shift the main noise and the last two the warp noise. They are drawn in
  // a fixed order from the seed, so changing the order or adding a draw before them changes the
  // terrain a seed gives.
  for (float& ok : o) ok = 10000.0f * own.value01HalfOpen();

  const float W = worldScale;
  const float warpScale = 0.6f * W, maskScale = 2.5f * W;
  const float inv = 1.0f / static_cast<float>(R - 1);
  // Rows run along z and columns along x; the last row and column fall exactly on the terrain's
  // far edges.
  for (int i = 0; i < R; ++i) {
    const float z = S.z * static_cast<float>(i) * inv;
    for (int j = 0; j < R; ++j) {
      const float x = S.x * static_cast<float>(j) * inv;
      const float w1 = Perlin01((o[2] + x) / warpScale, (o[3] + z) / warpScale);
      // Sampled at a shifted place so that the z displacement does not simply repeat the x
      // displacement.
      const float w2 = Perlin01((o[2] + x + 311.7f) / warpScale, (o[3] + z + 97.2f) / warpScale);
      // Noise of 0.5 leaves the point in place, while 0 and 1 move it by the full warp distance; a
      // warp of 0.4 allows up to 100.
      const float X = o[0] + x + d.warpMetres * (2.0f * w1 - 1.0f);
      const float Z = o[1] + z + d.warpMetres * (2.0f * w2 - 1.0f);
      float mask = FBM01(X / maskScale, Z / maskScale, 3, 2.0f, 0.5f);
      // Mask noise up to 0.35 counts as 0 and from 0.75 as 1, with a soft passage between.
      mask = smooth01(c01((mask - 0.35f) / 0.4f));
      float base = 0, ridge = 0;
      fbmAndRidge(X / W, Z / W, d.octaves, d.lacunarity, d.gain, base, ridge);
      const float b = base + d.ridgeMix * (ridge - base);
      // The mask decides over 30 percent of the blend: with b at 0.6 the value is 0.42 where the
      // mask is 0 and 0.6 where it is 1. The clamp is needed because stored heights are fractions
      // of the terrain's height.
      grid.at(i, j) = c01(amplitude * std::pow(0.7f * b + 0.3f * b * mask, d.exponent));
    }
  }
  // Erosion works on the raw slopes; the blur follows and softens the edges it leaves.
  if (applyErosion && erosionIterations >= 1) ThermalErosion(grid, R, R, erosionIterations, talus, erosionStrength);
  for (int n = 0; n < d.blurPasses; ++n) BoxBlur(grid, R, R);
  data.setHeights(0, 0, grid);
}

void ProceduralTerrainRuntime::AutoPaintSplatmap() {
  eng::Terrain* terrain = EnsureTerrain();
  if (!terrain) return;
  eng::TerrainData& data = terrain->terrainData();
  const int L = data.alphamapLayers();
  if (L <= 0) {
    eng::log::warn("Terrain has no TerrainLayers.");
    return;
  }
  if (grassLayerIndex < 0 && rockLayerIndex < 0 && dirtLayerIndex < 0) {
    eng::log::warn("All layer indices are set to -1 (unused). Nothing to paint.");
    return;
  }
  const int A = data.alphamapWidth(), B = data.alphamapHeight();
  const int R = data.heightmapResolution();
  // Slope and curvature need a neighbour on every side.
  if (A < 1 || B < 1 || R < 3) return;
  const eng::HeightGrid& heights = data.heights();
  const eng::Vec3 S = data.size();
  eng::SplatGrid map(B, A, L, 0.0f);
  // Maps a bias of -1..1 to 0..1, so 0 becomes 0.5.
  const float bias = c01((grassVsDirtBias + 1.0f) / 2.0f);
  const float s = c01(rockTransitionSmoothness);
  // Smoothness widens the slope range on both sides: a start of 25 and a full value of 45 degrees
  // become 16 and 54 at smoothness 1.
  const float rockLo = rockSlopeStart - 9.0f * s, rockHi = rockSlopeFull + 9.0f * s;
  const float rockPower = 1.0f + 0.8f * s;
  const float outline = rockDirtOutline;
  // Half-width of the dirt outline, measured in rock weight. An outline of 0.27 gives 0.134, so
  // the added dirt peaks at rock 0.5 and ends near 0.37 and 0.63.
  const float band = 0.08f + 0.2f * c01(outline);
  // An index past the terrain's layers is treated like -1, since writing it would fall outside the
  // map.
  const bool grassOk = grassLayerIndex >= 0 && grassLayerIndex < L;
  const bool rockOk = rockLayerIndex >= 0 && rockLayerIndex < L;
  const bool dirtOk = dirtLayerIndex >= 0 && dirtLayerIndex < L;
  const float snow = (snowBlendGrassIntoRock > 0.0f && grassOk && rockOk) ? c01(snowBlendGrassIntoRock) : 0.0f;

  // Maps a texel to the nearest height sample, kept one sample away from the border because the
  // slope and curvature estimates read the neighbours. With 512 texels and 513 samples, texel 511
  // maps to 512 and is pulled back to 511.
  auto cellOf = [R](int texel, int texels) {
    const float f = texels > 1 ? static_cast<float>(texel) / static_cast<float>(texels - 1) : 0.0f;
    return std::clamp(eng::math::roundHalfEven(f * static_cast<float>(R - 1)), 1, R - 2);
  };
  for (int y = 0; y < B; ++y) {
    const int hz = cellOf(y, B);
    for (int x = 0; x < A; ++x) {
      const int hx = cellOf(x, A);
      const float h = heights.at(hz, hx);
      const float slope = EstimateSlopeDegrees(heights, hx, hz, R, S);
      const float k = EstimateCurvature(heights, hx, hz) * curvatureGain;

      const float t = inverseLerp(rockLo, rockHi, slope);
      // Slope gives the main share; a convex spot, where k is positive, adds up to 0.35 so that
      // crests turn rocky even on gentle slopes.
      const float rock =
          c01(std::pow(smooth01(t), rockPower) + 0.35f * smooth01(inverseLerp(0.2f, 1.0f, c01(k))));

      // Negative curvature marks a hollow, so the sign is turned and bumps count as 0.
      const float hollow = c01(-k);
      const float shore = inverseLerp(seaLevel, seaLevel + 0.08f, h);
      // Two sources add up: hollows, scaled by valleyWetness, and a shore term of 0.6 at or below
      // sea level that fades out 0.08 above it.
      float dirt = c01(smooth01(hollow) * valleyWetness + 0.6f * (1.0f - smooth01(shore)));
      if (outline > 0.0f) {
        const float edge = c01(1.0f - std::fabs(rock - 0.5f) / band);
        dirt = c01(dirt + outline * smooth01(edge));
      }

      const float steep = inverseLerp(rockSlopeStart - 5.0f, rockSlopeStart + 3.0f, slope);
      const float high = inverseLerp(seaLevel + 0.05f, seaLevel + 0.25f, h);
      // Any one factor at 0 removes the grass score: full rock, a slope 3 degrees past
      // rockSlopeStart, or ground no more than 0.05 above sea level.
      const float grassScore = (bias + 0.6f) * (1.0f - rock) * (1.0f - smooth01(steep)) * smooth01(high);
      const float dirtScore = (1.6f - bias) * dirt;

      // Rock takes its share first, and grass and dirt split the remainder by score. Rock 0.4 with
      // scores 0.9 and 0.3 leaves 0.45 grass and 0.15 dirt, which sums to 1.
      const float rest = 1.0f - rock;
      float grassW = rest, dirtW = 0.0f, rockW = rock;
      const float scores = grassScore + dirtScore;
      // With both scores near 0 the division is skipped and the whole remainder stays grass.
      if (scores > 1e-6f) {
        grassW = rest * grassScore / scores;
        dirtW = rest * dirtScore / scores;
      }
      if (snow > 0.0f) {
        // Shifts weight from grass to rock without changing the sum.
        const float moved = snow * grassW;
        grassW -= moved;
        rockW += moved;
      }
      // The cell starts at zero; when two indexes name one layer the later write wins.
      if (grassOk) map.at(y, x, grassLayerIndex) = grassW;
      if (dirtOk) map.at(y, x, dirtLayerIndex) = dirtW;
      if (rockOk) map.at(y, x, rockLayerIndex) = rockW;
    }
  }
  data.setAlphamaps(0, 0, map);
}

// --- Trees -----------------------------------------------------------------------------------------------

void ProceduralTerrainRuntime::GenerateTreesButtonPress() {
  // Removes marked trees anywhere in the scene; RegenerateTrees itself empties only its parent
  // object.
  ClearTrees();
  eng::Random& shared = eng::Random::shared();
  seed = shared.rangeBelow(0, kMaxDrawnSeed);
  // Restarting the shared generator from the new seed makes the drawn amount depend on that seed
  // alone.
  shared.seed(seed);
  treeAmount = shared.rangeClosed(0.15f, 0.8f);
  RegenerateTrees();
}

void ProceduralTerrainRuntime::RegenerateTrees() {
  eng::Terrain* terrain = EnsureTerrain();
  if (!terrain || treePrefabs.empty()) return;
  const eng::TerrainData& data = terrain->terrainData();
  const eng::Vec3 S = data.size();
  const eng::Vec3 P = terrain->position();
  const int A = data.alphamapWidth(), B = data.alphamapHeight(), L = data.alphamapLayers();
  const bool dirtTest = dirtLayerIndex >= 0 && dirtLayerIndex < L && A >= 1 && B >= 1;
  eng::SplatGrid alphamaps;
  // The weights are fetched only when the dirt layer exists, as nothing else here reads them.
  if (dirtTest) alphamaps = data.alphamaps();

  eng::Runtime& rt = runtime();
  eng::Object* parent = treesParent.get();
  if (!parent) parent = rt.findByName("GeneratedTrees");
  if (!parent) parent = rt.createObject("GeneratedTrees");
  // Remembered so that the next run clears the same parent.
  treesParent = parent;
  // Counts down so that a removal cannot shift the children still to be visited.
  for (size_t i = parent->transform().childCount(); i-- > 0;)
    if (eng::Transform* child = parent->transform().child(i)) rt.destroy(&child->object());

  // Comes after the clearing, so an amount of zero still removes the earlier trees.
  if (treeAmount <= 0.0001f) return;
  // The area is converted from square metres to square kilometres: 1000 by 1000 at amount 0.5 and
  // a full density of 200 asks for 100 trees.
  const int wanted = eng::math::roundHalfEven(treeAmount * (S.x * S.z / 1000000.0f) * treesPerKm2AtFull);
  if (wanted < 1) return;

  // The lower bound of 1 keeps a zero or negative spacing from breaking the grid division below.
  const float cell = std::max(minTreeSpacing, 1.0f);
  const int gx = std::max(1, static_cast<int>(std::ceil(S.x / cell)));
  const int gz = std::max(1, static_cast<int>(std::ceil(S.z / cell)));
  std::vector<char> taken(static_cast<size_t>(gx) * static_cast<size_t>(gz), 0);
  eng::Random own(seed ^ kTreeSeedMask);
  // Limits the search when few places qualify: 100 wanted trees get 2000 attempts and 500 get
  // 6000. The result may therefore hold fewer trees than wanted.
  const int attempts = std::max(12 * wanted, 2000);
  const float heightRange = std::max(S.y, 0.0001f);
  // A tree never shrinks to nothing nor takes a reversed range.
  const float scaleLo = std::max(treeScaleRange.x, 0.01f);
  const float scaleHi = std::max(treeScaleRange.y, scaleLo);

  int placed = 0;
  for (int attempt = 0; attempt < attempts && placed < wanted; ++attempt) {
    const float u = own.value01HalfOpen();
    const float v = own.value01HalfOpen();
    const float g = data.interpolatedHeight(u, v);
    const eng::Vec3 n = data.interpolatedNormal(u, v);
    if (eng::math::angle(n, eng::math::kUp) > maxTreeSlopeDeg) continue;
    if (dirtTest) {
      const int row = std::clamp(eng::math::roundHalfEven(v * static_cast<float>(B - 1)), 0, B - 1);
      const int col = std::clamp(eng::math::roundHalfEven(u * static_cast<float>(A - 1)), 0, A - 1);
      if (alphamaps.at(row, col, dirtLayerIndex) > maxDirtWeightForTrees) continue;
    }
    // How far the spot lies above the hill start: a relative height of 0.7 with a start of 0.4
    // gives 0.5. A start of exactly 1 would divide by zero and counts as no hill.
    const float hill = hillHeightStart == 1.0f ? 0.0f : c01((g / heightRange - hillHeightStart) / (1.0f - hillHeightStart));
    // Low ground keeps meadowChance and the top reaches 1; a meadow chance of 0.2 with hill 0.5
    // gives 0.6.
    const float chance = meadowChance + (1.0f - meadowChance) * hill;
    if (own.value01HalfOpen() > chance) continue;

    const int cx = std::clamp(static_cast<int>(u * S.x / cell), 0, gx - 1);
    const int cz = std::clamp(static_cast<int>(v * S.z / cell), 0, gz - 1);
    bool free = true;
    // A tree needs its own cell and the eight around it empty. Two trees thus have at least one
    // whole cell between them in x or z, which enforces the spacing without measuring distances.
    for (int dz = -1; dz <= 1 && free; ++dz)
      for (int dx = -1; dx <= 1 && free; ++dx) {
        const int nx = cx + dx, nz = cz + dz;
        if (nx < 0 || nz < 0 || nx >= gx || nz >= gz) continue;
        if (taken[static_cast<size_t>(nz) * static_cast<size_t>(gx) + static_cast<size_t>(nx)]) free = false;
      }
    if (!free) continue;
    taken[static_cast<size_t>(cz) * static_cast<size_t>(gx) + static_cast<size_t>(cx)] = 1;

    const int pick = own.rangeBelow(0, static_cast<int>(treePrefabs.size()));
    const eng::Object* tpl = treePrefabs[static_cast<size_t>(pick)].get();
    if (!tpl) continue;

    const float yaw = own.value01HalfOpen() * 360.0f;
    eng::Quat rotation = eng::math::angleAxis(yaw, eng::math::kUp);
    // The yaw is applied first and the tilt second, so the tree turns about its own trunk and then
    // leans with the ground.
    if (alignToNormal) rotation = eng::math::fromToRotation(eng::math::kUp, n) * rotation;
    eng::Object* tree = eng::instantiate(*tpl, P + eng::Vec3(u * S.x, g, v * S.z), rotation, parent);
    if (!tree) continue;
    const float scale = scaleLo + (scaleHi - scaleLo) * own.value01HalfOpen();
    // Multiplies the template's own scale, so differences between templates survive.
    tree->transform().setLocalScale(tree->transform().localScale() * scale);
    // Each copy gets its own id, so it does not share the one of its template.
    if (Item* item = tree->getComponent<Item>()) item->_Id = SandboxHistory::GenerateId();
    // Counted only here, so rejected attempts do not use up the wanted number.
    ++placed;
  }
}

void ProceduralTerrainRuntime::ClearTrees() {
  // A template kept in the scene (under an inactive holder) carries the marker too; it is not a tree.
  auto isTemplate = [this](const eng::Object& o) {
    // Starts at the object itself and climbs through its parents, so a marker on a child of a
    // template is spared too.
    for (const eng::Transform* t = &o.transform(); t; t = t->parent())
      for (const eng::Ref<eng::Object>& tpl : treePrefabs)
        if (tpl.get() == &t->object()) return true;
    return false;
  };
  for (Tree* tree : runtime().findObjectsOfType<Tree>(true))
    if (!isTemplate(tree->object())) runtime().destroy(&tree->object());
}

// Destroys items and soldiers, including trees that carry an Item, and orders a road rebuild.
// Heights and paint are left alone.
void ProceduralTerrainRuntime::ClearMap() {
  eng::Runtime& rt = runtime();
  for (Item* item : rt.findObjectsOfType<Item>(true)) rt.destroy(&item->object());
  for (SoldierWW1* unit : rt.findObjectsOfType<SoldierWW1>(true)) rt.destroy(&unit->object());
  if (RoadSystem* roads = RoadSystem::_I.get()) roads->OrderRoadsRebuildAfterSecond();
}

// --- Noise and grid operations ---------------------------------------------------------------------------

float ProceduralTerrainRuntime::Perlin01(float x, float y) { return eng::math::perlin(x, y); }

// Sums octaves of rising frequency and divides by the total amplitude, so the result stays in the
// range of a single sample; without octaves it is 0.
float ProceduralTerrainRuntime::FBM01(float x, float y, int octaves, float lacunarity, float gain) {
  float amp = 0.5f, freq = 1.0f, sum = 0.0f, norm = 0.0f;
  for (int o = 0; o < octaves; ++o) {
    sum += amp * Perlin01(freq * x, freq * y);
    norm += amp;
    freq *= lacunarity;
    amp *= gain;
  }
  return norm > 0.0f ? sum / norm : 0.0f;
}

float ProceduralTerrainRuntime::Ridge01(float x, float y, int octaves, float lacunarity, float gain) {
  float amp = 0.5f, freq = 1.0f, sum = 0.0f, norm = 0.0f;
  for (int o = 0; o < octaves; ++o) {
    const float r = 1.0f - std::fabs(2.0f * Perlin01(freq * x, freq * y) - 1.0f);
    sum += amp * r * r;
    norm += amp;
    freq *= lacunarity;
    amp *= gain;
  }
  return norm > 0.0f ? sum / norm : 0.0f;
}

// Bounds in falling order also work and give a falling curve; equal bounds give 0.
float ProceduralTerrainRuntime::Smoothstep(float a, float b, float t) {
  if (a == b) return 0.0f;
  return smooth01(c01((t - a) / (b - a)));
}

// Lets cells steeper than the talus pass height to their lowest neighbour, pass by pass. The
// outermost rows and columns are read but keep their heights.
void ProceduralTerrainRuntime::ThermalErosion(eng::HeightGrid& grid, int width, int height, int iterations,
                                              float talus, float strength) {
  if (width < 3 || height < 3 || grid.rows < height || grid.columns < width) return;
  static constexpr int kDx[8] = {-1, 1, 0, 0, -1, -1, 1, 1};
  static constexpr int kDz[8] = {0, 0, -1, 1, -1, 1, -1, 1};
  const int stride = grid.columns;
  int offsets[8];
  // Offsets into the flat array use the grid's real column count, which may be larger than the
  // width being eroded.
  for (int k = 0; k < 8; ++k) offsets[k] = kDz[k] * stride + kDx[k];
  std::vector<float> change(grid.values.size());
  float* h = grid.values.data();
  float* ch = change.data();
  // Moving an amount closes the gap by twice that amount, hence the half: strength 1 brings a lone
  // pair of cells exactly to the talus.
  const float share = strength * 0.5f;
  for (int pass = 0; pass < iterations; ++pass) {
    // Changes are gathered first and applied after the scan, so every cell in a pass sees the same
    // heights whatever the visiting order.
    std::fill(change.begin(), change.end(), 0.0f);
    for (int z = 1; z < height - 1; ++z) {
      const int row = z * stride;
      for (int x = 1; x < width - 1; ++x) {
        const int c = row + x;
        const float own = h[c];
        float drops[8];
        float best = 0.0f;
        for (int k = 0; k < 8; ++k) {
          drops[k] = own - h[c + offsets[k]];
          best = std::max(best, drops[k]);
        }
        // Most cells rest below the talus; only those that slide look for the first neighbour of the
        // largest drop, so ties go to the earlier direction.
        if (best <= talus) continue;
        int k = 0;
        while (drops[k] != best) ++k;
        // A drop of 0.05 with talus 0.01 and strength 0.5 moves 0.01. A cell cannot give away more
        // than its own height.
        const float a = std::min((best - talus) * share, own);
        ch[c] -= a;
        ch[c + offsets[k]] += a;
      }
    }
    for (int z = 1; z < height - 1; ++z) {
      const int row = z * stride;
      for (int x = 1; x < width - 1; ++x) h[row + x] = c01(h[row + x] + ch[row + x]);
    }
  }
}

void ProceduralTerrainRuntime::BoxBlur(eng::HeightGrid& grid, int width, int height) {
  if (width < 3 || height < 3 || grid.rows < height || grid.columns < width) return;
  // Averages must read the untouched heights; working in place would feed blurred cells into the
  // next ones.
  const std::vector<float> before = grid.values;
  const int stride = grid.columns;
  for (int z = 1; z < height - 1; ++z)
    for (int x = 1; x < width - 1; ++x) {
      float sum = 0.0f;
      for (int dz = -1; dz <= 1; ++dz) {
        // Points at the middle column, so r[-1] and r[1] are its side neighbours; x starting at 1
        // keeps them inside the row.
        const float* r = &before[static_cast<size_t>((z + dz) * stride + x)];
        sum += r[-1] + r[0] + r[1];
      }
      grid.values[static_cast<size_t>(z * stride + x)] = sum / 9.0f;
    }
}

// Takes the height difference across both neighbours on each axis, in world units. On a terrain
// 1000 wide and 100 high with 1001 samples, a difference of 0.02 is 2 over a distance of 2, or 45
// degrees. The cell must not lie on the border.
float ProceduralTerrainRuntime::EstimateSlopeDegrees(const eng::HeightGrid& heights, int x, int y, int resolution,
                                                     const eng::Vec3& terrainSize) {
  const float step = static_cast<float>(std::max(resolution - 1, 1));
  const float gx = terrainSize.y * (heights.at(y, x + 1) - heights.at(y, x - 1)) / (2.0f * terrainSize.x / step);
  const float gz = terrainSize.y * (heights.at(y + 1, x) - heights.at(y - 1, x)) / (2.0f * terrainSize.z / step);
  return std::atan(std::sqrt(gx * gx + gz * gz)) * eng::math::kRad2Deg;
}

// Positive on bumps and negative in hollows: a centre of 0.5 among neighbours of 0.45 gives 0.2.
// The value is not divided by the sample spacing, so it changes with the heightmap resolution, and
// curvatureGain has to suit it.
float ProceduralTerrainRuntime::EstimateCurvature(const eng::HeightGrid& heights, int x, int y) {
  return 4.0f * heights.at(y, x) - heights.at(y, x - 1) - heights.at(y, x + 1) - heights.at(y - 1, x) -
         heights.at(y + 1, x);
}

}  // namespace game
