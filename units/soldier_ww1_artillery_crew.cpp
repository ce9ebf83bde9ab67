#include "units/soldier_ww1_artillery_crew.hpp"

#include "engine/content/binder.hpp"

namespace game {

void SoldierWW1_ArtilleryCrew::describe(eng::Binder<SoldierWW1_ArtilleryCrew>& b) { b.base<SoldierWW1_Soldier>(); }

}  // namespace game
