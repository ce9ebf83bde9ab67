/*
 * Answers lookups on class descriptions and keeps the registry that finds them by name or C++
 * type. A description holds only its own class's fields, methods and hooks, so most queries walk
 * the chain of bases and convert the object pointer at each step. Full field walks go from base to
 * derived, while searches by name go from derived to base, so the nearest declaration wins. Bases
 * and prototypes are made on first use and then cached.
 */
#include "engine/content/type_info.hpp"

#include <cxxabi.h>

#include <cstdlib>

#include "engine/base/log.hpp"

namespace eng {

const char* argKindName(ArgKind kind) {
  switch (kind) {
    case ArgKind::None: return "()";
    case ArgKind::Int: return "(int)";
    case ArgKind::Float: return "(float)";
    case ArgKind::String: return "(string)";
    case ArgKind::Bool: return "(bool)";
    case ArgKind::Object: return "(object)";
  }
  return "(?)";
}

// Only the member that kind selects is compared; leftovers in the others are ignored. Floats must
// match exactly and objects by address.
bool CallArg::operator==(const CallArg& other) const {
  if (kind != other.kind) return false;
  switch (kind) {
    case ArgKind::None: return true;
    case ArgKind::Int: return i == other.i;
    case ArgKind::Float: return f == other.f;
    case ArgKind::String: return s == other.s;
    case ArgKind::Bool: return b == other.b;
    case ArgKind::Object: return o == other.o;
  }
  return false;
}

const std::string* EnumTable::nameOf(long long value) const {
  // When two names share a value, the one listed first is returned.
  for (const auto& [n, v] : entries)
    if (v == value) return &n;
  return nullptr;
}

std::optional<long long> EnumTable::valueOf(std::string_view text) const {
  for (const auto& [n, v] : entries)
    if (n == text) return v;
  return std::nullopt;
}

namespace detail {
std::string demangle(const char* name) {
  int status = 0;
  // With null buffers the function allocates its result with malloc, so it must be released with
  // free, after the text has been copied. On failure the raw name is used.
  char* out = abi::__cxa_demangle(name, nullptr, nullptr, &status);
  std::string result = (status == 0 && out) ? out : name;
  std::free(out);
  return result;
}
}  // namespace detail

std::string TypeInfo::displayName() const {
  if (!name_.empty()) return name_;
  // The class name without its namespaces, which messages do not need.
  const std::size_t args = cppName_.find('<');
  // Searching back from the first '<' keeps namespaces inside template arguments from being cut
  // at. For "eng::Pool<eng::Shot>" the search starts at 9, finds "::" at 3 and returns
  // "Pool<eng::Shot>".
  const std::size_t colon = cppName_.rfind("::", args);
  return colon == std::string::npos ? cppName_ : cppName_.substr(colon + 2);
}

const TypeInfo* TypeInfo::base() const {
  if (!baseResolved_) {
    // The flag is separate from the pointer so that a null answer is remembered too and the
    // resolver runs once.
    baseResolved_ = true;
    base_ = baseResolver_ ? baseResolver_() : nullptr;
  }
  return base_;
}

bool TypeInfo::isA(const TypeInfo& other) const {
  for (const TypeInfo* t = this; t; t = t->base())
    if (t == &other) return true;
  return false;
}

void TypeInfo::forEachField(void* obj, const std::function<void(const FieldAccess&, void*)>& fn) const {
  // The pointer is converted before the base sees it, because a base part may lie at another
  // address than the whole object.
  if (const TypeInfo* b = base()) b->forEachField(toBase(obj), fn);
  for (const auto& f : fields_) fn(*f, obj);
}

void TypeInfo::forEachField(const void* obj,
                            const std::function<void(const FieldAccess&, const void*)>& fn) const {
  if (const TypeInfo* b = base()) b->forEachField(toBase(obj), fn);
  for (const auto& f : fields_) fn(*f, obj);
}

const FieldAccess* TypeInfo::findField(std::string_view name, void* obj, void** owner) const {
  for (const TypeInfo* t = this; t; t = t->base()) {
    for (const auto& f : t->fields_)
      if (f->name() == name) {
        // owner is set only on success, and to the pointer for the declaring class, which may
        // differ from the obj passed in.
        if (owner) *owner = obj;
        return f.get();
      }
    obj = t->toBase(obj);
  }
  return nullptr;
}

const FieldAccess* TypeInfo::findField(std::string_view name) const { return findField(name, nullptr, nullptr); }

std::vector<std::string> TypeInfo::fieldNames() const {
  std::vector<std::string> names;
  // No object is needed, since the callback reads only names and never touches the pointer.
  forEachField(static_cast<const void*>(nullptr),
               [&](const FieldAccess& f, const void*) { names.push_back(f.name()); });
  return names;
}

BoundMethod TypeInfo::findMethod(void* obj, std::string_view name, ArgKind kind) const {
  // Exact kind first, through the whole chain, so a derived (float) never hides a base (int) for an int.
  void* p = obj;
  for (const TypeInfo* t = this; t; t = t->base()) {
    for (const auto& m : t->methods_)
      if (m.kind == kind && m.name == name) return BoundMethod{&m, p};
    p = t->toBase(p);
  }
  // Reached only when no class in the chain takes an int. A call open(3) then finds open(float); a
  // float argument never falls back to an int method.
  if (kind == ArgKind::Int) {
    p = obj;
    for (const TypeInfo* t = this; t; t = t->base()) {
      for (const auto& m : t->methods_)
        if (m.kind == ArgKind::Float && m.name == name) return BoundMethod{&m, p};
      p = t->toBase(p);
    }
  }
  // An empty result tests as false and must be checked before use, because calling it would go
  // through a null entry.
  return {};
}

bool TypeInfo::hasMethod(std::string_view name) const {
  for (const TypeInfo* t = this; t; t = t->base())
    for (const auto& m : t->methods_)
      if (m.name == name) return true;
  return false;
}

namespace {
// Prototypes of component classes are handled objects: they must go before the runtime's handle table.
// The store is first used only after the first prototype exists, so it is made after everything that
// prototype's constructor made, and destroyed before it.
struct PrototypeStore {
  std::vector<std::pair<void*, std::function<void(void*)>>> items;
  ~PrototypeStore() {
    // Destroys in reverse order of creation, so a prototype goes before those made ahead of it.
    for (auto it = items.rbegin(); it != items.rend(); ++it) it->second(it->first);
  }
};
PrototypeStore& prototypeStore() {
  static PrototypeStore store;
  return store;
}
}  // namespace

const void* TypeInfo::prototype() const {
  if (!prototype_ && create_) {
    // The instance must be created before prototypeStore() is first called; that order is what
    // makes the store die before the statics used by the constructor.
    void* p = create_();
    prototypeStore().items.emplace_back(p, destroy_);
    prototype_ = p;
  }
  return prototype_;
}

void TypeInfo::runLoadHooks(void* obj) const {
  if (const TypeInfo* b = base()) b->runLoadHooks(toBase(obj));
  for (const auto& hook : loadHooks_) hook(obj);
}

const std::optional<TypeInfo::StringRun>& TypeInfo::stringRun() const {
  for (const TypeInfo* t = this; t; t = t->base())
    if (t->stringRun_) return t->stringRun_;
  // Returns this class's own empty optional, so the reference stays valid when no class in the
  // chain has a run.
  return stringRun_;
}

std::vector<std::string*> TypeInfo::stringRunStorage(void* obj) const {
  const auto& run = stringRun();
  if (!run || run->count <= 0) return {};
  std::vector<std::pair<const FieldAccess*, void*>> all;
  forEachField(obj, [&](const FieldAccess& f, void* owner) { all.emplace_back(&f, owner); });
  std::size_t first = 0;
  while (first < all.size() && all[first].first->name() != run->first) ++first;
  // Covers two cases at once: a first name that was not found, where first equals the size, and a
  // run that is too long. With 5 fields, a start at 3 and a count of 3, 6 > 5 gives an empty
  // result.
  if (first + static_cast<std::size_t>(run->count) > all.size()) return {};
  std::vector<std::string*> out;
  for (std::size_t i = first; i < first + static_cast<std::size_t>(run->count); ++i) {
    std::string* s = all[i].first->stringStorage(all[i].second);
    // One field that is not a plain string voids the whole run, so callers never get a partial
    // list.
    if (!s) return {};
    out.push_back(s);
  }
  return out;
}

TypeRegistry& TypeRegistry::instance() {
  static TypeRegistry registry;
  return registry;
}

TypeInfo& TypeRegistry::make(std::type_index type) {
  // Descriptions are held by pointer, so references handed out earlier stay valid when the vector
  // grows.
  storage_.push_back(std::make_unique<TypeInfo>(type));
  return *storage_.back();
}

bool TypeRegistry::add(TypeInfo& info, std::string_view name) {
  if (name.empty()) {
    log::error("content: a class cannot be registered under an empty name (" + info.cppName_ + ")");
    return false;
  }
  if (info.name_ == name) return true;
  if (!info.name_.empty()) {
    log::error("content: " + info.cppName_ + " is already registered as \"" + info.name_ + "\", not \"" +
               std::string(name) + "\"");
    return false;
  }
  if (byName_.count(std::string(name))) {
    log::error("content: the name \"" + std::string(name) + "\" is already registered by another class");
    return false;
  }
  // All refusals come before this point, so a rejected call leaves the description and the tables
  // untouched.
  info.name_ = std::string(name);
  byName_[info.name_] = &info;
  byType_[info.type()] = &info;
  ordered_.push_back(&info);
  return true;
}

const TypeInfo* TypeRegistry::find(std::string_view name) const {
  auto it = byName_.find(std::string(name));
  return it == byName_.end() ? nullptr : it->second;
}

const TypeInfo* TypeRegistry::find(std::type_index type) const {
  // Finds registered classes only; one described merely as a base is not in this table.
  auto it = byType_.find(type);
  return it == byType_.end() ? nullptr : it->second;
}

}  // namespace eng
