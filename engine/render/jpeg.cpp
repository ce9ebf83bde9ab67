/*
 * Converts between JPEG bytes and Texture, and picks a decoder for image data by its first bytes.
 * encode and decode each prepare a libjpeg state and an ErrorManager, then leave the library calls
 * to writePixels or readPixels, where a fatal error jumps back through onError and turns into a
 * false return. Both flip the rows, because a JPEG starts with its top row and the texture's
 * pixels with the bottom one. Failures come back as nullopt, with a line of text if the caller
 * passed a string.
 */
#include "engine/render/jpeg.hpp"

// jpeglib.h needs size_t and FILE declared before it.
#include <cstdio>
#include <csetjmp>

#include <jpeglib.h>

#include <algorithm>
#include <cmath>

namespace eng {

namespace jpeg {
namespace {

// libjpeg reports through this; the jump leaves the library's call, and the caller frees the state.
struct ErrorManager {
  // Must stay the first member: libjpeg only knows the address of base, and onError casts that
  // address back to the whole ErrorManager.
  jpeg_error_mgr base;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

void onError(j_common_ptr info) {
  auto* e = reinterpret_cast<ErrorManager*>(info->err);
  (*info->err->format_message)(info, e->message);
  // libjpeg does not expect error_exit to return, so control has to leave here. The message is
  // formatted first, while the state it describes still exists.
  std::longjmp(e->jump, 1);
}

// Warnings (a corrupt byte here and there) are not fatal to libjpeg; a picture from outside that draws one
// is still shown as far as it decodes, and nothing is written to stderr.
void onMessage(j_common_ptr, int) {}

void setError(std::string* error, std::string text) {
  if (error) *error = "JPEG: " + std::move(text);
}

// Far above what a thumbnail needs, and small enough that a hostile header cannot take the machine's memory.
constexpr long kMaxDecoderMemory = 256L << 20;

// Only plain values and the state structs live across setjmp, so a jump back leaves nothing half-built.
bool readPixels(jpeg_decompress_struct& info, ErrorManager& err, const std::uint8_t* data, std::size_t size,
                int maxDimension, std::vector<std::uint8_t>& rgb, int& width, int& height) {
  // Set before the first library call, so that an error in any call below lands here. rgb belongs
  // to the caller and is not lost by the jump.
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_create_decompress(&info);
  info.mem->max_memory_to_use = kMaxDecoderMemory;
  jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
  if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK) {
    std::snprintf(err.message, sizeof err.message, "no picture in the data");
    jpeg_destroy_decompress(&info);
    return false;
  }
  if (info.image_width < 1 || info.image_height < 1) {
    std::snprintf(err.message, sizeof err.message, "empty picture");
    jpeg_destroy_decompress(&info);
    return false;
  }
  // Checked on the header alone, before decompression starts and before rgb is sized. The casts
  // rely on decode passing a maxDimension of at least 1; a negative one would become a huge limit.
  if (info.image_width > static_cast<unsigned>(maxDimension) || info.image_height > static_cast<unsigned>(maxDimension)) {
    std::snprintf(err.message, sizeof err.message, "picture of %ux%u is larger than %dx%d", info.image_width,
                  info.image_height, maxDimension, maxDimension);
    jpeg_destroy_decompress(&info);
    return false;
  }
  // Goes between reading the header, which sets a default output format, and starting, which fixes
  // it.
  info.out_color_space = JCS_RGB;
  jpeg_start_decompress(&info);
  // The output size and channel count are filled in by jpeg_start_decompress, so they cannot be
  // read earlier.
  width = static_cast<int>(info.output_width);
  height = static_cast<int>(info.output_height);
  const std::size_t rowBytes = static_cast<std::size_t>(width) * 3;
  if (info.output_components != 3) {
    std::snprintf(err.message, sizeof err.message, "unexpected channel count");
    jpeg_destroy_decompress(&info);
    return false;
  }
  rgb.resize(rowBytes * static_cast<std::size_t>(height));
  while (info.output_scanline < info.output_height) {
    // output_scanline moves on with each row read, so it serves as both loop counter and row
    // index. For width 100, row 2 starts at byte 600.
    JSAMPROW row = rgb.data() + rowBytes * info.output_scanline;
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return true;
}

bool writePixels(jpeg_compress_struct& info, ErrorManager& err, const std::vector<std::uint8_t>& rgb, int width,
                 int height, int quality, unsigned char*& out, unsigned long& outSize) {
  if (setjmp(err.jump)) {
    jpeg_destroy_compress(&info);
    return false;
  }
  jpeg_create_compress(&info);
  // out must come in as null, which makes libjpeg allocate the buffer and grow it as needed.
  jpeg_mem_dest(&info, &out, &outSize);
  info.image_width = static_cast<JDIMENSION>(width);
  info.image_height = static_cast<JDIMENSION>(height);
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  // The defaults depend on the input colour space set above, and they include a quality, so
  // jpeg_set_quality has to follow.
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, quality, TRUE);
  jpeg_start_compress(&info, TRUE);
  const std::size_t rowBytes = static_cast<std::size_t>(width) * 3;
  while (info.next_scanline < info.image_height) {
    // The API takes non-const rows but only reads them when compressing, so the const_cast changes
    // nothing in rgb.
    JSAMPROW row = const_cast<std::uint8_t*>(rgb.data()) + rowBytes * info.next_scanline;
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  return true;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> encode(const Texture& texture, int quality, std::string* error) {
  if (texture.empty() || texture.width() < 1 || texture.height() < 1) {
    setError(error, "empty texture");
    return std::nullopt;
  }
  const int w = texture.width(), h = texture.height();
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(w) * h * 3);
  auto byte = [](float v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
  const std::vector<Color>& px = texture.pixels();
  for (int fileRow = 0; fileRow < h; ++fileRow) {
    // With h = 3, file row 0 is taken from texture row 2 and file row 2 from texture row 0. Alpha
    // is not carried over.
    const Color* src = px.data() + static_cast<std::size_t>(h - 1 - fileRow) * w;
    std::uint8_t* dst = rgb.data() + static_cast<std::size_t>(fileRow) * w * 3;
    for (int x = 0; x < w; ++x) {
      dst[x * 3 + 0] = byte(src[x].r);
      dst[x * 3 + 1] = byte(src[x].g);
      dst[x * 3 + 2] = byte(src[x].b);
    }
  }
  jpeg_compress_struct info{};
  ErrorManager err{};
  // jpeg_std_error fills in the default handlers, so the two replacements come after it. All of it
  // must precede creating the state, which already reports errors through info.err.
  info.err = jpeg_std_error(&err.base);
  err.base.error_exit = onError;
  err.base.emit_message = onMessage;
  unsigned char* out = nullptr;
  unsigned long outSize = 0;
  const bool ok = writePixels(info, err, rgb, w, h, std::clamp(quality, 0, 100), out, outSize);
  std::optional<std::vector<std::uint8_t>> result;
  if (ok && out && outSize > 0) result.emplace(out, out + outSize);
  // The buffer came from libjpeg's malloc, so it is released with free, after result has taken its
  // own copy.
  std::free(out);
  if (!result) setError(error, ok ? "the encoder wrote nothing" : err.message);
  return result;
}

std::optional<Texture> decode(const std::uint8_t* data, std::size_t size, std::string* error, int maxDimension) {
  // The start marker FF D8 must be followed by the FF of the next marker; other data is turned
  // away before libjpeg sees it.
  if (!data || size < 3 || data[0] != 0xFF || data[1] != 0xD8 || data[2] != 0xFF) {
    setError(error, "not a JPEG file");
    return std::nullopt;
  }
  jpeg_decompress_struct info{};
  ErrorManager err{};
  info.err = jpeg_std_error(&err.base);
  err.base.error_exit = onError;
  err.base.emit_message = onMessage;
  std::vector<std::uint8_t> rgb;
  int w = 0, h = 0;
  // Each false return of readPixels has left its reason in err.message, either from onError or
  // from its own checks.
  if (!readPixels(info, err, data, size, std::max(1, maxDimension), rgb, w, h)) {
    setError(error, err.message);
    return std::nullopt;
  }
  std::vector<Color> pixels(static_cast<std::size_t>(w) * h);
  for (int fileRow = 0; fileRow < h; ++fileRow) {
    const std::uint8_t* src = rgb.data() + static_cast<std::size_t>(fileRow) * w * 3;
    // The same flip as in encode, the other way round. JPEG has no alpha, so each pixel gets 1.
    Color* dst = pixels.data() + static_cast<std::size_t>(h - 1 - fileRow) * w;
    for (int x = 0; x < w; ++x)
      dst[x] = Color(src[x * 3] / 255.0f, src[x * 3 + 1] / 255.0f, src[x * 3 + 2] / 255.0f, 1.0f);
  }
  Texture t(w, h);
  t.setPixels(std::move(pixels));
  return t;
}

std::optional<Texture> decode(const std::vector<std::uint8_t>& bytes, std::string* error, int maxDimension) {
  return decode(bytes.data(), bytes.size(), error, maxDimension);
}

}  // namespace jpeg

std::optional<Texture> decodeImage(const std::uint8_t* data, std::size_t size, const ImageLimits& limits,
                                   std::string* error) {
  // The byte limit is tested before the data is looked at; the limit on width and height is left
  // to the decoders.
  if (size > limits.maxBytes) {
    if (error) *error = "image: larger than " + std::to_string(limits.maxBytes) + " bytes";
    return std::nullopt;
  }
  static constexpr std::uint8_t kPngSignature[4] = {0x89, 'P', 'N', 'G'};
  if (data && size >= 4 && std::equal(kPngSignature, kPngSignature + 4, data))
    return png::decode(data, size, error, limits.maxDimension);
  // Two bytes are enough to choose the decoder here, but jpeg::decode wants a third: FF D8 00
  // fails with "not a JPEG file", not with the message below.
  if (data && size >= 2 && data[0] == 0xFF && data[1] == 0xD8) return jpeg::decode(data, size, error, limits.maxDimension);
  if (error) *error = "image: neither JPEG nor PNG";
  return std::nullopt;
}

}  // namespace eng
