#pragma once
// ArmyIcons: an icon that stands for one army. When it starts it removes itself (its whole object) if that
// army is the player's: SavedValues._FactionSandbox in a sandbox scene, _Faction elsewhere.
#include "engine/runtime/object.hpp"

namespace eng {
template <class T>
class Binder;
}

namespace game {

class ArmyIcons : public eng::Component {
 public:
  int _NumberOfFaction = 0;  // 0 Allied, 1 German

  void onStart() override;

  static void describe(eng::Binder<ArmyIcons>& b);
};

}  // namespace game
