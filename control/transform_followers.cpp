/*
 * Three independent components that each rewrite their own object's transform from the transforms
 * they refer to. DistanceAdjustor and LookAtTransform do so in the frame step, LookAtCamera in the
 * late step. Unset references leave the transform, or the part they drive, unchanged.
 */
#include "control/transform_followers.hpp"

#include "engine/content/binder.hpp"
#include "engine/render/camera.hpp"
#include "engine/runtime/runtime.hpp"
#include "engine/runtime/transform.hpp"

namespace game {

void DistanceAdjustor::onFrame() {
  const eng::Object* start = _StartingTransform.get();
  const eng::Object* end = _EndTransform.get();
  if (!start || !end) return;
  const eng::Vec3 a = start->transform().position();
  const eng::Vec3 b = end->transform().position();
  // The share is not clamped: 0.6 between x = 2 and x = 12 gives 8, and a value above 1 goes past
  // the end.
  transform().setPosition(a + (b - a) * _PercentageDistance);
}

void DistanceAdjustor::describe(eng::Binder<DistanceAdjustor>& b) {
  b.base<eng::Component>()
      .field("_StartingTransform", &DistanceAdjustor::_StartingTransform)
      .field("_EndTransform", &DistanceAdjustor::_EndTransform)
      .field("_PercentageDistance", &DistanceAdjustor::_PercentageDistance);
}

void LookAtCamera::onLateStep() {
  if (const eng::Camera* camera = cam.get()) {
    // Turns against the camera's viewing direction, not towards its position, so all such objects
    // stand parallel. An inactive camera is dropped, and the next late step searches for another.
    if (camera->object().activeInHierarchy())
      transform().setRotation(eng::math::lookRotation(-camera->transform().forward()));
    else
      cam.reset();
    return;
  }
  cam = eng::findObjectOfType<eng::Camera>();
}

void LookAtCamera::describe(eng::Binder<LookAtCamera>& b) {
  b.base<eng::Component>().field("cam", &LookAtCamera::cam);
}

void LookAtTransform::onFrame() {
  // The position is set first, because the look direction is taken from where the object then
  // stands.
  if (const eng::Object* connect = _TransformToConnect.get()) transform().setPosition(connect->transform().position());
  if (const eng::Object* target = _TransformToLookAt.get())
    transform().lookAt(target->transform());
}

void LookAtTransform::describe(eng::Binder<LookAtTransform>& b) {
  b.base<eng::Component>()
      .field("_TransformToConnect", &LookAtTransform::_TransformToConnect)
      .field("_TransformToLookAt", &LookAtTransform::_TransformToLookAt);
}

}  // namespace game
