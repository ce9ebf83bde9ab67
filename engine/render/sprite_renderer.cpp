/*
 * Computes the world bounds of a sprite quad and binds its fields by name; without a sprite the
 * base class's bounds are used.
 */
#include "engine/render/sprite_renderer.hpp"

#include "engine/content/binder.hpp"
#include "engine/render/render_assets.hpp"

namespace eng {

Bounds SpriteRenderer::worldBounds() const {
  if (!sprite) return Drawable::worldBounds();
  const Vec2 size = sprite->size();
  // Offset from pivot to centre: pivot (0, 0) and size (2, 4) give (1, 2).
  const Vec2 c = (Vec2(0.5f, 0.5f) - sprite->pivot) * size;
  return toWorld(Bounds(Vec3(c, 0), Vec3(size, 0)));
}

void SpriteRenderer::describe(Binder<SpriteRenderer>& b) {
  b.base<Drawable>()
      .field("sprite", &SpriteRenderer::sprite)
      .field("color", &SpriteRenderer::color)
      .field("flipX", &SpriteRenderer::flipX)
      .field("flipY", &SpriteRenderer::flipY);
}

}  // namespace eng
