#pragma once
// Runtime internals shared by the runtime's own sources; not for use outside engine/runtime.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/runtime/runtime.hpp"

namespace eng {

namespace detail {

struct RoutineTask {
  Runtime* runtime = nullptr;
  Component* owner = nullptr;
  uint64_t id = 0;
  size_t index = 0;                    // in Impl::tasks
  std::vector<Routine::Handle> stack;  // outermost first; back() is the one suspended
  WaitKind kind = WaitKind::None;
  double until = 0;
  std::function<bool()> predicate;
  uint64_t waitFor = 0;
  int suspendFrame = 0;
  bool running = false;
  bool stopped = false;
};

}  // namespace detail

struct Runtime::Impl {
  explicit Impl(Runtime& r) : rt(r) {}
  Runtime& rt;
  uint64_t nextObjectSerial = 1;
  uint64_t nextComponentSerial = 1;

  // Per-step callback lists, in creation order: 0 physics step, 1 frame, 2 late.
  std::vector<Component*> lists[3];
  bool listHoles = false;
  bool objectHoles = false;
  std::vector<Ref<Component>> startQueue;

  // Destruction.
  struct Doomed {
    Ref<Object> object;
    Ref<Component> component;
  };
  std::vector<Doomed> destroyQueue;
  struct Delayed {
    Ref<Object> object;
    Ref<Component> component;
    double due;
  };
  std::vector<Delayed> delayed;
  std::vector<Ref<Component>> goneComponents;  // destroyed alone, to free at the end of the pass
  std::vector<Object*> goneObjects;            // destroyed, to free at the end of the pass
  bool unloading = false;

  // Scheduled calls: a slab of calls and a heap ordered by (due, seq).
  struct Call {
    Component* owner = nullptr;
    std::string name;
    std::function<void()> fn;
    float rate = -1;
    uint32_t generation = 1;
    bool active = false;
  };
  struct HeapEntry {
    double due;
    uint64_t seq;
    uint32_t slot;
    uint32_t generation;
  };
  std::vector<Call> calls;
  std::vector<uint32_t> freeCalls;
  std::vector<HeapEntry> heap;
  uint64_t nextSeq = 1;
  size_t activeCalls = 0;
  std::unordered_map<const Component*, std::vector<uint32_t>> callsByOwner;

  // Routines, in start order.
  std::vector<std::unique_ptr<detail::RoutineTask>> tasks;
  std::unordered_map<uint64_t, detail::RoutineTask*> taskById;
  uint64_t nextRoutineId = 1;
  bool taskHoles = false;

  // Systems.
  struct SystemEntry {
    System* system;
    std::unique_ptr<System> owned;
    int order;
    uint64_t seq;
  };
  std::vector<SystemEntry> systemEntries;
  uint64_t nextSystemSeq = 1;

  // --- lifecycle ---
  void registerComponent(Component* c);
  void unregisterComponent(Component* c);
  void recompute(Object* o, bool parentActive, bool force, std::vector<Ref<Object>>& changed);
  void refreshFrom(Object* o);  // after o's own flag or parent changed
  void afterReparent(Object* o);
  void syncObject(Object* o);
  void syncComponent(Component* c);
  void commitTree(Object* root, const void* batch);
  bool isBatchRoot(const Object* o, const void* batch) const;
  Object* newObject(std::string name, Object* parent, const void* batch);
  void keepSubtree(Object* root);

  // --- destruction ---
  void takeHold(Object* o);
  void takeHold(Component* c);
  void destroyTree(Object* o);
  void destroyComponentCallbacks(Component* c);
  void runDestroyQueue();
  void freeGone();
  void freeObject(Object* o);
  void destroyAllMatching(bool keptToo);

  // --- scheduled calls ---
  void addCall(Component* owner, std::string name, std::function<void()> fn, float delay, float rate);
  void removeCall(uint32_t slot);
  void cancelCalls(const Component* owner, const std::string_view* name);
  bool hasCall(const Component* owner, std::string_view name) const;
  void runDueCalls();
  void runDelayedDestroys();

  // --- routines ---
  RoutineId startRoutine(Component* owner, Routine r);
  void resumeTask(detail::RoutineTask* t);
  void stopTask(detail::RoutineTask* t);
  void endTask(detail::RoutineTask* t);
  void stopRoutines(Component* owner);
  void runRoutines();

  // --- helpers ---
  template <class F>
  void eachSystem(F&& f) {
    auto& s = rt.systems_;
    for (size_t i = 0; i < s.size(); ++i) f(*s[i]);
  }
  void rebuildSystems();
  void compact();
};


}  // namespace eng
