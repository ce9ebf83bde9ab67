/*
 * Keeps target sizes at one pixel or more and fixes them while created.
 */
#include "engine/render/render_target.hpp"

#include <algorithm>

namespace eng {

RenderTarget::RenderTarget(int width, int height, int depthBits)
    : width_(std::max(1, width)),
      height_(std::max(1, height)),
      depthBits_(depthBits == 0 || depthBits == 16 ? depthBits : 24) {}

// Once release() has run, resizing is accepted again.
bool RenderTarget::setSize(int width, int height) {
  if (created_) return false;
  width_ = std::max(1, width);
  height_ = std::max(1, height);
  return true;
}

}  // namespace eng
