#pragma once
// A sprite drawn as a flat quad in the world (unit markers, icons over units).
#include <memory>

#include "engine/render/drawable.hpp"
#include "engine/render/sprite.hpp"

namespace eng {

class SpriteRenderer : public Drawable {
 public:
  std::shared_ptr<Sprite> sprite;
  Color color{1, 1, 1, 1};
  bool flipX = false;
  bool flipY = false;

  Bounds worldBounds() const override;

  static void describe(Binder<SpriteRenderer>& b);
};

}  // namespace eng
