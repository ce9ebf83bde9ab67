/*
 * Copies four running first-person counters at creation and publishes the copy through _Instance.
 * A later reader can subtract it from the current totals: 12 kills at creation and 15 at the end
 * make 3 for this battle.
 */
#include "units/initial_player_stats.hpp"

#include "core/saved_values.hpp"
#include "engine/content/binder.hpp"

namespace game {

void InitialPlayerStats::onCreate() {
  _Instance = this;
  // Plain copies, taken at creation because later changes to the counters do not reach them.
  _InitialHeadShots = SavedValues::_FpsHeadshots;
  _InitialKills = SavedValues::_FpsKills;
  _InitialDeaths = SavedValues::_FpsDeaths;
  _InitialShotsFired = SavedValues::_FpsShotsFired;
}

void InitialPlayerStats::describe(eng::Binder<InitialPlayerStats>& b) {
  b.base<eng::Component>()
      .field("_InitialHeadShots", &InitialPlayerStats::_InitialHeadShots)
      .field("_InitialKills", &InitialPlayerStats::_InitialKills)
      .field("_InitialDeaths", &InitialPlayerStats::_InitialDeaths)
      .field("_InitialShotsFired", &InitialPlayerStats::_InitialShotsFired);
}

}  // namespace game
