#pragma once
// Serialization: the terrain record to the terrain blob and back. The blob is one gzip member holding one
// .NET binary object stream (MS-NRBF) of one TerrainFileData, in exactly the records the standard writer
// makes. Blobs come from other players' downloads, so the reader is bounded: every length is checked against
// the named limits below and against the bytes left before anything is allocated, and every object of the
// stream must be a part of the record, used once.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "engine/io/files.hpp"
#include "terrain/terrain_file_data.hpp"

namespace game::Vellacraft {

class Serialization {
 public:
  // A default terrain unpacks to about 5.3 MB; the cap stops a small blob from unpacking into all memory.
  static constexpr std::size_t kMaxUnpackedBytes = 64u << 20;
  // Each grid length (rows, columns, layers) is 0..kMaxGridDimension.
  static constexpr std::int32_t kMaxGridDimension = 8192;
  // Class, member, type and library names.
  static constexpr std::size_t kMaxStringBytes = 1024;
  // The list's storage array, and the entries in it.
  static constexpr std::int32_t kMaxStorage = 1024;
  static constexpr std::int32_t kMaxEntries = 16;
  // Object and library records of one stream; a record of 16 terrains needs 67 objects.
  static constexpr std::size_t kMaxObjects = 256;
  static constexpr std::size_t kMaxLibraries = 16;

  // The blob of a record. Nothing (an error logged and given) for a record the reader would refuse: more than
  // kMaxEntries terrains, a grid whose values do not fill its shape or that is over the limits.
  static std::optional<eng::io::Bytes> SerializeCompressed(const TerrainFileData& value, std::string* error = nullptr);
  // The record of a blob. Nothing, with the reason logged as an error and given, for anything that is not
  // one intact gzip member of one well-formed terrain record.
  static std::optional<TerrainFileData> DeserializeCompressed(std::span<const std::uint8_t> blob,
                                                              std::string* error = nullptr);

  // The same without the gzip member: the bare object stream.
  static std::optional<eng::io::Bytes> serializeStream(const TerrainFileData& value, std::string* error = nullptr);
  static std::optional<TerrainFileData> deserializeStream(std::span<const std::uint8_t> stream,
                                                          std::string* error = nullptr);
};

}  // namespace game::Vellacraft
