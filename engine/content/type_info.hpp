#pragma once
// Class descriptions: the fields (in declaration order) and the methods callable by name of every component
// and record class, built once from each class's `describe` and kept in the type registry. One description
// serves loading, copying, saving back, records and the debug dump.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/content/json.hpp"

namespace eng {

class Object;
class Component;
class ReadContext;
class WriteContext;
class CopyContext;
class TypeInfo;

// ---- calls by name ---------------------------------------------------------------------------------------

// The argument kinds a method bound by name can take. Overloads of one name are told apart by them.
enum class ArgKind { None, Int, Float, String, Bool, Object };
const char* argKindName(ArgKind kind);

// One argument of a call by name (a button's, an animation event's, a message's).
struct CallArg {
  ArgKind kind = ArgKind::None;
  int i = 0;
  float f = 0;
  bool b = false;
  std::string s;
  Object* o = nullptr;

  CallArg() = default;
  CallArg(int v) : kind(ArgKind::Int), i(v) {}
  CallArg(float v) : kind(ArgKind::Float), f(v) {}
  CallArg(bool v) : kind(ArgKind::Bool), b(v) {}
  CallArg(std::string v) : kind(ArgKind::String), s(std::move(v)) {}
  CallArg(std::string_view v) : kind(ArgKind::String), s(v) {}
  CallArg(const char* v) : kind(ArgKind::String), s(v ? v : "") {}
  CallArg(Object* v) : kind(ArgKind::Object), o(v) {}

  bool operator==(const CallArg& other) const;
};

// One callable entry of a class's method table. `self` points to an instance of the class that declared it.
struct MethodEntry {
  std::string name;
  ArgKind kind = ArgKind::None;
  std::function<void(void* self, const CallArg& arg)> call;
};

// A method found for one instance, ready to call (or to hand to the scheduler).
struct BoundMethod {
  const MethodEntry* entry = nullptr;
  void* self = nullptr;
  explicit operator bool() const { return entry != nullptr; }
  void operator()(const CallArg& arg = {}) const { entry->call(self, arg); }
};

// ---- fields ----------------------------------------------------------------------------------------------

// Type-erased access to one described field. `owner` points to an instance of the class that declared it.
class FieldAccess {
 public:
  explicit FieldAccess(std::string name) : name_(std::move(name)) {}
  virtual ~FieldAccess() = default;
  FieldAccess(const FieldAccess&) = delete;
  FieldAccess& operator=(const FieldAccess&) = delete;

  const std::string& name() const { return name_; }
  // Applies a JSON value. A value it cannot take is reported through ctx, leaves the field unchanged and
  // gives false.
  virtual bool read(void* owner, const Json& value, ReadContext& ctx) const = 0;
  virtual Json write(const void* owner, WriteContext& ctx) const = 0;
  // Copies src's value into dst; references into the copied tree are remapped through ctx.
  virtual void copy(void* dst, const void* src, const CopyContext& ctx) const = 0;
  // A plain string field gives its storage, so a run of them can be filled from a strings file.
  virtual std::string* stringStorage(void* /*owner*/) const { return nullptr; }

 private:
  std::string name_;
};

// ---- enums -----------------------------------------------------------------------------------------------

// The name table of one enum: content may give a value by name or by number.
struct EnumTable {
  std::string name;
  std::vector<std::pair<std::string, long long>> entries;
  const std::string* nameOf(long long value) const;
  std::optional<long long> valueOf(std::string_view text) const;
};

template <class E>
inline const EnumTable* enumTableSlot = nullptr;

// Registers the names of enum E (kept for the run). Call from a folder's register function.
template <class E>
const EnumTable& registerEnum(std::string_view name, std::initializer_list<std::pair<const char*, E>> entries) {
  static EnumTable table;
  table.name = std::string(name);
  table.entries.clear();
  for (const auto& [n, v] : entries) table.entries.emplace_back(n, static_cast<long long>(v));
  enumTableSlot<E> = &table;
  return table;
}

template <class E>
const EnumTable* enumTable() {
  return enumTableSlot<E>;
}

// ---- the description of one class ------------------------------------------------------------------------

class TypeInfo {
 public:
  explicit TypeInfo(std::type_index type) : type_(type) {}
  TypeInfo(const TypeInfo&) = delete;
  TypeInfo& operator=(const TypeInfo&) = delete;

  // The registered name; empty for a class that was only described as somebody's base.
  const std::string& name() const { return name_; }
  // The name for messages: the registered one, else the C++ one.
  std::string displayName() const;
  std::type_index type() const { return type_; }
  const TypeInfo* base() const;
  bool isA(const TypeInfo& other) const;
  bool isComponent() const { return isComponent_; }
  // A component the window alone reads (what a flag looks like): it is no part of the game's state, so a
  // run's state hash leaves it out, and a battle that gains one ends in the same hash.
  bool isPresentationOnly() const { return presentationOnly_; }
  TypeInfo& presentationOnly() {
    presentationOnly_ = true;
    return *this;
  }
  bool canCreate() const { return static_cast<bool>(create_); }

  // Own fields in declaration order (the base's are not included).
  const std::vector<std::unique_ptr<FieldAccess>>& ownFields() const { return fields_; }
  // Every field, base classes first, each with the pointer its access expects.
  void forEachField(void* obj, const std::function<void(const FieldAccess&, void*)>& fn) const;
  void forEachField(const void* obj, const std::function<void(const FieldAccess&, const void*)>& fn) const;
  // The field of that name (searched from this class toward its bases) and the pointer it expects.
  const FieldAccess* findField(std::string_view name, void* obj, void** owner) const;
  const FieldAccess* findField(std::string_view name) const;
  // Field names in the order forEachField gives them.
  std::vector<std::string> fieldNames() const;

  // The method of that name taking that argument kind, searched through the base chain. With no exact match
  // an int argument may reach a (float) method.
  BoundMethod findMethod(void* obj, std::string_view name, ArgKind kind) const;
  bool hasMethod(std::string_view name) const;
  const std::vector<MethodEntry>& ownMethods() const { return methods_; }

  // Converts a pointer to this class into a pointer to its base class.
  void* toBase(void* p) const { return upcast_ ? upcast_(p) : p; }
  const void* toBase(const void* p) const { return upcast_ ? upcast_(const_cast<void*>(p)) : p; }

  // Instances owned by the caller (records and prototypes): a default-constructed one, and its deleter.
  void* create() const { return create_ ? create_() : nullptr; }
  void destroy(void* p) const {
    if (p && destroy_) destroy_(p);
  }
  // One default-constructed instance kept for the run, to tell which fields differ from the defaults.
  const void* prototype() const;
  // Runs the load hooks of the class and its bases (bases first) on a freshly read instance.
  void runLoadHooks(void* obj) const;

  // A run of consecutive string fields that "_from": "file#id" fills from a strings file.
  struct StringRun {
    std::string first;
    int count = 0;
  };
  const std::optional<StringRun>& stringRun() const;
  // Storage of the run's fields on obj, in order; empty when the class has none or it does not fit.
  std::vector<std::string*> stringRunStorage(void* obj) const;

  // Converts a component of this class (given as its Component base) to a pointer to this class.
  void* fromComponent(Component* c) const { return fromComponent_ ? fromComponent_(c) : nullptr; }
  Component* toComponent(void* p) const { return toComponent_ ? toComponent_(p) : nullptr; }
  // Adds a component of this class to obj the way content loading does (no creation callbacks yet).
  Component* addTo(Object& obj) const { return addTo_ ? addTo_(obj) : nullptr; }

 private:
  template <class T>
  friend class Binder;
  friend class TypeRegistry;
  template <class T>
  friend TypeInfo& describeType();

  std::type_index type_;
  std::string name_;
  std::string cppName_;
  bool isComponent_ = false;
  bool presentationOnly_ = false;
  std::function<const TypeInfo*()> baseResolver_;
  mutable const TypeInfo* base_ = nullptr;
  mutable bool baseResolved_ = false;
  void* (*upcast_)(void*) = nullptr;
  std::vector<std::unique_ptr<FieldAccess>> fields_;
  std::vector<MethodEntry> methods_;
  std::vector<std::function<void(void*)>> loadHooks_;
  std::optional<StringRun> stringRun_;
  std::function<void*()> create_;
  std::function<void(void*)> destroy_;
  mutable void* prototype_ = nullptr;  // owned by a store that is destroyed before the handle table
  void* (*fromComponent_)(Component*) = nullptr;
  Component* (*toComponent_)(void*) = nullptr;
  Component* (*addTo_)(Object&) = nullptr;
};

// Every described class, by C++ type and by registered name.
class TypeRegistry {
 public:
  static TypeRegistry& instance();

  // Gives the description its content name. A second registration under the same name is a no-op; a
  // different name for a registered class, or a name already used by another class, is refused with an error.
  bool add(TypeInfo& info, std::string_view name);
  const TypeInfo* find(std::string_view name) const;
  const TypeInfo* find(std::type_index type) const;
  // Registered classes in registration order.
  const std::vector<const TypeInfo*>& all() const { return ordered_; }

  // Storage for descriptions (registered or not); they live for the run.
  TypeInfo& make(std::type_index type);

 private:
  std::vector<std::unique_ptr<TypeInfo>> storage_;
  std::unordered_map<std::string, const TypeInfo*> byName_;
  std::unordered_map<std::type_index, const TypeInfo*> byType_;
  std::vector<const TypeInfo*> ordered_;
};

inline TypeRegistry& types() { return TypeRegistry::instance(); }

// The description of C++ type T once it was described (see describeType in binder.hpp), else null.
template <class T>
inline TypeInfo* typeSlot = nullptr;

namespace detail {
// The C++ name of a type_info name, for messages.
std::string demangle(const char* name);
}  // namespace detail

// The description of a registered component's dynamic class (through typeid), or null.
const TypeInfo* typeOfComponent(const Component& c);

}  // namespace eng
