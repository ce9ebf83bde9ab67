#pragma once
// Advances every enabled animator on an active object by game dt in the frame's animator phase, in the
// order the animators were created. Installed on first use by the first Animator of a runtime.
#include <vector>

#include "engine/runtime/system.hpp"

namespace eng {

class Animator;

class AnimatorSystem : public System {
 public:
  // The runtime's animator system, added when it has none.
  static AnimatorSystem& of(Runtime& runtime);

  void onAnimators(float dt) override;

  void add(Animator& animator);
  void remove(Animator& animator);
  // Registered animators (destroyed ones drop out at the end of their frame).
  std::size_t count() const { return live_; }

 private:
  std::vector<Animator*> animators_;  // null where one went during a pass
  std::size_t live_ = 0;
  bool iterating_ = false;
  bool holes_ = false;
};

}  // namespace eng
