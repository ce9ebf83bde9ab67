#pragma once
// UpdatePostProcessing: switches the screen post-processing effect (bloom) by the stored graphics level and
// gives it the level's bloom colour and amount. It applies when enabled and once more 0.1 s after its
// creation (by then the level set-up has applied the level's values).
#include "engine/runtime/object.hpp"

namespace eng {
template <class T>
class Binder;
}

namespace game {

class UpdatePostProcessing : public eng::Component {
 public:
  void onCreate() override;
  void onEnable() override;

  void LateStart();
  // Level 0 or below: effect off, nothing else. Otherwise on, with the scene's level set-up's bloom colour
  // and amount when it has one (else the effect keeps its own).
  void UpdatePostProcesses();

  static void describe(eng::Binder<UpdatePostProcessing>& b);
};

}  // namespace game
