#pragma once
// A picture cut from a texture: a rectangle in pixels (from the bottom-left), a pivot and a scale.
#include <memory>
#include <string>

#include "engine/render/texture.hpp"
#include "engine/render/view_math.hpp"

namespace eng {

struct Sprite {
  std::string name;
  std::shared_ptr<Texture> texture;
  Rect rect;                  // pixels of the texture
  Vec2 pivot{0.5f, 0.5f};     // 0..1 across the rectangle
  float pixelsPerUnit = 100;  // texture pixels per world unit

  // The whole texture (an empty rectangle when there is none).
  static std::shared_ptr<Sprite> create(std::shared_ptr<Texture> texture);
  // The rectangle is cut to the texture.
  static std::shared_ptr<Sprite> create(std::shared_ptr<Texture> texture, const Rect& rect,
                                        Vec2 pivot = {0.5f, 0.5f}, float pixelsPerUnit = 100);

  // Size in world units.
  Vec2 size() const;
  // The rectangle as 0..1 texture coordinates (min corner, max corner).
  Vec4 uvRect() const;
};

}  // namespace eng
