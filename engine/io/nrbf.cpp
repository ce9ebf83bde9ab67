/*
 * Encodes and decodes little-endian numbers, length-prefixed strings and raw byte runs. Writer
 * appends to one growing buffer; Reader moves a cursor over its input and checks the bytes left
 * before each access. Reader methods return false on failure, and the first error is kept with its
 * position, so a caller can chain reads and inspect the error once at the end.
 */
#include "engine/io/nrbf.hpp"

#include <bit>
#include <cstring>
#include <limits>

namespace eng::io::nrbf {

// Floats are copied as raw 4-byte patterns below, which gives the intended format only if the host
// uses this representation.
static_assert(sizeof(float) == 4 && std::numeric_limits<float>::is_iec559, "float32 is IEEE 754 single precision");

namespace {

// Copies `count` 4-byte values between little-endian bytes and host values.
template <class T>
void fromLittle(const std::uint8_t* src, std::size_t count, T* dst) {
  if constexpr (std::endian::native == std::endian::little) {
    // An empty span may carry a null pointer, which memcpy must not receive even for zero bytes.
    if (count) std::memcpy(dst, src, count * 4);
  } else {
    for (std::size_t i = 0; i < count; ++i, src += 4) {
      // The bytes 01 02 00 00 give 1 + 2 * 256 = 513 on any host.
      const std::uint32_t u = std::uint32_t(src[0]) | std::uint32_t(src[1]) << 8 | std::uint32_t(src[2]) << 16 |
                              std::uint32_t(src[3]) << 24;
      dst[i] = std::bit_cast<T>(u);
    }
  }
}

template <class T>
void appendLittle(Bytes& out, std::span<const T> values) {
  const std::size_t at = out.size();
  out.resize(at + values.size() * 4);
  // Taken after the resize, which may move the buffer.
  std::uint8_t* dst = out.data() + at;
  if constexpr (std::endian::native == std::endian::little) {
    if (!values.empty()) std::memcpy(dst, values.data(), values.size() * 4);
  } else {
    for (const T v : values) {
      const auto u = std::bit_cast<std::uint32_t>(v);
      *dst++ = std::uint8_t(u);
      *dst++ = std::uint8_t(u >> 8);
      *dst++ = std::uint8_t(u >> 16);
      *dst++ = std::uint8_t(u >> 24);
    }
  }
}

}  // namespace

void Writer::int32(std::int32_t v) { appendLittle<std::int32_t>(bytes_, std::span(&v, 1)); }
void Writer::float32(float v) { appendLittle<float>(bytes_, std::span(&v, 1)); }
void Writer::int32s(std::span<const std::int32_t> values) { appendLittle(bytes_, values); }
void Writer::float32s(std::span<const float> values) { appendLittle(bytes_, values); }

// The length goes first, seven bits per byte from the lowest, with the top bit set when more
// follow. For 300, the low bits are 44, written as 0xAC, and the remaining 2 is written as 0x02.
// The loop body runs at least once, so an empty string still writes a single zero byte.
void Writer::string(std::string_view utf8) {
  auto length = static_cast<std::uint32_t>(utf8.size());
  do {
    std::uint8_t b = length & 0x7fu;
    length >>= 7;
    if (length) b |= 0x80u;
    byte(b);
  } while (length);
  bytes_.insert(bytes_.end(), utf8.begin(), utf8.end());
}

void Writer::raw(std::span<const std::uint8_t> bytes) { bytes_.insert(bytes_.end(), bytes.begin(), bytes.end()); }

bool Reader::fail(std::string_view why) {
  // Keeps the first error, since later ones are usually consequences of it. The position is read
  // here, so a caller that wants to report the start of an item must move pos_ back first.
  if (error_.empty()) error_ = "at byte " + std::to_string(pos_) + ": " + std::string(why);
  return false;
}

bool Reader::need(std::uint64_t count, const char* what) {
  if (failed()) return false;
  if (count > remaining()) {
    return fail(std::string("truncated: ") + what + " needs " + std::to_string(count) + " bytes, " +
                std::to_string(remaining()) + " left");
  }
  return true;
}

// Compares counts of 4-byte values, not byte counts, so that no count can wrap around.
bool Reader::needValues(std::size_t count, const char* what) {
  if (failed()) return false;
  // With 10 bytes left, 10 / 4 = 2, so a request for three values is refused and the cursor stays
  // put.
  if (count > remaining() / 4) {
    return fail(std::string("truncated: ") + what + " (" + std::to_string(count) + " x 4 bytes), " +
                std::to_string(remaining()) + " left");
  }
  return true;
}

bool Reader::byte(std::uint8_t& out) {
  if (!need(1, "a byte")) return false;
  out = data_[pos_++];
  return true;
}

bool Reader::int32(std::int32_t& out) { return int32s(1, &out); }
bool Reader::float32(float& out) { return float32s(1, &out); }

bool Reader::int32s(std::size_t count, std::int32_t* out) {
  if (!needValues(count, count == 1 ? "an int32" : "int32 values")) return false;
  fromLittle(data_.data() + pos_, count, out);
  pos_ += count * 4;
  return true;
}

bool Reader::float32s(std::size_t count, float* out) {
  if (!needValues(count, count == 1 ? "a float32" : "float32 values")) return false;
  fromLittle(data_.data() + pos_, count, out);
  pos_ += count * 4;
  return true;
}

// Gives a view into the input rather than a copy, so the result must not outlive the bytes being
// read.
bool Reader::raw(std::size_t count, std::span<const std::uint8_t>& out) {
  if (!need(count, "a byte run")) return false;
  out = data_.subspan(pos_, count);
  pos_ += count;
  return true;
}

bool Reader::string(std::string& out) {
  if (failed()) return false;
  const std::size_t start = pos_;
  std::uint32_t length = 0;
  for (int i = 0;; ++i) {
    std::uint8_t b = 0;
    if (!need(1, "a string length")) return false;
    b = data_[pos_++];
    // The fifth byte supplies bits 28 to 30, so only its low three bits may be set. The mask also
    // covers the continuation bit, which means the loop cannot reach a sixth byte.
    if (i == 4 && (b & 0xf8u)) {
      pos_ = start;
      return fail("string length does not fit in 31 bits");
    }
    // Reverses Writer::string: 0xAC gives 44, then 0x02 adds 2 << 7 = 256, making 300.
    length |= std::uint32_t(b & 0x7fu) << (7 * i);
    if (!(b & 0x80u)) break;
  }
  // Checked before the contents are touched, so an oversized length is reported as such even when
  // the input is also too short.
  if (length > maxString_) {
    pos_ = start;
    return fail("string of " + std::to_string(length) + " bytes is over the limit of " + std::to_string(maxString_));
  }
  if (!need(length, "a string")) return false;
  out.assign(reinterpret_cast<const char*>(data_.data() + pos_), length);
  pos_ += length;
  return true;
}

// Makes text fit for a one-line message: a newline becomes \x0a, and the backslash is escaped too
// so that escapes stay unambiguous. The limit counts input bytes, each of which can turn into four
// characters, and non-ASCII UTF-8 is escaped byte by byte, so cutting inside a character does no
// harm.
std::string printable(std::string_view text, std::size_t max) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (std::size_t i = 0; i < text.size() && i < max; ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c < 0x7f && c != '\\') {
      out += static_cast<char>(c);
    } else {
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  if (text.size() > max) out += "...";
  return out;
}

}  // namespace eng::io::nrbf
