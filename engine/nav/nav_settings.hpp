#pragma once
// How the navigation mesh is voxelised and which agent it is built for. World units are metres, angles degrees.
// One set serves the whole scene: every agent walks the mesh built for this radius and height, so a wider agent
// than agentRadius may brush past corners (there is no per-agent mesh).
namespace eng {

template <class T>
class Binder;

struct NavBuildSettings {
  float cellSize = 0.25f;      // horizontal voxel edge
  float cellHeight = 0.1f;     // vertical voxel edge; finer keeps agents closer to sloping ground
  float agentRadius = 0.5f;    // walls and carved obstacles keep this clearance
  float agentHeight = 2.0f;    // lowest ceiling walked under
  float agentClimb = 0.4f;     // highest step taken
  float agentSlope = 45.0f;    // steepest walkable ground
  int tileSize = 64;           // cells along each side of a tile; an obstacle change rebuilds whole tiles
  float minRegionArea = 2.0f;  // square metres; smaller islands are dropped
  float mergeRegionArea = 20.0f;
  float edgeMaxLength = 12.0f;        // longest polygon edge along a wall
  float edgeMaxError = 1.3f;          // cells a wall outline may stray from the voxels
  float detailSampleDistance = 6.0f;  // cells between height samples on the polygons
  float detailSampleMaxError = 1.0f;  // cell heights the polygons may stray from the ground

  // The set a NavBuilder starts with. The project settings loader replaces it once at start-up.
  static NavBuildSettings& project() {
    static NavBuildSettings s;
    return s;
  }

  // Content fields (project.json "navigation", a builder's "settings"), by these names.
  static void describe(Binder<NavBuildSettings>& b);
};

}  // namespace eng
