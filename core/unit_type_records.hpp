#pragma once
// UnitTypeRecords: the unit types of both armies in one place, for the barracks screen.
#include <vector>

#include "engine/content/asset.hpp"
#include "engine/runtime/object.hpp"

namespace eng {
template <class T>
class Binder;
}

namespace game {

class Ranks;

class UnitTypeRecords : public eng::Component {
 public:
  std::vector<eng::Asset<Ranks>> _UsTypeRecords;   // the Allied army
  std::vector<eng::Asset<Ranks>> _GerTypeRecords;  // the German army

  static void describe(eng::Binder<UnitTypeRecords>& b);
};

}  // namespace game
