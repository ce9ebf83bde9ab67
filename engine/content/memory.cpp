/*
 * Keeps side tables about live objects and components: authored Euler angles, template paths, copy
 * origins and the sources of filled strings. Four function-local static tables share one template
 * that checks an entry's handle on every lookup, so an entry whose target is gone counts as
 * absent. Angles are stored beside the rotation they belong to and are used only while that
 * rotation still matches exactly.
 */
#include "engine/content/memory.hpp"

#include <unordered_map>

#include "engine/content/codec.hpp"
#include "engine/runtime/object.hpp"

namespace eng::memory {

namespace {

// Entries keyed by a handle, checked on every read and swept of dead handles as the table grows, so that
// a long run that copies thousands of effects does not keep their entries.
template <class V>
class HandleTable {
 public:
  void set(const detail::Handled& h, V value) {
    Ref<detail::Handled> ref(const_cast<detail::Handled*>(&h));
    entries_[ref.key()] = Entry{ref, std::move(value)};
    if (entries_.size() > sweepAt_) sweep();
  }
  V* find(const detail::Handled& h) {
    Ref<detail::Handled> ref(const_cast<detail::Handled*>(&h));
    auto it = entries_.find(ref.key());
    if (it == entries_.end()) return nullptr;
    // An entry whose handle is dead is erased here and reported as missing. The pointer returned
    // for a live one points into the table, so it must not be kept across an erase or overwrite of
    // that entry.
    if (!it->second.ref) {
      entries_.erase(it);
      return nullptr;
    }
    return &it->second.value;
  }
  void erase(const detail::Handled& h) {
    Ref<detail::Handled> ref(const_cast<detail::Handled*>(&h));
    entries_.erase(ref.key());
  }

 private:
  struct Entry {
    Ref<detail::Handled> ref;
    V value;
  };
  // Doubling the threshold keeps the full pass rare: the 1025th entry triggers the first sweep,
  // and if 900 survive, the next one waits until the table exceeds 1800.
  void sweep() {
    for (auto it = entries_.begin(); it != entries_.end();)
      it = it->second.ref ? std::next(it) : entries_.erase(it);
    sweepAt_ = std::max<std::size_t>(1024, entries_.size() * 2);
  }
  std::unordered_map<uint64_t, Entry> entries_;
  std::size_t sweepAt_ = 1024;
};

struct Pose {
  Quat q;
  Vec3 euler;
};

HandleTable<Pose>& poses() {
  static HandleTable<Pose> t;
  return t;
}
HandleTable<std::string>& templatePaths() {
  static HandleTable<std::string> t;
  return t;
}
HandleTable<Ref<Object>>& origins() {
  static HandleTable<Ref<Object>> t;
  return t;
}
HandleTable<StringSource>& stringSources() {
  static HandleTable<StringSource> t;
  return t;
}

// Exact comparison without tolerance: q and -q count as different although they are the same
// rotation, and a NaN matches nothing.
bool sameBits(const Quat& a, const Quat& b) { return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w; }

}  // namespace

// Call this after the local rotation is set, because the current value is stored as the one the
// angles belong to.
void rememberPose(const Object& obj, const Vec3& authoredEuler) {
  poses().set(obj, Pose{obj.transform().localRotation(), authoredEuler});
}

Vec3 poseEuler(const Object& obj) {
  const Quat& q = obj.transform().localRotation();
  if (Pose* p = poses().find(obj))
    if (sameBits(p->q, q)) return p->euler;
  return codec::roundedEuler(q);
}

// The rotation of dst must be in place before this call. If it differs from the remembered one,
// any older entry of dst is dropped.
void copyPose(const Object& dst, const Object& src) {
  Pose* p = poses().find(src);
  if (p && sameBits(p->q, dst.transform().localRotation())) {
    const Pose copy = *p;
    poses().set(dst, copy);
  } else {
    poses().erase(dst);
  }
}

void markTemplateRoot(const Object& root, const std::string& path) { templatePaths().set(root, path); }

const std::string* templatePath(const Object& root) { return templatePaths().find(root); }

void setOrigin(const Object& copy, const Object& templateRoot) {
  origins().set(copy, Ref<Object>(const_cast<Object*>(&templateRoot)));
}

Object* origin(const Object& obj) {
  Ref<Object>* r = origins().find(obj);
  return r ? r->get() : nullptr;
}

void rememberStringSource(const Component& c, StringSource source) { stringSources().set(c, std::move(source)); }

const StringSource* stringSource(const Component& c) { return stringSources().find(c); }

void copyStringSource(const Component& dst, const Component& src) {
  if (const StringSource* s = stringSources().find(src)) {
    StringSource copy = *s;
    stringSources().set(dst, std::move(copy));
  }
}

}  // namespace eng::memory
