#pragma once
// The Binder: how a component or record class describes itself, once, in
//   static void describe(Binder<T>& b) {
//     b.base<Component>()
//      .field("_Health", &T::_Health).field("_Rank", &T::_Rank)      // declaration order
//      .method("LateStart", &T::LateStart)
//      .method<int>("MenuActive", &T::MenuActive);                 // picks one overload
//   }
// and registration, done explicitly by each folder's register function:
//   eng::registerType<SoldierWW1>("SoldierWW1");
//   eng::registerEnum<Faction>("Faction", {{"Ally", Faction::Ally}, {"Enemy", Faction::Enemy}});
// Field types with a codec: bool, int, float, std::string, Vec2/3/4, Color ([r,g,b] or [r,g,b,a]), Quat
// (Euler degrees [x,y,z]), LayerMask (a number, a layer name or a list of names), registered enums (name or
// number), Ref<Object>, Ref<T> (a component class or an interface), Asset<T> (a shared record),
// BindingList (calls bound in content), std::vector of any of these, and nested records (any class with
// its own describe). A record class is registered the same way and needs a default constructor.
#include <functional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <typeinfo>

#include "engine/content/codec.hpp"
#include "engine/content/ref_codec.hpp"
#include "engine/content/type_info.hpp"

namespace eng {

namespace detail {

// The argument kinds a method bound by name may take, and how a CallArg turns into each.
template <class A>
struct MethodArg;
template <>
struct MethodArg<int> {
  static constexpr ArgKind kind = ArgKind::Int;
  static int get(const CallArg& a) { return a.i; }
};
template <>
struct MethodArg<float> {
  static constexpr ArgKind kind = ArgKind::Float;
  static float get(const CallArg& a) { return a.kind == ArgKind::Int ? static_cast<float>(a.i) : a.f; }
};
template <>
struct MethodArg<bool> {
  static constexpr ArgKind kind = ArgKind::Bool;
  static bool get(const CallArg& a) { return a.b; }
};
template <>
struct MethodArg<std::string> {
  static constexpr ArgKind kind = ArgKind::String;
  static const std::string& get(const CallArg& a) { return a.s; }
};
template <>
struct MethodArg<std::string_view> {
  static constexpr ArgKind kind = ArgKind::String;
  static std::string_view get(const CallArg& a) { return a.s; }
};
template <>
struct MethodArg<Object*> {
  static constexpr ArgKind kind = ArgKind::Object;
  static Object* get(const CallArg& a) { return a.o; }
};

template <class A>
using MethodArgOf = MethodArg<std::remove_cvref_t<A>>;

template <class A>
concept BindableArg = requires { MethodArgOf<A>::kind; };

// A field reached through a member pointer.
template <class T, class M>
class MemberField final : public FieldAccess {
 public:
  MemberField(std::string name, M T::*member) : FieldAccess(std::move(name)), member_(member) {}
  bool read(void* owner, const Json& value, ReadContext& ctx) const override {
    return Codec<M>::read(value, static_cast<T*>(owner)->*member_, ctx);
  }
  Json write(const void* owner, WriteContext& ctx) const override {
    return Codec<M>::write(static_cast<const T*>(owner)->*member_, ctx);
  }
  void copy(void* dst, const void* src, const CopyContext& ctx) const override {
    Codec<M>::copy(static_cast<T*>(dst)->*member_, static_cast<const T*>(src)->*member_, ctx);
  }
  std::string* stringStorage(void* owner) const override {
    if constexpr (std::is_same_v<M, std::string>)
      return &(static_cast<T*>(owner)->*member_);
    else
      return nullptr;
  }

 private:
  M T::*member_;
};

// A field reached through a getter and a setter (state a class keeps behind its own rules).
template <class T, class M>
class PropertyField final : public FieldAccess {
 public:
  PropertyField(std::string name, std::function<M(const T&)> get, std::function<void(T&, M)> set)
      : FieldAccess(std::move(name)), get_(std::move(get)), set_(std::move(set)) {}
  bool read(void* owner, const Json& value, ReadContext& ctx) const override {
    T& t = *static_cast<T*>(owner);
    M v = get_(t);
    if (!Codec<M>::read(value, v, ctx)) return false;
    set_(t, std::move(v));
    return true;
  }
  Json write(const void* owner, WriteContext& ctx) const override {
    return Codec<M>::write(get_(*static_cast<const T*>(owner)), ctx);
  }
  void copy(void* dst, const void* src, const CopyContext& ctx) const override {
    M v{};
    Codec<M>::copy(v, get_(*static_cast<const T*>(src)), ctx);
    set_(*static_cast<T*>(dst), std::move(v));
  }

 private:
  std::function<M(const T&)> get_;
  std::function<void(T&, M)> set_;
};

}  // namespace detail

template <class T>
class Binder {
 public:
  explicit Binder(TypeInfo& info) : info_(info) {}

  // Declares the base class whose fields and methods this class inherits. Call it first.
  template <class B>
    requires std::is_base_of_v<B, T>
  Binder& base() {
    info_.baseResolver_ = [] { return &describeType<B>(); };
    info_.base_ = nullptr;
    info_.baseResolved_ = false;
    info_.upcast_ = [](void* p) -> void* { return static_cast<B*>(static_cast<T*>(p)); };
    return *this;
  }

  // A content field, in declaration order. M must have a codec.
  template <class C, HasCodec M>
    requires std::is_base_of_v<C, T>
  Binder& field(std::string_view name, M C::*member) {
    M T::*m = member;
    info_.fields_.push_back(std::make_unique<detail::MemberField<T, M>>(std::string(name), m));
    return *this;
  }

  // A content field behind a getter and a setter.
  template <class M>
    requires HasCodec<std::remove_cvref_t<M>>
  Binder& property(std::string_view name, std::function<M(const T&)> get,
                   std::function<void(T&, std::remove_cvref_t<M>)> set) {
    using V = std::remove_cvref_t<M>;
    info_.fields_.push_back(std::make_unique<detail::PropertyField<T, V>>(
        std::string(name), [get](const T& t) -> V { return get(t); }, std::move(set)));
    return *this;
  }

  // A method callable by name: no argument, or one int, float, bool, string or Object* argument. Any return
  // value is dropped. Overloads of one name are bound one by one: method<int>("MenuActive", &T::MenuActive).
  template <class... A, class C, class R>
    requires std::is_base_of_v<C, T> && (sizeof...(A) <= 1) && (detail::BindableArg<A> && ...)
  Binder& method(std::string_view name, R (C::*fn)(A...)) {
    return addMethod<A...>(name, [fn](T& t, auto&&... a) { (t.*fn)(std::forward<decltype(a)>(a)...); });
  }
  template <class... A, class C, class R>
    requires std::is_base_of_v<C, T> && (sizeof...(A) <= 1) && (detail::BindableArg<A> && ...)
  Binder& method(std::string_view name, R (C::*fn)(A...) const) {
    return addMethod<A...>(name, [fn](T& t, auto&&... a) { (t.*fn)(std::forward<decltype(a)>(a)...); });
  }

  // Runs after an instance was read from content (an asset on its first load, a record from JSON).
  template <class F>
    requires std::is_invocable_v<F, T&>
  Binder& onLoad(F fn) {
    info_.loadHooks_.push_back([fn](void* p) { std::invoke(fn, *static_cast<T*>(p)); });
    return *this;
  }

  // `count` consecutive string fields starting at `first` (already declared or declared later) that
  // "_from": "strings/<file>.strings.json#<id>" fills from a strings file.
  Binder& stringRun(std::string_view first, int count) {
    info_.stringRun_ = TypeInfo::StringRun{std::string(first), count};
    return *this;
  }

  // Lifetime and component hooks of T's description (called once, by describeType).
  static void setup(TypeInfo& info) {
    if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>) {
      info.create_ = []() -> void* { return new T(); };
      info.destroy_ = [](void* p) { delete static_cast<T*>(p); };
    }
    if constexpr (std::is_base_of_v<Component, T>) {
      info.isComponent_ = true;
      info.fromComponent_ = [](Component* c) -> void* { return static_cast<T*>(c); };
      info.toComponent_ = [](void* p) -> Component* { return static_cast<T*>(p); };
      if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>)
        info.addTo_ = [](Object& obj) -> Component* { return &detail::addComponentForContent<T>(obj); };
    }
  }

 private:
  template <class... A, class F>
  Binder& addMethod(std::string_view name, F call) {
    MethodEntry e;
    e.name = std::string(name);
    if constexpr (sizeof...(A) == 0) {
      e.kind = ArgKind::None;
      e.call = [call](void* self, const CallArg&) { call(*static_cast<T*>(self)); };
    } else {
      using Arg = detail::MethodArgOf<std::tuple_element_t<0, std::tuple<A...>>>;
      e.kind = Arg::kind;
      e.call = [call](void* self, const CallArg& a) { call(*static_cast<T*>(self), Arg::get(a)); };
    }
    info_.methods_.push_back(std::move(e));
    return *this;
  }

  TypeInfo& info_;
};

// The description of T, built from T::describe on first use (T may have none: then it has no fields).
template <class T>
TypeInfo& describeType() {
  if (TypeInfo* slot = typeSlot<T>) return *slot;
  TypeInfo& info = types().make(typeid(T));
  typeSlot<T> = &info;
  info.cppName_ = detail::demangle(typeid(T).name());
  Binder<T>::setup(info);
  if constexpr (Described<T>) {
    Binder<T> b(info);
    T::describe(b);
  }
  return info;
}

// Describes T and registers it under its content name.
template <class T>
TypeInfo& registerType(std::string_view name) {
  TypeInfo& info = describeType<T>();
  types().add(info, name);
  return info;
}

// The registered description of T, or null when T was never registered.
template <class T>
const TypeInfo* findType() {
  const TypeInfo* t = typeSlot<T>;
  return t && !t->name().empty() ? t : nullptr;
}

}  // namespace eng
