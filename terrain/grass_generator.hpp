#pragma once
// GrassGenerator: a level-building tool that regrows the grass and up to five further detail layers of its
// terrain from the splat map, on request and on the R key. Its rules are its own, not the terrain setter's:
// one clock-seeded sequence for the whole terrain, a fixed grass threshold of 0.2, `_TextureInfluence` as
// the other layers' limit, and sparser defaults. The grid is its template's detail grid, clipped to the
// live terrain; cell (row, column) reads the texel at the same relative row and column.
//
// Only the terrain, the template, _DetailResolution, _GrassLayer, the amounts and skip chances,
// _TextureInfluence and _FlowersCount take part; the other fields are kept for content.
#include <memory>

#include "engine/runtime/object.hpp"
#include "engine/runtime/ref.hpp"

namespace eng {
template <class T>
class Binder;
class Material;
class NavBuilder;
class Terrain;
}  // namespace eng

namespace game {

class GrassGenerator : public eng::Component {
 public:
  eng::Ref<eng::Terrain> _Terrain;
  eng::Ref<eng::Terrain> _DefaultTerrainTemplate;  // its detail resolution sizes the grids
  int _LevelheightmapResolution = 513;
  int _LevelalphamapResolution = 512;
  int _LevelbaseMapResolution = 512;
  std::shared_ptr<eng::Material> _TerrainMaterial;
  int _TerrainLayer = 10;
  int _DetailResolutionPerPatch = 8;
  int _DetailResolution = 128;  // 0 switches every regrowth off
  eng::Ref<eng::NavBuilder> _NavmeshBuilder;
  bool _IsCustomLevelVariant = false;
  int _DetailPrototypeLayers = 4;
  int _GrassLayer = 0;  // the splat layer that grows every detail layer
  int _GrassAmount = 6;
  float _GrassSkipChance = 0.25f;
  int _Detail1Amount = 2;
  float _Detail1SkipChance = 0.92f;
  int _Detail2Amount = 3;
  float _Detail2SkipChance = 0.92f;
  int _Detail3Amount = 3;
  float _Detail3SkipChance = 0.92f;
  int _Detail4Amount = 3;
  float _Detail4SkipChance = 0.92f;
  int _Detail5Amount = 3;
  float _Detail5SkipChance = 0.92f;
  float _TextureInfluence = 0.5f;  // other layers covering more than this grow nothing
  float _FlowersCount = 0;         // how many further layers grow: 1 above 0, 2 above 1, 3 above 3, 4 above 4, 5 above 5

  // Layer 0 from the grass layer, then the further layers that _FlowersCount asks for.
  void RegenerateGrassFromSplatMaps();
  // One further layer (1..5; any other index with amount 6 and skip chance 0.1).
  void RegenerateOtherDetails(int pDetailLayer);
  // Removes the terrain's object.
  void Clear();

  void onFrame() override;

  static void describe(eng::Binder<GrassGenerator>& b);

 private:
  void regrowLayer(int layer, int amount, float skipChance);
};

}  // namespace game
