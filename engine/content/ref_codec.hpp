#pragma once
// Codecs of references. In content:
//   {"ref": 12}                                   an object of the same file
//   {"ref": 12, "comp": "ModeManager"}            a component on it ("index": n for the n-th of that type)
//   {"ref": 12, "path": "Turret/Gun"}             a descendant of it, by child names ("comp" may follow)
//   {"asset": "templates/units/a.tpl.json"}       a template's root object
//   {"asset": "templates/units/a.tpl.json", "comp": "SoldierWW1"}   a component on a template's root
//                                                 ("path" reaches inside the template)
//   {"asset": "records/armies/ger.rec.json"}      a shared record (Asset<T>)
//   null                                          nothing
// A Ref<T> without "comp" takes the first component of the object that is a T.
#include <memory>
#include <string>
#include <type_traits>

#include "engine/content/asset.hpp"
#include "engine/content/codec.hpp"
#include "engine/runtime/layers.hpp"
#include "engine/runtime/object.hpp"
#include "engine/runtime/ref.hpp"

namespace eng {

namespace codec {
// Reads the object part of a reference: false (problem reported) when it does not resolve. A null JSON
// value gives a null object and true. compName and index receive the component selector, if any.
bool readObjectRef(const Json& j, ReadContext& ctx, Object*& out, std::string& compName, int& index);
// The index-th component of obj accepted by `accept` and, when compName is given, of that registered class
// (or derived from it); reports a problem and gives null when there is none.
Component* findComponent(Object& obj, const std::string& compName, int index, bool (*accept)(Component*),
                         const std::string& wantedName, ReadContext& ctx);
Json writeObjectRef(const Object* obj, const Component* comp, WriteContext& ctx);
bool readRecordRef(const Json& j, ReadContext& ctx, const TypeInfo& type, void*& out);
Json writeRecordRef(const void* record, WriteContext& ctx);
}  // namespace codec

template <>
struct Codec<Ref<Object>> {
  static bool read(const Json& j, Ref<Object>& out, ReadContext& ctx) {
    Object* obj = nullptr;
    std::string comp;
    int index = 0;
    if (!codec::readObjectRef(j, ctx, obj, comp, index)) return false;
    if (obj && !comp.empty() &&
        !codec::findComponent(*obj, comp, index, [](Component*) { return true; }, "component", ctx))
      return false;
    out = obj;
    return true;
  }
  static Json write(const Ref<Object>& v, WriteContext& ctx) { return codec::writeObjectRef(v.get(), nullptr, ctx); }
  static void copy(Ref<Object>& dst, const Ref<Object>& src, const CopyContext& ctx) {
    Object* o = src.get();
    dst = o ? ctx.map(o) : nullptr;
  }
};

// A reference to a component, or to an interface a component class implements.
template <class T>
  requires std::is_polymorphic_v<T> && (!std::is_same_v<T, Object>)
struct Codec<Ref<T>> {
  static bool read(const Json& j, Ref<T>& out, ReadContext& ctx) {
    Object* obj = nullptr;
    std::string comp;
    int index = 0;
    if (!codec::readObjectRef(j, ctx, obj, comp, index)) return false;
    if (!obj) {
      out = nullptr;
      return true;
    }
    Component* c = codec::findComponent(
        *obj, comp, index, [](Component* x) { return dynamic_cast<T*>(x) != nullptr; }, wanted(), ctx);
    if (!c) return false;
    out = dynamic_cast<T*>(c);
    return true;
  }
  static Json write(const Ref<T>& v, WriteContext& ctx) {
    Component* c = dynamic_cast<Component*>(v.get());
    return codec::writeObjectRef(c ? &c->object() : nullptr, c, ctx);
  }
  static void copy(Ref<T>& dst, const Ref<T>& src, const CopyContext& ctx) {
    Component* c = dynamic_cast<Component*>(src.get());
    dst = c ? dynamic_cast<T*>(ctx.map(c)) : nullptr;
  }

 private:
  static std::string wanted() { return describeType<T>().displayName(); }
};

template <class T>
struct Codec<Asset<T>> {
  static bool read(const Json& j, Asset<T>& out, ReadContext& ctx) {
    void* p = nullptr;
    if (!codec::readRecordRef(j, ctx, describeType<T>(), p)) return false;
    out = Asset<T>(static_cast<T*>(p));
    return true;
  }
  static Json write(const Asset<T>& v, WriteContext& ctx) { return codec::writeRecordRef(v.get(), ctx); }
  static void copy(Asset<T>& dst, const Asset<T>& src, const CopyContext&) { dst = src; }
};

// Layer masks: a number (the bits), a layer name, or a list of layer names.
template <>
struct Codec<LayerMask> : PlainCopy<LayerMask> {
  static bool read(const Json& j, LayerMask& out, ReadContext& ctx);
  static Json write(const LayerMask& v, WriteContext& ctx);
};

namespace detail {
// Adds a component the way content loading does: in a creation batch its callbacks wait for the commit.
template <class T>
T& addComponentForContent(Object& obj) {
  auto c = std::make_unique<T>();
  T& ref = *c;
  obj.addComponent(std::move(c), callbackMaskOf<T>());
  return ref;
}
}  // namespace detail

}  // namespace eng
