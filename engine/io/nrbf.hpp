#pragma once
// Primitives of the .NET binary object stream (MS-NRBF): the record and type codes, a little-endian writer and
// a bounded reader. They know nothing of classes: the reader hands back numbers, strings and byte runs, never
// reads past the end of its input, never allocates more than the bytes it was given could fill, and never
// creates anything by a name it reads. What a stream of records means is up to its caller.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "engine/io/files.hpp"

namespace eng::io::nrbf {

enum class RecordType : std::uint8_t {
  SerializedStreamHeader = 0,
  ClassWithId = 1,
  SystemClassWithMembers = 2,
  ClassWithMembers = 3,
  SystemClassWithMembersAndTypes = 4,
  ClassWithMembersAndTypes = 5,
  BinaryObjectString = 6,
  BinaryArray = 7,
  MemberPrimitiveTyped = 8,
  MemberReference = 9,
  ObjectNull = 10,
  MessageEnd = 11,
  BinaryLibrary = 12,
  ObjectNullMultiple256 = 13,
  ObjectNullMultiple = 14,
  ArraySinglePrimitive = 15,
  ArraySingleObject = 16,
  ArraySingleString = 17,
  MethodCall = 21,
  MethodReturn = 22,
};

// How a member or an array element is typed.
enum class BinaryType : std::uint8_t {
  Primitive = 0,
  String = 1,
  Object = 2,
  SystemClass = 3,
  Class = 4,
  ObjectArray = 5,
  StringArray = 6,
  PrimitiveArray = 7,
};

enum class PrimitiveType : std::uint8_t {
  Boolean = 1,
  Byte = 2,
  Char = 3,
  Decimal = 5,
  Double = 6,
  Int16 = 7,
  Int32 = 8,
  Int64 = 9,
  SByte = 10,
  Single = 11,
  TimeSpan = 12,
  DateTime = 13,
  UInt16 = 14,
  UInt32 = 15,
  UInt64 = 16,
  Null = 17,
  String = 18,
};

enum class BinaryArrayType : std::uint8_t {
  Single = 0,
  Jagged = 1,
  Rectangular = 2,
  SingleOffset = 3,
  JaggedOffset = 4,
  RectangularOffset = 5,
};

// The longest string length the format can carry (2^31 - 1 bytes).
inline constexpr std::uint32_t kMaxFormatStringLength = 0x7fffffffu;

// Appends little-endian values to a growing buffer.
class Writer {
 public:
  void reserve(std::size_t bytes) { bytes_.reserve(bytes); }

  void byte(std::uint8_t v) { bytes_.push_back(v); }
  void record(RecordType t) { byte(static_cast<std::uint8_t>(t)); }
  void binaryType(BinaryType t) { byte(static_cast<std::uint8_t>(t)); }
  void primitiveType(PrimitiveType t) { byte(static_cast<std::uint8_t>(t)); }
  void int32(std::int32_t v);
  void float32(float v);
  // The byte length as a 7-bit variable-length integer (1 to 5 bytes), then the UTF-8 bytes as given.
  void string(std::string_view utf8);
  void raw(std::span<const std::uint8_t> bytes);
  // Runs of values, in order, as one block.
  void int32s(std::span<const std::int32_t> values);
  void float32s(std::span<const float> values);

  const Bytes& bytes() const { return bytes_; }
  Bytes take() { return std::move(bytes_); }

 private:
  Bytes bytes_;
};

// Reads little-endian values from a byte span. Every read checks that its bytes are there first; a failed
// read leaves the output alone, records the first reason (with the offset it happened at) and makes every
// later read fail too, so a caller may check once after a group of reads.
class Reader {
 public:
  // Strings longer than `maxString` bytes are refused before they are copied.
  explicit Reader(std::span<const std::uint8_t> data, std::size_t maxString = 1024)
      : data_(data), maxString_(maxString) {}

  bool byte(std::uint8_t& out);
  bool int32(std::int32_t& out);
  bool float32(float& out);
  bool string(std::string& out);
  // A view of the next `count` bytes, which stay owned by the input.
  bool raw(std::size_t count, std::span<const std::uint8_t>& out);
  // `count` values into `out` (which holds at least `count`); refused before anything is copied when the
  // input holds fewer than count × 4 bytes.
  bool int32s(std::size_t count, std::int32_t* out);
  bool float32s(std::size_t count, float* out);

  std::size_t offset() const { return pos_; }
  std::size_t remaining() const { return data_.size() - pos_; }
  bool failed() const { return !error_.empty(); }
  const std::string& error() const { return error_; }

  // Records `why` as the reason (unless one is set already), prefixed with the current offset. Returns false.
  bool fail(std::string_view why);

 private:
  bool need(std::uint64_t count, const char* what);
  bool needValues(std::size_t count, const char* what);

  std::span<const std::uint8_t> data_;
  std::size_t maxString_;
  std::size_t pos_ = 0;
  std::string error_;
};

// Text safe to put into a log line: printable ASCII as is, every other byte as \xHH, cut after `max` bytes.
std::string printable(std::string_view text, std::size_t max = 80);

}  // namespace eng::io::nrbf
