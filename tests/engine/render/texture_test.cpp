#include <gtest/gtest.h>

#include <png.h>

#include <cstring>

#include "engine/render/texture.hpp"

using namespace eng;

namespace {

// A PNG made by libpng's own simplified writer, so the fixture does not depend on our encoder. `rows` are
// given top row first, as files store them.
std::vector<std::uint8_t> makePng(int w, int h, std::uint32_t format, const std::vector<std::uint8_t>& rows) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(w);
  image.height = static_cast<png_uint_32>(h);
  image.format = format;
  png_alloc_size_t size = 0;
  EXPECT_TRUE(png_image_write_get_memory_size(image, size, 0, rows.data(), 0, nullptr));
  std::vector<std::uint8_t> out(size);
  EXPECT_TRUE(png_image_write_to_memory(&image, out.data(), &size, 0, rows.data(), 0, nullptr));
  out.resize(size);
  return out;
}

void expectColor(const Color& c, float r, float g, float b, float a) {
  EXPECT_NEAR(c.r, r, 1e-6f);
  EXPECT_NEAR(c.g, g, 1e-6f);
  EXPECT_NEAR(c.b, b, 1e-6f);
  EXPECT_NEAR(c.a, a, 1e-6f);
}

}  // namespace

TEST(Texture, PngLoadsBottomRowFirst) {
  // 2 x 3: top row red, middle green, bottom blue with half alpha in its right pixel.
  const std::vector<std::uint8_t> rgba = {255, 0, 0, 255, 255, 0, 0, 255,  //
                                          0, 255, 0, 255, 0, 255, 0, 255,  //
                                          0, 0, 255, 255, 0, 0, 255, 128};
  std::string error;
  auto t = png::decode(makePng(2, 3, PNG_FORMAT_RGBA, rgba), &error);
  ASSERT_TRUE(t) << error;
  EXPECT_EQ(t->width(), 2);
  EXPECT_EQ(t->height(), 3);
  expectColor(t->pixels()[0], 0, 0, 1, 1);  // bottom-left
  expectColor(t->pixels()[1], 0, 0, 1, 128 / 255.0f);
  expectColor(t->getPixel(0, 1), 0, 1, 0, 1);
  expectColor(t->getPixel(1, 2), 1, 0, 0, 1);  // top-right
  expectColor(t->getPixel(5, -3), 0, 0, 1, 128 / 255.0f);  // clamped to the nearest pixel

  // Our encoder writes top row first again.
  auto again = png::decode(*png::encode(*t));
  ASSERT_TRUE(again);
  EXPECT_EQ(again->pixels(), t->pixels());
}

TEST(Texture, GreyAnd16BitPicturesKeepTheirValues) {
  // Grey 16-bit, 1 x 2 (top 0xFFFF, bottom 0x8000): grey becomes RGB, alpha 1, full precision kept.
  const std::vector<std::uint8_t> grey16 = {0xFF, 0xFF, 0x00, 0x80};  // little-endian 16-bit in memory
  auto t = png::decode(makePng(1, 2, PNG_FORMAT_LINEAR_Y, grey16));
  ASSERT_TRUE(t);
  expectColor(t->getPixel(0, 0), 32768 / 65535.0f, 32768 / 65535.0f, 32768 / 65535.0f, 1);
  expectColor(t->getPixel(0, 1), 1, 1, 1, 1);
  auto rgb = png::decode(makePng(1, 1, PNG_FORMAT_RGB, {10, 20, 30}));
  ASSERT_TRUE(rgb);
  expectColor(rgb->getPixel(0, 0), 10 / 255.0f, 20 / 255.0f, 30 / 255.0f, 1);
}

TEST(Texture, BadOrOversizedDataIsRefusedWithAReason) {
  const auto good = makePng(4, 4, PNG_FORMAT_GRAY, std::vector<std::uint8_t>(16, 7));
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
    int maxDimension;
    const char* reason;
  };
  const Case cases[] = {
      {"not a PNG", {1, 2, 3, 4, 5, 6, 7, 8, 9}, Texture::kMaxDimension, "not a PNG file"},
      {"cut short", std::vector<std::uint8_t>(good.begin(), good.begin() + 40), Texture::kMaxDimension, "PNG: "},
      {"larger than allowed", good, 3, "PNG: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string error;
    EXPECT_FALSE(png::decode(c.bytes, &error, c.maxDimension));
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
  EXPECT_FALSE(png::load("/nonexistent/none.png"));
}

TEST(Texture, TheLiveCountFollowsEveryTextureCopiesAndFailedDecodesIncluded) {
  const std::size_t before = Texture::liveCount();
  {
    auto shared = std::make_shared<Texture>(4, 2);
    Texture copy = *shared;
    Texture moved = std::move(copy);
    EXPECT_EQ(Texture::liveCount(), before + 3);
    copy = moved;  // assignment makes no new texture
    EXPECT_EQ(Texture::liveCount(), before + 3);
    std::vector<Texture> grown(5);
    grown.reserve(64);  // moves each into new storage and frees the old
    EXPECT_EQ(Texture::liveCount(), before + 8);
    EXPECT_FALSE(png::decode(std::vector<std::uint8_t>{1, 2, 3}));
    EXPECT_EQ(Texture::liveCount(), before + 8);
  }
  EXPECT_EQ(Texture::liveCount(), before);
}
