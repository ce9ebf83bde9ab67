#pragma once
// Internal to the navigation module: the tiled Recast build behind NavSystem.
//
// Every tile keeps its voxel field (after walls and ledges were eroded by the agent radius) and the area marks it
// had before any obstacle, so carving an obstacle in or out rebuilds only the tiles under it: restore the marks,
// cut every obstacle that touches the tile, and redo regions, outlines and polygons. Tiles are built and rebuilt
// in index order (row by row), so equal input gives an equal mesh.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/nav/nav_geometry.hpp"
#include "engine/nav/nav_settings.hpp"

class dtNavMesh;
struct rcCompactHeightfield;

namespace eng::detail {

// An obstacle as the build cuts it: a convex footprint in the XZ plane, already widened by the agent radius, and
// the floor heights it removes (a floor whose standing agent would overlap the obstacle).
struct NavCarve {
  std::vector<Vec2> footprint;  // (x, z), convex, either winding
  float minY = 0, maxY = 0;
  Vec2 min{0, 0}, max{0, 0};  // the footprint's box

  // The box given by its eight world corners, widened by `radius`, blocking floors from agentHeight below its
  // bottom to its top.
  static NavCarve fromCorners(const Vec3 (&corners)[8], float radius, float agentHeight, float cellHeight);
  bool operator==(const NavCarve&) const = default;
};

class NavTiles {
 public:
  NavTiles();
  ~NavTiles();
  NavTiles(const NavTiles&) = delete;
  NavTiles& operator=(const NavTiles&) = delete;

  // Replaces everything with a build of the geometry, cutting the carves. False (and nothing built) when the
  // settings are unusable or the geometry has no triangles; a build without walkable ground is a mesh with no
  // polygons.
  bool build(const NavGeometry& geometry, const NavBuildSettings& settings, const std::vector<const NavCarve*>& carves);
  void clear();
  bool built() const { return mesh_ != nullptr; }
  dtNavMesh* mesh() const { return mesh_; }
  const NavBuildSettings& settings() const { return settings_; }

  // Tiles whose voxel field (tile plus border) overlaps the XZ box, appended in index order.
  void tilesOverlapping(const Vec2& min, const Vec2& max, std::vector<int>& out) const;
  // Rebuilds the given tiles (any order, duplicates allowed) with the current carves.
  void rebuild(std::vector<int> tiles, const std::vector<const NavCarve*>& carves);

  int tileCount() const;
  int polygonCount() const;

 private:
  struct Tile;
  struct Config;
  void buildTileMesh(Tile& tile, const std::vector<const NavCarve*>& carves);
  void freeTiles();

  NavBuildSettings settings_;
  std::unique_ptr<Config> config_;
  dtNavMesh* mesh_ = nullptr;
  std::vector<Tile> tiles_;
  int tilesX_ = 0, tilesZ_ = 0;
  float originX_ = 0, originZ_ = 0, tileWorld_ = 1, borderWorld_ = 0;
  int maxPolysPerTile_ = 0;
};

}  // namespace eng::detail
