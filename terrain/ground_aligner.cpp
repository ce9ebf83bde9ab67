#include "terrain/ground_aligner.hpp"

#include "engine/content/binder.hpp"

namespace game {

void GroundAligner::describe(eng::Binder<GroundAligner>& b) {
  b.base<eng::Component>().field("_IsPlacing", &GroundAligner::_IsPlacing).method("AlignNow", &GroundAligner::AlignNow);
}

}  // namespace game
