/*
 * Waits 0.1 s after the start, then searches the saved slot entries for the gas-mask one and
 * switches the warning object on when it is absent. The code here never switches that object off,
 * so it has to begin inactive for the check to make a difference.
 */
#include "units/check_if_player_have_gas_mask.hpp"

#include <algorithm>

#include "core/saved_values.hpp"
#include "engine/content/binder.hpp"

namespace game {

namespace {
// The slot entry that stands for the gas-mask kit.
constexpr int kGasMaskSlotEntry = 6;
}  // namespace

void CheckIfPlayerHaveGasMask::onStart() {
  schedule("LateStart", &CheckIfPlayerHaveGasMask::LateStart, 0.1f);
}

void CheckIfPlayerHaveGasMask::LateStart() {
  const auto& slots = SavedValues::_SlotUnits;
  // Empty slots count as having no mask, since the search then ends without a match.
  if (std::find(slots.begin(), slots.end(), kGasMaskSlotEntry) != slots.end()) return;
  if (eng::Object* warning = _ObjectToActivateIfPlayerHasNoMask.get()) warning->setActive(true);
}

void CheckIfPlayerHaveGasMask::describe(eng::Binder<CheckIfPlayerHaveGasMask>& b) {
  b.base<eng::Component>()
      .field("_ObjectToActivateIfPlayerHasNoMask", &CheckIfPlayerHaveGasMask::_ObjectToActivateIfPlayerHasNoMask)
      .method("LateStart", &CheckIfPlayerHaveGasMask::LateStart);
}

}  // namespace game
