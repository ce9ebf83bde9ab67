#pragma once
// SoldierWW1_MilitaryVehicle: the base of the AI tank, the AI planes and the field gun. It holds what a
// machine shows and spawns (the smoke of its wreck, the blast it makes) and starts its engine loop once
// the fight is on: never in the build phase or the sandbox editor.
#include "units/soldier_ww1_ai.hpp"

namespace eng {
class AudioSource;
}

namespace game {

class SoldierWW1_MilitaryVehicle : public SoldierWW1_AI {
 public:
  eng::Ref<eng::Object> _SmokeParticle;      // switched on when the vehicle dies
  eng::Ref<eng::Object> _ExplosionTemplate;  // a tank's shell impact, a plane's wreck explosion
  bool _DestroyedTemplateInstanced = false;  // a plane's wreck explosion was spawned
  eng::Ref<eng::AudioSource> _EngineSound;   // engine loop
  bool _EngineSoundPlay = false;             // the loop was started

  // The engine-sound step; the kinds run it first in their own behaviour steps.
  void UpdateBehavior() override;

  static void describe(eng::Binder<SoldierWW1_MilitaryVehicle>& b);
};

}  // namespace game
