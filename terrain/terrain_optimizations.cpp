/*
 * Looks up table rows by the saved quality level and writes them to a terrain's detail settings
 * and, outside the main menu table, to the terrain setter's grass values. Start and update
 * requests both run findTerrainAndApply, which settles which terrain is meant before applyTable
 * writes to it. SetTerrain skips that search and uses the terrain already held.
 */
#include "terrain/terrain_optimizations.hpp"

#include "core/saved_values.hpp"
#include "engine/content/binder.hpp"
#include "engine/runtime/runtime.hpp"
#include "engine/terrain/terrain.hpp"
#include "terrain/legit_terrain.hpp"
#include "terrain/terrain_setter.hpp"

namespace game {

namespace {

constexpr float kReapplyDelay = 0.25f;  // the setter has built its terrain by then

struct GameRow {
  float distance;
  float strategyDistance;
  float density;
};
// Indexed by level. Level 2, for example, draws to 120, or to 200 in the strategy camera, at
// density 0.65.
constexpr GameRow kGameTable[] = {{0, 0, 0}, {90, 180, 0.55f}, {120, 200, 0.65f}, {190, 270, 0.8f}, {250, 320, 1}};

struct MenuRow {
  float distance;
  float density;
};
constexpr MenuRow kMenuTable[] = {{180, 0.15f}, {210, 0.22f}, {260, 0.4f}, {350, 0.6f}, {550, 0.7f}};

// Must match the row count of both tables: applyTable checks the level against it before indexing
// either one.
constexpr int kLevels = 5;

}  // namespace

void TerrainOptimizations::describe(eng::Binder<TerrainOptimizations>& b) {
  using T = TerrainOptimizations;
  b.base<eng::Component>()
      .field("_Terrain", &T::_Terrain)
      .field("_IsMenu", &T::_IsMenu)
      .field("_IsMainMenuOnly", &T::_IsMainMenuOnly)
      .field("_TerrainSetter", &T::_TerrainSetter)
      .method("SetTerrain", &T::SetTerrain)
      .method("UpdateTerrainOptimizations", &T::UpdateTerrainOptimizations);
}

void TerrainOptimizations::onStart() {
  findTerrainAndApply();
  // The first pass may find no terrain yet and change nothing; this one searches again.
  scheduleCall("UpdateTerrainOptimizations", [this] { findTerrainAndApply(); }, kReapplyDelay);
}

void TerrainOptimizations::SetTerrain() { applyTable(); }

void TerrainOptimizations::UpdateTerrainOptimizations() { findTerrainAndApply(); }

void TerrainOptimizations::findTerrainAndApply() {
  // An import replaces the terrain object and asks for the grass settings in the same frame, while the old
  // terrain still exists until the frame ends: a terrain on its way out is no terrain.
  auto leaving = [](const eng::Terrain* t) { return t && t->object().isDestroying(); };
  // Dropping the reference lets the search below run again. In a menu no search follows, so
  // applyTable then finds no terrain and returns.
  if (leaving(_Terrain.get())) _Terrain = nullptr;
  if (!_IsMenu && !_Terrain) {
    for (const LegitTerrain* marker : runtime().findObjectsOfType<LegitTerrain>()) {
      eng::Terrain* terrain = marker->getComponent<eng::Terrain>();
      // The old and the new terrain can both carry a marker for a moment, so the loop passes over
      // the leaving one and takes the first that stays.
      if (!terrain || leaving(terrain)) continue;
      _Terrain = terrain;
      break;
    }
    if (!_Terrain) return;
  }
  SetTerrain();
}

void TerrainOptimizations::applyTable() {
  eng::Terrain* terrain = _Terrain.get();
  if (!terrain) return;
  if (!_IsMenu && !_TerrainSetter) _TerrainSetter = runtime().findObjectOfType<Vellacraft::TerrainSetter>();
  const int level = SavedValues::_QualityLevel;
  if (level < 0 || level >= kLevels) return;

  // Chosen by this flag alone: with only _IsMenu set, the game table below applies, and so do the
  // setter's values if a setter was assigned.
  if (_IsMainMenuOnly) {
    terrain->setDetailObjectDistance(kMenuTable[level].distance);
    terrain->setDetailObjectDensity(kMenuTable[level].density);
    return;
  }
  const GameRow& row = kGameTable[level];
  const bool strategyView = level >= 1 && SavedValues::_IsInRtsCamMode;
  terrain->setDetailObjectDistance(strategyView ? row.strategyDistance : row.distance);
  terrain->setDetailObjectDensity(row.density);

  Vellacraft::TerrainSetter* setter = _TerrainSetter.get();
  if (!setter) return;
  switch (level) {
    case 0:  // every cell skipped: no grass at all
      setter->_GrassAmount = 0;
      setter->_GrassSkipChance = 1;
      break;
    case 1:
      setter->_GrassAmount = setter->_DefaultGrassAmount;
      setter->_GrassSkipChance = 0.81f;
      break;
    case 2:
      setter->_GrassAmount = setter->_DefaultGrassAmount;
      setter->_GrassSkipChance = 0.7f;
      break;
    case 3:
      // Computed from the defaults, not from the current values, so repeated calls don't compound:
      // a default skip chance of 0.1 gives 0.2 each time.
      setter->_GrassAmount = setter->_DefaultGrassAmount;
      setter->_GrassSkipChance = 2 * setter->_DefaultGrassSkipChance;
      break;
    default:
      setter->_GrassAmount = setter->_DefaultGrassAmount;
      setter->_GrassSkipChance = setter->_DefaultGrassSkipChance;
      break;
  }
  // Must follow the switch, so that the regrowth sees the new amount and skip chance. It can also
  // bring back grass that a TerrainGrassRemoverRuntime cleared.
  setter->RegenerateGrassFromSplatMaps();
}

}  // namespace game
