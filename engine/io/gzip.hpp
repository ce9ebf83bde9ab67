#pragma once
// gzip members (RFC 1952) of whole buffers, on libdeflate. Packing writes the plainest member (no name,
// comment, extra field or time); unpacking reads any valid member, of any level and with any optional
// header field, and checks both of its checksums. Unpacked input is outside data, so its size is capped by
// the caller before anything is allocated.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "engine/io/files.hpp"

namespace eng::io {

// Level 1 packs a terrain several times faster than the default level, for a few per cent more bytes.
inline constexpr int kGzipLevel = 1;

// One member holding `data`. Nothing (and a reason) only when the compressor cannot be had.
std::optional<Bytes> gzipPack(std::span<const std::uint8_t> data, std::string* error = nullptr);

// The bytes of one member that spans the whole input. Refused, with a reason: anything that is not one
// complete, intact member (bad magic, method or reserved flags, truncated header or data, bytes after the
// member, a header CRC, CRC32 or ISIZE that does not match), and a member whose ISIZE is over `maxSize`.
std::optional<Bytes> gzipUnpack(std::span<const std::uint8_t> member, std::size_t maxSize,
                                std::string* error = nullptr);

}  // namespace eng::io
