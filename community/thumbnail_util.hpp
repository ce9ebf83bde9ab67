#pragma once
// ThumbnailUtil: the camera capture of a shared map's thumbnail. The camera draws once, off-screen, into a
// picture of the asked size (the renderer's synchronous capture; headless runs get the camera's background
// colour all over), and the picture becomes an opaque RGB texture the caller owns.
#include <memory>

namespace eng {
class Camera;
class Texture;
}  // namespace eng

namespace game {

class ThumbnailUtil {
 public:
  // Sizes below 1 become 1. Rows from the bottom up, as every texture; alpha 1 throughout.
  static std::shared_ptr<eng::Texture> CaptureCameraThumbnail(const eng::Camera& cam, int width, int height);
};

}  // namespace game
