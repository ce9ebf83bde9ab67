#pragma once
// FpsShotTrail: a first-person tracer, a two-point line from the muzzle to where the shot ended. It fades at
// _FadingSpeed alpha per second and its object goes _DestroyTime after creation; the line does not follow
// the muzzle once set.
#include "engine/math/math.hpp"
#include "engine/runtime/object.hpp"
#include "engine/runtime/ref.hpp"

namespace eng {
template <class T>
class Binder;
class LineRenderer;
}  // namespace eng

namespace game {

class FpsShotTrail : public eng::Component {
 public:
  eng::Ref<eng::LineRenderer> _TrailRenderer;
  float _ActualAlpha = 1;
  float _DestroyTime = 1;  // seconds
  float _FadingSpeed = 3;  // alpha per second

  void SetTrail(eng::Object* positionStart, const eng::Vec3& positionEnd);
  void UpdateTrailStartPosition(eng::Object* positionStart);
  void UpdateTrailStartPosition(const eng::Vec3& positionStart);

  void onCreate() override;
  void onFrame() override;

  static void describe(eng::Binder<FpsShotTrail>& b);
};

}  // namespace game
