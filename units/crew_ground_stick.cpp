#include "units/crew_ground_stick.hpp"

#include "core/game_controller.hpp"
#include "engine/content/binder.hpp"
#include "engine/math/math.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/runtime/time.hpp"

namespace game {

namespace {

bool levelSettled() {
  const GameController* hub = GameController::_I.get();
  return hub && hub->_LevelTime > CrewGroundStick::kSettleTime;
}

}  // namespace

void CrewGroundStick::onCreate() {
  _nextRayTime = eng::Time::time();
  if (levelSettled()) SampleGround();
}

void CrewGroundStick::SampleGround() {
  sampled_ = true;
  eng::Transform& t = transform();
  const eng::Vec3 from = t.position() + eng::Vec3(0, kRayLift, 0);
  // Triggers are ignored: a blast's sphere or a unit's hit zone is no ground to stand on.
  const auto hit = eng::physics().raycast(from, eng::Vec3(0, -1, 0), raycastDistance + kRayLift, groundMask,
                                          eng::QueryTriggers::Ignore);
  _IsHittingGround = hit.has_value();
  if (hit) t.setPosition(hit->point + eng::Vec3(0, heightOffset, 0));
}

void CrewGroundStick::onLateStep() {
  if (!levelSettled()) return;
  const float now = eng::Time::time();
  if (now >= _nextRayTime) {
    _nextRayTime = now + raycastInterval;
    SampleGround();
  }
  eng::Transform& t = transform();
  eng::Vec3 p = t.position();
  if (const eng::Object* stick = _StickTransform.get()) {
    const eng::Vec3 s = stick->transform().position();
    p.x = s.x;
    p.z = s.z;
  }
  if (_IsFallingUnit && !_IsHittingGround) p.y -= _FallingSpeed * eng::Time::deltaTime();
  if (p != t.position()) t.setPosition(p);
  // A turn about the vertical alone has no x or z part; such a rotation is left exactly as it is, since
  // reading its yaw back and writing it again would nudge it a little every frame.
  const eng::Quat q = t.rotation();
  if (q.x != 0 || q.z != 0) t.setRotation(eng::math::euler(0, eng::math::eulerAngles(q).y, 0));
}

void CrewGroundStick::describe(eng::Binder<CrewGroundStick>& b) {
  using C = CrewGroundStick;
  b.base<eng::Component>()
      .field("keepParentYaw", &C::keepParentYaw)
      .field("smoothVerticalOnly", &C::smoothVerticalOnly)
      .field("groundMask", &C::groundMask)
      .field("raycastDistance", &C::raycastDistance)
      .field("raycastInterval", &C::raycastInterval)
      .field("heightOffset", &C::heightOffset)
      .field("positionLerpSpeed", &C::positionLerpSpeed)
      .field("_StickTransform", &C::_StickTransform)
      .field("_IsHittingGround", &C::_IsHittingGround)
      .field("_FallingSpeed", &C::_FallingSpeed)
      .field("_IsFallingUnit", &C::_IsFallingUnit)
      .method("SampleGround", &C::SampleGround);
}

}  // namespace game
