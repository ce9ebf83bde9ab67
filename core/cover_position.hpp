#pragma once
// CoverPosition: a cover point of one side. Declared for the hub's cover lists with the side and type the
// sides read; the cover-point work fills it in.
#include "core/enums/global_enums.hpp"
#include "engine/runtime/object.hpp"

namespace eng {
template <class T>
class Binder;
}

namespace game {

class CoverPosition : public eng::Component {
 public:
  GlobalEnums::Faction _Faction = GlobalEnums::Faction::Neutral;  // the side the point serves
  GlobalEnums::TypeOfCoverPosition _Type = GlobalEnums::TypeOfCoverPosition::None;

  static void describe(eng::Binder<CoverPosition>& b);
};

}  // namespace game
