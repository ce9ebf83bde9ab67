/*
 * Stores float pixels with bottom-up rows and converts them to and from PNG through libpng.
 * Resizing and successful writes advance the version counter. Decoding checks the signature, has
 * libpng unpack the file into byte rows in a state object, then flips and scales them into a
 * Texture; encoding runs the same path backwards. libpng reports failure by jumping back to a
 * setjmp point, and the public functions turn that into an empty result and a message.
 */
#include "engine/render/texture.hpp"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstring>
#include <fstream>
#include <iterator>

namespace eng {

Texture::Texture(int width, int height, Color fill) { resize(width, height, fill); }

void Texture::resize(int width, int height, Color fill) {
  width_ = std::max(1, width);
  height_ = std::max(1, height);
  // The product is taken in size_t so that large sizes do not overflow int.
  pixels_.assign(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), fill);
  ++version_;
}

bool Texture::setPixels(std::vector<Color> pixels) {
  if (pixels.size() != static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_)) return false;
  pixels_ = std::move(pixels);
  ++version_;
  return true;
}

Color Texture::getPixel(int x, int y) const {
  // A default-constructed texture has width 0, and clamping to 0..-1 would be undefined, so it
  // returns early.
  if (pixels_.empty()) return {};
  x = std::clamp(x, 0, width_ - 1);
  y = std::clamp(y, 0, height_ - 1);
  return pixels_[static_cast<std::size_t>(y) * width_ + x];
}

void Texture::setPixel(int x, int y, const Color& c) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  pixels_[static_cast<std::size_t>(y) * width_ + x] = c;
  // Advances even when the new colour equals the old one, once per pixel written.
  ++version_;
}

Color Texture::getPixelBilinear(float u, float v) const {
  if (pixels_.empty()) return {};
  // Texel centres sit at (i + 0.5) / size.
  const float fx = u * width_ - 0.5f, fy = v * height_ - 0.5f;
  // Floor rather than a plain cast, which would round -0.5 to 0 and make the blend weight
  // negative. With width 4, u = 0.5 gives fx = 1.5, an equal mix of texels 1 and 2; u = 0 gives fx
  // = -0.5, so x0 = -1 and tx = 0.5.
  const int x0 = static_cast<int>(std::floor(fx)), y0 = static_cast<int>(std::floor(fy));
  const float tx = fx - x0, ty = fy - y0;
  auto at = [&](int x, int y) {
    if (wrap == TextureWrap::Repeat) {
      // The remainder of a negative number is negative in C++, hence the second step: at width 4,
      // -1 becomes 3 and 4 becomes 0. In the other mode getPixel clamps to the edge instead.
      x = ((x % width_) + width_) % width_;
      y = ((y % height_) + height_) % height_;
    }
    return getPixel(x, y).vec();
  };
  const Vec4 c = glm::mix(glm::mix(at(x0, y0), at(x0 + 1, y0), tx), glm::mix(at(x0, y0 + 1), at(x0 + 1, y0 + 1), tx), ty);
  return {c.x, c.y, c.z, c.w};
}

namespace png {
namespace {

// Shared by decode, readImage and the read callback. The input bytes are borrowed and must outlive
// the call; readImage leaves its rows in buffer, top row first, for decode to convert.
struct ReadState {
  const std::uint8_t* data = nullptr;
  std::size_t size = 0;
  std::size_t pos = 0;
  int maxDimension = 0;
  std::string error;
  png_uint_32 width = 0, height = 0;
  int bytesPerChannel = 1;
  std::vector<std::uint8_t> buffer;
  std::vector<png_bytep> rows;
};

// Serves reading and writing alike, since both register their state's error string. libpng
// requires that an error handler never return, so it stores the text and jumps to the setjmp in
// readImage or writeImage.
void onError(png_structp p, png_const_charp message) {
  auto* s = static_cast<std::string*>(png_get_error_ptr(p));
  *s = message ? message : "unknown error";
  std::longjmp(png_jmpbuf(p), 1);
}

// Warnings are dropped, so an image that causes nothing worse still decodes.
void onWarning(png_structp, png_const_charp) {}

void readBytes(png_structp p, png_bytep out, png_size_t n) {
  auto* s = static_cast<ReadState*>(png_get_io_ptr(p));
  // pos never passes size, so the subtraction cannot wrap, while pos + n could. With 100 bytes and
  // pos 90, a request for 20 fails because only 10 remain.
  if (n > s->size - s->pos) png_error(p, "the data ends early");
  std::memcpy(out, s->data + s->pos, n);
  s->pos += n;
}

// Only plain pointers and the state object live across setjmp, so a jump back leaves nothing half-built.
bool readImage(ReadState& s) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &s.error, onError, onWarning);
  if (!png) {
    s.error = "out of memory";
    return false;
  }
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    s.error = "out of memory";
    return false;
  }
  // Errors raised after this point come back here with a non-zero value, and the libpng structures
  // are freed before failure is reported.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_set_read_fn(png, &s, readBytes);
  // Makes png_read_info reject an oversized header before the pixel buffer below is allocated.
  png_set_user_limits(png, static_cast<png_uint_32>(s.maxDimension), static_cast<png_uint_32>(s.maxDimension));
  png_read_info(png, info);

  int bitDepth = 0, colorType = 0;
  png_get_IHDR(png, info, &s.width, &s.height, &bitDepth, &colorType, nullptr, nullptr, nullptr);
  // These calls only request conversions, which together bring all colour types to four channels.
  // Palette entries and low-bit grey are expanded first, and tRNS transparency becomes a real
  // alpha channel.
  if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (colorType == PNG_COLOR_TYPE_GRAY && bitDepth < 8) png_set_expand_gray_1_2_4_to_8(png);
  if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
  if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
  // A tRNS chunk already yields alpha, so the opaque filler is added only when neither source
  // exists.
  const bool hasAlpha = (colorType & PNG_COLOR_MASK_ALPHA) || png_get_valid(png, info, PNG_INFO_tRNS);
  if (!hasAlpha) png_set_filler(png, bitDepth == 16 ? 0xFFFF : 0xFF, PNG_FILLER_AFTER);
  png_set_interlace_handling(png);
  // Applies the requested conversions to info; the bit depth and row size read below would
  // otherwise describe the file's own format.
  png_read_update_info(png, info);

  s.bytesPerChannel = png_get_bit_depth(png, info) == 16 ? 2 : 1;
  const std::size_t rowBytes = png_get_rowbytes(png, info);
  // decode indexes the buffer as four channels per pixel, so another layout must stop here. A row
  // 100 pixels wide takes 400 bytes at 8 bits and 800 at 16.
  if (rowBytes != static_cast<std::size_t>(s.width) * 4u * s.bytesPerChannel) png_error(png, "unexpected row layout");
  s.buffer.resize(rowBytes * s.height);
  s.rows.resize(s.height);
  // The row pointers point into buffer, which must not be resized after this.
  for (png_uint_32 r = 0; r < s.height; ++r) s.rows[r] = s.buffer.data() + rowBytes * r;
  png_read_image(png, s.rows.data());
  // Reads on to the end chunk, so data cut off after the last row still counts as a failure.
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

// The encoder's counterpart: buffer and rows hold the input for libpng, and out collects the
// finished file as writeBytes appends to it.
struct WriteState {
  std::string error;
  std::vector<std::uint8_t> out;
  std::vector<std::uint8_t> buffer;
  std::vector<png_bytep> rows;
  png_uint_32 width = 0, height = 0;
  bool alpha = true;
};

void writeBytes(png_structp p, png_bytep in, png_size_t n) {
  auto* s = static_cast<WriteState*>(png_get_io_ptr(p));
  s->out.insert(s->out.end(), in, in + n);
}

// Memory output has nothing to flush, but passing no function would make libpng use its default,
// which expects a FILE.
void flushBytes(png_structp) {}

bool writeImage(WriteState& s) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &s.error, onError, onWarning);
  if (!png) {
    s.error = "out of memory";
    return false;
  }
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    s.error = "out of memory";
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, &s, writeBytes, flushBytes);
  png_set_IHDR(png, info, s.width, s.height, 8, s.alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  png_write_image(png, s.rows.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

void setError(std::string* error, std::string text) {
  if (error) *error = std::move(text);
}

}  // namespace

std::optional<Texture> decode(const std::uint8_t* data, std::size_t size, std::string* error, int maxDimension) {
  // The size test comes first because the signature check reads 8 bytes. It consumes nothing;
  // libpng reads the signature again from position 0.
  if (!data || size < 8 || png_sig_cmp(data, 0, 8) != 0) {
    setError(error, "PNG: not a PNG file");
    return std::nullopt;
  }
  ReadState s;
  s.data = data;
  s.size = size;
  // A limit of -1 would turn into a huge unsigned number in readImage, so anything below 1 becomes
  // 1.
  s.maxDimension = std::max(1, maxDimension);
  if (!readImage(s)) {
    setError(error, "PNG: " + s.error);
    return std::nullopt;
  }
  if (s.width == 0 || s.height == 0) {
    setError(error, "PNG: empty image");
    return std::nullopt;
  }
  const int w = static_cast<int>(s.width), h = static_cast<int>(s.height);
  std::vector<Color> pixels(static_cast<std::size_t>(w) * h);
  const std::size_t rowBytes = static_cast<std::size_t>(w) * 4u * s.bytesPerChannel;
  for (int fileRow = 0; fileRow < h; ++fileRow) {
    const std::uint8_t* src = s.buffer.data() + rowBytes * fileRow;
    // Flips the rows: with h = 3, file row 0 lands in row 2.
    Color* dst = pixels.data() + static_cast<std::size_t>(h - 1 - fileRow) * w;
    for (int x = 0; x < w; ++x) {
      float c[4];
      for (int k = 0; k < 4; ++k) {
        if (s.bytesPerChannel == 2) {
          const std::uint8_t* p = src + (x * 4 + k) * 2;
          // PNG stores 16-bit samples high byte first; bytes 128 and 0 make 32768, about 0.5.
          c[k] = static_cast<float>((p[0] << 8) | p[1]) / 65535.0f;
        } else {
          c[k] = static_cast<float>(src[x * 4 + k]) / 255.0f;
        }
      }
      dst[x] = Color(c[0], c[1], c[2], c[3]);
    }
  }
  Texture t(w, h);
  t.setPixels(std::move(pixels));
  return t;
}

std::optional<Texture> decode(const std::vector<std::uint8_t>& bytes, std::string* error, int maxDimension) {
  return decode(bytes.data(), bytes.size(), error, maxDimension);
}

std::optional<Texture> load(const std::filesystem::path& path, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    setError(error, "PNG: cannot open " + path.string());
    return std::nullopt;
  }
  // The extra parentheses keep this from parsing as a function declaration.
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Collects the decoder's message locally so the path can be added, even when the caller passed
  // no error string.
  std::string why;
  auto t = decode(bytes, &why);
  if (!t) {
    setError(error, why + " (" + path.string() + ")");
    return std::nullopt;
  }
  t->setName(path.stem().string());
  return t;
}

std::optional<std::vector<std::uint8_t>> encode(const Texture& texture, bool withAlpha, std::string* error) {
  if (texture.empty()) {
    setError(error, "PNG: empty texture");
    return std::nullopt;
  }
  WriteState s;
  s.width = static_cast<png_uint_32>(texture.width());
  s.height = static_cast<png_uint_32>(texture.height());
  s.alpha = withAlpha;
  const int channels = withAlpha ? 4 : 3;
  const std::size_t rowBytes = static_cast<std::size_t>(s.width) * channels;
  s.buffer.resize(rowBytes * s.height);
  s.rows.resize(s.height);
  // Clamping comes before rounding so the result fits a byte: 0.5 becomes 127.5 and rounds to 128,
  // and 1.5 becomes 255.
  auto byte = [](float v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
  for (int fileRow = 0; fileRow < texture.height(); ++fileRow) {
    std::uint8_t* dst = s.buffer.data() + rowBytes * fileRow;
    s.rows[fileRow] = dst;
    const int y = texture.height() - 1 - fileRow;
    for (int x = 0; x < texture.width(); ++x) {
      const Color c = texture.getPixel(x, y);
      dst[x * channels + 0] = byte(c.r);
      dst[x * channels + 1] = byte(c.g);
      dst[x * channels + 2] = byte(c.b);
      if (withAlpha) dst[x * channels + 3] = byte(c.a);
    }
  }
  if (!writeImage(s)) {
    setError(error, "PNG: " + s.error);
    return std::nullopt;
  }
  // A member of a local is not moved implicitly on return; without the move the whole file would
  // be copied.
  return std::move(s.out);
}

}  // namespace png
}  // namespace eng
