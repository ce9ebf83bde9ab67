/*
 * Passes the Camera on its own object to the current AnimatorLODManager; with no manager set at
 * that moment, nothing is stored.
 */
#include "units/animations_lod_set_camera.hpp"

#include "engine/content/binder.hpp"
#include "engine/render/camera.hpp"
#include "units/animator_lod_manager.hpp"

namespace game {

void AnimationsLODsetCamera::onEnable() {
  if (AnimatorLODManager* m = AnimatorLODManager::Instance.get()) m->SetTargetCamera(getComponent<eng::Camera>());
}

void AnimationsLODsetCamera::describe(eng::Binder<AnimationsLODsetCamera>& b) { b.base<eng::Component>(); }

}  // namespace game
