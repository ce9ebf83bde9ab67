// Captures headless and the PNG writer of 8-bit pictures.
#include <gtest/gtest.h>
#include <png.h>

#include "engine/render/camera.hpp"
#include "engine/render/image.hpp"
#include "engine/render/render_system.hpp"
#include "engine/render/texture.hpp"
#include "engine/runtime/runtime.hpp"

using namespace eng;

namespace {

// The file's rows as stored, top row first, RGBA.
Rgba8Image readFileRows(const std::vector<std::uint8_t>& bytes) {
  // libpng's simplified reader needs a zeroed struct with its version set before the first call.
  png_image img{};
  img.version = PNG_IMAGE_VERSION;
  Rgba8Image out;
  // Unreadable bytes give an empty picture, which the size checks of the callers then catch.
  if (!png_image_begin_read_from_memory(&img, bytes.data(), bytes.size())) return out;
  // The format has to be set between begin and finish: it fixes the size computed below at 4 bytes
  // per pixel, and a file without alpha is filled up with 255.
  img.format = PNG_FORMAT_RGBA;
  out.width = static_cast<int>(img.width);
  out.height = static_cast<int>(img.height);
  out.pixels.resize(PNG_IMAGE_SIZE(img));
  if (!png_image_finish_read(&img, nullptr, out.pixels.data(), 0, nullptr)) out = Rgba8Image();
  png_image_free(&img);
  return out;
}

}  // namespace

TEST(Capture, TheNullRendererGivesTheAskedSizeInTheCameraBackground) {
  Runtime runtime;
  auto* cam = runtime.createObject("Cam")->addComponent<Camera>();
  // The alpha of 0.25 must not reach the capture, which is checked to be 255 throughout.
  cam->background = Color(1, 0, 0, 0.25f);
  Renderer& r = RenderSystem::of(runtime).renderer();
  const Rgba8Image a = r.captureCamera(*cam, 400, 200);
  ASSERT_EQ(a.width, 400);
  ASSERT_EQ(a.height, 200);
  ASSERT_EQ(a.pixels.size(), 400u * 200u * 4u);
  for (std::size_t i = 0; i < a.pixels.size(); i += 4) {
    ASSERT_EQ(a.pixels[i], 255);
    ASSERT_EQ(a.pixels[i + 1], 0);
    ASSERT_EQ(a.pixels[i + 3], 255) << "captures are opaque";
  }
  EXPECT_EQ(r.captureCamera(*cam, 400, 200).pixels, a.pixels);
  // Zero and negative sizes are raised to 1 rather than refused.
  const Rgba8Image tiny = r.captureCamera(*cam, 0, -3);
  EXPECT_EQ(tiny.width, 1);
  EXPECT_EQ(tiny.height, 1);
}

TEST(Capture, PngFilesReadTopSideUpFromBottomFirstRows) {
  // Bottom row red, top row blue, 3 x 2.
  Rgba8Image img(3, 2, Color(1, 0, 0, 1));
  // Rows are stored bottom first, so row 1 is the top and its pixel x starts at byte (3 + x) * 4.
  // Green and alpha already fit from the red fill.
  for (int x = 0; x < 3; ++x) {
    std::uint8_t* p = &img.pixels[(1 * 3 + x) * 4];
    p[0] = 0;
    p[2] = 255;
  }
  img.pixels[3] = 128;  // alpha of pixel (0, 0)
  std::string error;
  auto bytes = png::encode(img, true, &error);
  ASSERT_TRUE(bytes) << error;
  const Rgba8Image file = readFileRows(*bytes);
  ASSERT_EQ(file.width, 3);
  ASSERT_EQ(file.height, 2);
  EXPECT_EQ(file.pixels[2], 255) << "the file's first row is the picture's top";
  EXPECT_EQ(file.pixels[0], 0);
  // The file's second row starts at byte 12 and holds the picture's bottom row, with the changed
  // alpha in its first pixel.
  EXPECT_EQ(file.pixels[(3 + 0) * 4 + 0], 255);
  EXPECT_EQ(file.pixels[(3 + 0) * 4 + 3], 128);

  // The texture decoder agrees: bottom row first again.
  auto tex = png::decode(*bytes);
  ASSERT_TRUE(tex);
  // Column 1 is read because pixel (0, 0) carries the alpha of 128.
  EXPECT_EQ(tex->getPixel(1, 0), Color(1, 0, 0, 1));
  EXPECT_EQ(tex->getPixel(1, 1), Color(0, 0, 1, 1));
  EXPECT_EQ(img.toTexture().getPixel(2, 1), Color(0, 0, 1, 1));

  auto rgb = png::encode(img, false, &error);
  ASSERT_TRUE(rgb) << error;
  EXPECT_EQ(readFileRows(*rgb).pixels[(3 + 0) * 4 + 3], 255) << "no alpha channel in an RGB file";
}

TEST(Capture, PngWriterRefusesEmptyOrMismatchedPictures) {
  std::string error;
  EXPECT_FALSE(png::encode(Rgba8Image(), true, &error));
  EXPECT_NE(error.find("empty"), std::string::npos);
  Rgba8Image bad(2, 2, Color(0, 0, 0, 1));
  // A 2 x 2 picture needs 16 bytes; this leaves 15.
  bad.pixels.pop_back();
  EXPECT_FALSE(png::encode(bad, true, &error));
  EXPECT_NE(error.find("pixel count"), std::string::npos);
  // The picture itself is valid here, so the failure comes from the folder that does not exist.
  EXPECT_FALSE(png::write("/nonexistent-folder/x.png", Rgba8Image(1, 1, Color()), &error));
}
