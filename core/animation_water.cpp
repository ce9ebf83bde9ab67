/*
 * Slides the chosen texture slots of one drawable's material by a single offset, recomputed each
 * frame from the game clock, using the drawable looked up at start.
 */
#include "core/animation_water.hpp"

#include "engine/content/binder.hpp"
#include "engine/render/drawable.hpp"
#include "engine/runtime/time.hpp"

namespace game {

void AnimationWater::onStart() { rend = getComponent<eng::Drawable>(); }

void AnimationWater::onFrame() {
  eng::Drawable* renderer = rend.get();
  // Without a drawable there is nothing to scroll.
  if (!renderer) return;
  const float t = eng::Time::time();
  // Derived from total time, not added up per frame, so frame rate causes no drift: at 10 s,
  // speeds Y 0.05 and X 0.02 give (0.5, 0.2).
  const eng::Vec2 offset{t * scrollSpeedY, t * scrollSpeedX};
  eng::Material* material = renderer->material();
  if (_IsMainTex) material->setTextureOffset("_MainTex", offset);
  if (_IsSpectTex) material->setTextureOffset("_SpecTex", offset);
  if (_IsBumpMap) material->setTextureOffset("_BumpMap", offset);
  if (_IsCube) material->setTextureOffset("_Cube", offset);
}

void AnimationWater::describe(eng::Binder<AnimationWater>& b) {
  b.base<eng::Component>()
      .field("scrollSpeedY", &AnimationWater::scrollSpeedY)
      .field("scrollSpeedX", &AnimationWater::scrollSpeedX)
      .field("rend", &AnimationWater::rend)
      .field("_IsMainTex", &AnimationWater::_IsMainTex)
      .field("_IsSpectTex", &AnimationWater::_IsSpectTex)
      .field("_IsBumpMap", &AnimationWater::_IsBumpMap)
      .field("_IsCube", &AnimationWater::_IsCube);
}

}  // namespace game
