#pragma once
// An 8-bit RGBA picture as a GPU reads it back: rows from the bottom row up, four bytes per pixel. Camera
// captures (thumbnails) and screenshots come as one; the PNG writer flips the rows so that a file's first
// row is the picture's top, as every viewer expects.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/math/math.hpp"

namespace eng {

class Texture;

struct Rgba8Image {
  int width = 0;
  int height = 0;
  // width * height * 4 bytes; pixel (x, y), y = 0 at the bottom, starts at (y * width + x) * 4.
  std::vector<std::uint8_t> pixels;

  Rgba8Image() = default;
  // Sizes below 1 become 1; every pixel starts as `fill` (channels clamped to 0..1 and rounded).
  Rgba8Image(int width, int height, Color fill);

  bool empty() const { return pixels.empty(); }
  // The pixel as 0..1 colour; coordinates outside are clamped (black for an empty image).
  Color at(int x, int y) const;
  // A texture of the same size and rows (for uploading a capture as a picture).
  Texture toTexture() const;
};

namespace png {

// Nothing, with a one-line reason in `error`, for an empty image or one whose pixel count is wrong.
std::optional<std::vector<std::uint8_t>> encode(const Rgba8Image& image, bool withAlpha = true,
                                                std::string* error = nullptr);
// Encodes and writes the file atomically.
bool write(const std::filesystem::path& path, const Rgba8Image& image, std::string* error = nullptr,
           bool withAlpha = true);

}  // namespace png

}  // namespace eng
