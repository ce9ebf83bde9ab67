#pragma once
// JPEG in and out on libjpeg-turbo, and the one entry that decodes a downloaded picture of either kind.
// Textures hold their rows from the bottom up and files from the top down, so rows are flipped here.
// libjpeg's own error handler ends the process; ours returns to the caller, and every failure comes back as
// nothing with a one-line reason in `error`.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/render/texture.hpp"

namespace eng {

namespace jpeg {

// Baseline JPEG of the texture's colour (alpha is dropped) at `quality` 0..100 (clamped). Nothing for an
// empty texture.
std::optional<std::vector<std::uint8_t>> encode(const Texture& texture, int quality, std::string* error = nullptr);

// Grey and colour JPEGs; the texture is opaque. Pictures wider or higher than `maxDimension` are refused
// from their header, before any pixel memory is taken.
std::optional<Texture> decode(const std::uint8_t* data, std::size_t size, std::string* error = nullptr,
                              int maxDimension = Texture::kMaxDimension);
std::optional<Texture> decode(const std::vector<std::uint8_t>& bytes, std::string* error = nullptr,
                              int maxDimension = Texture::kMaxDimension);

}  // namespace jpeg

// Limits for pictures that come from outside.
struct ImageLimits {
  std::size_t maxBytes = 4u << 20;
  int maxDimension = 2048;
};

// A JPEG or a PNG, told apart by its first bytes; anything else, or a picture over the limits, is nothing.
std::optional<Texture> decodeImage(const std::uint8_t* data, std::size_t size, const ImageLimits& limits,
                                   std::string* error = nullptr);

}  // namespace eng
