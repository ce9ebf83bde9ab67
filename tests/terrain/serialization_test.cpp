/*
 * Checks the terrain save format in both directions: a record becomes a binary object stream, the
 * stream is packed with gzip into a blob, and a blob is unpacked and parsed back into a record.
 * Expected and damaged streams are put together record by record with the `Stream` builder, so the
 * serializer is compared with bytes it did not produce itself. Entries refer to their grids by
 * object id, so the ids handed to an entry have to match those given to the grids, except where a
 * mismatch is the point. Input that is refused must yield no value, a reason in the error string
 * and the same reason in the log.
 */
#include "terrain/serialization.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <libdeflate.h>

#include <cmath>
#include <limits>

#include "engine/base/log.hpp"
#include "engine/io/gzip.hpp"
#include "tests/terrain/blob_builder.hpp"
#include "tests/terrain/terrain_samples.hpp"

using game::Vellacraft::Serialization;
using game::Vellacraft::TerrainFileData;
using game::Vellacraft::TerrainSaveData;
using namespace game::testing_terrain;
using eng::io::Bytes;
using ::testing::HasSubstr;
using namespace std::literals;

namespace {

// Where two byte strings first differ, for a readable failure on megabytes.
std::string firstDifference(const Bytes& a, const Bytes& b) {
  // Only the common length is scanned, so a difference inside it is reported before any difference
  // in length. Two strings where one is a prefix of the other give the "lengths" message.
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    if (a[i] != b[i]) return "differ at byte " + std::to_string(i);
  }
  return a.size() == b.size() ? "equal" : "lengths " + std::to_string(a.size()) + " and " + std::to_string(b.size());
}

// Dereferences the result unchecked, so this is for records the serializer accepts. Records it
// must refuse go through `SerializeCompressed`, whose result the callers test.
Bytes stream(const TerrainFileData& value) { return *Serialization::serializeStream(value); }
Bytes gz(const Bytes& stream) { return *eng::io::gzipPack(stream); }

TerrainFileData record(std::initializer_list<TerrainSaveData> entries) { return TerrainFileData{entries}; }

// The one-terrain stream of the record table for `t`, with its grid ids.
Stream tableStream(const TerrainSaveData& t) {
  // Id 0 stands for "no grid": the entry then holds a one-byte null record (0x0A) where a
  // five-byte reference (0x09 and the id) would be.
  const std::int32_t detailId = t.detailMap ? 8 : 0;
  Stream s;
  // The ids link the records: the list is object 3, its storage array object 4, and the storage's
  // first slot refers to entry 5. One reference and a run of three nulls fill the four slots. The
  // entry in turn names grids 6, 7 and, when present, 8, which must follow under those same ids.
  s.header().library().fileData().list(3, 4, 1, 1).storage(4, 4).ref(5).nulls256(3).entry(5, t, 6, 7, detailId);
  s.splat(6, *t.splatMap).height(7, *t.heightMap);
  if (t.detailMap) s.detail(8, *t.detailMap);
  s.end();
  return s;
}

TEST(TerrainBlob, DefaultTerrainLaysOutAsTheRecordTable) {
  const TerrainSaveData t = sampleTerrain(513, 512, 4, 128);
  const Bytes out = stream(record({t}));
  const Bytes want = tableStream(t).bytes;
  EXPECT_EQ(firstDifference(out, want), "equal");

  // The header and library records, byte for byte.
  const Bytes head = {0x00, 1, 0, 0, 0, 0xff, 0xff, 0xff, 0xff, 1, 0, 0, 0, 0, 0, 0, 0, 0x0C, 2, 0, 0, 0, 70};
  // Stops here if the output is too short, since the comparison below walks the whole of `head` in
  // step with `out`.
  ASSERT_GT(out.size(), head.size());
  EXPECT_TRUE(std::equal(head.begin(), head.end(), out.begin()));
  // Everything before the splat record is the same for every default terrain: records 1 to 6.
  Stream prefix;
  prefix.header().library().fileData().list(3, 4, 1, 1).storage(4, 4).ref(5).nulls256(3).entry(5, t, 6, 7, 8);
  // The prefix ends with the entry record, so its length is the offset of the first byte of the
  // splat grid. The offsets below are counted from it.
  const std::size_t splatAt = prefix.bytes.size();
  EXPECT_TRUE(std::equal(prefix.bytes.begin(), prefix.bytes.end(), out.begin()));
  // The null run closes the storage array, right before the entry record.
  const std::size_t entryAt = splatAt - (prefix.bytes.size() - Stream().header().library().fileData()
                                                                 .list(3, 4, 1, 1).storage(4, 4).ref(5).nulls256(3)
                                                                 .bytes.size());
  EXPECT_EQ(out[entryAt - 2], 0x0D);
  EXPECT_EQ(out[entryAt - 1], 3);
  EXPECT_EQ(out[entryAt], 0x05);
  // Each BinaryArray head: type, id, Rectangular, rank and lengths, Primitive and its element type.
  auto expectGridHead = [&](std::size_t at, Bytes head) {
    EXPECT_TRUE(std::equal(head.begin(), head.end(), out.begin() + static_cast<long>(at))) << "grid at " << at;
  };
  // A grid head is a type byte, a four-byte id, an array-type byte, a four-byte rank, four bytes
  // for each length, and two type bytes. That makes 24 bytes for rank 3, followed by 512 * 512 * 4
  // floats of four bytes, so the heights begin 4194328 bytes after `splatAt`.
  const std::size_t heightAt = splatAt + 1 + 4 + 1 + 4 + 3 * 4 + 2 + 512 * 512 * 4 * 4;
  // Here the head has rank 2 and takes 20 bytes, then come 513 * 513 floats, or 1052676 bytes.
  const std::size_t detailAt = heightAt + 1 + 4 + 1 + 4 + 2 * 4 + 2 + 513 * 513 * 4;
  // Lengths are little-endian: 0, 2, 0, 0 is 512 and, in the next head, 1, 2, 0, 0 is 513. The
  // last byte is the element type, 11 for the float grids and 8 for the int32 detail grid.
  expectGridHead(splatAt, {0x07, 6, 0, 0, 0, 2, 3, 0, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 4, 0, 0, 0, 0, 11});
  expectGridHead(heightAt, {0x07, 7, 0, 0, 0, 2, 2, 0, 0, 0, 1, 2, 0, 0, 1, 2, 0, 0, 0, 11});
  expectGridHead(detailAt, {0x07, 8, 0, 0, 0, 2, 2, 0, 0, 0, 128, 0, 0, 0, 128, 0, 0, 0, 0, 8});
  // Fixed overhead plus four bytes a value, then MessageEnd.
  const std::size_t values = 263169 + 1048576 + 16384;
  EXPECT_EQ(out.size(), splatAt + 3 * 20 + 4 + 1 + values * 4) << "three grid heads, a rank more for splat";
  EXPECT_EQ(out.back(), 0x0B);

  // Without a detail grid the third reference is null and record 9 is gone.
  TerrainSaveData bare = t;
  bare.detailMap.reset();
  const Bytes outBare = stream(record({bare}));
  EXPECT_EQ(firstDifference(outBare, tableStream(bare).bytes), "equal");
  // The detail reference shrinks from five bytes to one, which moves the splat grid four bytes
  // forward.
  const std::size_t bareSplatAt = splatAt - 4;
  EXPECT_EQ(outBare[bareSplatAt - 1], 0x0A);
  // Counting back from the splat grid, the null is at -1, the height reference's id at -5 to -2,
  // and its record type at -6.
  EXPECT_EQ(outBare[bareSplatAt - 6], 0x09) << "the height reference before it";
  EXPECT_EQ(outBare[bareSplatAt], 0x07);
  // What goes is the 20-byte rank 2 head, 65536 bytes of values, and the four bytes saved on the
  // reference.
  EXPECT_EQ(outBare.size(), out.size() - 20 - 128 * 128 * 4 - 4) << "no detail record, null for its reference";
}

TEST(TerrainBlob, RoundTripsBitForBit) {
  TerrainSaveData t = sampleTerrain(33, 32, 4, 16);
  // Values a careless reader would change.
  t.heightMap->values[0] = -0.0f;
  t.heightMap->values[1] = std::bit_cast<float>(0x7fc12345u);  // a NaN with a payload
  // The smallest subnormal turns into zero under any arithmetic that flushes subnormals.
  t.heightMap->values[2] = std::numeric_limits<float>::denorm_min();
  t.splatMap->values[3] = std::numeric_limits<float>::infinity();
  t.detailMap->values[4] = std::numeric_limits<std::int32_t>::min();
  t.posX = std::bit_cast<float>(0xffc00001u);
  // Copied after the edits above, so the record without a detail grid carries the same awkward
  // heights, weights and position.
  TerrainSaveData bare = t;
  bare.detailMap.reset();
  for (const TerrainFileData& value : {record({t}), record({bare})}) {
    const auto blob = Serialization::SerializeCompressed(value);
    ASSERT_TRUE(blob);
    std::string error;
    const auto back = Serialization::DeserializeCompressed(*blob, &error);
    ASSERT_TRUE(back) << error;
    // Plain equality would not do: a NaN is unequal to itself, which would fail a correct round
    // trip, and -0.0 equals 0.0, which would hide a lost sign.
    EXPECT_TRUE(sameBits(*back, value));
    EXPECT_EQ(back->terrains[0].detailMap.has_value(), value.terrains[0].detailMap.has_value());
  }
}

TEST(TerrainBlob, ReadsAMemberWithEveryHeaderField) {
  // Packs the stream by hand instead of with `gzipPack`, to give the reader a gzip header in which
  // each optional field is present and has to be skipped. The fields must come in the order extra,
  // name, comment, header CRC.
  const Bytes raw = stream(record({sampleTerrain(9, 8, 2, 4)}));
  Bytes m = {0x1f, 0x8b, 8, 0x1e, 0x00, 0xf1, 0x53, 0x65, 2, 3};  // FHCRC FEXTRA FNAME FCOMMENT, MTIME, XFL, OS
  // The first two bytes are the field's length, 4, low byte first. The four bytes it covers are
  // one subfield: its two-letter id and a data length of 0.
  m.insert(m.end(), {4, 0, 'W', 'W', 0, 0});                     // extra field
  for (const char c : std::string_view("AutoSaveTERRAIN.txt")) m.push_back(std::uint8_t(c));
  m.push_back(0);
  for (const char c : std::string_view("hand-made")) m.push_back(std::uint8_t(c));
  m.push_back(0);
  // The header checksum is the low 16 bits of the CRC32 of all header bytes before it, so it is
  // taken after the comment's closing zero and before its own two bytes are appended.
  const std::uint32_t hcrc = libdeflate_crc32(0, m.data(), m.size());
  m.insert(m.end(), {std::uint8_t(hcrc), std::uint8_t(hcrc >> 8)});
  libdeflate_compressor* c = libdeflate_alloc_compressor(12);
  Bytes data(libdeflate_deflate_compress_bound(c, raw.size()));
  // The buffer starts at the worst-case size, so the compressor cannot run out of room, and is
  // then cut to the length really written. Leftover bytes would push the trailer away from the end
  // of the deflate data.
  data.resize(libdeflate_deflate_compress(c, raw.data(), raw.size(), data.data(), data.size()));
  libdeflate_free_compressor(c);
  m.insert(m.end(), data.begin(), data.end());
  const std::uint32_t crc = libdeflate_crc32(0, raw.data(), raw.size());
  const auto size = static_cast<std::uint32_t>(raw.size());
  // The trailer holds the CRC32 and then the length of the unpacked data, each as four bytes, low
  // byte first.
  for (const std::uint32_t v : {crc, size}) {
    for (int i = 0; i < 4; ++i) m.push_back(std::uint8_t(v >> (8 * i)));
  }
  std::string error;
  const auto back = Serialization::DeserializeCompressed(m, &error);
  ASSERT_TRUE(back) << error;
  EXPECT_EQ(*back, *Serialization::deserializeStream(raw));
}

TEST(TerrainBlob, ReadsStreamsOfAnyEntryCount) {
  for (const int n : {0, 2, 5}) {
    TerrainFileData value;
    // Gives each entry a different shape, so that entries read in the wrong order or with
    // another's grids do not compare equal. For n = 5 the heights are 5 to 9 samples a side, the
    // layers run 1, 2, 3, 1, 2, and entries 1 and 3 have a detail grid.
    for (int i = 0; i < n; ++i) value.terrains.push_back(sampleTerrain(5 + i, 4, 1 + i % 3, i % 2 ? 2 : 0, i + 1));
    // Puts a null height reference into a later entry. Index 1 exists because the non-zero counts
    // start at 2.
    if (n) value.terrains[1].heightMap.reset();
    const Bytes s = stream(value);
    // The list's storage: 0 for no entry, else 4, 8, ...; later entries reuse the first entry's layout.
    Stream head;
    // The list's size is the entry count while its storage may be longer: 2 entries sit in 4 slots
    // and 5 entries in 8.
    head.header().library().fileData().list(3, 4, n, n).storage(4, n == 0 ? 0 : n <= 4 ? 4 : 8);
    EXPECT_TRUE(std::equal(head.bytes.begin(), head.bytes.end(), s.begin())) << n;
    std::string error;
    const auto back = Serialization::DeserializeCompressed(gz(s), &error);
    ASSERT_TRUE(back) << n << ": " << error;
    EXPECT_EQ(*back, value) << n;
  }
}

// Two terrains, written in forms the standard writer may use but ours does not.
TEST(TerrainBlob, ReadsOtherFormsOfTheSameRecord) {
  const TerrainSaveData a = sampleTerrain(5, 4, 2, 3, 1);
  TerrainSaveData b = sampleTerrain(3, 2, 4, 0, 2);
  const TerrainFileData want = record({a, b});
  // Member indices from last to first. The values of an entry have to be written in the same order
  // as the names in its layout.
  const Order reversed = {7, 6, 5, 4, 3, 2, 1, 0};

  struct Case {
    const char* name;
    Stream stream;
  };
  std::vector<Case> cases;
  {  // Backward references only: grids first, the root last, ids with gaps; the header names the root.
    Stream s;
    // The root id is 90, an object that is written last, so the reader has to hold on to the id
    // until the whole stream is read.
    s.header(90).library(7);
    s.splat(10, *a.splatMap).height(11, *a.heightMap).detail(12, *a.detailMap).splat(20, *b.splatMap);
    s.height(21, *b.heightMap);
    // The class record is spelled out by hand because here the layout names library 7. It gives
    // the object id, the class name and the member count.
    s.u8(0x05).i32(30).str("Vellacraft.TerrainSaveData").i32(8);
    for (const auto& m : kEntryMembers) s.str(m);
    // One kind byte for each of the eight members, five primitives and then three system classes,
    // followed by the extra type details in the same order: a code for each primitive (11 float, 8
    // int32) and then, on the next line, a type name for each grid.
    s.u8(0).u8(0).u8(0).u8(0).u8(0).u8(3).u8(3).u8(3).u8(11).u8(11).u8(8).u8(8).u8(8);
    s.str("System.Single[,,]").str("System.Single[,]").str("System.Int32[,]").i32(7);
    // The second entry has id 31 and takes its layout from object 30, so it carries values only.
    // Its last grid id is 0, as `b` has no detail grid.
    s.values(a, 10, 11, 12).entryWithId(31, 30, b, 20, 21, 0);
    s.storage(40, 2, 7).ref(30).ref(31).list(50, 40, 2, 2, false, 7).fileData(90, 50, 7).end();
    cases.push_back({"backward references, gaps and another library id", s});
  }
  {  // Members in another order, null runs of every kind, later entries as full records, bytes after the end.
    Stream s;
    // The storage has 8 slots for a list of size 2: two references, then 1 + 2 + 3 nulls from the
    // three kinds of null record. The slots must add up exactly, or the entry record after them
    // would be taken for a slot.
    s.header().library().fileData().list(3, 4, 2, 9, true).storage(4, 8).ref(5).ref(6);
    s.null().nulls256(2).nulls(3);
    s.entry(5, a, 7, 8, 9, reversed).entry(6, b, 10, 11, 0);
    s.splat(7, *a.splatMap).height(8, *a.heightMap).detail(9, *a.detailMap).splat(10, *b.splatMap);
    s.height(11, *b.heightMap).end().u8(0xde).u8(0xad);
    cases.push_back({"member order, null runs, full later entries, trailing bytes", s});
  }
  {  // A later entry reuses a layout in another member order.
    Stream s;
    s.header().library().fileData().list(3, 4, 2, 2).storage(4, 4).ref(5).ref(6).nulls256(2);
    // A record that reuses a layout carries no member names, so its values must follow the
    // reversed order of object 5. Read in the default order, they would land in the wrong members.
    s.entry(5, a, 7, 8, 9, reversed).entryWithId(6, 5, b, 10, 11, 0, reversed);
    s.splat(7, *a.splatMap).height(8, *a.heightMap).detail(9, *a.detailMap).splat(10, *b.splatMap);
    s.height(11, *b.heightMap).end();
    cases.push_back({"reused reversed layout", s});
  }
  for (const Case& c : cases) {
    std::string error;
    const auto back = Serialization::DeserializeCompressed(gz(c.stream.bytes), &error);
    ASSERT_TRUE(back) << c.name << ": " << error;
    EXPECT_EQ(*back, want) << c.name;
  }
}

TEST(TerrainBlob, RefusesDamageWithAReasonAndNoRecord) {
  const TerrainSaveData t = sampleTerrain(5, 4, 2, 3);
  const Bytes good = *Serialization::SerializeCompressed(record({t}));
  // The gzip trailer is the last eight bytes, so `n - 6` falls inside the CRC32 and `n - 4` is the
  // lowest byte of ISIZE.
  const std::size_t n = good.size();
  // Random weights hardly compress, so that 64 MiB is within what this much deflate data could hold.
  const Bytes noisy = *Serialization::SerializeCompressed(record({sampleTerrain(0, 128, 4, 0)}));
  // Needs a blob of at least 65028 bytes, as 65028 * 1032 is the first multiple over the cap of
  // 67108864. The forged size is then refused for passing the cap and not for being impossible for
  // so little data.
  ASSERT_GT(noisy.size() * 1032, Serialization::kMaxUnpackedBytes);
  // One terrain with grids 6, 7, 8, in the table's order up to the storage's elements.
  auto upToEntry = [&] {
    Stream s;
    s.header().library().fileData().list(3, 4, 1, 1).storage(4, 4).ref(5).nulls256(3);
    return s;
  };
  auto grids = [&](Stream s) {
    s.splat(6, *t.splatMap).height(7, *t.heightMap).detail(8, *t.detailMap);
    return s;
  };
  auto whole = [&] { return grids(upToEntry().entry(5, t, 6, 7, 8)).end(); };
  // Works on a copy, which leaves `good` and `noisy` intact. The fixed offsets used with it come
  // from the record table: byte 1 is the low byte of the root id, and byte 18, after the 17-byte
  // header and the library's type byte, is the low byte of the library id.
  auto edit = [](Bytes b, auto f) {
    f(b);
    return b;
  };
  // Rewrites the first occurrence of a name (same length), to damage one field of a record.
  auto rename = [](Stream s, std::string_view from, std::string_view to) {
    auto& b = s.bytes;
    const auto at = std::search(b.begin(), b.end(), from.begin(), from.end());
    EXPECT_NE(at, b.end()) << from;
    std::copy(to.begin(), to.end(), at);
    return s;
  };
  const Bytes intact = whole().bytes;
  Stream hugeName = upToEntry();
  // A name of 1025 characters, one over the limit. The stream stops right after it, so the refusal
  // has to come from the name itself.
  hugeName.u8(0x05).i32(5).str(std::string(1025, 'x'));

  struct Case {
    const char* name;
    Bytes blob;
    // A part of the expected message. It ties each case to its own check, so a blob refused for
    // some other reason still fails.
    const char* reason;
  };
  // Sizes are picked to sit on the edge of a rule. The ISIZE bytes 1, 0, 0, 4 are 0x04000001, one
  // over the cap. Three lengths of 8192 are each allowed, but with four-byte values they need 2 to
  // the power 41 bytes, whose low 32 bits are all zero, so a 32-bit product would pass for an
  // empty grid. For the offset array, a rank 2 head is 20 bytes long, so `size - 15` is index 5,
  // the array-type byte. For null terrains, the five-byte reference becomes a null record and four
  // MessageEnd bytes, which keeps the length.
  const Case cases[] = {
      {"truncated member", Bytes(good.begin(), good.begin() + static_cast<long>(n) - 20), "gzip"},
      {"CRC flipped", edit(good, [n](Bytes& b) { b[n - 6] ^= 0x10; }), "CRC32"},
      {"ISIZE wrong", edit(good, [n](Bytes& b) { b[n - 4] ^= 1; }), "ISIZE"},
      {"ISIZE over the cap", edit(noisy, [](Bytes& b) { b.resize(b.size() - 4); b.insert(b.end(), {1, 0, 0, 4}); }),
       "unpacks to 67108865 bytes, over the limit of 67108864"},
      {"no header", gz(Stream().library().end().bytes), "does not begin with a header"},
      {"another version", gz(Stream().header(1, 2, 0).bytes), "not 1.0"},
      {"wrong root", gz(edit(whole().bytes, [](Bytes& b) { b[1] = 3; })), "the root is a List"},
      {"root never defined", gz(edit(whole().bytes, [](Bytes& b) { b[1] = 99; })), "never defined"},
      {"unknown record", gz(upToEntry().u8(0x06).i32(20).str("x").bytes), "unexpected record type 6"},
      {"method call record", gz(upToEntry().u8(0x15).bytes), "unexpected record type 21"},
      {"array over the bytes left",
       gz(upToEntry().entry(5, t, 6, 7, 8).gridHead(7, {100, 100}, 11).f32(1).end().bytes), "needs 40000 bytes"},
      {"array product over 32 bits",
       gz(upToEntry().entry(5, t, 6, 7, 8).gridHead(6, {8192, 8192, 8192}, 11).end().bytes),
       "needs 2199023255552 bytes"},
      {"grid length over the limit", gz(upToEntry().gridHead(6, {8193, 1}, 11).bytes), "outside 0..8192"},
      {"negative grid length", gz(upToEntry().gridHead(6, {4, -1}, 11).bytes), "outside 0..8192"},
      {"rank 4", gz(upToEntry().gridHead(6, {1, 1, 1, 1}, 11).bytes), "rank 4"},
      {"offset array", gz(edit(upToEntry().gridHead(6, {1, 1}, 11).bytes, [](Bytes& b) { b[b.size() - 15] = 5; })),
       "array type 5"},
      {"grid of doubles", gz(upToEntry().gridHead(6, {1, 1}, 6).bytes), "not a terrain grid"},
      {"splat of rank 2",
       gz(upToEntry().entry(5, t, 6, 7, 8).height(6, *t.heightMap).height(7, *t.heightMap)
              .detail(8, *t.detailMap).end().bytes),
       "splatMap refers to a System.Single[,], not a System.Single[,,]"},
      {"heights of int32",
       gz(upToEntry().entry(5, t, 6, 7, 8).splat(6, *t.splatMap).detail(7, *t.detailMap)
              .detail(8, *t.detailMap).end().bytes),
       "heightMap refers to a System.Int32[,]"},
      {"string over the limit", gz(hugeName.bytes), "over the limit of 1024"},
      {"unknown class", gz(rename(whole(), "Vellacraft.TerrainSaveData\x08"sv, "Vellacraft.TerrainSaveDatb\x08"sv).bytes),
       "unexpected class 'Vellacraft.TerrainSaveDatb'"},
      {"unknown member", gz(rename(whole(), "\x04posZ"sv, "\x04posY"sv).bytes), "has no member 'posY'"},
      {"member twice", gz(rename(whole(), "\x04posZ"sv, "\x04posX"sv).bytes), "member 'posX' appears twice"},
      {"member count", gz(edit(whole().bytes, [](Bytes& b) {
         // The trailing 8 is the low byte of the member count. With it in the pattern, the match
         // is a place where the count directly follows the name.
         const std::string_view name = "Vellacraft.TerrainSaveData\x08"sv;
         // The class name is 26 characters long, so `at + 26` is that count byte, and 8 becomes 7
         // while the eight member names stay.
         const auto at = std::search(b.begin(), b.end(), name.begin(), name.end());
         *(at + 26) = 7;
       })),
       "has 7 members, not 8"},
      {"member binary type", gz(rename(whole(), "detailMap\x00\x00\x00\x00\x00\x03"sv, "detailMap\x00\x00\x00\x00\x00\x04"sv).bytes),
       "has binary type 4"},
      {"member primitive type", gz(rename(whole(), "\x03\x03\x03\x0b\x0b"sv, "\x03\x03\x03\x06\x0b"sv).bytes),
       "primitive type 6"},
      {"member type name", gz(rename(whole(), "System.Int32[,]"sv, "System.Int64[,]"sv).bytes), "has type 'System.Int64[,]'"},
      {"inline value in a member", gz(rename(whole(), "\x09\x03\x00\x00\x00"sv, "\x06\x03\x00\x00\x00"sv).bytes),
       "member 'terrains' holds a record of type 6"},
      {"null terrains", gz(rename(whole(), "\x09\x03\x00\x00\x00"sv, "\x0a\x0b\x0b\x0b\x0b"sv).bytes), "terrains is null"},
      {"storage over the limit", gz(Stream().header().library().fileData().list(3, 4, 1, 1).storage(4, 1025).bytes),
       "outside 0..1024"},
      {"size past the storage",
       gz(grids(Stream().header().library().fileData().list(3, 4, 5, 1).storage(4, 4).ref(5).nulls256(3)
                    .entry(5, t, 6, 7, 8)).end().bytes),
       "size 5 is outside 0..4"},
      {"size past sixteen",
       gz(Stream().header().library().fileData().list(3, 4, 17, 1).storage(4, 32).nulls256(32).end().bytes),
       "size 17 is outside 0..16"},
      {"negative size", gz(Stream().header().library().fileData().list(3, 4, -1, 1).storage(4, 0).end().bytes),
       "outside 0..0"},
      {"null entry", gz(Stream().header().library().fileData().list(3, 4, 1, 1).storage(4, 4).nulls256(4).end().bytes),
       "terrain 0 is null"},
      {"entry past the size",
       gz(grids(Stream().header().library().fileData().list(3, 4, 0, 1).storage(4, 4).ref(5).nulls256(3)
                    .entry(5, t, 6, 7, 8)).end().bytes),
       "slot 0 past the list's size"},
      {"empty null run",
       gz(Stream().header().library().fileData().list(3, 4, 1, 1).storage(4, 4).ref(5).nulls256(0).bytes),
       "a run of 0 nulls"},
      {"null run past the end",
       gz(Stream().header().library().fileData().list(3, 4, 1, 1).storage(4, 4).ref(5).nulls(4).bytes),
       "a run of 4 nulls with 3 storage slots left"},
      {"shared grid",
       gz(Stream().header().library().fileData().list(3, 4, 2, 2).storage(4, 4).ref(5).ref(6).nulls256(2)
              .entry(5, t, 7, 8, 0).entryWithId(6, 5, t, 9, 8, 0).splat(7, *t.splatMap)
              .height(8, *t.heightMap).splat(9, *t.splatMap).end().bytes),
       "object 8 is referenced more than once"},
      {"id defined twice", gz(grids(upToEntry().entry(5, t, 6, 7, 8)).height(7, *t.heightMap).end().bytes),
       "object id 7 is defined twice"},
      {"id never defined", gz(upToEntry().entry(5, t, 6, 7, 8).splat(6, *t.splatMap).height(7, *t.heightMap).end().bytes),
       "detailMap refers to id 8, which the stream never defines"},
      {"object outside the record", gz(grids(upToEntry().entry(5, t, 6, 7, 8)).height(9, *t.heightMap).end().bytes),
       "object 9 (System.Single[,]) is not part of the terrain record"},
      {"library never defined", gz(edit(whole().bytes, [](Bytes& b) { b[18] = 9; })), "library id 2 is never defined"},
      {"layout never defined", gz(upToEntry().entryWithId(5, 4, t, 6, 7, 8).bytes), "no class record before it"},
      {"truncated member value", gz(Bytes(intact.begin(), intact.begin() + 700)), "truncated"},
      {"no MessageEnd", gz(grids(upToEntry().entry(5, t, 6, 7, 8)).bytes), "without a MessageEnd"},
  };
  for (const Case& c : cases) {
    // A new capture for each case, so the line count below covers this refusal alone.
    eng::LogCapture log;
    std::string error;
    EXPECT_FALSE(Serialization::DeserializeCompressed(c.blob, &error)) << c.name;
    EXPECT_THAT(error, HasSubstr(c.reason)) << c.name;
    EXPECT_TRUE(log.contains(eng::LogLevel::Error, "Terrain blob refused: " + error)) << c.name;
    // One refusal logs one line: a failure passed up through several layers must not be reported
    // again on the way.
    EXPECT_EQ(log.lines().size(), 1u) << c.name;
  }
  // The intact blob of the same record reads, so each refusal above is the damage's doing.
  EXPECT_TRUE(Serialization::DeserializeCompressed(gz(intact)));
}

TEST(TerrainBlob, WritesOnlyWhatItCanReadBack) {
  TerrainSaveData ragged = sampleTerrain(5, 4, 2, 3);
  // The shape still says 5 * 5 = 25 samples while 24 values are left.
  ragged.heightMap->values.pop_back();
  TerrainSaveData wide = sampleTerrain(0, 0, 0, 0);
  // One row of 8193 values is consistent in itself and only one past the length limit, so the
  // limit is what refuses it.
  wide.heightMap = eng::Grid2<float>(1, 8193);
  TerrainFileData many;
  // Seventeen default entries, one over the maximum. The count is the reason expected, whatever
  // the entries hold.
  many.terrains.resize(17);
  // The three tuples must have one common type to form a list. The literals decay to `const
  // char*`, so their different lengths do not matter.
  for (const auto& [name, value, reason] :
       {std::tuple{"ragged grid", record({ragged}), "holds 24 values for its shape of 25"},
        std::tuple{"grid over the limit", record({wide}), "outside 0..8192"},
        std::tuple{"seventeen terrains", many, "at most 16 terrains"}}) {
    eng::LogCapture log;
    std::string error;
    EXPECT_FALSE(Serialization::SerializeCompressed(value, &error)) << name;
    EXPECT_THAT(error, HasSubstr(reason)) << name;
    EXPECT_TRUE(log.contains(eng::LogLevel::Error, "Terrain blob not written: " + error)) << name;
  }
}

}  // namespace
