#pragma once
// Service slots of an App: one instance per interface type (input, audio, renderer, adverts, ...), looked
// up by that type. An interface that declares
//   static std::unique_ptr<Iface> makeNull();
// gets that null stand-in the first time it is asked for while no driver provided one, so headless runs
// need no set-up. A service that is also a System joins the frame: it is registered with the runtime the
// slots are attached to for as long as it fills its slot.
#include <concepts>
#include <memory>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

#include "engine/runtime/runtime.hpp"

namespace eng {

template <class T>
concept HasNullService = requires {
  { T::makeNull() } -> std::convertible_to<std::unique_ptr<T>>;
};

class ServiceSlots {
 public:
  ServiceSlots() = default;
  ServiceSlots(const ServiceSlots&) = delete;
  ServiceSlots& operator=(const ServiceSlots&) = delete;
  ~ServiceSlots() { clear(); }

  // Systems of services provided from now on join this runtime (null: none do). Services already there
  // are not moved.
  void attach(Runtime* runtime) { runtime_ = runtime; }

  // Fills the slot of interface T, deleting what was there. `systemOrder` places a service that is a System
  // among the runtime's systems. Returns the new service.
  template <class T, class Impl = T>
    requires std::is_base_of_v<T, Impl>
  Impl& provide(std::unique_ptr<Impl> service, int systemOrder = 0) {
    Impl& ref = *service;
    Slot* slot = find(typeid(T));
    if (!slot) {
      slots_.push_back(Slot{std::type_index(typeid(T)), nullptr, nullptr, nullptr});
      slot = &slots_.back();
    }
    release(*slot);
    T* base = service.release();
    slot->ptr = base;
    slot->deleter = [](void* p) { delete static_cast<T*>(p); };
    if constexpr (std::is_polymorphic_v<T>) {
      if (System* sys = dynamic_cast<System*>(base); sys && runtime_) {
        runtime_->addSystem(*sys, systemOrder);
        slot->system = sys;
      }
    }
    return ref;
  }

  // The service in T's slot; the null stand-in when T has one and the slot was empty; else null.
  template <class T>
  T* get() {
    if (Slot* slot = find(typeid(T))) return static_cast<T*>(slot->ptr);
    if constexpr (HasNullService<T>)
      return &provide<T>(T::makeNull());
    else
      return nullptr;
  }
  template <class T>
  bool has() const {
    for (const auto& s : slots_)
      if (s.type == std::type_index(typeid(T))) return true;
    return false;
  }
  // Empties T's slot; its service is deleted.
  template <class T>
  void remove() {
    for (size_t i = 0; i < slots_.size(); ++i)
      if (slots_[i].type == std::type_index(typeid(T))) {
        release(slots_[i]);
        slots_.erase(slots_.begin() + static_cast<std::ptrdiff_t>(i));
        return;
      }
  }
  // Deletes every service, the last provided first.
  void clear() {
    while (!slots_.empty()) {
      release(slots_.back());
      slots_.pop_back();
    }
  }
  size_t size() const { return slots_.size(); }

 private:
  struct Slot {
    std::type_index type;
    void* ptr;
    void (*deleter)(void*);
    System* system;
  };

  Slot* find(const std::type_info& t) {
    for (auto& s : slots_)
      if (s.type == std::type_index(t)) return &s;
    return nullptr;
  }
  void release(Slot& s) {
    if (s.system && runtime_) runtime_->removeSystem(*s.system);
    s.system = nullptr;
    if (s.ptr && s.deleter) s.deleter(s.ptr);
    s.ptr = nullptr;
  }

  std::vector<Slot> slots_;
  Runtime* runtime_ = nullptr;
};

}  // namespace eng
