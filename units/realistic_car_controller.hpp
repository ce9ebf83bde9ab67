#pragma once
// RealisticCarController: the drivable car. Until the car work fills it in, it only keeps where it was asked
// to play its hit sound, so that the run-over trigger can be checked.
#include <vector>

#include "engine/math/math.hpp"
#include "engine/runtime/object.hpp"

namespace eng {
template <class T>
class Binder;
}

namespace game {

class RealisticCarController : public eng::Component {
 public:
  virtual void RequestPlayCarHitSound(const eng::Vec3& position) { hitSounds_.push_back(position); }

  const std::vector<eng::Vec3>& requestedHitSounds() const { return hitSounds_; }

  static void describe(eng::Binder<RealisticCarController>& b);

 private:
  std::vector<eng::Vec3> hitSounds_;
};

}  // namespace game
