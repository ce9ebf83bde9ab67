#include "community/thumbnail_util.hpp"

#include "engine/render/camera.hpp"
#include "engine/render/image.hpp"
#include "engine/render/render_system.hpp"
#include "engine/render/texture.hpp"

namespace game {

std::shared_ptr<eng::Texture> ThumbnailUtil::CaptureCameraThumbnail(const eng::Camera& cam, int width, int height) {
  eng::Rgba8Image shot = eng::RenderSystem::of(cam.runtime()).renderer().captureCamera(cam, width, height);
  // The thumbnail has no alpha: what the camera cleared to shows as it is, not as a hole.
  for (std::size_t i = 3; i < shot.pixels.size(); i += 4) shot.pixels[i] = 255;
  return std::make_shared<eng::Texture>(shot.toTexture());
}

}  // namespace game
