/*
 * Checks the binary Writer and Reader against fixed bytes and against each other. Writer appends
 * values to one buffer, which bytes() exposes, and Reader consumes such a buffer from the front,
 * so reads must follow the order and types of the writes. A read returns whether it worked and
 * delivers its value through an argument. The first failure leaves its reason in error() and makes
 * later reads fail as well.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/io/nrbf.hpp"

using namespace eng::io;
using namespace eng::io::nrbf;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;

namespace {

TEST(Nrbf, WritesLittleEndianValuesAndSevenBitLengths) {
  Writer w;
  w.record(RecordType::BinaryLibrary);
  w.int32(-2);
  w.float32(1.0f);
  w.string("");
  w.string("ab");
  const std::int32_t ints[] = {1, 0x01020304};
  w.int32s(ints);
  // The record type is one byte, -2 is 0xfffffffe with its low byte first, and 1.0f is 0x3f800000.
  // An empty string is just a zero length byte. int32s writes bare elements with no count, so a
  // reader has to know the count already.
  EXPECT_THAT(w.bytes(), ElementsAre(0x0c, 0xfe, 0xff, 0xff, 0xff, 0x00, 0x00, 0x80, 0x3f, 0x00, 0x02, 'a', 'b', 1,
                                     0, 0, 0, 4, 3, 2, 1));

  // The length prefix grows a byte every seven bits.
  struct Case {
    std::size_t length;
    Bytes prefix;
  };
  // The lengths sit on both sides of a boundary. 127 fits seven bits; 128 leaves zero in the low
  // seven, giving 0x80 with the continuation bit, then 1.
  for (const Case& c : {Case{127, {0x7f}}, Case{128, {0x80, 0x01}}, Case{16383, {0xff, 0x7f}},
                        Case{16384, {0x80, 0x80, 0x01}}}) {
    Writer s;
    s.string(std::string(c.length, 'x'));
    ASSERT_EQ(s.bytes().size(), c.prefix.size() + c.length);
    EXPECT_TRUE(std::equal(c.prefix.begin(), c.prefix.end(), s.bytes().begin())) << c.length;
    // The limit must exceed the longest case, 16384, or the reader would refuse the string.
    Reader r(s.bytes(), 20000);
    std::string back;
    EXPECT_TRUE(r.string(back));
    EXPECT_EQ(back.size(), c.length);
    EXPECT_EQ(r.remaining(), 0u);
  }
}

TEST(Nrbf, ReadsBackWhatItWrites) {
  Writer w;
  w.byte(7);
  w.int32(-123456789);
  w.float32(-0.0f);
  w.float32(std::nanf(""));
  w.string("Quenlith-Module");
  const float floats[] = {0.25f, 1e-30f, 3.5f};
  w.float32s(floats);
  Reader r(w.bytes());
  std::uint8_t b = 0;
  std::int32_t i = 0;
  float zero = 1, nan = 0;
  std::string s;
  float back[3] = {};
  ASSERT_TRUE(r.byte(b) && r.int32(i) && r.float32(zero) && r.float32(nan) && r.string(s) && r.float32s(3, back));
  EXPECT_EQ(b, 7);
  EXPECT_EQ(i, -123456789);
  // -0.0f equals 0.0f and NaN equals nothing, so neither can be checked by comparing values.
  EXPECT_TRUE(std::signbit(zero));
  EXPECT_TRUE(std::isnan(nan));
  EXPECT_EQ(s, "Quenlith-Module");
  EXPECT_THAT(back, ElementsAreArray(floats));
  EXPECT_EQ(r.remaining(), 0u);
  EXPECT_FALSE(r.failed());
}

TEST(Nrbf, ReaderStopsAtItsEndAndAtItsLimits) {
  struct Case {
    const char* name;
    Bytes input;
    std::function<bool(Reader&)> read;
    const char* reason;
  };
  std::int32_t i = 0;
  std::string s;
  float f[4] = {9, 9, 9, 9};
  // The bytes 0x81 0x01 decode to 1 + (1 << 7) = 129, one over the limit of 128. A fifth byte of
  // 0x08 sets bit 31, the first that a 31-bit length cannot hold. For the huge count, 2^62 floats
  // of 4 bytes wrap to 0 in 64-bit arithmetic, so a bounds check by plain multiplication would let
  // it through.
  const Case cases[] = {
      {"int32 of three bytes", {1, 2, 3}, [&](Reader& r) { return r.int32(i); }, "at byte 0: truncated"},
      {"string past the end", {5, 'a', 'b'}, [&](Reader& r) { return r.string(s); }, "needs 5 bytes, 2 left"},
      {"string over the limit", {0x81, 0x01}, [&](Reader& r) { return r.string(s); }, "129 bytes is over the limit"},
      {"length of more than 31 bits", {0xff, 0xff, 0xff, 0xff, 0x08}, [&](Reader& r) { return r.string(s); },
       "31 bits"},
      {"length that never ends", {0x80, 0x80}, [&](Reader& r) { return r.string(s); }, "truncated"},
      {"floats past the end", {0, 0, 0, 0, 0, 0, 0}, [&](Reader& r) { return r.float32s(4, f); },
       "(4 x 4 bytes), 7 left"},
      {"huge count", {0}, [&](Reader& r) { return r.float32s(std::size_t{1} << 62, f); }, "truncated"},
  };
  for (const Case& c : cases) {
    Reader r(c.input, 128);
    EXPECT_FALSE(c.read(r)) << c.name;
    EXPECT_THAT(r.error(), HasSubstr(c.reason)) << c.name;
    std::uint8_t b = 0;
    EXPECT_FALSE(r.byte(b)) << c.name << ": a failed reader stays failed";
  }
  EXPECT_EQ(i, 0);
  EXPECT_EQ(f[0], 9) << "nothing copied from a short input";
}

TEST(Nrbf, PrintableEscapesWhatALogLineMustNotHold) {
  EXPECT_EQ(printable("List`1[[A, B]]"), "List`1[[A, B]]");
  // The explicit length of 6 keeps the NUL and what follows it. The backslash is escaped too, so a
  // real one cannot be mistaken for the start of an escape.
  EXPECT_EQ(printable(std::string("a\nb\0c\\", 6)), "a\\x0ab\\x00c\\x5c");
  EXPECT_EQ(printable(std::string(100, 'x'), 4), "xxxx...");
}

}  // namespace
