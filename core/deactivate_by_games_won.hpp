#pragma once
// DeactivateByGamesWon: keeps its object hidden until the player has won enough games.
#include "engine/runtime/object.hpp"

namespace eng {
template <class T>
class Binder;
}

namespace game {

class DeactivateByGamesWon : public eng::Component {
 public:
  int _GamesWonTreshold = 3;

  void onEnable() override;

  static void describe(eng::Binder<DeactivateByGamesWon>& b);
};

}  // namespace game
