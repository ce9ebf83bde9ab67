#pragma once
// Two followers that move their object after an own unit. GoToSoldier picks one of the player's side at
// random on its first frame and hovers 8 m above and 8 m behind it (towards -z); LerpToRandomSoldier keeps
// looking for the first unit of the player's side (despite its name, not a random one) and closes on that
// unit's position plus an offset. Both approach by a fraction clamp(2 x frame time, 0, 1) each frame.
#include "engine/math/math.hpp"
#include "engine/runtime/object.hpp"
#include "engine/runtime/ref.hpp"

namespace eng {
template <class T>
class Binder;
}

namespace game {

class SoldierWW1;

class GoToSoldier : public eng::Component {
 public:
  eng::Ref<SoldierWW1> _Target;

  void MoveToSoldier();
  void onStart() override;
  void onFrame() override;

  static void describe(eng::Binder<GoToSoldier>& b);
};

class LerpToRandomSoldier : public eng::Component {
 public:
  eng::Ref<eng::Object> _TargetTransform;
  eng::Vec3 _Offset{0, 0, 0};

  void FindTargetTransform();
  void onEnable() override;
  void onFrame() override;

  static void describe(eng::Binder<LerpToRandomSoldier>& b);
};

}  // namespace game
