#include "engine/io/gzip.hpp"

#include <libdeflate.h>

#include <memory>

namespace eng::io {

namespace {

constexpr std::uint8_t kId1 = 0x1f;
constexpr std::uint8_t kId2 = 0x8b;
constexpr std::uint8_t kMethodDeflate = 8;
constexpr std::uint8_t kFlagHeaderCrc = 0x02;
constexpr std::uint8_t kFlagExtra = 0x04;
constexpr std::uint8_t kFlagName = 0x08;
constexpr std::uint8_t kFlagComment = 0x10;
constexpr std::uint8_t kFlagsReserved = 0xe0;
constexpr std::size_t kFixedHeader = 10;
constexpr std::size_t kTrailer = 8;  // CRC32, ISIZE
// The smallest member: the fixed header, one empty final block (2 bytes) and the trailer.
constexpr std::size_t kSmallestMember = kFixedHeader + 2 + kTrailer;
// Deflate cannot expand one input byte into more than 1032 output bytes (a 258-byte match in two bits), so an
// ISIZE above that ratio is a lie, found before its buffer is allocated.
constexpr std::uint64_t kMaxInflateRatio = 1032;

struct CompressorDeleter {
  void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
};
struct DecompressorDeleter {
  void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
};

// One of each per thread: allocating a level-1 compressor costs more than packing a small buffer.
libdeflate_compressor* compressor() {
  thread_local std::unique_ptr<libdeflate_compressor, CompressorDeleter> c(libdeflate_alloc_compressor(kGzipLevel));
  return c.get();
}
libdeflate_decompressor* decompressor() {
  thread_local std::unique_ptr<libdeflate_decompressor, DecompressorDeleter> d(libdeflate_alloc_decompressor());
  return d.get();
}

std::uint32_t le32(const std::uint8_t* p) {
  return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

bool refuse(std::string* error, std::string why) {
  if (error) *error = std::move(why);
  return false;
}

// Skips a zero-terminated header field starting at `pos`; false when the input ends first.
bool skipZeroTerminated(std::span<const std::uint8_t> in, std::size_t& pos) {
  while (pos < in.size()) {
    if (in[pos++] == 0) return true;
  }
  return false;
}

// The offset of the deflate data behind a valid header, or false and a reason.
bool parseHeader(std::span<const std::uint8_t> in, std::size_t& dataStart, std::string* error) {
  if (in.size() < kSmallestMember) {
    return refuse(error, "gzip member truncated: " + std::to_string(in.size()) + " bytes, the smallest member has " +
                             std::to_string(kSmallestMember));
  }
  if (in[0] != kId1 || in[1] != kId2) return refuse(error, "not a gzip member (no gzip magic bytes)");
  if (in[2] != kMethodDeflate) {
    return refuse(error, "gzip compression method " + std::to_string(in[2]) + " is not deflate");
  }
  const std::uint8_t flags = in[3];
  if (flags & kFlagsReserved) return refuse(error, "gzip header has reserved flag bits set");
  std::size_t pos = kFixedHeader;  // past MTIME, XFL and OS, which say nothing the reader needs
  if (flags & kFlagExtra) {
    if (in.size() - pos < 2) return refuse(error, "gzip header truncated in its extra field");
    const std::size_t extra = std::size_t(in[pos]) | std::size_t(in[pos + 1]) << 8;
    pos += 2;
    if (in.size() - pos < extra) return refuse(error, "gzip header truncated in its extra field");
    pos += extra;
  }
  if ((flags & kFlagName) && !skipZeroTerminated(in, pos)) {
    return refuse(error, "gzip header truncated in its file name");
  }
  if ((flags & kFlagComment) && !skipZeroTerminated(in, pos)) {
    return refuse(error, "gzip header truncated in its comment");
  }
  if (flags & kFlagHeaderCrc) {
    if (in.size() - pos < 2) return refuse(error, "gzip header truncated in its header CRC");
    const std::uint32_t want = std::uint32_t(in[pos]) | std::uint32_t(in[pos + 1]) << 8;
    const std::uint32_t got = libdeflate_crc32(0, in.data(), pos) & 0xffffu;
    if (want != got) return refuse(error, "gzip header CRC does not match");
    pos += 2;
  }
  if (in.size() - pos < kTrailer + 2) return refuse(error, "gzip member truncated after its header");
  dataStart = pos;
  return true;
}

}  // namespace

std::optional<Bytes> gzipPack(std::span<const std::uint8_t> data, std::string* error) {
  libdeflate_compressor* c = compressor();
  if (!c) {
    refuse(error, "gzip: no compressor (out of memory)");
    return std::nullopt;
  }
  Bytes out(libdeflate_gzip_compress_bound(c, data.size()));
  const std::size_t n = libdeflate_gzip_compress(c, data.data(), data.size(), out.data(), out.size());
  if (n == 0) {  // cannot happen with the bound's room, but a silent empty blob would be worse
    refuse(error, "gzip: compression failed");
    return std::nullopt;
  }
  out.resize(n);
  return out;
}

std::optional<Bytes> gzipUnpack(std::span<const std::uint8_t> member, std::size_t maxSize, std::string* error) {
  std::size_t dataStart = 0;
  if (!parseHeader(member, dataStart, error)) return std::nullopt;
  const std::size_t dataSize = member.size() - dataStart - kTrailer;
  const std::uint32_t crc = le32(member.data() + member.size() - kTrailer);
  const std::uint32_t isize = le32(member.data() + member.size() - 4);
  // A cut or damaged member is read from where its trailer should be, so this is what most of them show.
  if (std::uint64_t(isize) > std::uint64_t(dataSize) * kMaxInflateRatio) {
    refuse(error, "gzip member truncated or damaged: its ISIZE " + std::to_string(isize) + " is more than " +
                      std::to_string(dataSize) + " bytes of deflate data can hold");
    return std::nullopt;
  }
  if (isize > maxSize) {
    refuse(error, "gzip member unpacks to " + std::to_string(isize) + " bytes, over the limit of " +
                      std::to_string(maxSize));
    return std::nullopt;
  }
  libdeflate_decompressor* d = decompressor();
  if (!d) {
    refuse(error, "gzip: no decompressor (out of memory)");
    return std::nullopt;
  }
  Bytes out(isize);
  std::size_t used = 0;
  const libdeflate_result r =
      libdeflate_deflate_decompress_ex(d, member.data() + dataStart, dataSize, out.data(), out.size(), &used, nullptr);
  switch (r) {
    case LIBDEFLATE_SUCCESS:
      break;
    case LIBDEFLATE_SHORT_OUTPUT:
      refuse(error, "gzip data unpacks to fewer bytes than its ISIZE " + std::to_string(isize));
      return std::nullopt;
    case LIBDEFLATE_INSUFFICIENT_SPACE:
      refuse(error, "gzip data unpacks to more bytes than its ISIZE " + std::to_string(isize));
      return std::nullopt;
    default:
      refuse(error, "gzip data is corrupt or truncated");
      return std::nullopt;
  }
  if (used != dataSize) {
    refuse(error, "gzip member followed by " + std::to_string(dataSize - used) + " bytes that are not part of it");
    return std::nullopt;
  }
  if (libdeflate_crc32(0, out.data(), out.size()) != crc) {
    refuse(error, "gzip CRC32 does not match the unpacked data");
    return std::nullopt;
  }
  return out;
}

}  // namespace eng::io
