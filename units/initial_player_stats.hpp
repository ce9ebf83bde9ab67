#pragma once
// InitialPlayerStats: the player's first-person counters as they stood when the battle scene was created
// (static _Instance, the last one created), so the battle end can tell what this battle added.
#include "engine/runtime/object.hpp"
#include "engine/runtime/ref.hpp"

namespace eng {
template <class T>
class Binder;
}

namespace game {

class InitialPlayerStats : public eng::Component {
 public:
  static inline eng::Ref<InitialPlayerStats> _Instance;

  int _InitialHeadShots = 0;
  int _InitialKills = 0;
  int _InitialDeaths = 0;
  int _InitialShotsFired = 0;

  void onCreate() override;

  static void describe(eng::Binder<InitialPlayerStats>& b);
};

}  // namespace game
