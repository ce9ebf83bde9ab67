#pragma once
// Army: the content record of one of the two armies (German, Allied): its unit types indexed by
// GlobalEnums.Rank value, and the flag the menu shows. SavedValues._SetArmy holds the player's.
#include <memory>
#include <string>
#include <vector>

#include "engine/content/asset.hpp"

namespace eng {
template <class T>
class Binder;
struct Sprite;
}  // namespace eng

namespace game {

class Ranks;

class Army {
 public:
  std::string _Name;
  std::vector<eng::Asset<Ranks>> _AllRanks;  // index = GlobalEnums.Rank value
  std::shared_ptr<eng::Sprite> _SmallFlag;

  // The unit type of rank index `rank`, or null when the list has none there.
  Ranks* rankAt(int rank) const;

  static void describe(eng::Binder<Army>& b);
};

}  // namespace game
