/*
 * Holds raw pointers to the registered animators and steps them in list order; a removal during a
 * pass only nulls its slot, and the list is compacted once that pass ends.
 */
#include "engine/anim/animator_system.hpp"

#include <algorithm>

#include "engine/anim/animator.hpp"
#include "engine/base/prefetch.hpp"
#include "engine/runtime/runtime.hpp"

namespace eng {

AnimatorSystem& AnimatorSystem::of(Runtime& runtime) {
  if (AnimatorSystem* s = runtime.findSystem<AnimatorSystem>()) return *s;
  return runtime.addSystem<AnimatorSystem>();
}

void AnimatorSystem::add(Animator& animator) {
  animators_.push_back(&animator);
  ++live_;
}

void AnimatorSystem::remove(Animator& animator) {
  auto it = std::find(animators_.begin(), animators_.end(), &animator);
  if (it == animators_.end()) return;
  // Reached only for a registered animator, so a second remove leaves the count alone.
  --live_;
  // Erasing during a pass would shift later entries down, skipping one and leaving the bound n
  // past the end.
  if (iterating_) {
    *it = nullptr;
    holes_ = true;
  } else {
    animators_.erase(it);
  }
}

void AnimatorSystem::onAnimators(float dt) {
  iterating_ = true;
  // Animators made during the pass wait for the next frame.
  const std::size_t n = animators_.size();
  for (std::size_t i = 0; i < n; ++i) {
    if (i + 1 < n) prefetch(animators_[i + 1], 2);
    Animator* a = animators_[i];
    if (a && a->isActiveAndEnabled() && !a->isDestroying()) a->update(dt);
  }
  iterating_ = false;
  if (holes_) {
    animators_.erase(std::remove(animators_.begin(), animators_.end(), nullptr), animators_.end());
    holes_ = false;
  }
}

}  // namespace eng
