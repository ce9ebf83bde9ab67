#pragma once
// RealisticCarController: the drivable car. Until the car's driving is built it holds what the controls
// overlay and the run-over trigger use: the pedal axes the overlay writes, the sound of getting out, and
// where it was asked to play its hit sound. At creation it becomes the overlay's car.
#include <vector>

#include "engine/math/math.hpp"
#include "engine/runtime/object.hpp"
#include "engine/runtime/ref.hpp"

namespace eng {
template <class T>
class Binder;
}

namespace game {

class RealisticCarController : public eng::Component {
 public:
  float _VertAxis = 0;  // pedal axes: forward 1, back -1, left -1, right 1, none 0
  float _HorAxis = 0;
  eng::Ref<eng::Object> _LeaveCarSound;  // sound template played where the driver gets out

  virtual void RequestPlayCarHitSound(const eng::Vec3& position) { hitSounds_.push_back(position); }

  const std::vector<eng::Vec3>& requestedHitSounds() const { return hitSounds_; }

  void onCreate() override;

  static void describe(eng::Binder<RealisticCarController>& b);

 private:
  std::vector<eng::Vec3> hitSounds_;
};

}  // namespace game
