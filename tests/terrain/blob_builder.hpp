/*
 * Builds a serialized terrain stream in memory: calls append to one byte vector and return the
 * stream, so a test chains them in the order the records should appear. A usual chain runs from
 * header and library through fileData, list and storage to the entries and their grids, and closes
 * with end. Objects point at one another by ids that the caller picks. Ids, counts and order go
 * unchecked here, so a broken or unusual stream is as easy to build as a good one.
 */
#pragma once
// Terrain streams written record by record from the blob's record table, by hand and independently of the
// codec's writer, so that tests can check the writer's bytes and feed the reader forms it never writes.
#include <array>
#include <bit>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/io/files.hpp"
#include "terrain/terrain_file_data.hpp"

namespace game::testing_terrain {

inline constexpr std::string_view kLib = "Quenlith-Module, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";
inline constexpr std::string_view kList =
    "System.Collections.Generic.List`1[[Vellacraft.TerrainSaveData, Quenlith-Module, Version=0.0.0.0, "
    "Culture=neutral, PublicKeyToken=null]]";

// The eight members of a terrain entry in declaration order; an order lists positions into this table.
inline constexpr std::array<std::string_view, 8> kEntryMembers = {"posX",     "posZ",     "mapSizeX", "mapSizeY",
                                                                  "mapSizeZ", "splatMap", "heightMap", "detailMap"};
using Order = std::array<int, 8>;
inline constexpr Order kDeclared = {0, 1, 2, 3, 4, 5, 6, 7};

class Stream {
 public:
  eng::io::Bytes bytes;

  Stream& u8(std::uint8_t v) {
    bytes.push_back(v);
    return *this;
  }
  Stream& i32(std::int32_t v) {
    const auto u = static_cast<std::uint32_t>(v);
    // Lowest byte first, whatever the host's byte order: 8192 goes out as 00 20 00 00. The
    // unsigned copy keeps the shifts plain for negative values, so -1 becomes four FF bytes.
    for (int i = 0; i < 4; ++i) u8(static_cast<std::uint8_t>(u >> (8 * i)));
    return *this;
  }
  // Carries the exact bits, so negative zero and NaN payloads survive; 1.0f goes out as 00 00 80
  // 3F.
  Stream& f32(float v) { return i32(std::bit_cast<std::int32_t>(v)); }
  Stream& str(std::string_view s) {
    std::size_t n = s.size();
    // The byte count goes first, seven bits at a time from the low end, with the top bit set while
    // more follow. The 135 bytes of kList give 87 01. The condition sits at the end of the loop so
    // that an empty string still writes its single zero.
    do {
      u8(static_cast<std::uint8_t>((n & 0x7f) | (n > 0x7f ? 0x80 : 0)));
      n >>= 7;
    } while (n);
    bytes.insert(bytes.end(), s.begin(), s.end());
    return *this;
  }

  Stream& header(std::int32_t root = 1, std::int32_t major = 1, std::int32_t minor = 0) {
    return u8(0x00).i32(root).i32(-1).i32(major).i32(minor);
  }
  Stream& library(std::int32_t id = 2) { return u8(0x0C).i32(id).str(kLib); }
  Stream& fileData(std::int32_t id = 1, std::int32_t listRef = 3, std::int32_t lib = 2) {
    u8(0x05).i32(id).str("Vellacraft.TerrainFileData").i32(1).str("terrains").u8(3).str(kList).i32(lib);
    return ref(listRef);
  }
  // The list, members in declaration order or reversed.
  Stream& list(std::int32_t id, std::int32_t itemsRef, std::int32_t size, std::int32_t version, bool reversed = false,
               std::int32_t lib = 2) {
    u8(0x04).i32(id).str(kList).i32(3);
    if (!reversed) {
      // Names, then type bytes, then the extra information for each type, then values: the four
      // groups share one member order. The library id here belongs to the element class of _items,
      // not to the list.
      str("_items").str("_size").str("_version").u8(4).u8(0).u8(0).str("Vellacraft.TerrainSaveData[]").i32(lib);
      u8(8).u8(8);
      return ref(itemsRef).i32(size).i32(version);
    }
    str("_version").str("_size").str("_items").u8(0).u8(0).u8(4).u8(8).u8(8).str("Vellacraft.TerrainSaveData[]");
    return i32(lib).i32(version).i32(size).ref(itemsRef);
  }
  // The storage array's head; its elements follow through ref, null and the null runs.
  Stream& storage(std::int32_t id, std::int32_t length, std::int32_t lib = 2) {
    return u8(0x07).i32(id).u8(0).i32(1).i32(length).u8(4).str("Vellacraft.TerrainSaveData").i32(lib);
  }
  Stream& ref(std::int32_t id) { return u8(0x09).i32(id); }
  Stream& null() { return u8(0x0A); }
  Stream& nulls256(std::uint8_t n) { return u8(0x0D).u8(n); }
  Stream& nulls(std::int32_t n) { return u8(0x0E).i32(n); }
  // Id 0 stands for null here, so an object that is to be referred to this way needs another id.
  Stream& refOrNull(std::int32_t id) { return id ? ref(id) : null(); }

  // A full entry record; grid references of 0 are written as null.
  Stream& entry(std::int32_t id, const Vellacraft::TerrainSaveData& e, std::int32_t splat, std::int32_t height,
                std::int32_t detail, const Order& order = kDeclared) {
    u8(0x05).i32(id).str("Vellacraft.TerrainSaveData").i32(8);
    for (const int m : order) str(kEntryMembers[m]);
    for (const int m : order) u8(m < 5 ? 0 : 3);
    static constexpr std::array<std::string_view, 3> kGridTypes = {"System.Single[,,]", "System.Single[,]",
                                                                   "System.Int32[,]"};
    for (const int m : order) {
      if (m < 2) {
        u8(11);
      } else if (m < 5) {
        u8(8);
      } else {
        str(kGridTypes[m - 5]);
      }
    }
    i32(2);
    return values(e, splat, height, detail, order);
  }
  // A later entry that reuses the layout of the record `layout`.
  Stream& entryWithId(std::int32_t id, std::int32_t layout, const Vellacraft::TerrainSaveData& e, std::int32_t splat,
                      std::int32_t height, std::int32_t detail, const Order& order = kDeclared) {
    // This record carries no names or types, so `order` has to be the one given to the record
    // `layout`; with another, the values land in the wrong members.
    u8(0x01).i32(id).i32(layout);
    return values(e, splat, height, detail, order);
  }
  Stream& values(const Vellacraft::TerrainSaveData& e, std::int32_t splat, std::int32_t height, std::int32_t detail,
                 const Order& order = kDeclared) {
    for (const int m : order) {
      switch (m) {
        case 0: f32(e.posX); break;
        case 1: f32(e.posZ); break;
        case 2: i32(e.mapSizeX); break;
        case 3: i32(e.mapSizeY); break;
        case 4: i32(e.mapSizeZ); break;
        case 5: refOrNull(splat); break;
        case 6: refOrNull(height); break;
        default: refOrNull(detail); break;
      }
    }
    return *this;
  }

  Stream& gridHead(std::int32_t id, std::initializer_list<std::int32_t> lengths, std::uint8_t primitive) {
    // The head promises the product of the lengths in elements, and the caller writes that many
    // right after it: lengths 3 and 4 call for 12 values with no record bytes between.
    u8(0x07).i32(id).u8(2).i32(static_cast<std::int32_t>(lengths.size()));
    for (const std::int32_t l : lengths) i32(l);
    return u8(0).u8(primitive);
  }
  Stream& splat(std::int32_t id, const eng::Grid3<float>& g) {
    gridHead(id, {g.rows, g.columns, g.layers}, 11);
    for (const float v : g.values) f32(v);
    return *this;
  }
  Stream& height(std::int32_t id, const eng::Grid2<float>& g) {
    gridHead(id, {g.rows, g.columns}, 11);
    for (const float v : g.values) f32(v);
    return *this;
  }
  Stream& detail(std::int32_t id, const eng::Grid2<std::int32_t>& g) {
    gridHead(id, {g.rows, g.columns}, 8);
    for (const std::int32_t v : g.values) i32(v);
    return *this;
  }
  Stream& end() { return u8(0x0B); }
};

}  // namespace game::testing_terrain
