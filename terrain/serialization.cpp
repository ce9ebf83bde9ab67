/*
 * Converts terrain records to and from a gzip-packed stream in the .NET binary serialization
 * format. Writing checks the record against the limits, hands out object ids in a fixed order,
 * emits the records and then packs them. Reading unpacks under a size limit, collects the objects
 * by id, and only then follows the references from the root, because a reference can come before
 * the object it names. Both directions share the member tables, whose order also fixes the indices
 * used when the terrains are put together. A failure gives an empty result, a log entry and, if
 * asked for, the reason.
 */
#include "terrain/serialization.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <map>
#include <set>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/base/log.hpp"
#include "engine/io/gzip.hpp"
#include "engine/io/nrbf.hpp"

namespace game::Vellacraft {

namespace {

namespace nrbf = eng::io::nrbf;
using nrbf::BinaryArrayType;
using nrbf::BinaryType;
using nrbf::PrimitiveType;
using nrbf::RecordType;

// Sizes are computed as four bytes per value, and memberValues reads a float through int32, so
// both types must have this width.
static_assert(sizeof(std::int32_t) == 4 && sizeof(float) == 4);

// The names the blob carries. The library is the assembly the records were first compiled into.
constexpr std::string_view kLibraryName = "Quenlith-Module, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";
constexpr std::string_view kFileDataClass = "Vellacraft.TerrainFileData";
constexpr std::string_view kSaveDataClass = "Vellacraft.TerrainSaveData";
constexpr std::string_view kSaveDataArray = "Vellacraft.TerrainSaveData[]";
constexpr std::string_view kListClass =
    "System.Collections.Generic.List`1[[Vellacraft.TerrainSaveData, Quenlith-Module, Version=0.0.0.0, "
    "Culture=neutral, PublicKeyToken=null]]";
constexpr std::string_view kSplatType = "System.Single[,,]";
constexpr std::string_view kHeightType = "System.Single[,]";
constexpr std::string_view kDetailType = "System.Int32[,]";

// Ids as the standard writer hands them out, by first sight.
constexpr std::int32_t kRootId = 1;
constexpr std::int32_t kLibraryId = 2;
constexpr std::int32_t kListId = 3;
constexpr std::int32_t kStorageId = 4;
// Entries take the ids from 5 up to 4 + n, and the grids continue from 5 + n.
constexpr std::int32_t kFirstEntryId = 5;

// What an object of the stream is.
enum class Kind { FileData, List, SaveData, Storage, Splat, Height, Detail };

// Used for error texts only.
const char* kindName(Kind k) {
  switch (k) {
    case Kind::FileData: return "TerrainFileData";
    case Kind::List: return "List of TerrainSaveData";
    case Kind::SaveData: return "TerrainSaveData";
    case Kind::Storage: return "TerrainSaveData[]";
    case Kind::Splat: return "System.Single[,,]";
    case Kind::Height: return "System.Single[,]";
    case Kind::Detail: return "System.Int32[,]";
  }
  return "?";
}

// One member of a class as the blob types it.
struct MemberSchema {
  // Must match the name in the stream exactly; classRecord finds the schema index by it.
  std::string_view name;
  BinaryType type;
  PrimitiveType primitive;    // Primitive members
  std::string_view typeName;  // SystemClass and Class members
};

// These tables drive both writeClassHead and classRecord, so an edit changes what is written and
// what is accepted at once, and blobs written before it would be refused.
constexpr std::array<MemberSchema, 1> kFileDataMembers{{{"terrains", BinaryType::SystemClass, {}, kListClass}}};
// The positions are the indices resolve uses: refs[0] for the storage and bits[1] for the size.
// The version is read but has no effect on the result.
constexpr std::array<MemberSchema, 3> kListMembers{{
    {"_items", BinaryType::Class, {}, kSaveDataArray},
    {"_size", BinaryType::Primitive, PrimitiveType::Int32, {}},
    {"_version", BinaryType::Primitive, PrimitiveType::Int32, {}},
}};
// Positions matter: writeStream emits the values in this order, and resolve picks them by number,
// 0 and 1 for the position, 2 to 4 for the map size, 5 to 7 for the grids.
constexpr std::array<MemberSchema, 8> kSaveDataMembers{{
    {"posX", BinaryType::Primitive, PrimitiveType::Single, {}},
    {"posZ", BinaryType::Primitive, PrimitiveType::Single, {}},
    {"mapSizeX", BinaryType::Primitive, PrimitiveType::Int32, {}},
    {"mapSizeY", BinaryType::Primitive, PrimitiveType::Int32, {}},
    {"mapSizeZ", BinaryType::Primitive, PrimitiveType::Int32, {}},
    {"splatMap", BinaryType::SystemClass, {}, kSplatType},
    {"heightMap", BinaryType::SystemClass, {}, kHeightType},
    {"detailMap", BinaryType::SystemClass, {}, kDetailType},
}};
// Sizes the per-member arrays of Object and classRecord. It holds because this table is the
// longest of the three; a longer one elsewhere would have to set it instead.
constexpr std::size_t kMaxMembers = kSaveDataMembers.size();

// Arrays have no named members, so their kinds get an empty span.
std::span<const MemberSchema> membersOf(Kind k) {
  switch (k) {
    case Kind::FileData: return kFileDataMembers;
    case Kind::List: return kListMembers;
    case Kind::SaveData: return kSaveDataMembers;
    default: return {};
  }
}

// Lengths must not be negative, as the cast would turn -1 into a huge number. gridFits checks the
// range first for this reason.
std::uint64_t product(std::initializer_list<std::int32_t> lengths) {
  std::uint64_t n = 1;
  for (const std::int32_t l : lengths) n *= static_cast<std::uint64_t>(l);
  return n;
}

// ---------------------------------------------------------------------------------------------------------
// Writing

template <class Grid>
bool gridFits(const Grid& g, std::initializer_list<std::int32_t> lengths, const char* what, std::string& error) {
  // Each length is checked before any is multiplied. A 3 by 4 grid must then hold exactly 12
  // values, and a grid with a zero length must hold none.
  for (const std::int32_t l : lengths) {
    if (l < 0 || l > Serialization::kMaxGridDimension) {
      error = std::string(what) + " has a length of " + std::to_string(l) + ", outside 0.." +
              std::to_string(Serialization::kMaxGridDimension);
      return false;
    }
  }
  if (g.values.size() != product(lengths)) {
    error = std::string(what) + " holds " + std::to_string(g.values.size()) + " values for its shape of " +
            std::to_string(product(lengths));
    return false;
  }
  return true;
}

// Refuses what the reader would refuse, so that every blob written reads back.
bool writable(const TerrainFileData& value, std::string& error) {
  // This bound also lets writeStream cast the number of terrains to a 32-bit integer without loss.
  if (value.terrains.size() > static_cast<std::size_t>(Serialization::kMaxEntries)) {
    error = "a terrain record holds at most " + std::to_string(Serialization::kMaxEntries) + " terrains, not " +
            std::to_string(value.terrains.size());
    return false;
  }
  // Summed over all terrains, since the limit applies to the whole stream and not to one grid.
  // Each value takes 4 bytes, and 65536 bytes of the limit are held back for the records around
  // the grids.
  std::uint64_t values = 0;
  for (std::size_t i = 0; i < value.terrains.size(); ++i) {
    const TerrainSaveData& t = value.terrains[i];
    const std::string at = "terrain " + std::to_string(i) + ": ";
    if (t.splatMap && !gridFits(*t.splatMap, {t.splatMap->rows, t.splatMap->columns, t.splatMap->layers},
                                (at + "splatMap").c_str(), error)) {
      return false;
    }
    if (t.heightMap &&
        !gridFits(*t.heightMap, {t.heightMap->rows, t.heightMap->columns}, (at + "heightMap").c_str(), error)) {
      return false;
    }
    if (t.detailMap &&
        !gridFits(*t.detailMap, {t.detailMap->rows, t.detailMap->columns}, (at + "detailMap").c_str(), error)) {
      return false;
    }
    values += (t.splatMap ? t.splatMap->values.size() : 0) + (t.heightMap ? t.heightMap->values.size() : 0) +
              (t.detailMap ? t.detailMap->values.size() : 0);
  }
  // The grids' bytes alone; the records around them add about a kilobyte.
  if (values * 4 > Serialization::kMaxUnpackedBytes - 65536) {
    error = "the terrain record's grids need " + std::to_string(values * 4) + " bytes, over the limit of " +
            std::to_string(Serialization::kMaxUnpackedBytes);
    return false;
  }
  return true;
}

// Id 0 stands for null, which works because the ids handed out start at 1. A null is the record
// byte alone, with no id after it.
void writeReference(nrbf::Writer& w, std::int32_t id) {
  if (id == 0) {
    w.record(RecordType::ObjectNull);
    return;
  }
  w.record(RecordType::MemberReference);
  w.int32(id);
}

// `count` null slots as the standard writer folds them.
void writeNullRun(nrbf::Writer& w, std::int32_t count) {
  // An empty run must write nothing, because storageSlots refuses a run of zero.
  if (count <= 0) return;
  if (count == 1) {
    w.record(RecordType::ObjectNull);
  } else if (count <= 255) {
    // One byte can count up to 255. With 5 terrains in 8 slots, the 3 spare slots become this
    // record and a byte of 3.
    w.record(RecordType::ObjectNullMultiple256);
    w.byte(static_cast<std::uint8_t>(count));
  } else {
    w.record(RecordType::ObjectNullMultiple);
    w.int32(count);
  }
}

// ClassInfo and MemberTypeInfo of a class record.
void writeClassHead(nrbf::Writer& w, std::int32_t id, std::string_view name, std::span<const MemberSchema> members) {
  // The format wants all names first, then all type bytes, then the extra type data, hence three
  // passes over the same members. classRecord reads them in the same three passes. The library id
  // of the class itself is not written here: the caller adds it for ClassWithMembersAndTypes, and
  // a system class has none.
  w.int32(id);
  w.string(name);
  w.int32(static_cast<std::int32_t>(members.size()));
  for (const MemberSchema& m : members) w.string(m.name);
  for (const MemberSchema& m : members) w.binaryType(m.type);
  for (const MemberSchema& m : members) {
    switch (m.type) {
      case BinaryType::Primitive: w.primitiveType(m.primitive); break;
      case BinaryType::SystemClass: w.string(m.typeName); break;
      case BinaryType::Class:
        w.string(m.typeName);
        w.int32(kLibraryId);
        break;
      default: break;
    }
  }
}

// The number of lengths becomes the rank, which the reader uses to tell a splat map from a height
// map. The caller must write the values directly afterwards, since they follow the element type
// without a record of their own.
void writeGridHead(nrbf::Writer& w, std::int32_t id, std::initializer_list<std::int32_t> lengths,
                   PrimitiveType element) {
  w.record(RecordType::BinaryArray);
  w.int32(id);
  w.byte(static_cast<std::uint8_t>(BinaryArrayType::Rectangular));
  w.int32(static_cast<std::int32_t>(lengths.size()));
  for (const std::int32_t l : lengths) w.int32(l);
  w.binaryType(BinaryType::Primitive);
  w.primitiveType(element);
}

// The list's storage length for n entries: a list grows from 4 slots by doubling.
std::int32_t storageFor(std::size_t n) {
  // 1 to 4 entries give 4 slots, 5 give 8 and 9 give 16. Zero needs its own case, because the
  // maximum would turn it into 4.
  return n == 0 ? 0 : static_cast<std::int32_t>(std::max<std::size_t>(4, std::bit_ceil(n)));
}

eng::io::Bytes writeStream(const TerrainFileData& value) {
  // Expects a value that writable has accepted; nothing is checked again from here on.
  const auto n = static_cast<std::int32_t>(value.terrains.size());
  const std::int32_t storage = storageFor(value.terrains.size());

  // Serves only to reserve buffer space. The constants added below are an allowance for the
  // records around the grids and do not affect the output.
  std::size_t gridBytes = 0;
  for (const TerrainSaveData& t : value.terrains) {
    gridBytes += 4 * ((t.splatMap ? t.splatMap->values.size() : 0) + (t.heightMap ? t.heightMap->values.size() : 0) +
                      (t.detailMap ? t.detailMap->values.size() : 0));
  }
  nrbf::Writer w;
  w.reserve(gridBytes + 1024 + 64 * value.terrains.size());

  // The root id tells the reader at which object to begin, so it must be the id given to the file
  // data record below.
  w.record(RecordType::SerializedStreamHeader);
  w.int32(kRootId);
  w.int32(-1);  // header id
  w.int32(1);   // major version
  w.int32(0);   // minor version

  w.record(RecordType::BinaryLibrary);
  w.int32(kLibraryId);
  w.string(kLibraryName);

  w.record(RecordType::ClassWithMembersAndTypes);
  writeClassHead(w, kRootId, kFileDataClass, kFileDataMembers);
  // After the library id come the member values in table order, here the single reference to the
  // list.
  w.int32(kLibraryId);
  writeReference(w, kListId);

  // A system class record carries no library id after its head, so the values follow at once:
  // storage, size, version.
  w.record(RecordType::SystemClassWithMembersAndTypes);
  writeClassHead(w, kListId, kListClass, kListMembers);
  writeReference(w, kStorageId);
  w.int32(n);  // _size
  w.int32(n);  // _version: one change per entry added

  w.record(RecordType::BinaryArray);
  w.int32(kStorageId);
  w.byte(static_cast<std::uint8_t>(BinaryArrayType::Single));
  w.int32(1);
  w.int32(storage);
  w.binaryType(BinaryType::Class);
  w.string(kSaveDataClass);
  w.int32(kLibraryId);
  // These references point ahead to entries that are written later. With 5 terrains the storage
  // has 8 slots: ids 5 to 9, then a run of 3 nulls.
  for (std::int32_t i = 0; i < n; ++i) writeReference(w, kFirstEntryId + i);
  writeNullRun(w, storage - n);

  // The grids' ids come after every entry's, in entry order.
  struct GridIds {
    // Zero means that the terrain lacks this grid, and writeReference turns it into a null.
    std::int32_t splat = 0, height = 0, detail = 0;
  };
  std::vector<GridIds> ids(value.terrains.size());
  // The ids must be known before the entries are written, since each entry names its grids. With
  // two terrains, next starts at 7: a first terrain with all three grids takes 7, 8 and 9, and a
  // second with only a height map takes 10.
  std::int32_t next = kFirstEntryId + n;
  for (std::size_t i = 0; i < value.terrains.size(); ++i) {
    const TerrainSaveData& t = value.terrains[i];
    if (t.splatMap) ids[i].splat = next++;
    if (t.heightMap) ids[i].height = next++;
    if (t.detailMap) ids[i].detail = next++;
  }

  for (std::int32_t i = 0; i < n; ++i) {
    const TerrainSaveData& t = value.terrains[static_cast<std::size_t>(i)];
    // The first entry spells out the class with its member names and types. The later ones only
    // name its id, so they depend on this record coming before them.
    if (i == 0) {
      w.record(RecordType::ClassWithMembersAndTypes);
      writeClassHead(w, kFirstEntryId, kSaveDataClass, kSaveDataMembers);
      w.int32(kLibraryId);
    } else {
      w.record(RecordType::ClassWithId);
      w.int32(kFirstEntryId + i);
      w.int32(kFirstEntryId);  // the first entry's layout
    }
    // The values carry no names or tags, so this order must match kSaveDataMembers exactly.
    w.float32(t.posX);
    w.float32(t.posZ);
    w.int32(t.mapSizeX);
    w.int32(t.mapSizeY);
    w.int32(t.mapSizeZ);
    writeReference(w, ids[static_cast<std::size_t>(i)].splat);
    writeReference(w, ids[static_cast<std::size_t>(i)].height);
    writeReference(w, ids[static_cast<std::size_t>(i)].detail);
  }

  // Goes through the terrains and grids in the same order as the numbering above, so the grid
  // records appear with rising ids.
  for (std::size_t i = 0; i < value.terrains.size(); ++i) {
    const TerrainSaveData& t = value.terrains[i];
    if (t.splatMap) {
      writeGridHead(w, ids[i].splat, {t.splatMap->rows, t.splatMap->columns, t.splatMap->layers},
                    PrimitiveType::Single);
      w.float32s(t.splatMap->values);
    }
    if (t.heightMap) {
      writeGridHead(w, ids[i].height, {t.heightMap->rows, t.heightMap->columns}, PrimitiveType::Single);
      w.float32s(t.heightMap->values);
    }
    if (t.detailMap) {
      writeGridHead(w, ids[i].detail, {t.detailMap->rows, t.detailMap->columns}, PrimitiveType::Int32);
      w.int32s(t.detailMap->values);
    }
  }

  // The reader needs this record: a stream that just stops is refused as incomplete.
  w.record(RecordType::MessageEnd);
  return w.take();
}

// ---------------------------------------------------------------------------------------------------------
// Reading

// One object of the stream, with its members by schema index.
struct Object {
  Kind kind = Kind::FileData;
  // Raised by take for each reference that is followed. The root stays at 0 because resolve looks
  // it up directly.
  int uses = 0;
  // A schema index is filled either here or in refs, depending on the type of the member; the
  // other array keeps its 0 there.
  std::array<std::uint32_t, kMaxMembers> bits{};  // primitive members, as their 4 bytes
  std::array<std::int32_t, kMaxMembers> refs{};   // reference members; 0 = null
  std::vector<std::int32_t> slots;                // storage elements; 0 = null
  eng::Grid3<float> splat;
  eng::Grid2<float> height;
  eng::Grid2<std::int32_t> detail;
};

// A class record's member order: stream position -> schema index.
struct Layout {
  Kind kind = Kind::FileData;
  // Lets a class record list its members in any order. A list record that begins with the size,
  // then the items, then the version gives {1, 0, 2}.
  std::vector<std::size_t> order;
};

// Reads in two phases: records() stores each object under its id with its references still as
// plain numbers, and resolve() then follows them from the root. Nothing is reset between calls, so
// each stream needs a reader of its own.
class StreamReader {
 public:
  explicit StreamReader(std::span<const std::uint8_t> stream) : in_(stream, Serialization::kMaxStringBytes) {}

  std::optional<TerrainFileData> read(std::string& error) {
    std::optional<TerrainFileData> out;
    if (header() && records()) out = resolve();
    // Faults in the bytes are kept by in_, faults in the object graph by invalid_. resolve reads
    // no more bytes, so a failed in_ means that the parsing stopped.
    if (!out) error = in_.failed() ? in_.error() : invalid_;
    return out;
  }

 private:
  bool fail(const std::string& why) { return in_.fail(why); }
  // A fault of the object graph rather than of a record's bytes.
  void invalid(const std::string& why) {
    // The first reason is kept, and later ones do not replace it.
    if (invalid_.empty()) invalid_ = why;
  }

  bool header() {
    std::uint8_t type = 0;
    if (!in_.byte(type)) return false;
    if (type != static_cast<std::uint8_t>(RecordType::SerializedStreamHeader)) {
      return fail("the stream does not begin with a header record");
    }
    // The header id is read only to get past its four bytes. The root id is kept for resolve, as
    // the object it names has not been read yet.
    std::int32_t headerId = 0, major = 0, minor = 0;
    if (!(in_.int32(rootId_) && in_.int32(headerId) && in_.int32(major) && in_.int32(minor))) return false;
    if (major != 1 || minor != 0) {
      return fail("stream version " + std::to_string(major) + "." + std::to_string(minor) + " is not 1.0");
    }
    return true;
  }

  bool records() {
    for (;;) {
      if (in_.remaining() == 0) return fail("the stream ends without a MessageEnd record");
      std::uint8_t type = 0;
      if (!in_.byte(type)) return false;
      // Stays false for an unexpected record type, so that case ends the loop like a failed read.
      bool ok = false;
      switch (static_cast<RecordType>(type)) {
        case RecordType::MessageEnd: return true;  // anything after it is not part of the stream
        case RecordType::BinaryLibrary: ok = library(); break;
        case RecordType::ClassWithMembersAndTypes:
        case RecordType::SystemClassWithMembersAndTypes: ok = classRecord(static_cast<RecordType>(type)); break;
        case RecordType::ClassWithId: ok = classWithId(); break;
        case RecordType::BinaryArray: ok = binaryArray(); break;
        default: in_.fail("unexpected record type " + std::to_string(type)); break;
      }
      if (!ok) return false;
    }
  }

  bool library() {
    std::int32_t id = 0;
    std::string name;  // says where the classes were compiled; nothing is loaded by it
    if (!(in_.int32(id) && in_.string(name))) return false;
    if (id <= 0) return fail("library id " + std::to_string(id) + " is not positive");
    // A repeated id is caught by the insert. The count is checked after it, so exactly
    // kMaxLibraries libraries are still accepted.
    if (!libraries_.insert(id).second) return fail("library id " + std::to_string(id) + " is defined twice");
    if (libraries_.size() > Serialization::kMaxLibraries) {
      return fail("more than " + std::to_string(Serialization::kMaxLibraries) + " libraries");
    }
    return true;
  }

  // Only notes the id. Whether it is defined is checked at the end of resolve, so a library record
  // may also come after its first use.
  bool useLibrary() {
    std::int32_t id = 0;
    if (!in_.int32(id)) return false;
    usedLibraries_.push_back(id);
    return true;
  }

  // Reads a full class description and then the first object of that class. The parts have no
  // markers between them, so each must be read in exactly this order: names, type bytes, extra
  // type data, library id, values.
  bool classRecord(RecordType type) {
    std::int32_t id = 0, count = 0;
    std::string name;
    if (!(in_.int32(id) && in_.string(name) && in_.int32(count))) return false;
    Layout layout;
    // Name and record type must fit together: the list is accepted only as a system class, the two
    // terrain classes only as library classes.
    if (type == RecordType::SystemClassWithMembersAndTypes && name == kListClass) {
      layout.kind = Kind::List;
    } else if (type == RecordType::ClassWithMembersAndTypes && name == kFileDataClass) {
      layout.kind = Kind::FileData;
    } else if (type == RecordType::ClassWithMembersAndTypes && name == kSaveDataClass) {
      layout.kind = Kind::SaveData;
    } else {
      return fail("unexpected class '" + nrbf::printable(name) + "' in a record of type " +
                  std::to_string(static_cast<int>(type)));
    }
    const std::span<const MemberSchema> schema = membersOf(layout.kind);
    if (count < 0 || static_cast<std::size_t>(count) != schema.size()) {
      return fail(std::string(kindName(layout.kind)) + " has " + std::to_string(count) + " members, not " +
                  std::to_string(schema.size()));
    }
    // The count equals the size of the schema, and unknown or repeated names are refused. The
    // order therefore contains every member exactly once, and none is left without a value.
    std::array<bool, kMaxMembers> seen{};
    for (std::int32_t i = 0; i < count; ++i) {
      std::string member;
      if (!in_.string(member)) return false;
      const auto it = std::find_if(schema.begin(), schema.end(), [&](const MemberSchema& m) { return m.name == member; });
      if (it == schema.end()) {
        return fail(std::string(kindName(layout.kind)) + " has no member '" + nrbf::printable(member) + "'");
      }
      const auto index = static_cast<std::size_t>(it - schema.begin());
      if (seen[index]) return fail("member '" + member + "' appears twice");
      seen[index] = true;
      layout.order.push_back(index);
    }
    // Type bytes follow the order of the names in the stream, not that of the schema, so they are
    // matched through layout.order.
    for (const std::size_t index : layout.order) {
      std::uint8_t t = 0;
      if (!in_.byte(t)) return false;
      if (t != static_cast<std::uint8_t>(schema[index].type)) {
        return fail("member '" + std::string(schema[index].name) + "' has binary type " + std::to_string(t) +
                    ", not " + std::to_string(static_cast<int>(schema[index].type)));
      }
    }
    for (const std::size_t index : layout.order) {
      const MemberSchema& m = schema[index];
      if (m.type == BinaryType::Primitive) {
        std::uint8_t p = 0;
        if (!in_.byte(p)) return false;
        if (p != static_cast<std::uint8_t>(m.primitive)) {
          return fail("member '" + std::string(m.name) + "' has primitive type " + std::to_string(p) + ", not " +
                      std::to_string(static_cast<int>(m.primitive)));
        }
      } else {
        std::string typeName;
        if (!in_.string(typeName)) return false;
        if (typeName != m.typeName) {
          return fail("member '" + std::string(m.name) + "' has type '" + nrbf::printable(typeName) + "', not '" +
                      std::string(m.typeName) + "'");
        }
        // A member of a library class has a library id after its type name. It must be read even
        // though only its existence is checked later, or the following bytes would be misread.
        if (m.type == BinaryType::Class && !useLibrary()) return false;
      }
    }
    if (type == RecordType::ClassWithMembersAndTypes && !useLibrary()) return false;

    Object object;
    object.kind = layout.kind;
    if (!memberValues(object, layout)) return false;
    // A repeated id fails here, before the layout is stored, so an existing layout is not
    // overwritten.
    if (!define(id, std::move(object))) return false;
    layouts_[id] = std::move(layout);
    return true;
  }

  // The second id names an earlier class record whose member order applies here too. Looking in
  // layouts_ and not in objects_ refuses the id of an array or of another ClassWithId object.
  bool classWithId() {
    std::int32_t id = 0, metadata = 0;
    if (!(in_.int32(id) && in_.int32(metadata))) return false;
    const auto it = layouts_.find(metadata);
    if (it == layouts_.end()) {
      return fail("ClassWithId " + std::to_string(id) + " uses the layout of id " + std::to_string(metadata) +
                  ", which no class record before it has");
    }
    Object object;
    object.kind = it->second.kind;
    return memberValues(object, it->second) && define(id, std::move(object));
  }

  // A reference, or 0 for null; any other record is refused.
  bool reference(std::int32_t& out, std::string_view what) {
    std::uint8_t type = 0;
    if (!in_.byte(type)) return false;
    if (type == static_cast<std::uint8_t>(RecordType::ObjectNull)) {
      out = 0;
      return true;
    }
    if (type != static_cast<std::uint8_t>(RecordType::MemberReference)) {
      return fail(std::string(what) + " holds a record of type " + std::to_string(type) +
                  ", not a reference or null");
    }
    // The id need not be defined yet; take checks that later. Zero and negative ids are refused
    // here because 0 already stands for null in the stored references.
    if (!in_.int32(out)) return false;
    if (out <= 0) return fail(std::string(what) + " refers to id " + std::to_string(out) + ", which is not positive");
    return true;
  }

  bool memberValues(Object& object, const Layout& layout) {
    const std::span<const MemberSchema> schema = membersOf(layout.kind);
    // Values arrive in stream order but are stored by schema index, so resolve does not depend on
    // how the record was arranged.
    for (const std::size_t index : layout.order) {
      const MemberSchema& m = schema[index];
      if (m.type == BinaryType::Primitive) {
        std::int32_t v = 0;
        if (!in_.int32(v)) return false;  // Int32 and Single are both four bytes, kept as they are
        object.bits[index] = static_cast<std::uint32_t>(v);
      } else if (!reference(object.refs[index], "member '" + std::string(m.name) + "'")) {
        return false;
      }
    }
    return true;
  }

  bool binaryArray() {
    std::int32_t id = 0, rank = 0;
    std::uint8_t arrayType = 0;
    if (!(in_.int32(id) && in_.byte(arrayType) && in_.int32(rank))) return false;
    // Other array types of the format, such as those with lower bounds, are refused, so the
    // element type can be expected right after the lengths.
    if (arrayType != static_cast<std::uint8_t>(BinaryArrayType::Single) &&
        arrayType != static_cast<std::uint8_t>(BinaryArrayType::Rectangular)) {
      return fail("array " + std::to_string(id) + " has array type " + std::to_string(arrayType) +
                  ", neither single nor rectangular");
    }
    // The rank must be checked before the lengths are read, because the array below has room for
    // three.
    if (rank < 1 || rank > 3) return fail("array " + std::to_string(id) + " has rank " + std::to_string(rank));
    std::array<std::int32_t, 3> lengths{};
    for (std::int32_t i = 0; i < rank; ++i) {
      if (!in_.int32(lengths[static_cast<std::size_t>(i)])) return false;
    }
    std::uint8_t elementType = 0;
    if (!in_.byte(elementType)) return false;
    const bool rectangular = arrayType == static_cast<std::uint8_t>(BinaryArrayType::Rectangular);

    Object object;
    if (elementType == static_cast<std::uint8_t>(BinaryType::Class)) {
      std::string className;
      if (!(in_.string(className) && useLibrary())) return false;
      if (rectangular || rank != 1 || className != kSaveDataClass) {
        return fail("array " + std::to_string(id) + " of class '" + nrbf::printable(className) +
                    "' is not a single-dimension TerrainSaveData array");
      }
      object.kind = Kind::Storage;
      if (!storageSlots(object, lengths[0])) return false;
    } else if (elementType == static_cast<std::uint8_t>(BinaryType::Primitive)) {
      std::uint8_t p = 0;
      if (!in_.byte(p)) return false;
      // A grid does not say which member it belongs to, so its kind follows from shape and type:
      // rank 3 of Single is a splat map, rank 2 of Single a height map, rank 2 of Int32 a detail
      // map.
      const bool single = p == static_cast<std::uint8_t>(PrimitiveType::Single);
      const bool int32 = p == static_cast<std::uint8_t>(PrimitiveType::Int32);
      if (rectangular && rank == 3 && single) {
        object.kind = Kind::Splat;
      } else if (rectangular && rank == 2 && single) {
        object.kind = Kind::Height;
      } else if (rectangular && rank == 2 && int32) {
        object.kind = Kind::Detail;
      } else {
        return fail("array " + std::to_string(id) + " of rank " + std::to_string(rank) + " and primitive type " +
                    std::to_string(p) + " is not a terrain grid");
      }
      if (!gridValues(object, id, rank, lengths)) return false;
    } else {
      return fail("array " + std::to_string(id) + " has element type " + std::to_string(elementType));
    }
    return define(id, std::move(object));
  }

  bool storageSlots(Object& object, std::int32_t length) {
    // Checked before the slots are allocated, so a bad length cannot ask for a huge or negative
    // size.
    if (length < 0 || length > Serialization::kMaxStorage) {
      return fail("the list's storage has length " + std::to_string(length) + ", outside 0.." +
                  std::to_string(Serialization::kMaxStorage));
    }
    object.slots.assign(static_cast<std::size_t>(length), 0);
    std::size_t filled = 0;
    // Counts slots and not records, as one null record can cover several. For 8 slots with 5
    // references and a run of 3, filled goes up one by one to 5 and then jumps to 8.
    while (filled < object.slots.size()) {
      std::uint8_t type = 0;
      if (!in_.byte(type)) return false;
      std::int64_t nulls = 0;
      switch (static_cast<RecordType>(type)) {
        case RecordType::MemberReference: {
          std::int32_t ref = 0;
          if (!in_.int32(ref)) return false;
          if (ref <= 0) return fail("storage slot refers to id " + std::to_string(ref));
          object.slots[filled++] = ref;
          continue;
        }
        case RecordType::ObjectNull: nulls = 1; break;
        case RecordType::ObjectNullMultiple256: {
          std::uint8_t c = 0;
          if (!in_.byte(c)) return false;
          nulls = c;
          break;
        }
        case RecordType::ObjectNullMultiple: {
          std::int32_t c = 0;
          if (!in_.int32(c)) return false;
          nulls = c;
          break;
        }
        default:
          return fail("storage slot holds a record of type " + std::to_string(type) +
                      ", not a reference or null");
      }
      // A run of zero would fill nothing, and one longer than the rest would go past the storage.
      // With 3 slots left, only 1 to 3 nulls are accepted.
      if (nulls < 1 || nulls > static_cast<std::int64_t>(object.slots.size() - filled)) {
        return fail("a run of " + std::to_string(nulls) + " nulls with " +
                    std::to_string(object.slots.size() - filled) + " storage slots left");
      }
      filled += static_cast<std::size_t>(nulls);  // the slots are null already
    }
    return true;
  }

  bool gridValues(Object& object, std::int32_t id, std::int32_t rank, const std::array<std::int32_t, 3>& lengths) {
    std::uint64_t count = 1;
    for (std::int32_t i = 0; i < rank; ++i) {
      const std::int32_t l = lengths[static_cast<std::size_t>(i)];
      if (l < 0 || l > Serialization::kMaxGridDimension) {
        return fail("array " + std::to_string(id) + " has a length of " + std::to_string(l) + ", outside 0.." +
                    std::to_string(Serialization::kMaxGridDimension));
      }
      count *= static_cast<std::uint64_t>(l);
    }
    // Compared with the bytes left before anything is resized, so a short stream cannot cause a
    // large allocation by its lengths alone. A 1000 by 1000 grid needs 4000000 bytes; a grid with
    // a zero length needs none.
    if (count * 4 > in_.remaining()) {
      return fail("array " + std::to_string(id) + " needs " + std::to_string(count * 4) + " bytes, " +
                  std::to_string(in_.remaining()) + " left");
    }
    const auto n = static_cast<std::size_t>(count);
    switch (object.kind) {
      case Kind::Splat:
        object.splat.rows = lengths[0];
        object.splat.columns = lengths[1];
        object.splat.layers = lengths[2];
        object.splat.values.resize(n);
        return in_.float32s(n, object.splat.values.data());
      case Kind::Height:
        object.height.rows = lengths[0];
        object.height.columns = lengths[1];
        object.height.values.resize(n);
        return in_.float32s(n, object.height.values.data());
      // Stands for the detail map, since binaryArray calls this with the three grid kinds only.
      default:
        object.detail.rows = lengths[0];
        object.detail.columns = lengths[1];
        object.detail.values.resize(n);
        return in_.int32s(n, object.detail.values.data());
    }
  }

  // Called once the bytes of the object have been read. Its references may still name ids that do
  // not exist, which is left to resolve.
  bool define(std::int32_t id, Object object) {
    if (id <= 0) return fail("object id " + std::to_string(id) + " is not positive");
    if (objects_.size() >= Serialization::kMaxObjects) {
      return fail("more than " + std::to_string(Serialization::kMaxObjects) + " objects");
    }
    // emplace leaves an object already stored under the id as it is, and its flag reports the
    // repetition.
    if (!objects_.emplace(id, std::move(object)).second) {
      return fail("object id " + std::to_string(id) + " is defined twice");
    }
    return true;
  }

  // The object a reference names, used once, of the kind the referring member holds.
  Object* take(std::int32_t id, Kind want, const std::string& what) {
    // For references that must be present. The grids may be null, so resolve tests them before it
    // calls this.
    if (id == 0) {
      invalid(what + " is null");
      return nullptr;
    }
    const auto it = objects_.find(id);
    if (it == objects_.end()) {
      invalid(what + " refers to id " + std::to_string(id) + ", which the stream never defines");
      return nullptr;
    }
    if (it->second.kind != want) {
      invalid(what + " refers to a " + kindName(it->second.kind) + ", not a " + kindName(want));
      return nullptr;
    }
    // Two terrains sharing one grid are refused: resolve moves the values out, so the second would
    // get an emptied grid.
    if (++it->second.uses > 1) {
      invalid("object " + std::to_string(id) + " is referenced more than once");
      return nullptr;
    }
    return &it->second;
  }

  // Runs after all records were read. It goes from the root to the list, its storage, the entries
  // and their grids, and afterwards looks for anything this walk did not reach.
  std::optional<TerrainFileData> resolve() {
    const auto root = objects_.find(rootId_);
    if (root == objects_.end()) {
      invalid("the root id " + std::to_string(rootId_) + " is never defined");
      return std::nullopt;
    }
    if (root->second.kind != Kind::FileData) {
      invalid(std::string("the root is a ") + kindName(root->second.kind) + ", not a TerrainFileData");
      return std::nullopt;
    }
    const Object* list = take(root->second.refs[0], Kind::List, "terrains");
    if (!list) return std::nullopt;
    const Object* storage = take(list->refs[0], Kind::Storage, "_items");
    if (!storage) return std::nullopt;
    // The size was stored as raw bits and becomes signed again here, so a negative one is caught
    // below.
    const auto size = static_cast<std::int32_t>(list->bits[1]);
    const auto capacity = static_cast<std::int32_t>(storage->slots.size());
    // Bounded by the storage as well as by the entry limit, since the storage may have more slots
    // than terrains are allowed. A size of 5 in 8 slots passes, and slots 5 to 7 must then be
    // null.
    if (size < 0 || size > std::min(capacity, Serialization::kMaxEntries)) {
      invalid("the list's size " + std::to_string(size) + " is outside 0.." +
           std::to_string(std::min(capacity, Serialization::kMaxEntries)));
      return std::nullopt;
    }
    for (std::int32_t i = size; i < capacity; ++i) {
      // A list keeps nothing past its size; an object there would be a terrain no reader sees.
      if (storage->slots[static_cast<std::size_t>(i)] != 0) {
        invalid("storage slot " + std::to_string(i) + " past the list's size is not null");
        return std::nullopt;
      }
    }

    TerrainFileData out;
    out.terrains.resize(static_cast<std::size_t>(size));
    for (std::int32_t i = 0; i < size; ++i) {
      const std::string entry = "terrain " + std::to_string(i);
      Object* e = take(storage->slots[static_cast<std::size_t>(i)], Kind::SaveData, entry);
      if (!e) return std::nullopt;
      TerrainSaveData& t = out.terrains[static_cast<std::size_t>(i)];
      // bit_cast restores the float from its four bytes, where a plain cast would convert the
      // integer value. The index numbers are positions in kSaveDataMembers.
      t.posX = std::bit_cast<float>(e->bits[0]);
      t.posZ = std::bit_cast<float>(e->bits[1]);
      t.mapSizeX = static_cast<std::int32_t>(e->bits[2]);
      t.mapSizeY = static_cast<std::int32_t>(e->bits[3]);
      t.mapSizeZ = static_cast<std::int32_t>(e->bits[4]);
      // A null reference leaves the grid of this terrain unset, which matches what the writer does
      // for an absent one.
      if (e->refs[5]) {
        Object* g = take(e->refs[5], Kind::Splat, entry + " splatMap");
        if (!g) return std::nullopt;
        t.splatMap = std::move(g->splat);
      }
      if (e->refs[6]) {
        Object* g = take(e->refs[6], Kind::Height, entry + " heightMap");
        if (!g) return std::nullopt;
        t.heightMap = std::move(g->height);
      }
      if (e->refs[7]) {
        Object* g = take(e->refs[7], Kind::Detail, entry + " detailMap");
        if (!g) return std::nullopt;
        t.detailMap = std::move(g->detail);
      }
    }
    // An object no reference led to is refused rather than dropped silently. The root is exempt
    // because its use count is not raised.
    for (const auto& [id, object] : objects_) {
      if (id != rootId_ && object.uses == 0) {
        invalid("object " + std::to_string(id) + " (" + kindName(object.kind) + ") is not part of the terrain record");
        return std::nullopt;
      }
    }
    for (const std::int32_t lib : usedLibraries_) {
      if (!libraries_.count(lib)) {
        invalid("library id " + std::to_string(lib) + " is never defined");
        return std::nullopt;
      }
    }
    return out;
  }

  nrbf::Reader in_;
  std::int32_t rootId_ = 0;
  // A map keeps its elements in place, so the pointers returned by take stay valid during the
  // walk.
  std::map<std::int32_t, Object> objects_;
  // Holds an entry for full class records only, under the id of the object that came with them.
  std::map<std::int32_t, Layout> layouts_;
  std::set<std::int32_t> libraries_;
  // May hold the same id several times, one for each place that named it.
  std::vector<std::int32_t> usedLibraries_;
  std::string invalid_;
};

// The log gets the prefix to tell writing from reading; the caller gets the bare reason. Passing
// null for error is allowed and skips that part.
void report(std::string* error, const std::string& why, const char* prefix) {
  eng::log::error(std::string(prefix) + why);
  if (error) *error = why;
}

}  // namespace

// On success error is left as it was, so callers must judge by the result and not by the text.
std::optional<eng::io::Bytes> Serialization::serializeStream(const TerrainFileData& value, std::string* error) {
  std::string why;
  if (!writable(value, why)) {
    report(error, why, "Terrain blob not written: ");
    return std::nullopt;
  }
  return writeStream(value);
}

std::optional<eng::io::Bytes> Serialization::SerializeCompressed(const TerrainFileData& value, std::string* error) {
  std::optional<eng::io::Bytes> stream = serializeStream(value, error);
  // The failure was already reported by serializeStream, so it is not logged again here.
  if (!stream) return std::nullopt;
  std::string why;
  std::optional<eng::io::Bytes> blob = eng::io::gzipPack(*stream, &why);
  if (!blob) report(error, why, "Terrain blob not written: ");
  return blob;
}

std::optional<TerrainFileData> Serialization::deserializeStream(std::span<const std::uint8_t> stream,
                                                                std::string* error) {
  std::string why;
  // A new reader for each call, which keeps ids of one stream from meeting those of another.
  std::optional<TerrainFileData> value = StreamReader(stream).read(why);
  if (!value) report(error, "terrain stream " + why, "Terrain blob refused: ");
  return value;
}

std::optional<TerrainFileData> Serialization::DeserializeCompressed(std::span<const std::uint8_t> blob,
                                                                    std::string* error) {
  std::string why;
  // The limit applies to the unpacked size, because a small blob can expand to a very large
  // stream.
  const std::optional<eng::io::Bytes> stream = eng::io::gzipUnpack(blob, kMaxUnpackedBytes, &why);
  if (!stream) {
    report(error, why, "Terrain blob refused: ");
    return std::nullopt;
  }
  // Reports its own failures, so the result is passed on unchanged.
  return deserializeStream(*stream, error);
}

}  // namespace game::Vellacraft
