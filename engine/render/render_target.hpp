#pragma once
// An off-screen picture of a set size that cameras draw into (a rifle scope's view, a thumbnail). The
// simulation owns its size and lifetime; the renderer makes the GPU side while it is created.
#include <string>

namespace eng {

class RenderTarget {
 public:
  RenderTarget() = default;
  // Sizes below 1 become 1. depthBits is 0, 16 or 24 (others become 24).
  RenderTarget(int width, int height, int depthBits = 24);

  const std::string& name() const { return name_; }
  void setName(std::string name) { name_ = std::move(name); }
  int width() const { return width_; }
  int height() const { return height_; }
  int depthBits() const { return depthBits_; }

  // A new size takes effect at the next create(): resizing a created target is refused (false), as the GPU
  // side would have to be thrown away behind its users' backs.
  bool setSize(int width, int height);
  void create() { created_ = true; }
  void release() { created_ = false; }
  bool isCreated() const { return created_; }

 private:
  std::string name_;
  int width_ = 256, height_ = 256, depthBits_ = 24;
  bool created_ = false;
};

}  // namespace eng
