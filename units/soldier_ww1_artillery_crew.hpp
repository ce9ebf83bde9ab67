#pragma once
// SoldierWW1_ArtilleryCrew: an infantry soldier that serves a field gun, the AI one or the player's. For now
// it is only the kind the guns hand over between them; the crew work fills in its posts and duties.
#include "units/soldier_ww1_soldier.hpp"

namespace game {

class SoldierWW1_ArtilleryCrew : public SoldierWW1_Soldier {
 public:
  static void describe(eng::Binder<SoldierWW1_ArtilleryCrew>& b);
};

}  // namespace game
