#pragma once
// CheckIfPlayerHaveGasMask: shows a warning object shortly after the scene starts when the battle's build
// slots hold no gas-mask entry.
#include "engine/runtime/object.hpp"
#include "engine/runtime/ref.hpp"

namespace eng {
template <class T>
class Binder;
}

namespace game {

class CheckIfPlayerHaveGasMask : public eng::Component {
 public:
  eng::Ref<eng::Object> _ObjectToActivateIfPlayerHasNoMask;

  void onStart() override;
  // Scheduled 0.1 s after the start, once the slots of the battle are known.
  void LateStart();

  static void describe(eng::Binder<CheckIfPlayerHaveGasMask>& b);
};

}  // namespace game
