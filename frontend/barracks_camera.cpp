/*
 * Splits the work in two: onFrame picks a preset at intervals and sets the detail camera's far
 * plane, and onLateStep moves the camera part of the way to that preset. _ActualTransform carries
 * the choice between them, so late steps between checks keep easing to the last one.
 */
#include "frontend/barracks_camera.hpp"

#include "engine/content/binder.hpp"
#include "engine/math/math.hpp"
#include "engine/render/camera.hpp"
#include "engine/runtime/time.hpp"
#include "engine/runtime/transform.hpp"

namespace game {

namespace {

bool anyActive(const std::vector<eng::Ref<eng::Object>>& objects) {
  for (const eng::Ref<eng::Object>& o : objects)
    if (const eng::Object* p = o.get(); p && p->activeInHierarchy()) return true;
  return false;
}

}  // namespace

void BarracksCamera::onCreate() {
  // Gives onLateStep a target before the first check; a preset already set in content is kept.
  if (!_ActualTransform) _ActualTransform = _ZoomedInTransform;
}

void BarracksCamera::onFrame() {
  ++_CheckTimer;
  if (_CheckTimer % kCheckEveryFrames == 0) check();
}

void BarracksCamera::check() {
  eng::Camera* detail = _DetailCamera.get();
  // The zoom-out list is tested first, so it wins when objects of both lists are active.
  if (anyActive(_ObjectsToZoomOut)) {
    _ActualTransform = _ZoomedOutTransform;
    if (detail) detail->farClip = _VehiclesClippingPlane;
  } else if (anyActive(_ObjectsToArtilleryTransform)) {
    _ActualTransform = _ArtilleryTransform;
    if (detail) detail->farClip = _VehiclesClippingPlane;
  } else {
    _ActualTransform = _ZoomedInTransform;
    // Eased only on checks: with a delta time of 0.02 the factor is 0.04, so the first one takes
    // the far plane from 60 to 58.24.
    if (detail)
      detail->farClip = eng::math::lerp(detail->farClip, _UnitsClippingPlane,
                                        eng::math::clamp(kClipRate * eng::Time::deltaTime(), 0.0f, 1.0f));
  }
}

void BarracksCamera::onLateStep() {
  const eng::Object* preset = _ActualTransform.get();
  if (!preset) return;
  // Clamped so that a long frame lands on the preset instead of passing it: a delta time of 1
  // would give 1.5.
  const float t = eng::math::clamp(kMoveRate * eng::Time::deltaTime(), 0.0f, 1.0f);
  eng::Transform& self = transform();
  self.setPosition(eng::math::lerp(self.position(), preset->transform().position(), t));
  self.setRotation(eng::math::slerp(self.rotation(), preset->transform().rotation(), t));
}

void BarracksCamera::describe(eng::Binder<BarracksCamera>& b) {
  using M = BarracksCamera;
  b.base<eng::Component>()
      .field("_ZoomedInTransform", &M::_ZoomedInTransform)
      .field("_ZoomedOutTransform", &M::_ZoomedOutTransform)
      .field("_ArtilleryTransform", &M::_ArtilleryTransform)
      .field("_DetailCamera", &M::_DetailCamera)
      .field("_ObjectsToZoomOut", &M::_ObjectsToZoomOut)
      .field("_ObjectsToArtilleryTransform", &M::_ObjectsToArtilleryTransform)
      .field("_CheckTimer", &M::_CheckTimer)
      .field("_ActualTransform", &M::_ActualTransform)
      .field("_UnitsClippingPlane", &M::_UnitsClippingPlane)
      .field("_VehiclesClippingPlane", &M::_VehiclesClippingPlane);
}

}  // namespace game
