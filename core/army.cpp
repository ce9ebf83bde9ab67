/*
 * Looks up an army's unit types by rank and binds its record to content.
 */
#include "core/army.hpp"

#include "core/ranks.hpp"
#include "engine/content/binder.hpp"
#include "engine/render/render_assets.hpp"

namespace game {

Ranks* Army::rankAt(int rank) const {
  // Negatives are rejected before the cast to size_t; with three entries, ranks 0 to 2 pass.
  if (rank < 0 || rank >= static_cast<int>(_AllRanks.size())) return nullptr;
  return _AllRanks[static_cast<size_t>(rank)].get();
}

void Army::describe(eng::Binder<Army>& b) {
  b.field("_Name", &Army::_Name).field("_AllRanks", &Army::_AllRanks).field("_SmallFlag", &Army::_SmallFlag);
}

}  // namespace game
