/*
 * Builds sprites from a texture and turns their pixel rectangle into world size and texture
 * coordinates. The short create passes the whole texture's rectangle on to the long one, which
 * cuts it to the texture. Since pixelsPerUnit is forced above zero there, size can divide by it.
 */
#include "engine/render/sprite.hpp"

#include <algorithm>

namespace eng {

std::shared_ptr<Sprite> Sprite::create(std::shared_ptr<Texture> texture) {
  Rect r;
  if (texture) r = Rect(0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height()));
  return create(std::move(texture), r);
}

std::shared_ptr<Sprite> Sprite::create(std::shared_ptr<Texture> texture, const Rect& rect, Vec2 pivot,
                                       float pixelsPerUnit) {
  auto s = std::make_shared<Sprite>();
  Rect r = rect;
  if (texture) {
    const float w = static_cast<float>(texture->width()), h = static_cast<float>(texture->height());
    const float x0 = std::clamp(rect.x, 0.0f, w), y0 = std::clamp(rect.y, 0.0f, h);
    // Using x0 and y0 as lower limits keeps the size from going negative: on a 64-pixel-wide
    // texture, x 50 with width 30 gives width 14, and x 80 gives width 0.
    const float x1 = std::clamp(rect.xMax(), x0, w), y1 = std::clamp(rect.yMax(), y0, h);
    r = Rect(x0, y0, x1 - x0, y1 - y0);
    s->name = texture->name();
  }
  s->texture = std::move(texture);
  s->rect = r;
  s->pivot = pivot;
  s->pixelsPerUnit = pixelsPerUnit > 0 ? pixelsPerUnit : 100;
  return s;
}

Vec2 Sprite::size() const { return {rect.width / pixelsPerUnit, rect.height / pixelsPerUnit}; }

Vec4 Sprite::uvRect() const {
  if (!texture || texture->width() <= 0 || texture->height() <= 0) return {0, 0, 1, 1};
  const float w = static_cast<float>(texture->width()), h = static_cast<float>(texture->height());
  return {rect.x / w, rect.y / h, rect.xMax() / w, rect.yMax() / h};
}

}  // namespace eng
