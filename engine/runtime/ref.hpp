#pragma once
// Weak handles to objects and components.
//
// A Ref is an index into one process-wide table plus the generation the slot had when the Ref was made.
// The slot is released when the target's memory goes (end of frame after a destroy, a scene unload, the
// runtime's own end), and its generation moves on, so every Ref to it then reads empty, even after the
// Runtime that owned the target is gone. Keep Refs, never raw pointers, in anything that outlives a frame:
// statics (scene singletons), lists of units, targets.
//
// Main thread only; reading Refs from worker jobs is safe while nothing is created or freed.
#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <type_traits>
#include <vector>

namespace eng {

namespace detail {

// Base of everything a Ref can point at (Object, Component).
class Handled {
 public:
  Handled();
  virtual ~Handled();
  Handled(const Handled&) = delete;
  Handled& operator=(const Handled&) = delete;

  uint32_t handleIndex() const { return handleIndex_; }

 private:
  uint32_t handleIndex_;
};

struct HandleSlot {
  Handled* target = nullptr;
  uint32_t generation = 1;
};

// Slot 0 is never used, so a zero index is the empty Ref.
inline std::vector<HandleSlot> gHandleTable(1);

inline Handled* lookupHandle(uint32_t index, uint32_t generation) {
  if (index == 0 || index >= gHandleTable.size()) return nullptr;
  const HandleSlot& s = gHandleTable[index];
  return s.generation == generation ? s.target : nullptr;
}

}  // namespace detail

template <class T>
class Ref {
  static constexpr bool kDirect = std::is_base_of_v<detail::Handled, T>;

 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* p) {  // NOLINT: implicit on purpose, so `Ref<Unit> u = this;` reads naturally
    if (!p) return;
    const detail::Handled* h;
    if constexpr (kDirect) {
      h = p;
    } else {
      static_assert(std::is_polymorphic_v<T>, "Ref<T> of an interface needs a virtual destructor on T");
      h = dynamic_cast<const detail::Handled*>(p);
      if (!h) return;
    }
    index_ = h->handleIndex();
    generation_ = detail::gHandleTable[index_].generation;
  }
  template <class U>
    requires(!std::is_same_v<U, T> && std::is_convertible_v<U*, T*>)
  Ref(const Ref<U>& other) : index_(other.index_), generation_(other.generation_) {}

  // The target, or nullptr once it is destroyed (or was never set).
  T* get() const {
    detail::Handled* h = detail::lookupHandle(index_, generation_);
    if (!h) return nullptr;
    if constexpr (kDirect) {
      return static_cast<T*>(h);
    } else {
      return dynamic_cast<T*>(h);
    }
  }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  void reset() { index_ = 0, generation_ = 0; }

  // Identity: two Refs are equal when they were made from the same target. `ref == nullptr` tests liveness.
  bool operator==(const Ref&) const = default;
  auto operator<=>(const Ref&) const = default;
  bool operator==(std::nullptr_t) const { return get() == nullptr; }

  uint64_t key() const { return (uint64_t(index_) << 32) | generation_; }

 private:
  template <class U>
  friend class Ref;
  uint32_t index_ = 0;
  uint32_t generation_ = 0;
};

}  // namespace eng

template <class T>
struct std::hash<eng::Ref<T>> {
  size_t operator()(const eng::Ref<T>& r) const noexcept { return std::hash<uint64_t>()(r.key()); }
};
