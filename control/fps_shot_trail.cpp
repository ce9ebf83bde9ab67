/*
 * Fades a tracer line and removes its object after a set time. Each frame lowers one alpha and
 * writes it to both ends; the setters move the two points independently of the fade.
 */
#include "control/fps_shot_trail.hpp"

#include "engine/content/binder.hpp"
#include "engine/render/line_renderer.hpp"
#include "engine/runtime/runtime.hpp"
#include "engine/runtime/time.hpp"

namespace game {

void FpsShotTrail::onCreate() { eng::destroy(&object(), _DestroyTime); }

void FpsShotTrail::onFrame() {
  // From alpha 1 at 3 per second the line is gone after a third of a second, before the default
  // removal at 1 second.
  _ActualAlpha -= eng::Time::deltaTime() * _FadingSpeed;
  if (eng::LineRenderer* line = _TrailRenderer.get()) {
    line->startColor.a = _ActualAlpha;
    line->endColor.a = _ActualAlpha;
  }
}

void FpsShotTrail::SetTrail(eng::Object* positionStart, const eng::Vec3& positionEnd) {
  eng::LineRenderer* line = _TrailRenderer.get();
  if (!line) return;
  // Point 1 is written below, so the line needs two points first. A null start leaves point 0
  // alone and still moves the end.
  if (line->positionCount() < 2) line->setPositionCount(2);
  if (positionStart) line->setPosition(0, positionStart->transform().position());
  line->setPosition(1, positionEnd);
}

void FpsShotTrail::UpdateTrailStartPosition(eng::Object* positionStart) {
  if (positionStart) UpdateTrailStartPosition(positionStart->transform().position());
}

void FpsShotTrail::UpdateTrailStartPosition(const eng::Vec3& positionStart) {
  if (eng::LineRenderer* line = _TrailRenderer.get()) line->setPosition(0, positionStart);
}

void FpsShotTrail::describe(eng::Binder<FpsShotTrail>& b) {
  using T = FpsShotTrail;
  b.base<eng::Component>()
      .field("_TrailRenderer", &T::_TrailRenderer)
      .field("_ActualAlpha", &T::_ActualAlpha)
      .field("_DestroyTime", &T::_DestroyTime)
      .field("_FadingSpeed", &T::_FadingSpeed);
}

}  // namespace game
