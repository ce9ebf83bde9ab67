#pragma once
// CoverPosition: a cover point of one side. Declared for the hub's cover lists; the cover-point work fills
// it in.
#include "engine/runtime/object.hpp"

namespace eng {
template <class T>
class Binder;
}

namespace game {

class CoverPosition : public eng::Component {
 public:
  static void describe(eng::Binder<CoverPosition>& b);
};

}  // namespace game
