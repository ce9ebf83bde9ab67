#pragma once
// CameraControls: the strategy camera. For now it holds the side stops the level set-up writes; the camera
// work fills in the movement.
#include <vector>

#include "engine/runtime/object.hpp"
#include "engine/runtime/ref.hpp"

namespace eng {
template <class T>
class Binder;
}

namespace game {

class SoldierWW1;

class CameraControls : public eng::Component {
 public:
  float _LeftStop = 100;   // lowest x the camera may reach
  float _RightStop = 300;  // highest x

  // Follows the unit for a while (a take-over). Until the camera moves, it only keeps the units asked for.
  void SetSoldierTarget(SoldierWW1* pSoldier);
  const std::vector<eng::Ref<SoldierWW1>>& soldierTargets() const { return soldierTargets_; }

  bool _Control = true;    // the player steers the camera; off while something is dragged
  static void describe(eng::Binder<CameraControls>& b);

 private:
  std::vector<eng::Ref<SoldierWW1>> soldierTargets_;
};

}  // namespace game
