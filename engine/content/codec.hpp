#pragma once
// Field codecs: how one C++ field type reads from, writes to and copies as content JSON. Each codec is a
// `Codec<M>` with
//   static bool read(const Json&, M&, ReadContext&);   // false (problem reported, value unchanged) on failure
//   static Json write(const M&, WriteContext&);
//   static void copy(M& dst, const M& src, const CopyContext&);
// Value types, enums, vectors and nested records live here; references and assets in ref_codec.hpp.
#include <concepts>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/content/context.hpp"
#include "engine/content/json.hpp"
#include "engine/content/type_info.hpp"
#include "engine/math/math.hpp"

namespace eng {

template <class T>
class Binder;

template <class M>
struct Codec;

template <class M>
concept HasCodec = requires(const Json& j, M& m, const M& cm, ReadContext& r, WriteContext& w,
                            const CopyContext& c) {
  { Codec<M>::read(j, m, r) } -> std::same_as<bool>;
  { Codec<M>::write(cm, w) } -> std::same_as<Json>;
  Codec<M>::copy(m, cm, c);
};

// A class with `static void describe(Binder<T>&)`.
template <class T>
concept Described = requires(Binder<T>& b) { T::describe(b); };

namespace codec {
// Reports "expected <what>, got <kind of j>" at the context's location; returns false.
bool wrongKind(ReadContext& ctx, const char* expected, const Json& j);
bool readNumber(const Json& j, double& out);
// Euler angles remembered for the rotation stored at `key`: saving writes the authored triple back while the
// rotation is unchanged, so a load-save round trip is stable.
void rememberEuler(const void* key, const Quat& q, const Vec3& authored);
Json writeEuler(const void* key, const Quat& q);
// Carries the remembered triple over to a copied rotation.
void copyEuler(const void* dstKey, const void* srcKey, const Quat& q);
// Angles rounded to 1e-4 degrees, in [0, 360).
Vec3 roundedEuler(const Quat& q);
bool readVec(const Json& j, float* out, int n, ReadContext& ctx, const char* expected);
Json writeVec(const float* v, int n);
}  // namespace codec

template <class M>
struct PlainCopy {
  static void copy(M& dst, const M& src, const CopyContext&) { dst = src; }
};

template <>
struct Codec<bool> : PlainCopy<bool> {
  static bool read(const Json& j, bool& out, ReadContext& ctx);
  static Json write(const bool& v, WriteContext&) { return Json(v); }
};

template <>
struct Codec<int> : PlainCopy<int> {
  // Any JSON number is taken; a fraction is cut toward zero and the value clamped to the int range.
  static bool read(const Json& j, int& out, ReadContext& ctx);
  static Json write(const int& v, WriteContext&) { return Json(v); }
};

template <>
struct Codec<float> : PlainCopy<float> {
  static bool read(const Json& j, float& out, ReadContext& ctx);
  static Json write(const float& v, WriteContext&) { return json::number(v); }
};

template <>
struct Codec<std::string> : PlainCopy<std::string> {
  static bool read(const Json& j, std::string& out, ReadContext& ctx);
  static Json write(const std::string& v, WriteContext&) { return Json(v); }
};

template <>
struct Codec<Vec2> : PlainCopy<Vec2> {
  static bool read(const Json& j, Vec2& out, ReadContext& ctx) {
    return codec::readVec(j, &out.x, 2, ctx, "an array of 2 numbers");
  }
  static Json write(const Vec2& v, WriteContext&) { return codec::writeVec(&v.x, 2); }
};

template <>
struct Codec<Vec3> : PlainCopy<Vec3> {
  static bool read(const Json& j, Vec3& out, ReadContext& ctx) {
    return codec::readVec(j, &out.x, 3, ctx, "an array of 3 numbers");
  }
  static Json write(const Vec3& v, WriteContext&) { return codec::writeVec(&v.x, 3); }
};

template <>
struct Codec<Vec4> : PlainCopy<Vec4> {
  static bool read(const Json& j, Vec4& out, ReadContext& ctx) {
    return codec::readVec(j, &out.x, 4, ctx, "an array of 4 numbers");
  }
  static Json write(const Vec4& v, WriteContext&) { return codec::writeVec(&v.x, 4); }
};

// [r, g, b] or [r, g, b, a].
template <>
struct Codec<Color> : PlainCopy<Color> {
  static bool read(const Json& j, Color& out, ReadContext& ctx);
  static Json write(const Color& v, WriteContext&);
};

// Rotations are written as Euler angles in degrees [x, y, z] (see math::euler).
template <>
struct Codec<Quat> {
  static bool read(const Json& j, Quat& out, ReadContext& ctx);
  static Json write(const Quat& v, WriteContext&) { return codec::writeEuler(&v, v); }
  static void copy(Quat& dst, const Quat& src, const CopyContext&) {
    dst = src;
    codec::copyEuler(&dst, &src, src);
  }
};

// Keyed curves: an array of keys, each [time, value] (flat tangents) or [time, value, inTangent,
// outTangent]; keys are taken in time order whatever order they are written in. [] is a curve without keys.
// A key that cannot be read fails the whole curve, which then keeps its value.
template <>
struct Codec<math::Curve> : PlainCopy<math::Curve> {
  static bool read(const Json& j, math::Curve& out, ReadContext& ctx);
  static Json write(const math::Curve& v, WriteContext&);
};

// Enums by name (from the enum's registered table) or by number.
template <class E>
  requires std::is_enum_v<E>
struct Codec<E> : PlainCopy<E> {
  static bool read(const Json& j, E& out, ReadContext& ctx) {
    const EnumTable* table = enumTable<E>();
    if (j.is_string()) {
      const std::string& s = j.get_ref<const std::string&>();
      if (!table) {
        ctx.problem("enum value \"" + s + "\" given by name, but this enum has no name table");
        return false;
      }
      auto v = table->valueOf(s);
      if (!v) {
        ctx.problem("unknown " + table->name + " name \"" + s + "\"");
        return false;
      }
      out = static_cast<E>(*v);
      return true;
    }
    if (j.is_number_integer() || j.is_number_unsigned()) {
      long long v = j.is_number_unsigned() ? static_cast<long long>(j.get<unsigned long long>())
                                           : j.get<long long>();
      if (table && !table->nameOf(v)) {
        ctx.problem("unknown " + table->name + " value " + std::to_string(v));
        return false;
      }
      out = static_cast<E>(v);
      return true;
    }
    return codec::wrongKind(ctx, "an enum name or number", j);
  }
  static Json write(const E& v, WriteContext&) {
    const EnumTable* table = enumTable<E>();
    const long long n = static_cast<long long>(v);
    if (table)
      if (const std::string* name = table->nameOf(n)) return Json(*name);
    return Json(n);
  }
};

// Lists of anything with a codec. An element that cannot be read keeps its default, so indices hold.
template <HasCodec M>
struct Codec<std::vector<M>> {
  static bool read(const Json& j, std::vector<M>& out, ReadContext& ctx) {
    if (!j.is_array()) return codec::wrongKind(ctx, "an array", j);
    std::vector<M> result;
    result.reserve(j.size());
    bool ok = true;
    for (std::size_t i = 0; i < j.size(); ++i) {
      ReadContext::Scope at(ctx, "[" + std::to_string(i) + "]");
      if constexpr (std::is_same_v<M, bool>) {  // std::vector<bool> hands out proxies, not bool&
        bool v = false;
        if (!Codec<bool>::read(j[i], v, ctx)) ok = false;
        result.push_back(v);
      } else {
        // In place, so a codec that remembers the address of what it read (rotations) keeps it.
        result.emplace_back();
        if (!Codec<M>::read(j[i], result.back(), ctx)) ok = false;
      }
    }
    out = std::move(result);
    return ok;
  }
  static Json write(const std::vector<M>& v, WriteContext& ctx) {
    Json arr = Json::array();
    for (const M& m : v) arr.push_back(Codec<M>::write(m, ctx));
    return arr;
  }
  static void copy(std::vector<M>& dst, const std::vector<M>& src, const CopyContext& ctx) {
    if constexpr (std::is_same_v<M, bool>) {
      dst = src;
    } else {
      std::vector<M> result(src.size());
      for (std::size_t i = 0; i < src.size(); ++i) Codec<M>::copy(result[i], src[i], ctx);
      dst = std::move(result);
    }
  }
};

// ---- nested records --------------------------------------------------------------------------------------

template <class T>
TypeInfo& describeType();

// Field loops over a description (shared by nested records, components and the record API).
// Reads the keys of an object that name fields; other keys are problems when ctx.reportUnknownKeys.
bool readFields(const TypeInfo& type, void* obj, const Json& map, ReadContext& ctx);
// Every field, in declaration order (bases first).
Json writeFields(const TypeInfo& type, const void* obj, WriteContext& ctx);
// Only fields whose written form differs from the same field of `baseline` (an instance of the same class).
Json writeChangedFields(const TypeInfo& type, const void* obj, const void* baseline, WriteContext& ctx,
                        WriteContext& baselineCtx);
void copyFields(const TypeInfo& type, void* dst, const void* src, const CopyContext& ctx);
// A debug dump of every field of obj (bases first), compact JSON.
std::string dumpFields(const TypeInfo& type, const void* obj);

template <class R>
  requires Described<R> && std::is_default_constructible_v<R> && (!std::is_abstract_v<R>)
struct Codec<R> {
  static bool read(const Json& j, R& out, ReadContext& ctx) {
    if (!j.is_object()) return codec::wrongKind(ctx, "an object", j);
    return readFields(describeType<R>(), &out, j, ctx);
  }
  static Json write(const R& v, WriteContext& ctx) { return writeFields(describeType<R>(), &v, ctx); }
  static void copy(R& dst, const R& src, const CopyContext& ctx) { copyFields(describeType<R>(), &dst, &src, ctx); }
};

}  // namespace eng
