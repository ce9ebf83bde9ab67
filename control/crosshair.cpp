/*
 * Fetches UI components at creation and turns the primary button's state into an offset for one
 * crosshair line each frame. Every line keeps its own spread, so several lines move in step only
 * while their limits and speeds match.
 */
#include "control/crosshair.hpp"

#include "engine/content/binder.hpp"
#include "engine/input/input.hpp"
#include "engine/math/math.hpp"
#include "engine/runtime/time.hpp"
#include "engine/ui/ui_group.hpp"
#include "engine/ui/ui_rect.hpp"

namespace game {

void Crosshair::onCreate() { _CanvasGroup = getComponent<eng::UiGroup>(); }

void Crosshair::describe(eng::Binder<Crosshair>& b) {
  b.base<eng::Component>().field("_CanvasGroup", &Crosshair::_CanvasGroup);
}

void CrosshairScript::onCreate() {
  _RectTransform = getComponent<eng::UiRect>();
  _ActualSpread = _MinSpread;
}

void CrosshairScript::onFrame() {
  const float dt = eng::Time::deltaTime();
  if (eng::Input::get().mouseButton(0)) {
    if (_ActualSpread <= _MaxSpread) _ActualSpread += _SpreadingSpeed * dt;
  } else if (_ActualSpread >= _MinSpread) {
    _ActualSpread -= _SpreadingSpeed * dt;
  }
  // A step can overshoot by a frame's worth: with the defaults, 10.9 plus 52 * 0.02 gives 11.94,
  // which is cut to 11 before it is shown.
  _ActualSpread = eng::math::clamp(_ActualSpread, _MinSpread, _MaxSpread);
  eng::UiRect* rect = _RectTransform.get();
  if (!rect) return;
  const float s = _ActualSpread;
  // The axis across the line is written as 0, so a sideways offset set elsewhere does not survive
  // a frame.
  switch (_LineDirection) {
    case LineDirection::Up: rect->setAnchoredPosition({0, s}); break;
    case LineDirection::Down: rect->setAnchoredPosition({0, -s}); break;
    case LineDirection::Left: rect->setAnchoredPosition({-s, 0}); break;
    case LineDirection::Right: rect->setAnchoredPosition({s, 0}); break;
  }
}

void CrosshairScript::describe(eng::Binder<CrosshairScript>& b) {
  using C = CrosshairScript;
  b.base<eng::Component>()
      .field("_RectTransform", &C::_RectTransform)
      .field("_MinSpread", &C::_MinSpread)
      .field("_MaxSpread", &C::_MaxSpread)
      .field("_ActualSpread", &C::_ActualSpread)
      .field("_SpreadingSpeed", &C::_SpreadingSpeed)
      .field("_LineDirection", &C::_LineDirection);
}

}  // namespace game
