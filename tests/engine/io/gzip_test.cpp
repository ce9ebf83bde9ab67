/*
 * Tests packing and unpacking of single gzip members, with zlib as an independent second
 * implementation. Packed data is read back by both readers, members written by zlib are given to
 * gzipUnpack, and a table of damaged members checks that each is refused with a reason. The
 * unpacker takes a limit on the output size, which the tests set to the exact size, above it or
 * below it.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <random>
#include <string>

#include "engine/io/gzip.hpp"

using namespace eng::io;
using ::testing::HasSubstr;

namespace {

// Text that compresses, then noise that does not.
Bytes sample(std::size_t size) {
  Bytes out(size);
  // The fixed seed gives the same noise on every run, so a failure can be repeated.
  std::mt19937 rng(7);
  for (std::size_t i = 0; i < size; ++i) out[i] = i < size / 2 ? std::uint8_t("terrain "[i % 8]) : std::uint8_t(rng());
  return out;
}

// zlib's gzip reader, for a check that does not go through libdeflate.
Bytes zlibInflate(const Bytes& member, std::size_t expected) {
  z_stream s{};
  // Adding 16 to the window bits makes zlib expect the gzip wrapper instead of its own.
  EXPECT_EQ(inflateInit2(&s, 16 + MAX_WBITS), Z_OK);
  // The 16 spare bytes let a result longer than expected show up as a wrong size, and they keep
  // the buffer from being empty when expected is 0.
  Bytes out(expected + 16);
  s.next_in = const_cast<Bytef*>(member.data());
  s.avail_in = static_cast<uInt>(member.size());
  s.next_out = out.data();
  s.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(inflate(&s, Z_FINISH), Z_STREAM_END);
  // No input may be left over, so the packed bytes are exactly one member.
  EXPECT_EQ(s.avail_in, 0u);
  out.resize(s.total_out);
  inflateEnd(&s);
  return out;
}

// A member written by zlib at `level`, with every optional header field when `fullHeader`.
Bytes zlibMember(const Bytes& data, int level, bool fullHeader) {
  z_stream s{};
  EXPECT_EQ(deflateInit2(&s, level, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY), Z_OK);
  gz_header h{};
  Bytef extra[] = {'W', 'W', 3, 0, 1, 2, 3};
  Bytef name[] = "AutoSaveTERRAIN.txt";
  Bytef comment[] = "made by hand";
  // zlib keeps a pointer to the header and reads it during deflate, so h and the arrays it points
  // to must live until then. They are declared outside this block for that reason.
  if (fullHeader) {
    h.time = 1700000000;
    h.os = 3;
    h.extra = extra;
    h.extra_len = sizeof extra;
    h.name = name;
    h.comment = comment;
    h.hcrc = 1;
    EXPECT_EQ(deflateSetHeader(&s, &h), Z_OK);
  }
  // The whole member is written by one deflate call, which reaches Z_STREAM_END only if the output
  // fits. The 64 extra bytes add a margin to zlib's bound.
  Bytes out(deflateBound(&s, static_cast<uLong>(data.size())) + 64);
  s.next_in = const_cast<Bytef*>(data.data());
  s.avail_in = static_cast<uInt>(data.size());
  s.next_out = out.data();
  s.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(deflate(&s, Z_FINISH), Z_STREAM_END);
  out.resize(s.total_out);
  deflateEnd(&s);
  return out;
}

// Gzip stores its numbers with the low byte first: 4001 is 0x0fa1 and becomes a1 0f 00 00.
void putLe32(Bytes& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = std::uint8_t(v >> (8 * i));
}
// Each byte is widened to unsigned before the shift; otherwise it would be promoted to int, and a
// high byte of 0x80 or more would reach the sign bit.
std::uint32_t le32(const Bytes& b, std::size_t at) {
  return std::uint32_t(b[at]) | std::uint32_t(b[at + 1]) << 8 | std::uint32_t(b[at + 2]) << 16 |
         std::uint32_t(b[at + 3]) << 24;
}

TEST(Gzip, PacksOnePlainMemberThatBothReadersRead) {
  for (const std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{70000}}) {
    const Bytes data = sample(size);
    const auto member = gzipPack(data);
    ASSERT_TRUE(member);
    // The fixed header takes 10 bytes and the trailer 8, so even an empty input cannot give fewer
    // than 18.
    ASSERT_GE(member->size(), 18u);
    EXPECT_EQ((*member)[0], 0x1f);
    EXPECT_EQ((*member)[1], 0x8b);
    EXPECT_EQ((*member)[2], 8);  // deflate
    EXPECT_EQ((*member)[3], 0);  // FLG: no name, comment, extra field or header CRC
    EXPECT_EQ(le32(*member, member->size() - 4), size);
    // The limit equals the data size here, so a result that just reaches the limit is accepted.
    EXPECT_EQ(gzipUnpack(*member, size), data);
    EXPECT_EQ(zlibInflate(*member, size), data);
  }
}

TEST(Gzip, ReadsMembersOfAnyLevelAndHeader) {
  const Bytes data = sample(50000);
  for (const int level : {0, 1, 6, 9}) {
    for (const bool full : {false, true}) {
      const Bytes member = zlibMember(data, level, full);
      if (full) {
        // The four flags are 2, 4, 16 and 8 for the header CRC, extra field, comment and name,
        // which add up to 0x1e.
        EXPECT_EQ(member[3], 0x1e) << "FHCRC, FEXTRA, FNAME and FCOMMENT";
      }
      std::string error;
      EXPECT_EQ(gzipUnpack(member, data.size(), &error), data) << "level " << level << ": " << error;
    }
  }
}

TEST(Gzip, RefusesDamagedOrOversizedMembers) {
  const Bytes data = sample(4000);
  const Bytes good = *gzipPack(data);
  const Bytes full = zlibMember(data, 6, true);
  const std::size_t n = good.size();
  struct Case {
    const char* name;
    Bytes member;
    std::size_t limit;
    const char* reason;
  };
  // The member is taken by value, so each row damages its own copy and good stays intact for the
  // next.
  auto edit = [](Bytes b, auto f) {
    f(b);
    return b;
  };
  // The trailer holds the CRC at n - 8 and the size at n - 4. Rows with a wrong size use a limit
  // of 8000, so the limit is not what refuses them. The size 0x3fffffff is also below its limit of
  // 2^31; it is refused because so few compressed bytes cannot expand to about a gigabyte.
  const Case cases[] = {
      {"empty", {}, 4000, "truncated"},
      {"cut in the header", Bytes(good.begin(), good.begin() + 9), 4000, "truncated"},
      {"cut in the data", Bytes(good.begin(), good.begin() + n / 2), 4000, ""},
      {"cut in the trailer", Bytes(good.begin(), good.end() - 3), 4000, ""},
      {"bad magic", edit(good, [](Bytes& b) { b[1] = 0x8c; }), 4000, "magic"},
      {"not deflate", edit(good, [](Bytes& b) { b[2] = 7; }), 4000, "method"},
      {"reserved flag", edit(good, [](Bytes& b) { b[3] = 0x20; }), 4000, "reserved"},
      {"CRC flipped", edit(good, [n](Bytes& b) { b[n - 8] ^= 1; }), 4000, "CRC32"},
      {"ISIZE one more", edit(good, [n](Bytes& b) { putLe32(b, n - 4, 4001); }), 8000, "fewer bytes"},
      {"ISIZE one less", edit(good, [n](Bytes& b) { putLe32(b, n - 4, 3999); }), 8000, "more bytes"},
      {"ISIZE over the limit", good, 3999, "over the limit of 3999"},
      {"ISIZE past what deflate can hold", edit(good, [n](Bytes& b) { putLe32(b, n - 4, 0x3fffffff); }),
       std::size_t{1} << 31, "can hold"},
      {"corrupt data", edit(good, [](Bytes& b) { b[10] = 0xff; b[11] = 0xff; }), 4000, ""},
      {"byte after the member", edit(good, [](Bytes& b) { b.push_back(0); }), 4000, ""},
      {"two members", edit(good, [&](Bytes& b) { b.insert(b.end(), good.begin(), good.end()); }), 8000, ""},
      {"header CRC wrong", edit(full, [](Bytes& b) {
         // The name starts at 10 + 2 + 7 = 19, after the fixed header, the extra field's length
         // and its seven bytes. Name and comment each end in a zero byte, and the header CRC
         // follows, so c + 1 is its first byte.
         const auto z = std::find(b.begin() + 10 + 2 + 7, b.end(), 0);       // end of the name
         const auto c = std::find(z + 1, b.end(), 0);                         // end of the comment
         *(c + 1) ^= 1;
       }),
       4000, "header CRC"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(gzipUnpack(c.member, c.limit, &error)) << c.name;
    EXPECT_FALSE(error.empty()) << c.name;
    EXPECT_THAT(error, HasSubstr(c.reason)) << c.name;
  }
}

}  // namespace
