/*
 * Restarts a timed colour fade on each enable and advances it per frame until the timer runs out.
 */
#include "core/sprite_renderer_color_fade.hpp"

#include <algorithm>

#include "engine/content/binder.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "engine/runtime/time.hpp"

namespace game {

void SpriteRendererColorFade::onEnable() {
  if (eng::SpriteRenderer* sprite = _SpriteRenderer.get()) sprite->color = _StartColor;
  _Timer = 0;
}

void SpriteRendererColorFade::onFrame() {
  // The negated test also stops the fade if either value is NaN.
  if (!(_Timer < _KillTime)) return;
  const float dt = eng::Time::deltaTime();
  _Timer += dt;
  eng::SpriteRenderer* sprite = _SpriteRenderer.get();
  if (!sprite) return;
  // Starts from the current colour, so each step takes a share of what is left: at speed 1, a 0.02
  // s frame covers 2%. The cap stops long frames from overshooting.
  sprite->color = eng::math::lerp(sprite->color, _EndColor, std::min(_FadeSpeed * dt, 1.0f));
}

void SpriteRendererColorFade::describe(eng::Binder<SpriteRendererColorFade>& b) {
  using S = SpriteRendererColorFade;
  b.base<eng::Component>()
      .field("_SpriteRenderer", &S::_SpriteRenderer)
      .field("_StartColor", &S::_StartColor)
      .field("_EndColor", &S::_EndColor)
      .field("_FadeSpeed", &S::_FadeSpeed)
      .field("_Timer", &S::_Timer)
      .field("_KillTime", &S::_KillTime);
}

}  // namespace game
