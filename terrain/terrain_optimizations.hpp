#pragma once
// TerrainOptimizations: the scene's grass quality. It maps the player's graphics level (0..4) to the game
// terrain's detail draw distance and density and to how much grass the terrain setter grows; the strategy
// camera sees farther, and a menu backdrop has a table of its own. Every call applies the table from
// scratch, so the level, the camera flag and the setter's values may change in any order.
//
// SetTerrain and UpdateTerrainOptimizations are virtual so that tests can watch their callers; the
// component's own start reaches the table without going through them.
#include "engine/runtime/object.hpp"
#include "engine/runtime/ref.hpp"

namespace eng {
template <class T>
class Binder;
class Terrain;
}  // namespace eng

namespace game {

namespace Vellacraft {
class TerrainSetter;
}

class TerrainOptimizations : public eng::Component {
 public:
  eng::Ref<eng::Terrain> _Terrain;  // found through LegitTerrain when empty, outside menus
  bool _IsMenu = false;             // no look-ups of the game terrain or the terrain setter
  bool _IsMainMenuOnly = false;     // the menu table
  eng::Ref<Vellacraft::TerrainSetter> _TerrainSetter;  // found in the scene when empty, outside menus

  // Applies the table of SavedValues::_QualityLevel to _Terrain; a level outside 0..4 or no terrain
  // changes nothing.
  virtual void SetTerrain();
  // Finds the game terrain when none is known (outside menus), then SetTerrain.
  virtual void UpdateTerrainOptimizations();

  void onStart() override;

  static void describe(eng::Binder<TerrainOptimizations>& b);

 private:
  void findTerrainAndApply();
  void applyTable();
};

}  // namespace game
