/*
 * Fills and samples 8-bit RGBA pictures, converts them to float textures, and encodes them as PNG
 * through libpng's simplified API. Pixels stay in bottom-up order in memory and in the texture;
 * only encode turns them over, by handing libpng a negative row stride. write is encode followed
 * by one file write.
 */
#include "engine/render/image.hpp"

#include <png.h>

#include <algorithm>
#include <cmath>

#include "engine/io/files.hpp"
#include "engine/render/texture.hpp"

namespace eng {

namespace {
// Clamping first keeps the rounded value within a byte; 0.5 becomes 127.5 and rounds to 128.
std::uint8_t toByte(float v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }
}  // namespace

Rgba8Image::Rgba8Image(int w, int h, Color fill) : width(std::max(1, w)), height(std::max(1, h)) {
  const std::uint8_t px[4] = {toByte(fill.r), toByte(fill.g), toByte(fill.b), toByte(fill.a)};
  pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
  for (std::size_t i = 0; i < pixels.size(); i += 4) std::copy(px, px + 4, pixels.begin() + static_cast<std::ptrdiff_t>(i));
}

Color Rgba8Image::at(int x, int y) const {
  if (pixels.empty() || width < 1 || height < 1) return Color(0, 0, 0, 1);
  x = std::clamp(x, 0, width - 1);
  y = std::clamp(y, 0, height - 1);
  // With width 4, pixel (1, 2) starts at byte (2 * 4 + 1) * 4 = 36. The cast makes the
  // multiplication run in size_t.
  const std::uint8_t* p = pixels.data() + (static_cast<std::size_t>(y) * width + x) * 4;
  return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

Texture Rgba8Image::toTexture() const {
  if (empty()) return Texture();
  Texture t(width, height);
  std::vector<Color> colors(static_cast<std::size_t>(width) * height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) colors[static_cast<std::size_t>(y) * width + x] = at(x, y);
  t.setPixels(std::move(colors));
  return t;
}

namespace png {

std::optional<std::vector<std::uint8_t>> encode(const Rgba8Image& image, bool withAlpha, std::string* error) {
  auto fail = [&](std::string why) -> std::optional<std::vector<std::uint8_t>> {
    if (error) *error = "PNG: " + std::move(why);
    return std::nullopt;
  };
  // This must come before the casts below, which would turn a negative size into a huge one.
  if (image.width < 1 || image.height < 1 || image.empty()) return fail("empty image");
  const std::size_t expected = static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4;
  // libpng goes by width, height and stride and is never told the buffer's length, so a short
  // pixel list would be read past its end.
  if (image.pixels.size() != expected) return fail("pixel count does not match the size");

  png_image img{};
  img.version = PNG_IMAGE_VERSION;
  img.width = static_cast<png_uint_32>(image.width);
  img.height = static_cast<png_uint_32>(image.height);
  img.format = PNG_FORMAT_RGBA;
  // The file wants RGB without alpha; the simplified API drops a channel only from an 8-bit buffer of that
  // layout, so copy it out first.
  std::vector<std::uint8_t> rgb;
  const void* buffer = image.pixels.data();
  if (!withAlpha) {
    img.format = PNG_FORMAT_RGB;
    rgb.resize(expected / 4 * 3);
    // i steps over four source bytes and j over three, so a 2x1 image goes from 8 bytes to 6.
    for (std::size_t i = 0, j = 0; i < expected; i += 4, j += 3) std::copy_n(&image.pixels[i], 3, &rgb[j]);
    buffer = rgb.data();
  }
  // A negative stride tells libpng the buffer runs from the bottom row up, so the file starts at the top.
  const png_int_32 stride = -static_cast<png_int_32>(PNG_IMAGE_ROW_STRIDE(img));
  png_alloc_size_t size = 0;
  // With no output buffer libpng only reports the size it needs; the second call, with the same
  // arguments, does the writing.
  if (!png_image_write_to_memory(&img, nullptr, &size, 0, buffer, stride, nullptr)) {
    std::string why = img.message;
    png_image_free(&img);
    return fail(why);
  }
  std::vector<std::uint8_t> out(size);
  if (!png_image_write_to_memory(&img, out.data(), &size, 0, buffer, stride, nullptr)) {
    std::string why = img.message;
    png_image_free(&img);
    return fail(why);
  }
  // The second call sets size to the bytes it really wrote, so the vector is cut to match.
  out.resize(size);
  png_image_free(&img);
  return out;
}

bool write(const std::filesystem::path& path, const Rgba8Image& image, std::string* error, bool withAlpha) {
  auto bytes = encode(image, withAlpha, error);
  // A failed encode returns before the path is touched and has already put its reason in error.
  if (!bytes) return false;
  return io::writeBytes(path, *bytes, error);
}

}  // namespace png

}  // namespace eng
