#pragma once
// TerrainSetter: owns the scene's live game terrain. It exports the terrain into a plain record, imports a
// record by building a fresh terrain from the template terrain, and keeps the grass in step with the splat
// maps. Every import replaces the terrain object, so components that keep a terrain look it up again
// through LegitTerrain or TerrainSetter::_I.
//
// An import checks the whole record and the template before it touches the live terrain: a record it cannot
// build (no template, a size of 0 or less or past kMaxMapSize, no heights) is refused with a logged error and
// the live terrain stays as it was.
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/content/asset.hpp"
#include "engine/math/math.hpp"
#include "engine/runtime/object.hpp"
#include "engine/runtime/ref.hpp"
#include "engine/terrain/grid.hpp"
#include "terrain/terrain_file_data.hpp"

namespace eng {
template <class T>
class Binder;
class Material;
class NavBuilder;
class Terrain;
class TerrainData;
}  // namespace eng

namespace game::Vellacraft {

class GlobalSettings;

class TerrainSetter : public eng::Component {
 public:
  // The last setter created.
  static inline eng::Ref<TerrainSetter> _I;

  // Sizes are world units; every world-to-grid conversion divides by them, and the tree scatter allocates a
  // grid by them.
  static constexpr int kMaxMapSize = 16384;
  // Weights of one texel summing to no more than this count as no weight at all.
  static constexpr float kMinSplatSum = 0.000001f;

  eng::Ref<eng::Terrain> _Terrain;  // the live game terrain
  eng::Asset<GlobalSettings> settings;
  int _LevelheightmapResolution = 513;
  int _LevelalphamapResolution = 512;
  int _LevelbaseMapResolution = 512;
  std::shared_ptr<eng::Material> _TerrainMaterial;
  int _TerrainLayer = 10;
  int _DetailResolution = 128;  // 0 switches the detail resolution change and every grass regrowth off
  int _DetailResolutionPerPatch = 8;
  eng::Ref<eng::Terrain> _DefaultTerrainTemplate;
  eng::Ref<eng::NavBuilder> _NavmeshBuilder;
  bool _IsCustomLevelVariant = false;  // grass from the splat maps instead of the template
  int _DetailPrototypeLayers = 4;
  eng::Vec3 _DefaultTerrainPosition{0, 0, 0};

  // Grass: the splat layer that grows details, and how much of each detail layer grows.
  int _GrassLayer = 0;
  float _GrassThreshold = 0.2f;
  int _GrassAmount = 6;
  float _GrassSkipChance = 0.1f;
  int _Detail1Amount = 6;
  float _Detail1SkipChance = 0.5f;
  int _Detail2Amount = 6;
  float _Detail2SkipChance = 0.5f;
  int _DefaultGrassAmount = 6;  // the authored values, which the quality table restores
  float _DefaultGrassSkipChance = 0.1f;

  // A record of the live terrain; nothing (with an error) without one.
  std::optional<TerrainFileData> Export(std::string* error = nullptr) const;
  // Replaces the live terrain by one terrain per entry (the last becomes the live one). False, with the live
  // terrain untouched, when the record cannot be built.
  bool Import(const TerrainFileData& record, std::string* error = nullptr);
  // Removes the live terrain; the terrain-editing screens forget their undo steps with it.
  void Clear();
  void CreateTerrainInternal(eng::TerrainData data);
  // The saved grid fitted to the data's alphamap size and layer count, every texel normalised; the data's
  // own alphamaps when there is no usable grid.
  static eng::Grid3<float> FixSplatmapForTerrain(const std::optional<eng::Grid3<float>>& saved,
                                                 const eng::TerrainData& data);
  void FillHolesInTerrain();
  void RebakeNavmesh();

  // Grass regrowth from the splat maps, on custom level variants only: every detail cell of layers 0 to 2
  // follows the grass layer's weight in the texel under it. Each cell reseeds the shared generator with a
  // seed of its own place, so a regrowth over unchanged splat maps gives the same layers; the generator's
  // state is put back afterwards, so its other users draw as if no regrowth had run.
  //
  // The whole terrain: layer 0, then layers 1 and 2, over the template's detail grid (clipped to the live one).
  void RegenerateGrassFromSplatMaps();
  // The whole of one other detail layer; amount and skip chance of layer 1 or 2, else 6 and 0.1.
  void RegenerateOtherDetails(int pDetailLayer);
  // Layers 0 to 2 in the detail cells over a rectangle of alphamap texels (x = column, y = row), grown by
  // two cells on each side and clamped to the terrain.
  void RegenerateGrassFromSplatMapsAlphaRect(int alphaX, int alphaY, int alphaWidth, int alphaHeight);
  // One layer in the detail rectangle min..max (inclusive, clamped to the detail grid), reading `window`,
  // the splat texels from (windowMinX, windowMinY); a cell whose texel the window lacks gets 0.
  void RegenerateDetailLayerRectFromSplatMaps(int detailLayer, int amount, int detailMinX, int detailMinY,
                                              int detailMaxX, int detailMaxY, int windowMinX, float skipChance,
                                              int windowMinY, const eng::SplatGrid& window);

  // Calls of the two regrowth entry points so far, for callers that only need to see that one was asked for.
  int fullRegrowths() const { return fullRegrowths_; }
  struct AlphaRect {
    int x, y, width, height;
    bool operator==(const AlphaRect&) const = default;
  };
  const std::vector<AlphaRect>& rectRegrowths() const { return rectRegrowths_; }

  void LateStart();

  void onCreate() override;
  void onStart() override;
  void onFrame() override;

  static void describe(eng::Binder<TerrainSetter>& b);

 private:
  // Why the record cannot be imported, or "" when it can.
  std::string importProblem(const TerrainFileData& record) const;
  eng::TerrainData buildTerrainData(const TerrainSaveData& entry) const;
  // The whole-terrain regrowth of one detail layer.
  void regrowWholeLayer(int layer, int amount, float skipChance);
  // The density of one cell from its texel's weights, with the generator just seeded for the cell.
  int cellDensity(const float* texel, int layers, int amount, float skipChance) const;

  int fullRegrowths_ = 0;
  std::vector<AlphaRect> rectRegrowths_;
};

}  // namespace game::Vellacraft
