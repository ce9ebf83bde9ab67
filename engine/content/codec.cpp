/*
 * Converts single values between JSON and C++, and walks a described type's fields to read, write,
 * compare or copy whole objects. The value readers report a mismatch through the context, return
 * false and assign their output only once the whole value has passed. The field loops go through
 * each field's accessor and carry on after a bad field. Rotations also share one unlocked,
 * process-wide table that remembers the angles they were read from, so that saving can give the
 * authored numbers back.
 */
#include "engine/content/codec.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>

namespace eng {

namespace codec {

// Returns false in every case, so a reader can report and fail in one return statement.
bool wrongKind(ReadContext& ctx, const char* expected, const Json& j) {
  ctx.problem(std::string("expected ") + expected + ", got " + json::kindName(j));
  return false;
}

bool readNumber(const Json& j, double& out) {
  if (!j.is_number()) return false;
  out = j.get<double>();
  return true;
}

namespace {
// A number past the float range would become an infinity, which saves as null and reads back as nothing.
bool fitsFloat(double d) { return std::isfinite(static_cast<float>(d)); }

bool outsideFloat(ReadContext& ctx) {
  ctx.problem("expected a number within the range of a float");
  return false;
}
}  // namespace

// Needs exactly n numbers, with n at most 4, the size of tmp. Filling tmp first keeps out
// unchanged when a later element is bad.
bool readVec(const Json& j, float* out, int n, ReadContext& ctx, const char* expected) {
  if (!j.is_array() || static_cast<int>(j.size()) != n) return wrongKind(ctx, expected, j);
  float tmp[4];
  for (int i = 0; i < n; ++i) {
    double d;
    if (!readNumber(j[static_cast<std::size_t>(i)], d)) return wrongKind(ctx, expected, j);
    // 1e39, for example, is a finite double but overflows a float, so it is reported and not
    // stored.
    if (!fitsFloat(d)) return outsideFloat(ctx);
    tmp[i] = static_cast<float>(d);
  }
  for (int i = 0; i < n; ++i) out[i] = tmp[i];
  return true;
}

Json writeVec(const float* v, int n) {
  Json arr = Json::array();
  for (int i = 0; i < n; ++i) arr.push_back(json::number(v[i]));
  return arr;
}

namespace {
// The angles as authored, with the quaternion they produced. The quaternion shows later whether
// the angles still apply.
struct Authored {
  Quat q;
  Vec3 euler;
};
// Keyed by the address of the rotation. An address can come to hold another value, so an entry
// counts only while its stored quaternion equals the current one.
std::unordered_map<const void*, Authored>& eulerMemory() {
  static std::unordered_map<const void*, Authored> memory;
  return memory;
}
// Compares by value, not by bit pattern: -0 equals 0, and a NaN component never matches.
bool sameBits(const Quat& a, const Quat& b) { return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w; }
}  // namespace

void rememberEuler(const void* key, const Quat& q, const Vec3& authored) { eulerMemory()[key] = {q, authored}; }

// Rounds to four decimals to drop conversion noise. 359.99997 rounds up to 360 and is therefore
// written as 0.
Vec3 roundedEuler(const Quat& q) {
  Vec3 e = math::eulerAngles(q);
  for (int i = 0; i < 3; ++i) {
    double r = std::round(static_cast<double>(e[i]) * 1e4) / 1e4;
    if (r >= 360.0 || r == 0.0) r = 0.0;  // also turns -0 into 0
    e[i] = static_cast<float>(r);
  }
  return e;
}

// Prefers the remembered angles: a rotation authored as [0, 450, 0] is written with 450 again, not
// with an equivalent angle worked out from the quaternion. Once the rotation has changed, the
// angles are computed from its current value.
Json writeEuler(const void* key, const Quat& q) {
  auto& memory = eulerMemory();
  auto it = memory.find(key);
  if (it != memory.end() && sameBits(it->second.q, q)) return writeVec(&it->second.euler.x, 3);
  Vec3 e = roundedEuler(q);
  return writeVec(&e.x, 3);
}

// Gives the copy the source's authored angles if they still match q. If not, the destination's
// entry is erased, so angles from its earlier value do not linger.
void copyEuler(const void* dstKey, const void* srcKey, const Quat& q) {
  auto& memory = eulerMemory();
  auto it = memory.find(srcKey);
  if (it != memory.end() && sameBits(it->second.q, q)) {
    // Copied out before the insertion below, which may rehash the table and invalidate the
    // iterator.
    const Authored a = it->second;
    memory[dstKey] = a;
  } else
    memory.erase(dstKey);
}

}  // namespace codec

bool Codec<bool>::read(const Json& j, bool& out, ReadContext& ctx) {
  if (!j.is_boolean()) return codec::wrongKind(ctx, "true or false", j);
  out = j.get<bool>();
  return true;
}

bool Codec<int>::read(const Json& j, int& out, ReadContext& ctx) {
  if (j.is_number_integer()) {
    long long v = j.get<long long>();
    // Values beyond int stop at its limits: -3000000000 is read as -2147483648.
    out = static_cast<int>(std::clamp<long long>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    return true;
  }
  if (j.is_number_unsigned()) {
    unsigned long long v = j.get<unsigned long long>();
    out = v > static_cast<unsigned long long>(std::numeric_limits<int>::max()) ? std::numeric_limits<int>::max()
                                                                                : static_cast<int>(v);
    return true;
  }
  if (j.is_number_float()) {
    // Drops the fraction toward zero, so 2.9 gives 2 and -2.9 gives -2. The clamp must come before
    // the cast, since converting an out-of-range double to int is undefined; 1e12 gives
    // 2147483647.
    double d = std::trunc(j.get<double>());
    out = static_cast<int>(std::clamp(d, static_cast<double>(std::numeric_limits<int>::min()),
                                      static_cast<double>(std::numeric_limits<int>::max())));
    return true;
  }
  return codec::wrongKind(ctx, "a number", j);
}

bool Codec<float>::read(const Json& j, float& out, ReadContext& ctx) {
  double d;
  if (!codec::readNumber(j, d)) return codec::wrongKind(ctx, "a number", j);
  if (!codec::fitsFloat(d)) return codec::outsideFloat(ctx);
  out = static_cast<float>(d);
  return true;
}

bool Codec<std::string>::read(const Json& j, std::string& out, ReadContext& ctx) {
  if (!j.is_string()) return codec::wrongKind(ctx, "a string", j);
  out = j.get<std::string>();
  return true;
}

bool Codec<Color>::read(const Json& j, Color& out, ReadContext& ctx) {
  // Alpha starts at 1, so a three-number color comes out opaque.
  float v[4] = {0, 0, 0, 1};
  const char* expected = "an array of 3 or 4 numbers";
  if (!j.is_array() || (j.size() != 3 && j.size() != 4)) return codec::wrongKind(ctx, expected, j);
  if (!codec::readVec(j, v, static_cast<int>(j.size()), ctx, expected)) return false;
  out = Color(v[0], v[1], v[2], v[3]);
  return true;
}

Json Codec<Color>::write(const Color& v, WriteContext&) {
  const float c[4] = {v.r, v.g, v.b, v.a};
  return codec::writeVec(c, 4);
}

// Unlike a list of calls, a curve is read whole or not at all: the first bad key ends the read and
// out keeps its old keys.
bool Codec<math::Curve>::read(const Json& j, math::Curve& out, ReadContext& ctx) {
  if (!j.is_array()) return codec::wrongKind(ctx, "an array of curve keys", j);
  std::vector<math::CurveKey> keys;
  keys.reserve(j.size());
  for (std::size_t i = 0; i < j.size(); ++i) {
    ReadContext::Scope at(ctx, "[" + std::to_string(i) + "]");
    const Json& k = j[i];
    const char* expected = "a key [time, value] or [time, value, inTangent, outTangent]";
    if (!k.is_array() || (k.size() != 2 && k.size() != 4)) return codec::wrongKind(ctx, expected, k);
    // A [time, value] key leaves both tangents at 0.
    float v[4] = {0, 0, 0, 0};
    if (!codec::readVec(k, v, static_cast<int>(k.size()), ctx, expected)) return false;
    keys.push_back({v[0], v[1], v[2], v[3]});
  }
  out = math::Curve(std::move(keys));
  return true;
}

Json Codec<math::Curve>::write(const math::Curve& v, WriteContext&) {
  Json arr = Json::array();
  for (const math::CurveKey& k : v.keys()) {
    // Writes the short form only when reading it gives the same key: tangents 0 and 0 make two
    // numbers, while 0 and 2 make four.
    const bool flat = k.inTangent == 0 && k.outTangent == 0;
    const float f[4] = {k.time, k.value, k.inTangent, k.outTangent};
    arr.push_back(codec::writeVec(f, flat ? 2 : 4));
  }
  return arr;
}

bool Codec<Quat>::read(const Json& j, Quat& out, ReadContext& ctx) {
  Vec3 e;
  if (!codec::readVec(j, &e.x, 3, ctx, "Euler angles [x, y, z]")) return false;
  out = math::euler(e);
  // Filed under the address of out, so writeEuler finds these angles only when it is given that
  // same address as its key.
  codec::rememberEuler(&out, out, e);
  return true;
}

// ---- field loops -----------------------------------------------------------------------------------------

bool readFields(const TypeInfo& type, void* obj, const Json& map, ReadContext& ctx) {
  if (!map.is_object()) return codec::wrongKind(ctx, "an object", map);
  bool ok = true;
  const bool hasStringRun = type.stringRun().has_value();
  for (const auto& [key, value] : map.items()) {
    void* owner = nullptr;
    // Also sets owner to the address the accessor must work on, which for an inherited field can
    // differ from obj.
    const FieldAccess* f = type.findField(key, obj, &owner);
    if (!f) {
      if (key == "_from" && hasStringRun) continue;  // filled by the loader, which knows the strings files
      // When the context does not ask for unknown keys, they are skipped silently and do not
      // affect the result.
      if (ctx.reportUnknownKeys) {
        ctx.problem("unknown field \"" + key + "\" of " + type.displayName());
        ok = false;
      }
      continue;
    }
    ReadContext::Scope at(ctx, ReadContext::Scope::Field{}, key);
    if (!f->read(owner, value, ctx)) ok = false;
  }
  return ok;
}

Json writeFields(const TypeInfo& type, const void* obj, WriteContext& ctx) {
  Json out = Json::object();
  type.forEachField(obj, [&](const FieldAccess& f, const void* owner) { out[f.name()] = f.write(owner, ctx); });
  return out;
}

// Keeps only the fields whose JSON differs from the baseline's: health 80 and rank 1 against 100
// and 1 gives just the health. Comparing JSON means field types need no equality operator. Both
// objects must be of the given type, because their fields are paired by position.
Json writeChangedFields(const TypeInfo& type, const void* obj, const void* baseline, WriteContext& ctx,
                        WriteContext& baselineCtx) {
  Json out = Json::object();
  std::vector<std::pair<const FieldAccess*, const void*>> mine, theirs;
  type.forEachField(obj, [&](const FieldAccess& f, const void* owner) { mine.emplace_back(&f, owner); });
  type.forEachField(baseline, [&](const FieldAccess& f, const void* owner) { theirs.emplace_back(&f, owner); });
  for (std::size_t i = 0; i < mine.size(); ++i) {
    Json a = mine[i].first->write(mine[i].second, ctx);
    Json b = theirs[i].first->write(theirs[i].second, baselineCtx);
    if (a != b) out[mine[i].first->name()] = std::move(a);
  }
  return out;
}

// Gathers the destination's fields first, then steps through the source's and pairs them by index.
// This relies on forEachField visiting the fields of one type in the same order both times.
void copyFields(const TypeInfo& type, void* dst, const void* src, const CopyContext& ctx) {
  std::vector<std::pair<const FieldAccess*, void*>> to;
  type.forEachField(dst, [&](const FieldAccess& f, void* owner) { to.emplace_back(&f, owner); });
  std::size_t i = 0;
  type.forEachField(src, [&](const FieldAccess& f, const void* owner) { f.copy(to[i++].second, owner, ctx); });
}

// Uses a fresh, default WriteContext, so the text does not depend on any save in progress.
std::string dumpFields(const TypeInfo& type, const void* obj) {
  WriteContext ctx;
  return json::dump(writeFields(type, obj, ctx));
}

}  // namespace eng
