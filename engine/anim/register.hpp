#pragma once

namespace eng {

// Makes the animation classes known to content ("Animator"). Behaviour classes register themselves in
// their own folders (derived from StateBehaviour). Idempotent.
void registerAnimationTypes();

}  // namespace eng
