/*
 * Turns the live terrain into a plain record and back, and regrows its detail layers from the
 * splat weights. Import checks the whole record, clears the old terrain, builds new data from the
 * template and hands it to CreateTerrainInternal, which creates the object, stores it in _Terrain
 * and regrows the details. Both regrowth paths, whole terrain and rectangle, check their grids,
 * seed the shared random generator for each cell and let cellDensity decide the amount. Nearly
 * every step reads _Terrain, so it has to be set before a regrowth and may be empty between Clear
 * and the next creation. At start the setter can also save the scene terrain and load that copy in
 * its place.
 */
#include "terrain/terrain_setter.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "core/game_controller.hpp"
#include "sandbox/sandbox_controller.hpp"
#include "core/saved_values.hpp"
#include "engine/base/log.hpp"
#include "engine/base/random.hpp"
#include "engine/content/binder.hpp"
#include "engine/input/input.hpp"
#include "engine/nav/nav_builder.hpp"
#include "engine/nav/nav_source.hpp"
#include "engine/render/render_assets.hpp"
#include "engine/runtime/runtime.hpp"
#include "engine/terrain/terrain.hpp"
#include "terrain/editing/terrain_editing_screen.hpp"
#include "terrain/global_settings.hpp"
#include "terrain/legit_terrain.hpp"
#include "terrain/terrain_optimizations.hpp"
#include "terrain/terrain_saving.hpp"

namespace game::Vellacraft {

namespace {

constexpr float kLateStartDelay = 0.32f;
constexpr const char* kAutoSaveName = "AutoSave";

// The text goes to the log in every case and to the caller only if a string was passed, so the
// public methods can take a null error.
std::string fail(std::string* error, std::string text) {
  eng::log::error(text);
  if (error) *error = text;
  return text;
}

// A grid with an axis of 0 has no cell to sample, and sourceIndex would then clamp to an upper
// bound of -1. FixSplatmapForTerrain tests this before it resamples.
bool hasEmptyAxis(const eng::Grid3<float>& g) { return g.rows <= 0 || g.columns <= 0 || g.layers <= 0; }

// Source index for a target index when the two axes differ in length: the same relative place, rounded half
// to even in single precision.
int sourceIndex(int target, int targetCount, int sourceCount) {
  // Equal lengths map one to one, with no rounding that could shift a texel.
  if (sourceCount == targetCount) return target;
  // A single target cell would divide by targetCount - 1 = 0 below.
  if (targetCount <= 1) return 0;
  // The first index maps to the first and the last to the last. With 5 targets over 3 sources,
  // target 1 gives 1 / 4 * 2 = 0.5, rounded to 0, and target 3 gives 1.5, rounded to 2.
  const float at = static_cast<float>(target) / static_cast<float>(targetCount - 1) *
                   static_cast<float>(sourceCount - 1);
  return std::clamp(eng::math::roundHalfEven(at), 0, sourceCount - 1);
}

// A weight that cannot be a share of the ground (not a number, infinite, negative) counts as none.
float usableWeight(float w) { return std::isfinite(w) && w > 0.0f ? w : 0.0f; }

// Other layers covering more of a texel than this leave no room for details.
constexpr float kOtherLayersLimit = 0.5f;
// Amount and skip chance of a detail layer that has none of its own.
constexpr int kFallbackDetailAmount = 6;
constexpr float kFallbackDetailSkipChance = 0.1f;
// A rectangle regrowth reaches this many detail cells past the edited texels, so that the cells whose texels
// changed are always inside, whatever the two grids' sizes.
constexpr int kRectMargin = 2;

// Seeds of one detail cell; the whole-terrain and the rectangle forms weigh rows and columns the other way
// round. Multiplication wraps at 32 bits.
std::int32_t wholeTerrainSeed(int row, int column) {
  // The products are formed unsigned because signed overflow is undefined in C++. Row 1, column 0
  // gives 73856093.
  return static_cast<std::int32_t>((static_cast<std::uint32_t>(row) * 73856093u) ^
                                   (static_cast<std::uint32_t>(column) * 19349663u));
}
// Row 1, column 0 gives 19349663 here. rectangleSeed(y, x) equals wholeTerrainSeed(x, y), so the
// two forms agree on the diagonal and otherwise generally draw different numbers for the same
// cell.
std::int32_t rectangleSeed(int row, int column) {
  return static_cast<std::int32_t>((static_cast<std::uint32_t>(row) * 19349663u) ^
                                   (static_cast<std::uint32_t>(column) * 73856093u));
}

// An index of a grid `from` long carried to a grid `to` long at the same relative place, in single precision.
int scaledFloor(int index, int from, int to) {
  // Index 101 of 512 carried to 128 is 25.25, so 25 here and 26 from scaledCeil. The caller must
  // make sure that `from` is not 0, and must clamp the result to its own grid.
  return eng::math::floorToInt(static_cast<float>(index) / static_cast<float>(from) * static_cast<float>(to));
}
int scaledCeil(int index, int from, int to) {
  return eng::math::ceilToInt(static_cast<float>(index) / static_cast<float>(from) * static_cast<float>(to));
}

// Puts the shared generator back as it was when the scope began.
class KeepSharedRandom {
 public:
  // The state is taken on entry, so the object has to be created before the first reseed.
  KeepSharedRandom() : state_(eng::Random::shared().state()) {}
  ~KeepSharedRandom() { eng::Random::shared().setState(state_); }
  // A copy would write the old state back a second time, at the end of its own scope.
  KeepSharedRandom(const KeepSharedRandom&) = delete;
  KeepSharedRandom& operator=(const KeepSharedRandom&) = delete;

 private:
  eng::Random::State state_;
};

}  // namespace

// The record always has exactly one entry. Its detail grid is filled only when there is a template
// to give the size.
std::optional<TerrainFileData> TerrainSetter::Export(std::string* error) const {
  const eng::Terrain* live = _Terrain.get();
  if (!live) {
    fail(error, "TerrainSetter: no live terrain to export");
    return std::nullopt;
  }
  const eng::TerrainData& data = live->terrainData();
  TerrainSaveData entry;
  // Sizes lose their fraction: 499.9 is stored as 499. An axis below 1 becomes 0, which
  // importProblem later refuses.
  entry.mapSizeX = eng::math::truncTowardZero(data.size().x);
  entry.mapSizeY = eng::math::truncTowardZero(data.size().y);
  entry.mapSizeZ = eng::math::truncTowardZero(data.size().z);
  entry.splatMap = data.alphamaps();
  entry.heightMap = data.heights();
  if (const eng::Terrain* tpl = _DefaultTerrainTemplate.get()) {
    // The template's detail size, read from the live grass layer; cells the live grid lacks are 0.
    const int width = tpl->terrainData().detailWidth();
    const int height = tpl->terrainData().detailHeight();
    eng::Grid2<std::int32_t> grass(height, width, 0);
    if (data.detailLayerCount() > 0) {
      // Only detail layer 0 goes into the record; the other layers are not exported.
      const eng::DetailGrid& layer = data.detailLayers()[0];
      for (int r = 0; r < std::min(height, layer.rows); ++r)
        for (int c = 0; c < std::min(width, layer.columns); ++c) grass.at(r, c) = layer.at(r, c);
    }
    entry.detailMap = std::move(grass);
  }
  const eng::Vec3 origin = live->position();
  // Only x and z are stored. Import does not read them back: CreateTerrainInternal places the new
  // terrain at _DefaultTerrainPosition.
  entry.posX = origin.x;
  entry.posZ = origin.z;
  TerrainFileData record;
  record.terrains.push_back(std::move(entry));
  return record;
}

// Stops at the first problem and changes nothing, which lets Import refuse before Clear. Missing
// splat weights are not a problem, because FixSplatmapForTerrain falls back to the data's own. A
// record without entries passes, and Import then only clears.
std::string TerrainSetter::importProblem(const TerrainFileData& record) const {
  if (!_DefaultTerrainTemplate) return "no template terrain to build from";
  for (std::size_t i = 0; i < record.terrains.size(); ++i) {
    const TerrainSaveData& e = record.terrains[i];
    const std::string which = "terrain " + std::to_string(i);
    // All three axes share one range: 0 and 16385 are refused, 1 and 16384 pass.
    for (const std::int32_t size : {e.mapSizeX, e.mapSizeY, e.mapSizeZ})
      if (size <= 0 || size > kMaxMapSize)
        return which + " has the size " + std::to_string(e.mapSizeX) + " x " + std::to_string(e.mapSizeY) +
               " x " + std::to_string(e.mapSizeZ) + ", each must be 1.." + std::to_string(kMaxMapSize);
    // buildTerrainData dereferences the height grid without a check of its own, so this test has
    // to come first.
    if (!e.heightMap) return which + " has no heights";
    if (e.heightMap->rows <= 0 || e.heightMap->columns <= 0) return which + " has an empty height grid";
  }
  return {};
}

bool TerrainSetter::Import(const TerrainFileData& record, std::string* error) {
  if (const std::string problem = importProblem(record); !problem.empty()) {
    fail(error, "Terrain import refused: " + problem);
    return false;
  }
  // Has to come before the creation: CreateTerrainInternal overwrites _Terrain without destroying
  // the object it referred to, so the old terrain would stay in the scene.
  Clear();
  eng::log::info("ZAVOLAL SE IMPORT");
  for (const TerrainSaveData& entry : record.terrains) CreateTerrainInternal(buildTerrainData(entry));
  return true;
}

// Works on a copy of the template's data, so the template itself is not changed. The template is
// dereferenced unchecked; importProblem has already made sure that it exists.
eng::TerrainData TerrainSetter::buildTerrainData(const TerrainSaveData& entry) const {
  const eng::TerrainData& tpl = _DefaultTerrainTemplate->terrainData();
  // Whatever the record does not carry (trees, their prototypes) comes with the copy.
  eng::TerrainData data = tpl;
  // Without settings the copy keeps the template's paint layers.
  if (settings) data.setTerrainLayers(settings->paintLayers);
  data.setHeightmapResolution(_LevelheightmapResolution);
  // Must precede FixSplatmapForTerrain, which takes the size of its target grid from the data's
  // alphamap resolution.
  data.setAlphamapResolution(_LevelalphamapResolution);
  data.setBaseMapResolution(_LevelbaseMapResolution);
  data.setSize({static_cast<float>(entry.mapSizeX), static_cast<float>(entry.mapSizeY),
                static_cast<float>(entry.mapSizeZ)});
  // As stored, from the origin: a larger grid is clipped, a smaller one leaves the rest at 0, and the write
  // clamps every height to 0..1 so that a bad value cannot reach the collider.
  data.setHeights(0, 0, *entry.heightMap);
  // Kept in a local because the first guess at the grass below reads the fitted weights too.
  const eng::SplatGrid splat = FixSplatmapForTerrain(entry.splatMap, data);
  data.setAlphamaps(0, 0, splat);
  // A value below 1 keeps the detail resolution that came with the template.
  if (_DetailResolution >= 1) data.setDetailResolution(_DetailResolution, _DetailResolutionPerPatch);

  data.setDetailPrototypes(tpl.detailPrototypes());
  const int width = tpl.detailWidth();
  const int height = tpl.detailHeight();
  if (_IsCustomLevelVariant) {
    if (data.detailLayerCount() > 0) {
      // A first guess at the grass from the grass layer; the regrowth after creation replaces it.
      eng::DetailGrid grass(height, width, 0);
      // A grass layer outside the fitted weights leaves the guess at 0 everywhere instead of
      // reading past the texel.
      const bool layerExists = _GrassLayer >= 0 && _GrassLayer < splat.layers;
      for (int r = 0; r < height && layerExists && r < splat.rows; ++r)
        for (int c = 0; c < width && c < splat.columns; ++c)
          grass.at(r, c) = static_cast<int>(splat.at(r, c, _GrassLayer) * static_cast<float>(_GrassAmount));
      // Each cell is weight times amount with the fraction cut off: 0.9 * 6 = 5.4 gives 5.
      data.setDetailLayer(0, 0, 0, grass);
    }
  } else {
    for (int b = 0; b < _DetailPrototypeLayers; ++b) {
      eng::log::info("nacten layer travy " + std::to_string(b));
      // The configured layer count may exceed what either terrain has. Such a layer is skipped,
      // since it has no source to read or no target to write.
      if (b >= tpl.detailLayerCount() || b >= data.detailLayerCount()) continue;
      data.setDetailLayer(0, 0, b, tpl.getDetailLayer(0, 0, width, height, b));
    }
  }
  data.setWavingGrass(tpl.wavingGrass());
  return data;
}

// May be called with no live terrain: nothing is destroyed then, but the undo steps are still
// forgotten.
void TerrainSetter::Clear() {
  // Destroys the whole object, and with it the components that CreateTerrainInternal added, not
  // just the terrain component.
  if (eng::Terrain* live = _Terrain.get()) eng::destroy(&live->object());
  // Emptied at once, so that a regrowth asked for before the next creation finds no terrain and
  // returns.
  _Terrain = nullptr;
  // Undo steps of the terrain-editing screen name windows of the terrain that goes.
  TerrainEditingScreen::ForgetTerrainEdits(runtime());
}

// Takes the data by value and moves it into the new object, so a large set of grids is not copied
// again. It does not remove an earlier terrain; that is left to the caller.
void TerrainSetter::CreateTerrainInternal(eng::TerrainData data) {
  eng::Object* o =
      eng::createTerrainObject(runtime(), std::move(data), _TerrainLayer, "Terrain", _TerrainMaterial);
  o->transform().setParent(&transform(), false);
  o->transform().setPosition(_DefaultTerrainPosition);
  o->addComponent<eng::NavSource>();
  o->addComponent<LegitTerrain>();
  auto* terrain = o->getComponent<eng::Terrain>();
  terrain->heightmapPixelError = 5;
  terrain->basemapDistance = 250;
  // Shadows are cast from quality level 3 upwards.
  terrain->castShadows = SavedValues::_QualityLevel > 2;
  terrain->reflectionProbes = false;
  terrain->heightmapRayTracing = false;
  terrain->allowAutoConnect = true;
  eng::Terrain::connectNeighbors(runtime());
  // The regrowth below works on _Terrain, so the new terrain must be stored before it.
  _Terrain = terrain;

  RegenerateGrassFromSplatMaps();
  // The controller's reference is tried first. The scene search covers both a missing controller
  // and one whose reference is empty; if that finds nothing too, the step is left out.
  TerrainOptimizations* quality = nullptr;
  if (const GameController* hub = GameController::_I.get()) quality = hub->_TerrainOptimizations.get();
  if (!quality) quality = runtime().findObjectOfType<TerrainOptimizations>();
  if (quality) quality->UpdateTerrainOptimizations();
}

// Resamples by picking one source texel for each target texel, without blending neighbours, and
// then scales the weights to a sum of 1.
eng::Grid3<float> TerrainSetter::FixSplatmapForTerrain(const std::optional<eng::Grid3<float>>& saved,
                                                       const eng::TerrainData& data) {
  if (!saved || hasEmptyAxis(*saved)) return data.alphamaps();
  const eng::Grid3<float>& source = *saved;
  const int size = data.alphamapResolution();
  const int layers = data.alphamapLayers();
  eng::Grid3<float> target(size, size, layers, 0.0f);
  // Surplus saved layers are dropped, and layers the save lacks stay at 0. The sum covers only the
  // copied layers, so the remaining weights still add up to 1.
  const int copied = std::min(source.layers, layers);
  for (int r = 0; r < size; ++r) {
    const int sr = sourceIndex(r, size, source.rows);
    for (int c = 0; c < size; ++c) {
      const int sc = sourceIndex(c, size, source.columns);
      float sum = 0.0f;
      for (int l = 0; l < copied; ++l) {
        // Cleaned before it is added: one weight that is not a number would spoil the sum and so
        // the whole texel.
        const float w = usableWeight(source.at(sr, sc, l));
        target.at(r, c, l) = w;
        sum += w;
      }
      if (layers == 0) continue;
      // Weights of 1 and 3 become 0.25 and 0.75. A texel with next to no weight cannot be scaled
      // sensibly, so it is given wholly to layer 0.
      if (sum > kMinSplatSum) {
        const float scale = 1.0f / sum;
        for (int l = 0; l < layers; ++l) target.at(r, c, l) *= scale;
      } else {
        for (int l = 0; l < layers; ++l) target.at(r, c, l) = l == 0 ? 1.0f : 0.0f;
      }
    }
  }
  return target;
}

void TerrainSetter::FillHolesInTerrain() {
  eng::Terrain* live = _Terrain.get();
  if (!live) return;
  // Holes belong to the squares between height samples: 513 samples a side make 512 cells.
  const int cells = _LevelheightmapResolution - 1;
  if (cells <= 0) return;
  live->terrainData().setHoles(0, 0, eng::HoleGrid(cells, cells, true));
}

// There is no direct build call here; the builder's object is switched off and on again. It ends
// up active even if it was inactive before.
void TerrainSetter::RebakeNavmesh() {
  eng::NavBuilder* builder = _NavmeshBuilder.get();
  if (!builder) return;
  builder->object().setActive(false);
  builder->object().setActive(true);
}

// `texel` points to the first of `layers` weights lying next to each other. The callers make sure
// that _GrassLayer is within them, because it is used as an index unchecked.
int TerrainSetter::cellDensity(const float* texel, int layers, int amount, float skipChance) const {
  const float grass = usableWeight(texel[_GrassLayer]);
  // Both early exits come before the first draw. As each cell is seeded anew, leaving early does
  // not disturb the cells after it.
  if (grass < _GrassThreshold) return 0;
  float others = 0.0f;
  for (int l = 0; l < layers; ++l)
    if (l != _GrassLayer) others += usableWeight(texel[l]);
  if (others > kOtherLayersLimit) return 0;
  eng::Random& random = eng::Random::shared();
  // The draw lies in 0..1 with both ends included, so a chance of 0 skips nothing and 0.1 skips
  // about one cell in ten.
  if (skipChance > random.rangeClosed(0.0f, 1.0f)) return 0;
  // The second draw of the cell. Swapping it with the skip draw would change the result of every
  // seed.
  const float spread = random.rangeClosed(0.5f, 1.3f);
  // Other layers count half against the grass. Grass 0.8 and others 0.2 leave 0.7; with amount 6
  // and spread 1.0 that is 4.2, so a density of 4.
  const float room = eng::math::clamp01(grass - 0.5f * others);
  const float density = room * static_cast<float>(amount) * spread;
  // A negative amount ends as 0 instead of a negative density.
  return std::max(eng::math::floorToInt(density), 0);
}

// Returns without writing when the terrain, the template, the detail layer or the grass layer is
// missing, so callers may ask for layers that the terrain does not have.
void TerrainSetter::regrowWholeLayer(int layer, int amount, float skipChance) {
  eng::Terrain* live = _Terrain.get();
  const eng::Terrain* tpl = _DefaultTerrainTemplate.get();
  if (!live || !tpl) return;
  eng::TerrainData& data = live->terrainData();
  if (layer < 0 || layer >= data.detailLayerCount()) return;
  const eng::SplatGrid& splat = data.alphamaps();
  if (splat.rows < 1 || splat.columns < 1 || _GrassLayer < 0 || _GrassLayer >= splat.layers) return;
  // The template's grid, as far as the live grid and the alphamap reach: a larger template must not write
  // or read past them.
  const int width = tpl->terrainData().detailWidth();
  const int height = tpl->terrainData().detailHeight();
  const int rows = std::min(width, data.detailHeight());
  const int columns = std::min(height, data.detailWidth());
  if (rows < 1 || columns < 1) return;
  const int aw = data.alphamapWidth();
  const int ah = data.alphamapHeight();

  // Every cell below reseeds the generator, so its state has to be saved before the loop.
  KeepSharedRandom keep;
  eng::DetailGrid grid(rows, columns, 0);
  for (int i = 0; i < rows; ++i) {
    // Cell 64 of 128 over 512 texels reads texel 256. The clamp keeps the index inside the weights
    // that are really there.
    const int texelRow = std::clamp(scaledFloor(i, width, aw), 0, splat.rows - 1);
    for (int j = 0; j < columns; ++j) {
      // Seeding inside the inner loop ties the result to the cell's place, not to the loop order
      // or to how many draws earlier cells took.
      eng::Random::shared().seed(wholeTerrainSeed(i, j));
      const int texelColumn = std::clamp(scaledFloor(j, height, ah), 0, splat.columns - 1);
      grid.at(i, j) = cellDensity(&splat.at(texelRow, texelColumn, 0), splat.layers, amount, skipChance);
    }
  }
  // The grid is complete before it is written, and it replaces the old densities instead of adding
  // to them.
  data.setDetailLayer(0, 0, layer, grid);
}

void TerrainSetter::RegenerateGrassFromSplatMaps() {
  // Counted before any early return, so the number tells how often a regrowth was asked for, not
  // how often one ran.
  ++fullRegrowths_;
  if (_DetailResolution == 0) return;
  if (_IsCustomLevelVariant) regrowWholeLayer(0, _GrassAmount, _GrassSkipChance);
  RegenerateOtherDetails(1);
  RegenerateOtherDetails(2);
}

// Checks the level variant itself, which is why RegenerateGrassFromSplatMaps can call it without a
// test.
void TerrainSetter::RegenerateOtherDetails(int pDetailLayer) {
  if (!_IsCustomLevelVariant || _DetailResolution == 0) return;
  int amount = kFallbackDetailAmount;
  float skipChance = kFallbackDetailSkipChance;
  if (pDetailLayer == 1) {
    amount = _Detail1Amount;
    skipChance = _Detail1SkipChance;
  } else if (pDetailLayer == 2) {
    amount = _Detail2Amount;
    skipChance = _Detail2SkipChance;
  }
  regrowWholeLayer(pDetailLayer, amount, skipChance);
}

void TerrainSetter::RegenerateGrassFromSplatMapsAlphaRect(int alphaX, int alphaY, int alphaWidth,
                                                          int alphaHeight) {
  // Stored as given, before any check or clamp, so even a request that changes nothing is listed.
  rectRegrowths_.push_back({alphaX, alphaY, alphaWidth, alphaHeight});
  if (_DetailResolution == 0 || !_IsCustomLevelVariant) return;
  eng::Terrain* live = _Terrain.get();
  if (!live) return;
  const eng::TerrainData& data = live->terrainData();
  const int dw = data.detailWidth();
  const int dh = data.detailHeight();
  const int aw = data.alphamapWidth();
  const int ah = data.alphamapHeight();
  const int layers = data.alphamapLayers();
  if (dw < 1 || dh < 1 || aw < 1 || ah < 1 || layers < 1 || _GrassLayer < 0 || _GrassLayer >= layers) return;

  // In 64 bits: a far corner given by outside code must not wrap round into the terrain.
  auto lastOf = [](int first, int count, int size) {
    // First 10 and count 5 end at 14. A count of 0 or less is treated as 1.
    const std::int64_t last = std::int64_t{first} + std::max(count, 1) - 1;
    return static_cast<int>(std::clamp<std::int64_t>(last, 0, size - 1));
  };
  // Both ends are clamped, so a rectangle wholly outside shrinks to the edge texel: with 512
  // columns, x = 600 becomes 511.
  const int minX = std::clamp(alphaX, 0, aw - 1);
  const int maxX = lastOf(alphaX, alphaWidth, aw);
  const int minY = std::clamp(alphaY, 0, ah - 1);
  const int maxY = lastOf(alphaY, alphaHeight, ah);
  if (maxX < minX || maxY < minY) return;

  // For texels 100..103 of 512 over 128 cells, the start is 25 - 2 = 23 and the end 26 + 2 = 28.
  // Cell 25, which reads texel 100, is well inside.
  const int detailMinX = std::clamp(scaledFloor(minX, aw, dw) - kRectMargin, 0, dw - 1);
  const int detailMaxX = std::clamp(scaledCeil(maxX + 1, aw, dw) + kRectMargin, 0, dw - 1);
  const int detailMinY = std::clamp(scaledFloor(minY, ah, dh) - kRectMargin, 0, dh - 1);
  const int detailMaxY = std::clamp(scaledCeil(maxY + 1, ah, dh) + kRectMargin, 0, dh - 1);
  if (detailMaxX < detailMinX || detailMaxY < detailMinY) return;

  // One read of the texels under every cell of the rectangle, shared by the three layers.
  const int windowMinX = std::min(minX, std::clamp(scaledFloor(detailMinX, dw, aw) - 1, 0, aw - 1));
  // Cells 23..28 of 128 over 512 texels need a window from 23 * 4 - 1 = 91 to 29 * 4 + 1 = 117.
  // The outer max keeps the edited texels inside as well.
  const int windowMaxX = std::max(maxX, std::clamp(scaledCeil(detailMaxX + 1, dw, aw) + 1, 0, aw - 1));
  const int windowMinY = std::min(minY, std::clamp(scaledFloor(detailMinY, dh, ah) - 1, 0, ah - 1));
  const int windowMaxY = std::max(maxY, std::clamp(scaledCeil(detailMaxY + 1, dh, ah) + 1, 0, ah - 1));
  const eng::SplatGrid window =
      data.getAlphamaps(windowMinX, windowMinY, windowMaxX - windowMinX + 1, windowMaxY - windowMinY + 1);

  // The position in this table is the number of the detail layer, so the order of the rows
  // matters.
  const struct {
    int amount;
    float skipChance;
  } layerValues[] = {{_GrassAmount, _GrassSkipChance},
                     {_Detail1Amount, _Detail1SkipChance},
                     {_Detail2Amount, _Detail2SkipChance}};
  for (int layer = 0; layer < 3; ++layer)
    RegenerateDetailLayerRectFromSplatMaps(layer, layerValues[layer].amount, detailMinX, detailMinY, detailMaxX,
                                           detailMaxY, windowMinX, layerValues[layer].skipChance, windowMinY,
                                           window);
}

// Repeats the checks of its caller because it is public and can be given any layer, rectangle or
// window.
void TerrainSetter::RegenerateDetailLayerRectFromSplatMaps(int detailLayer, int amount, int detailMinX,
                                                           int detailMinY, int detailMaxX, int detailMaxY,
                                                           int windowMinX, float skipChance, int windowMinY,
                                                           const eng::SplatGrid& window) {
  eng::Terrain* live = _Terrain.get();
  if (!live || window.empty()) return;
  eng::TerrainData& data = live->terrainData();
  if (detailLayer < 0 || detailLayer >= static_cast<int>(data.detailPrototypes().size()) ||
      detailLayer >= data.detailLayerCount())
    return;
  if (_GrassLayer < 0 || _GrassLayer >= data.alphamapLayers() || _GrassLayer >= window.layers) return;
  const int dw = data.detailWidth();
  const int dh = data.detailHeight();
  const int aw = data.alphamapWidth();
  const int ah = data.alphamapHeight();
  if (dw < 1 || dh < 1 || aw < 1 || ah < 1) return;
  const int minX = std::max(detailMinX, 0);
  const int minY = std::max(detailMinY, 0);
  const int maxX = std::min(detailMaxX, dw - 1);
  const int maxY = std::min(detailMaxY, dh - 1);
  if (maxX < minX || maxY < minY) return;

  // Both ends are inclusive, hence the + 1. Rows run along y and columns along x.
  eng::DetailGrid grid(maxY - minY + 1, maxX - minX + 1, 0);
  {
    // The inner block ends before the layer is written, so the generator is already restored by
    // then.
    KeepSharedRandom keep;
    for (int y = minY; y <= maxY; ++y) {
      // Turns a terrain row into a window row: texel 92 with a window starting at 91 is row 1. It
      // is done in 64 bits because windowMinY comes from the caller and the subtraction could
      // overflow an int.
      const std::int64_t row = std::int64_t{std::clamp(scaledFloor(y, dh, ah), 0, ah - 1)} - windowMinY;
      for (int x = minX; x <= maxX; ++x) {
        eng::Random::shared().seed(rectangleSeed(y, x));
        const std::int64_t column = std::int64_t{std::clamp(scaledFloor(x, dw, aw), 0, aw - 1)} - windowMinX;
        if (row < 0 || row >= window.rows || column < 0 || column >= window.columns) continue;
        grid.at(y - minY, x - minX) = cellDensity(&window.at(static_cast<int>(row), static_cast<int>(column), 0),
                                                  window.layers, amount, skipChance);
      }
    }
  }
  // The offset is given as x, then y, whereas the grid is indexed by row first.
  data.setDetailLayer(minX, minY, detailLayer, grid);
}

// Runs once the delay set in onStart is over, and works on whichever terrain is live by then,
// possibly the imported copy.
void TerrainSetter::LateStart() {
  FillHolesInTerrain();
  RegenerateGrassFromSplatMaps();
}

// The defaults are taken here, before the amounts can be changed at run time; a later copy would
// make a changed value the default.
void TerrainSetter::onCreate() {
  _I = this;
  _DefaultGrassAmount = _GrassAmount;
  _DefaultGrassSkipChance = _GrassSkipChance;
}

void TerrainSetter::onStart() {
  RegenerateGrassFromSplatMaps();
  // Must come before the start copy is loaded, because the import places the new terrain at this
  // position.
  if (const eng::Terrain* live = _Terrain.get()) _DefaultTerrainPosition = live->position();

  const GameController* hub = GameController::_I.get();
  // The flag is static and so outlives this setter. It is cleared only after a successful save; a
  // failed one leaves it set, and the next setter to start tries again.
  if (SavedValues::_CreateCloneOnBeginning && hub && hub->_SandboxController) {
    // The scene's terrain is replaced by an imported copy of itself, which the auto-save then holds. The copy
    // is loaded only once it is written, so an older auto-save never takes the scene terrain's place.
    TerrainSaving* saving = hub->_SandboxController->_TerrainSaving.get();
    std::string error;
    if (!saving) {
      eng::log::error("TerrainSetter: the sandbox has no terrain store; the start copy of the terrain is not made");
    } else if (!saving->OnSave(kAutoSaveName, &error)) {
      eng::log::error("TerrainSetter: the start copy of the terrain is not made: " + error);
    } else {
      saving->OnLoad(kAutoSaveName, &error);
      SavedValues::_CreateCloneOnBeginning = false;
    }
  }
  // The method is given by name, which has to match the one registered in describe.
  schedule("LateStart", kLateStartDelay);
}

// Any release of button 0 in this mode regrows the whole terrain, whether or not the stroke
// changed a texel.
void TerrainSetter::onFrame() {
  // Grass follows each finished sculpting or painting stroke of the terrain-editing screen.
  if (SavedValues::_IsProEditing && eng::Input::get().mouseButtonUp(0)) RegenerateGrassFromSplatMaps();
}

// The bound names are separate strings, so renaming a member does not rename its field. The
// default grass values are left out, since onCreate derives them from the bound ones.
void TerrainSetter::describe(eng::Binder<TerrainSetter>& b) {
  using S = TerrainSetter;
  b.base<eng::Component>()
      .field("_Terrain", &S::_Terrain)
      .field("settings", &S::settings)
      .field("_LevelheightmapResolution", &S::_LevelheightmapResolution)
      .field("_LevelalphamapResolution", &S::_LevelalphamapResolution)
      .field("_LevelbaseMapResolution", &S::_LevelbaseMapResolution)
      .field("_TerrainMaterial", &S::_TerrainMaterial)
      .field("_TerrainLayer", &S::_TerrainLayer)
      .field("_DetailResolution", &S::_DetailResolution)
      .field("_DetailResolutionPerPatch", &S::_DetailResolutionPerPatch)
      .field("_DefaultTerrainTemplate", &S::_DefaultTerrainTemplate)
      .field("_NavmeshBuilder", &S::_NavmeshBuilder)
      .field("_IsCustomLevelVariant", &S::_IsCustomLevelVariant)
      .field("_DetailPrototypeLayers", &S::_DetailPrototypeLayers)
      .field("_DefaultTerrainPosition", &S::_DefaultTerrainPosition)
      .field("_GrassLayer", &S::_GrassLayer)
      .field("_GrassThreshold", &S::_GrassThreshold)
      .field("_GrassAmount", &S::_GrassAmount)
      .field("_GrassSkipChance", &S::_GrassSkipChance)
      .field("_Detail1Amount", &S::_Detail1Amount)
      .field("_Detail1SkipChance", &S::_Detail1SkipChance)
      .field("_Detail2Amount", &S::_Detail2Amount)
      .field("_Detail2SkipChance", &S::_Detail2SkipChance)
      .method("LateStart", &S::LateStart)
      .method("FillHolesInTerrain", &S::FillHolesInTerrain)
      .method("RebakeNavmesh", &S::RebakeNavmesh)
      .method("RegenerateGrassFromSplatMaps", &S::RegenerateGrassFromSplatMaps);
}

}  // namespace game::Vellacraft
