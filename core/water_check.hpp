#pragma once
// WaterCheck: on a placed water item of a sandbox scene, hides the map's own water surface so the two do
// not overlap. Checked at start and again 0.15 s later, once a loaded scene's controller is set up.
#include "engine/runtime/object.hpp"

namespace eng {
template <class T>
class Binder;
}

namespace game {

class WaterCheck : public eng::Component {
 public:
  static constexpr float kLateStartDelay = 0.15f;

  void LateStart();

  void onStart() override;

  static void describe(eng::Binder<WaterCheck>& b);

 private:
  void hideMapWater();
};

}  // namespace game
