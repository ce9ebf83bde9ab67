#pragma once
// The terrain component: an object's heightfield ground, with the settings the renderer reads and its links
// to the terrains around it.
//
// Data: each Terrain owns its TerrainData. Content names a terrain file ("terrainData": {"asset":
// "terrain/field.terrain.json"}); the file is read once per run and shared, but a Terrain takes a copy of it,
// so edits (craters, sculpting) change this scene's terrain only and a new load of the scene starts from the
// file again. A TerrainCollider on the same object follows the data: a height write reaches it at once.
//
// Placement: a terrain stands at its object's position; its rotation and scale play no part (the data's size
// says how large it is).
#include <memory>
#include <string_view>

#include "engine/content/asset.hpp"
#include "engine/runtime/object.hpp"
#include "engine/terrain/terrain_data.hpp"

namespace eng {

template <class T>
class Binder;
class Material;
class Runtime;

class Terrain : public Component {
 public:
  Terrain();
  ~Terrain() override;

  TerrainData& terrainData() { return *data_; }
  const TerrainData& terrainData() const { return *data_; }
  // The same data, for holders that must keep it alive (the collider).
  const std::shared_ptr<TerrainData>& sharedData() const { return data_; }
  // Replaces the data with a copy of `data`; whoever listens to the heights is told Reshaped.
  void setTerrainData(const TerrainData& data);

  // The content file the data were copied from (empty when they were set in code). Setting it copies the
  // file's data into this terrain.
  const Asset<TerrainData>& source() const { return source_; }
  void setSource(Asset<TerrainData> source);

  // --- Placement ---------------------------------------------------------------------------------------
  Vec3 position() const { return transform().position(); }
  // The ground under a world point (clamped onto the terrain), as a world height.
  float groundHeight(const Vec3& worldPosition) const;
  // (u, v) of a world point over the terrain, unclamped.
  Vec2 normalizedPosition(const Vec3& worldPosition) const;

  // --- Neighbours --------------------------------------------------------------------------------------
  // The terrains across each edge: left = toward -x, right = +x, bottom = -z, top = +z. Destroyed ones
  // read null.
  Terrain* leftNeighbor() const { return left_.get(); }
  Terrain* topNeighbor() const { return top_.get(); }
  Terrain* rightNeighbor() const { return right_.get(); }
  Terrain* bottomNeighbor() const { return bottom_.get(); }
  // Sets this terrain's links only; the others keep theirs.
  void setNeighbors(Terrain* left, Terrain* top, Terrain* right, Terrain* bottom);
  // With allowAutoConnect, enabling or disabling a terrain links every live auto-connecting terrain of the
  // runtime with the same groupingID to those whose edge it shares (same size, placed one size apart).
  bool allowAutoConnect = false;
  int groupingID = 0;
  static void connectNeighbors(Runtime& runtime);

  // --- Drawing (read by the renderer) ------------------------------------------------------------------
  std::shared_ptr<Material> materialTemplate;
  // Metres from the camera up to which detail objects (grass) are drawn; 0 and above.
  float detailObjectDistance() const { return detailDistance_; }
  void setDetailObjectDistance(float metres);
  // The fraction of detail objects drawn, 0..1.
  float detailObjectDensity() const { return detailDensity_; }
  void setDetailObjectDensity(float density);
  float heightmapPixelError = 5;
  float basemapDistance = 1000;
  bool castShadows = true;
  bool reflectionProbes = true;
  // Whether ray-traced lighting may treat the heightmap as geometry; kept for content, nothing reads it yet.
  bool heightmapRayTracing = true;

  // The runtime's first live terrain in creation order, or null.
  static Terrain* active(const Runtime& runtime);

  void onEnable() override;
  void onDisable() override;

  // "terrainData", "materialTemplate", "detailObjectDistance", "detailObjectDensity", "heightmapPixelError",
  // "basemapDistance", "castShadows", "reflectionProbes", "heightmapRayTracing", "allowAutoConnect", "groupingID".
  static void describe(Binder<Terrain>& b);

 private:
  std::shared_ptr<TerrainData> data_;
  Asset<TerrainData> source_;
  Ref<Terrain> left_, top_, right_, bottom_;
  float detailDistance_ = 80;
  float detailDensity_ = 1;
};

// An object named "Terrain" with a Terrain holding `data` and a TerrainCollider over it, on `layer` with
// `tag`, drawn with `material`; made in `runtime`, or the current runtime (null without one).
Object* createTerrainObject(Runtime& runtime, TerrainData data, int layer, std::string_view tag,
                            std::shared_ptr<Material> material);
Object* createTerrainObject(TerrainData data, int layer, std::string_view tag, std::shared_ptr<Material> material);

}  // namespace eng
