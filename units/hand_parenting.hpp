#pragma once
// HandParenting: sits beside the first-person arms' animator and turns the arms' animation events into the
// gun's pose flags and the magazine and cartridge-paper sounds.
#include "engine/runtime/object.hpp"
#include "engine/runtime/ref.hpp"

namespace eng {
template <class T>
class Binder;
}

namespace game {

class GunPositioning;

class HandParenting : public eng::Component {
 public:
  eng::Ref<GunPositioning> _Gun;

  // Animation events. Without a gun the pose events do nothing.
  void GunPositionDownOn();
  void GunPositionMidlleOn();
  void GunPositionDownOff();
  // A copy of the audio manager's sound at this component's pose; nothing without the hub or the sound.
  void SoundOffChanger();
  void SoundOffPaperOfBullet();

  static void describe(eng::Binder<HandParenting>& b);
};

}  // namespace game
