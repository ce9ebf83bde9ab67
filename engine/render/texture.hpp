#pragma once
// CPU-side textures: RGBA float pixels the simulation can read (crater patterns), row by row from the
// bottom row up, and PNG in and out. Files store the top row first, so rows are flipped on the way in and
// out. A renderer uploads the pixels; the simulation never waits on one.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/math/math.hpp"

namespace eng {

enum class TextureWrap { Repeat, Clamp };
enum class TextureFilter { Point, Bilinear };

class Texture {
 public:
  // Larger images are refused by the decoder (downloaded thumbnails are untrusted).
  static constexpr int kMaxDimension = 8192;

  Texture() = default;
  // Sizes below 1 become 1; every pixel starts as `fill`.
  Texture(int width, int height, Color fill = Color(0, 0, 0, 0));

  const std::string& name() const { return name_; }
  void setName(std::string name) { name_ = std::move(name); }
  int width() const { return width_; }
  int height() const { return height_; }
  bool empty() const { return pixels_.empty(); }

  // Row-major from the bottom row: pixel (x, y) is at index y * width + x, y = 0 at the bottom.
  const std::vector<Color>& pixels() const { return pixels_; }
  // Refused (false, nothing changed) unless it holds width * height pixels.
  bool setPixels(std::vector<Color> pixels);
  // Coordinates outside are clamped for reading and ignored for writing.
  Color getPixel(int x, int y) const;
  void setPixel(int x, int y, const Color& c);
  // u, v in 0..1 across the texture (v = 0 at the bottom), with the texture's wrap mode.
  Color getPixelBilinear(float u, float v) const;
  // New size; the pixels are cleared to `fill`.
  void resize(int width, int height, Color fill = Color(0, 0, 0, 0));

  TextureWrap wrap = TextureWrap::Repeat;
  TextureFilter filter = TextureFilter::Bilinear;

  // Moves on with every change of the pixels, so a renderer knows when to upload again.
  uint32_t version() const { return version_; }

  // Textures alive in this process, copies included: lets tests see that downloaded pictures are freed.
  static std::size_t liveCount() { return Census::live.load(std::memory_order_relaxed); }

 private:
  // Counts itself in and out, so Texture keeps its implicit copies and moves.
  struct Census {
    static inline std::atomic<std::size_t> live{0};
    Census() { live.fetch_add(1, std::memory_order_relaxed); }
    Census(const Census&) : Census() {}
    Census& operator=(const Census&) { return *this; }
    ~Census() { live.fetch_sub(1, std::memory_order_relaxed); }
  };

  Census census_;
  std::string name_;
  int width_ = 0, height_ = 0;
  std::vector<Color> pixels_;
  uint32_t version_ = 1;
};

namespace png {

// Any PNG colour type and bit depth; grey becomes RGB, missing alpha becomes 1, 16-bit keeps its precision.
// On failure nothing is returned and `error` (when given) receives one line.
std::optional<Texture> decode(const std::uint8_t* data, std::size_t size, std::string* error = nullptr,
                              int maxDimension = Texture::kMaxDimension);
std::optional<Texture> decode(const std::vector<std::uint8_t>& bytes, std::string* error = nullptr,
                              int maxDimension = Texture::kMaxDimension);
// Reads the file; the texture is named after the file's stem.
std::optional<Texture> load(const std::filesystem::path& path, std::string* error = nullptr);

// 8 bits per channel, RGBA or RGB; channels are clamped to 0..1 and rounded. Nothing for an empty texture.
std::optional<std::vector<std::uint8_t>> encode(const Texture& texture, bool withAlpha = true,
                                                std::string* error = nullptr);

}  // namespace png

}  // namespace eng
