#pragma once
// ScopeSight: a rifle's scope view, a camera drawn into the overlay while aiming. Declared for the
// first-person controllers; the controls overlay work fills it in. Until then it notes each aiming change.
#include <vector>

#include "engine/runtime/object.hpp"
#include "engine/runtime/ref.hpp"

namespace eng {
template <class T>
class Binder;
class Camera;
}  // namespace eng

namespace game {

class ScopeSight : public eng::Component {
 public:
  eng::Ref<eng::Camera> _ScopeCam;

  // Aiming starts or ends: the scope view fades in or out.
  void SetScopeAiming(bool pIsAiming) { aimingCalls_.push_back(pIsAiming); }
  const std::vector<bool>& aimingCalls() const { return aimingCalls_; }

  static void describe(eng::Binder<ScopeSight>& b);

 private:
  std::vector<bool> aimingCalls_;
};

}  // namespace game
