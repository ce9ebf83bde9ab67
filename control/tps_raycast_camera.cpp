/*
 * Works in two stages: onCreate settles the references and measures the resting distance, and
 * onLateStep places the camera on the line behind the pivot. currentDistance carries the result
 * from one step to the next, so that the way out can be eased. The camera's rotation is read but
 * not changed here.
 */
#include "control/tps_raycast_camera.hpp"

#include <algorithm>

#include "engine/content/binder.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/render/camera.hpp"
#include "engine/runtime/time.hpp"
#include "engine/runtime/transform.hpp"

namespace game {

void TPSRaycastCamera::onCreate() {
  // Both references must be settled before the distance between them is measured below.
  if (!pivot) pivot = &object();
  if (!camTransform) {
    const eng::Camera* main = eng::Camera::primary();
    camTransform = main ? &main->object() : &object();
  }
  const eng::Transform& cam = camTransform->transform();
  baseDistance = glm::length(cam.position() - pivot->transform().position());
  currentDistance = baseDistance;
  YpivotOffset.y = cam.localPosition().y;
}

void TPSRaycastCamera::onLateStep() {
  eng::Object* pivotObject = pivot.get();
  eng::Object* camObject = camTransform.get();
  if (!pivotObject || !camObject) return;
  eng::Transform& cam = camObject->transform();
  eng::Vec3 origin = pivotObject->transform().position();
  if (_UseOffset) origin += YpivotOffset;
  const eng::Vec3 forward = cam.forward();

  float distance = baseDistance;
  std::optional<eng::RaycastHit> hit;
  if (eng::PhysicsWorld* physics = eng::PhysicsWorld::current())
    hit = physics->sphereCast(origin, sphereCastRadius, -forward, baseDistance, collisionMask,
                              eng::QueryTriggers::Ignore);
  // An obstacle takes effect at once, without easing, so the camera does not linger behind it. A
  // hit at 2 with hitPercent 0.9 gives 1.8; a hit at 0.4 would give 0.36 and is raised to the
  // minimum of 0.5.
  if (hit)
    distance = std::max(minDistance, hit->distance * hitPercent);
  else if (currentDistance < baseDistance)
    distance = eng::math::lerp(currentDistance, baseDistance, std::min(eng::Time::deltaTime() * distanceLerpSpeed, 1.0f));
  cam.setPosition(origin - forward * distance);
  currentDistance = distance;
}

void TPSRaycastCamera::describe(eng::Binder<TPSRaycastCamera>& b) {
  using T = TPSRaycastCamera;
  b.base<eng::Component>()
      .field("pivot", &T::pivot)
      .field("camTransform", &T::camTransform)
      .field("baseDistance", &T::baseDistance)
      .field("minDistance", &T::minDistance)
      .field("hitPercent", &T::hitPercent)
      .field("distanceLerpSpeed", &T::distanceLerpSpeed)
      .field("collisionMask", &T::collisionMask)
      .field("sphereCastRadius", &T::sphereCastRadius)
      .field("YpivotOffset", &T::YpivotOffset)
      .field("currentDistance", &T::currentDistance)
      .field("_UseOffset", &T::_UseOffset);
}

}  // namespace game
