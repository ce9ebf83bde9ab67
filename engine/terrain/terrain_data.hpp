#pragma once
// Terrain as plain data: heightmap, splat (alphamap) weights, detail (grass) counts, trees, holes and layers.
//
// Grid conventions, shared by every window call:
//  - heights are normalised, 0..1 of the height range size().y, indexed [row = z sample, column = x sample];
//  - sample (x, z) stands at (x / (res - 1) * size.x, height * size.y, z / (res - 1) * size.z) from the terrain
//    origin (the object's position, which is not part of the data);
//  - normalised (u, v) run along x and z over the whole terrain;
//  - window calls take (x, y, ...) with x = first column and y = first row, and their grids are [row][column]
//    (splats [row][column][layer]);
//  - the hole grid has (res - 1)^2 cells, cell (x, z) lying between samples x..x+1 and z..z+1; true = solid.
//
// Reading a window that does not lie wholly inside the grid is a caller error: it logs and returns an empty
// grid. Writing one clips it: cells outside are dropped, so a grid larger than the terrain can be written from
// the origin. Heights are clamped to 0..1 on write (not-a-number becomes 0), detail counts to 0 and above.
//
// Height changes: every write bumps heightsVersion() and tells the height listeners at once, so a collider can
// follow the new ground in the same frame. setHeights() also counts as drawn (lodVersion() moves);
// setHeightsDelayLOD() leaves the drawn mesh behind until syncHeightmap(), which reports the union of the
// postponed rectangles as one LodSync. Copies carry the data but not the listeners.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/geom/mesh.hpp"
#include "engine/math/math.hpp"
#include "engine/terrain/grid.hpp"

namespace eng {

template <class T>
class Binder;

// A splat texture with its tiling in world units.
struct TerrainLayer {
  std::string texture;
  Vec2 tileSize{15, 15};
  Vec2 tileOffset{0, 0};
  bool operator==(const TerrainLayer&) const = default;
  // "texture", "tileSize", "tileOffset": records that list layers in content.
  static void describe(Binder<TerrainLayer>& b);
};

enum class DetailRenderMode { GrassBillboard, VertexLit, Grass };

struct DetailPrototype {
  std::string texture;    // drawn as a textured quad, or
  std::string prototype;  // a template whose mesh is drawn, when usePrototypeMesh
  bool usePrototypeMesh = false;
  float minWidth = 1, maxWidth = 2;
  float minHeight = 1, maxHeight = 2;
  float noiseSpread = 0.1f;
  Color healthyColor{0.26f, 0.98f, 0.16f, 1};
  Color dryColor{0.8f, 0.74f, 0.1f, 1};
  DetailRenderMode renderMode = DetailRenderMode::Grass;
  bool operator==(const DetailPrototype&) const = default;
};

struct WavingGrass {
  float strength = 0.5f;
  float amount = 0.5f;
  float speed = 0.5f;
  Color tint{0.7f, 0.6f, 0.5f, 1};
  bool operator==(const WavingGrass&) const = default;
};

struct TreePrototype {
  std::string templateName;
  float bendFactor = 0;
  bool operator==(const TreePrototype&) const = default;
};

struct TreeInstance {
  Vec3 position{0, 0, 0};  // normalised: x and z over the terrain, y over the height range
  float widthScale = 1;
  float heightScale = 1;
  float rotation = 0;  // degrees about +Y
  Color color{1, 1, 1, 1};
  Color lightmapColor{1, 1, 1, 1};
  int prototypeIndex = 0;
  bool operator==(const TreeInstance&) const = default;
};

// A rectangle of grid cells: x = first column, y = first row.
struct GridRect {
  int x = 0, y = 0, width = 0, height = 0;
  bool empty() const { return width <= 0 || height <= 0; }
  GridRect united(const GridRect& o) const;
  bool operator==(const GridRect&) const = default;
};

struct HeightChange {
  enum class Kind {
    Heights,   // samples in rect changed; lodDeferred says whether drawing waits for syncHeightmap()
    LodSync,   // postponed samples in rect are due for drawing now
    Reshaped,  // resolution, size or the whole data changed: rebuild everything (rect covers all samples)
  };
  Kind kind = Kind::Heights;
  GridRect rect;
  bool lodDeferred = false;
};

using HeightListener = std::function<void(const HeightChange&)>;

// One window taken from or put into the height map or the splat maps (whole-grid accessors not included).
struct TerrainWindowAccess {
  enum class Grid { Heights, Alphamaps };
  Grid grid = Grid::Heights;
  bool write = false;
  GridRect rect;  // as asked for, before any clipping
  bool operator==(const TerrainWindowAccess&) const = default;
};
using TerrainAccessRecorder = std::function<void(const TerrainWindowAccess&)>;

class TerrainData {
 public:
  static constexpr int kDefaultHeightmapResolution = 513;
  static constexpr int kDefaultAlphamapResolution = 512;
  static constexpr int kMinHeightmapResolution = 2;
  static constexpr int kMaxHeightmapResolution = 4097;
  static constexpr int kMaxAlphamapResolution = 4096;
  static constexpr int kMaxDetailResolution = 4096;

  TerrainData();
  TerrainData(const TerrainData& other);
  // Takes the other's data; this one keeps its own listeners and tells them Reshaped.
  TerrainData& operator=(const TerrainData& other);
  ~TerrainData() = default;
  // Same data; listeners, versions and pending drawing do not count.
  bool operator==(const TerrainData& other) const { return s_ == other.s_; }

  // --- Heightmap -------------------------------------------------------------------------------------------
  int heightmapResolution() const { return s_.resolution; }
  // Clamped to kMinHeightmapResolution..kMaxHeightmapResolution. Heights become 0 and every hole cell solid.
  void setHeightmapResolution(int resolution);
  // x width, y height range, z length, in world units; negative components are taken as 0.
  const Vec3& size() const { return s_.size; }
  void setSize(const Vec3& size);

  const HeightGrid& heights() const { return s_.heights; }
  // The normalised sample, with x and z clamped into the grid.
  float height(int x, int z) const;
  HeightGrid getHeights(int x, int y, int width, int height) const;
  void setHeights(int x, int y, const HeightGrid& grid);
  void setHeightsDelayLOD(int x, int y, const HeightGrid& grid);
  void syncHeightmap();
  bool lodPending() const { return lodPending_; }
  const GridRect& pendingLodRect() const { return pendingLod_; }
  std::uint64_t heightsVersion() const { return heightsVersion_; }
  std::uint64_t lodVersion() const { return lodVersion_; }

  // Returns an id for removeHeightListener. Listeners run inside the write, in the order they were added.
  int addHeightListener(HeightListener listener);
  void removeHeightListener(int id);
  // For tests that check which windows a caller touches; like listeners, not copied with the data.
  void setAccessRecorder(TerrainAccessRecorder recorder) { recorder_ = std::move(recorder); }

  // Sample (x, z) relative to the terrain origin, in world units; indices are clamped into the grid.
  Vec3 samplePosition(int x, int z) const;
  // Bilinear between the four samples around (u, v), in world units above the terrain origin; u and v are
  // clamped to 0..1.
  float interpolatedHeight(float u, float v) const;
  // The unit normal: central differences at the four samples around (u, v), blended bilinearly.
  Vec3 interpolatedNormal(float u, float v) const;

  // The heightfield as triangles, positions relative to the terrain origin, UVs = (u, v), normals as
  // interpolatedNormal. step > 1 keeps every step-th sample along each axis (and always the last one) to thin
  // the mesh. Each quad is split along the diagonal from (x, z + 1) to (x + 1, z), as Bullet's heightfield
  // does by default, so a mesh at step 1 matches the collider's ground. With cutHoles, quads that cover a hole
  // cell are left out. Indices are 32-bit when there are more vertices than 16-bit indices can reach.
  Mesh toMesh(int step = 1, bool cutHoles = false) const;

  // --- Splat maps ------------------------------------------------------------------------------------------
  // Alphamaps are square: width == height == resolution. The layer count is the number of terrain layers.
  int alphamapResolution() const { return s_.alphamapResolution; }
  int alphamapWidth() const { return s_.alphamapResolution; }
  int alphamapHeight() const { return s_.alphamapResolution; }
  int alphamapLayers() const { return static_cast<int>(s_.layers.size()); }
  // Clamped to 1..kMaxAlphamapResolution; every texel becomes layer 0 at weight 1.
  void setAlphamapResolution(int resolution);
  const std::vector<TerrainLayer>& terrainLayers() const { return s_.layers; }
  // Kept layers keep their weights, new ones start at 0; going from no layers to some puts layer 0 at 1.
  void setTerrainLayers(std::vector<TerrainLayer> layers);
  const SplatGrid& alphamaps() const { return s_.alphamaps; }
  SplatGrid getAlphamaps(int x, int y, int width, int height) const;
  // Refused (error, false) when the grid's layer count differs from alphamapLayers(). Weights are stored as
  // given; keeping each texel's sum at 1 is the writer's job.
  bool setAlphamaps(int x, int y, const SplatGrid& grid);

  int baseMapResolution() const { return s_.baseMapResolution; }
  void setBaseMapResolution(int resolution) { s_.baseMapResolution = std::max(resolution, 1); }

  // --- Details (grass) -------------------------------------------------------------------------------------
  // One detail layer per detail prototype, each detailResolution() squared.
  int detailResolution() const { return s_.detailResolution; }
  int detailWidth() const { return s_.detailResolution; }
  int detailHeight() const { return s_.detailResolution; }
  int detailResolutionPerPatch() const { return s_.detailPerPatch; }
  // resolution clamped to 0..kMaxDetailResolution, perPatch to 1 and above; every count becomes 0.
  void setDetailResolution(int resolution, int perPatch);
  const std::vector<DetailPrototype>& detailPrototypes() const { return s_.detailPrototypes; }
  // Layers of kept prototypes keep their counts; new ones start at 0.
  void setDetailPrototypes(std::vector<DetailPrototype> prototypes);
  int detailLayerCount() const { return static_cast<int>(s_.details.size()); }
  const std::vector<DetailGrid>& detailLayers() const { return s_.details; }
  // An unknown layer is an error: logged, with an empty grid or a refused write.
  DetailGrid getDetailLayer(int x, int y, int width, int height, int layer) const;
  bool setDetailLayer(int x, int y, int layer, const DetailGrid& grid);
  const WavingGrass& wavingGrass() const { return s_.wavingGrass; }
  void setWavingGrass(const WavingGrass& w) { s_.wavingGrass = w; }

  // --- Trees -----------------------------------------------------------------------------------------------
  const std::vector<TreePrototype>& treePrototypes() const { return s_.treePrototypes; }
  // Trees whose prototype no longer exists are removed (with a warning).
  void setTreePrototypes(std::vector<TreePrototype> prototypes);
  const std::vector<TreeInstance>& treeInstances() const { return s_.trees; }
  // Refused (error, false, nothing changed) when a tree names a prototype that does not exist.
  bool setTreeInstances(std::vector<TreeInstance> trees);
  bool addTreeInstance(const TreeInstance& tree);

  // --- Holes -----------------------------------------------------------------------------------------------
  int holesResolution() const { return s_.resolution - 1; }
  const HoleGrid& holes() const { return s_.holes; }
  bool isHole(int x, int z) const;
  HoleGrid getHoles(int x, int y, int width, int height) const;
  void setHoles(int x, int y, const HoleGrid& grid);

 private:
  struct State {
    int resolution = kDefaultHeightmapResolution;
    Vec3 size{500, 100, 500};
    HeightGrid heights;
    HoleGrid holes;
    int alphamapResolution = kDefaultAlphamapResolution;
    int baseMapResolution = 512;
    std::vector<TerrainLayer> layers;
    SplatGrid alphamaps;
    int detailResolution = 128;
    int detailPerPatch = 8;
    std::vector<DetailPrototype> detailPrototypes;
    std::vector<DetailGrid> details;
    WavingGrass wavingGrass;
    std::vector<TreePrototype> treePrototypes;
    std::vector<TreeInstance> trees;
    bool operator==(const State&) const = default;
  };
  struct Listener {
    int id;
    HeightListener fn;
  };

  GridRect writeHeights(int x, int y, const HeightGrid& grid);
  void notify(const HeightChange& change);
  void reshaped();
  GridRect allSamples() const { return {0, 0, s_.resolution, s_.resolution}; }
  Vec3 sampleNormal(int x, int z) const;

  State s_;
  std::uint64_t heightsVersion_ = 0;
  std::uint64_t lodVersion_ = 0;
  bool lodPending_ = false;
  GridRect pendingLod_;
  std::vector<Listener> listeners_;
  int nextListenerId_ = 1;
  TerrainAccessRecorder recorder_;
  void record(TerrainWindowAccess::Grid grid, bool write, int x, int y, int w, int h) const {
    if (recorder_) recorder_({grid, write, {x, y, w, h}});
  }
};

}  // namespace eng
