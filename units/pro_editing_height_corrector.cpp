/*
 * Binds the soldier flag, the one value the component holds, after its base.
 */
#include "units/pro_editing_height_corrector.hpp"

#include "engine/content/binder.hpp"

namespace game {

void ProEditingHeightCorrector::describe(eng::Binder<ProEditingHeightCorrector>& b) {
  b.base<eng::Component>().field("_IsSoldierUnit", &ProEditingHeightCorrector::_IsSoldierUnit);
}

}  // namespace game
