#include "engine/anim/register.hpp"

#include "engine/anim/animator.hpp"
#include "engine/content/binder.hpp"

namespace eng {

void registerAnimationTypes() {
  registerType<Animator>("Animator");
  describeType<StateBehaviour>();
}

}  // namespace eng
