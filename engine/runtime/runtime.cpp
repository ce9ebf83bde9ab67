/*
 * Drives a simulation by frames: step() fixes the phase order, and the functions below it do the
 * work of each phase or of the calls that change objects. Most changes come in two parts, first
 * setting flags or queueing, then running callbacks, because a callback may create, move or
 * destroy anything. Removed entries become null holes in index-based lists, which compact() closes
 * at the end of a frame. Destroying follows the same path: a hold, callbacks from the queue, then
 * freeing the memory in freeGone().
 */
#include "engine/runtime/runtime.hpp"

#include <algorithm>

#include "engine/base/log.hpp"
#include "engine/base/prefetch.hpp"
#include "engine/runtime/internal.hpp"

namespace eng {

namespace {
Runtime* gCurrent = nullptr;
// Runtimes in creation order, so that the destructor can fall back on the newest one left when the
// destroyed runtime was itself current.
std::vector<Runtime*>& liveRuntimes() {
  static std::vector<Runtime*> v;
  return v;
}
}  // namespace

// --- Runtime -----------------------------------------------------------------------------------------

Runtime::Runtime() : impl_(std::make_unique<Impl>(*this)) {
  liveRuntimes().push_back(this);
  gCurrent = this;
}

Runtime::~Runtime() {
  Runtime* const outer = gCurrent;
  // The callbacks below may use the free functions that look up the current runtime, so they must
  // find this one while it is torn down.
  gCurrent = this;
  shuttingDown_ = true;
  scenes_.loaded_ = false;
  impl_->runDestroyQueue();
  impl_->destroyAllMatching(true);
  impl_->freeGone();
  // Routines and calls belong to components, all gone now; anything left is a bookkeeping slip.
  for (auto& t : impl_->tasks)
    if (t) impl_->endTask(t.get());
  // The entries are in registration order, not running order, because rebuildSystems() sorts
  // pointers to them and leaves this vector alone.
  while (!impl_->systemEntries.empty()) {
    impl_->systemEntries.pop_back();  // owned ones are deleted here, last registered first
  }
  systems_.clear();
  auto& live = liveRuntimes();
  live.erase(std::find(live.begin(), live.end(), this));
  if (outer != this)
    gCurrent = outer;
  else
    gCurrent = live.empty() ? nullptr : live.back();
}

Runtime* Runtime::current() { return gCurrent; }
void Runtime::makeCurrent() { gCurrent = this; }

// The comparison is written so that NaN also gives 0, as a negative scale does.
void Runtime::setTimeScale(float scale) { time_.timeScale = scale > 0 ? scale : 0; }
void Runtime::setMaxDeltaTime(float seconds) { time_.maxDeltaTime = seconds > 0 ? seconds : 0; }
void Runtime::setFixedDeltaTime(float seconds) {
  if (seconds > 0) time_.fixedDeltaTime = seconds;
}

// Counts calls still to run; heap entries left behind by cancelled calls are not included.
size_t Runtime::scheduledCount() const { return impl_->activeCalls; }
size_t Runtime::routineCount() const { return impl_->taskById.size(); }
// False as soon as a routine is stopped, even while its last step is still on the stack and it
// still counts in routineCount().
bool Runtime::isRoutineRunning(RoutineId id) const {
  auto it = impl_->taskById.find(id.value);
  return it != impl_->taskById.end() && !it->second->stopped;
}

void Runtime::step(float realDt) {
  if (phase_ != Phase::Idle) {
    log::error("Runtime::step called from inside a step; ignored");
    return;
  }
  Runtime* const outer = gCurrent;
  gCurrent = this;
  Impl& m = *impl_;
  // NaN fails every comparison, so this form catches it together with negative values.
  if (!(realDt > 0)) realDt = 0;

  phase_ = Phase::Begin;
  time_.unscaledDeltaTime = realDt;
  // The cap applies before the scale: with realDt 0.5, a maximum of 0.1 and a scale of 2,
  // deltaTime is 0.2 while unscaledDeltaTime stays 0.5.
  time_.deltaTime = std::min(realDt, time_.maxDeltaTime) * time_.timeScale;
  time_.time += time_.deltaTime;
  time_.unscaledTime += realDt;
  time_.realtime += realDt;
  ++time_.frameCount;
  m.eachSystem([](System& s) { s.onFrameBegin(); });

  phase_ = Phase::Input;
  m.eachSystem([](System& s) { s.onInput(); });

  phase_ = Phase::Start;
  while (!m.startQueue.empty()) {
    std::vector<Ref<Component>> batch;
    // Taking the queue away first lets onStart make other components live, which appends to
    // startQueue; the outer loop then handles those in another round.
    batch.swap(m.startQueue);
    for (const Ref<Component>& ref : batch) {
      Component* c = ref.get();
      if (!c) continue;
      // Cleared before the checks below, so a component that was disabled while it waited can be
      // queued again when it is next enabled.
      c->startQueued_ = false;
      if (c->started_ || !c->live_ || c->dying_) continue;
      // Set before the call, so disabling and enabling the component inside onStart does not queue
      // a second start.
      c->started_ = true;
      c->onStart();
    }
  }

  phase_ = Phase::Physics;
  {
    // Leftover time carries over. With a step of 0.02, fixedTime 0.04 and time 0.09, steps end at
    // 0.06 and 0.08; 0.10 is past the clock and waits for a later frame.
    const double fixed = time_.fixedDeltaTime;
    // Steps follow game time exactly; the small slack absorbs float rounding of frame times.
    while (time_.fixedTime + fixed <= time_.time + 1e-7) {
      time_.fixedTime += fixed;
      time_.inPhysicsStep = true;
      const float dt = time_.fixedDeltaTime;
      m.eachSystem([dt](System& s) { s.onPhysicsStepBegin(dt); });
      auto& list = m.lists[0];
      // Indexed, with the size read each time, because callbacks may append to the list while it
      // is walked. Null entries are components already unregistered, and the started_ test keeps
      // out those that have not had onStart.
      for (size_t i = 0; i < list.size(); ++i) {
        if (i + 1 < list.size()) prefetch(list[i + 1], 2);
        Component* c = list[i];
        if (c && c->started_ && c->live_ && !c->dying_) c->onPhysicsStep();
      }
      m.eachSystem([dt](System& s) { s.onPhysicsWorldStep(dt); });
      m.eachSystem([](System& s) { s.onPhysicsEvents(); });
      time_.inPhysicsStep = false;
    }
  }

  phase_ = Phase::Frame;
  {
    // A frame step mostly reads its own component and its object's pose: the next component's are fetched
    // while this one runs, once its head (with the object pointer) has arrived.
    auto& list = m.lists[1];
    for (size_t i = 0; i < list.size(); ++i) {
      if (i + 2 < list.size()) prefetch(list[i + 2], 2);
      if (i + 1 < list.size())
        if (const Component* next = list[i + 1]; next && next->object_) prefetch(&next->object_->transform_, 4);
      Component* c = list[i];
      if (c && c->started_ && c->live_ && !c->dying_) c->onFrame();
    }
  }

  phase_ = Phase::Navigation;
  {
    const float dt = time_.deltaTime;
    m.eachSystem([dt](System& s) { s.onNavigation(dt); });
  }

  phase_ = Phase::Scheduled;
  m.runDelayedDestroys();
  m.runDueCalls();
  m.runRoutines();

  phase_ = Phase::Animators;
  {
    const float dt = time_.deltaTime;
    m.eachSystem([dt](System& s) { s.onAnimators(dt); });
  }

  phase_ = Phase::Late;
  {
    auto& list = m.lists[2];
    for (size_t i = 0; i < list.size(); ++i) {
      Component* c = list[i];
      if (c && c->started_ && c->live_ && !c->dying_) c->onLateStep();
    }
  }
  m.eachSystem([](System& s) { s.onLate(); });

  phase_ = Phase::EndOfFrame;
  m.eachSystem([](System& s) { s.onEndOfFrame(); });
  // Callbacks run first and memory goes second, so components can still read each other during
  // onDisable and onDestroy. The scene load follows, once this frame's destroyed objects are gone.
  m.runDestroyQueue();
  m.freeGone();
  if (scenes_.pending_) scenes_.performLoad();
  // Must come after the phases that walk the lists by index: moving entries earlier would make
  // such a loop skip or repeat a component.
  m.compact();

  phase_ = Phase::Present;
  m.eachSystem([](System& s) { s.onPresent(); });
  phase_ = Phase::Idle;
  // Restores what was current before the step, so a makeCurrent() called during the frame does not
  // outlast it.
  gCurrent = outer;
}

// --- Objects -----------------------------------------------------------------------------------------

Object* Runtime::Impl::newObject(std::string name, Object* parent, const void* batch) {
  Object* o = new Object(&rt, std::move(name));
  o->serial_ = nextObjectSerial++;
  // The object's own position in objects_, which lets freeObject() clear the entry without a
  // search; compact() updates it when entries move.
  o->listIndex_ = rt.objects_.size();
  // Null for an object created directly. Otherwise it identifies the batch, and the object stays
  // uncommitted until commitTree() reaches it.
  o->batch_ = batch;
  rt.objects_.push_back(o);
  ++rt.liveObjects_;
  if (parent) {
    o->transform_.linkParent(&parent->transform_, false);
    o->kept_ = parent->kept_;
  }
  return o;
}

// Marks a whole subtree as spared by destroyAllMatching(false). New children take the flag from
// their parent in newObject(), and moved ones in afterReparent().
void Runtime::Impl::keepSubtree(Object* root) {
  std::vector<Object*> stack{root};
  while (!stack.empty()) {
    Object* o = stack.back();
    stack.pop_back();
    o->kept_ = true;
    for (Transform* t : o->transform_.children_) stack.push_back(t->object_);
  }
}

// Commits at once and then works out the active state, so systems hear of the parent link before
// they hear that the object became active.
Object* Runtime::createObject(std::string name, Object* parent) {
  Object* o = impl_->newObject(std::move(name), parent, nullptr);
  o->committed_ = true;
  if (parent) impl_->eachSystem([&](System& s) { s.onObjectParentChanged(*o); });
  impl_->refreshFrom(o);
  return o;
}

void Runtime::destroy(Object* object, float delay) {
  if (!object || object->dying_ || object->gone_) return;
  // A delayed request does not mark the target, which goes on as usual and can still be destroyed
  // sooner. When the delay ends, the request passes through this method again and is ignored if
  // the target is already dying.
  if (delay > 0) {
    impl_->delayed.push_back({object, nullptr, time_.time + delay});
    return;
  }
  impl_->takeHold(object);
  impl_->destroyQueue.push_back({object, nullptr});
}

void Runtime::destroy(Component* component, float delay) {
  if (!component || component->dying_ || component->gone_) return;
  if (delay > 0) {
    impl_->delayed.push_back({nullptr, component, time_.time + delay});
    return;
  }
  impl_->takeHold(component);
  impl_->destroyQueue.push_back({nullptr, component});
}

// Tests destroying_ rather than dying_, so an object already queued by destroy() can still be
// destroyed at once. The freeGone() call also drains the destroy queue, so other pending destroys
// finish here too.
void Runtime::destroyNow(Object* object) {
  if (!object || object->destroying_) return;
  impl_->takeHold(object);
  impl_->destroyTree(object);
  impl_->freeGone();
}

void Runtime::destroyNow(Component* component) {
  if (!component || component->gone_) return;
  impl_->takeHold(component);
  impl_->destroyComponentCallbacks(component);
  impl_->freeGone();
}

// A linear search in list order that returns the first match. An object held by destroy() still
// matches until its callbacks have run and gone_ is set.
Object* Runtime::findByName(std::string_view name) const {
  for (Object* o : objects_)
    if (o && !o->gone_ && o->activeInHierarchy_ && o->name_ == name) return o;
  return nullptr;
}

Object* Runtime::findWithTag(std::string_view tag) const {
  for (Object* o : objects_)
    if (o && !o->gone_ && o->activeInHierarchy_ && o->tag_ == tag) return o;
  return nullptr;
}

std::vector<Object*> Runtime::findAllWithTag(std::string_view tag) const {
  std::vector<Object*> out;
  for (Object* o : objects_)
    if (o && !o->gone_ && o->activeInHierarchy_ && o->tag_ == tag) out.push_back(o);
  return out;
}

// --- Systems -----------------------------------------------------------------------------------------

System& Runtime::addSystem(std::unique_ptr<System> system, int order) {
  System& s = *system;
  s.runtime_ = this;
  impl_->systemEntries.push_back({&s, std::move(system), order, impl_->nextSystemSeq++});
  impl_->rebuildSystems();
  return s;
}

void Runtime::addSystem(System& system, int order) {
  system.runtime_ = this;
  impl_->systemEntries.push_back({&system, nullptr, order, impl_->nextSystemSeq++});
  impl_->rebuildSystems();
}

void Runtime::removeSystem(System& system) {
  auto& v = impl_->systemEntries;
  auto it = std::find_if(v.begin(), v.end(), [&](const Impl::SystemEntry& e) { return e.system == &system; });
  if (it == v.end()) return;
  // Ownership moves to a local so that the system is deleted on return, when neither systemEntries
  // nor systems_ refers to it any more.
  std::unique_ptr<System> owned = std::move(it->owned);
  v.erase(it);
  impl_->rebuildSystems();
}

void Runtime::Impl::rebuildSystems() {
  std::vector<SystemEntry*> order;
  for (auto& e : systemEntries) order.push_back(&e);
  std::stable_sort(order.begin(), order.end(), [](const SystemEntry* a, const SystemEntry* b) {
    // Lower order first, then registration. Orders 0, -1, 0 registered in that sequence run as
    // second, first, third.
    return a->order != b->order ? a->order < b->order : a->seq < b->seq;
  });
  rt.systems_.clear();
  for (auto* e : order) rt.systems_.push_back(e->system);
}

// --- Lifecycle ---------------------------------------------------------------------------------------

void Runtime::Impl::registerComponent(Component* c) {
  c->committed_ = true;
  c->serial_ = nextComponentSerial++;
  // Bits 0, 1 and 2 of the mask select the physics, frame and late lists; a mask of 5 enters lists
  // 0 and 2. The slot is remembered so that removal needs no search.
  for (int k = 0; k < 3; ++k)
    if (c->mask_ & (1 << k)) {
      c->listSlot_[k] = uint32_t(lists[k].size());
      lists[k].push_back(c);
    }
}

void Runtime::Impl::unregisterComponent(Component* c) {
  // Entries are nulled rather than erased, since a phase loop may be walking the list. A slot of
  // ~0u means not listed, which makes a second call harmless.
  for (int k = 0; k < 3; ++k)
    if (c->listSlot_[k] != ~0u) {
      lists[k][c->listSlot_[k]] = nullptr;
      c->listSlot_[k] = ~0u;
      listHoles = true;
    }
  cancelCalls(c, nullptr);
  stopRoutines(c);
}

// Updates flags only and runs no callbacks, collecting the flipped objects parent first. It goes
// below an object only if that object flipped or force is set, and force covers just the starting
// object. Under a child that is itself switched off and stays so, nothing is visited.
void Runtime::Impl::recompute(Object* o, bool parentActive, bool force, std::vector<Ref<Object>>& changed) {
  if (!o->committed_) return;
  const bool now = parentActive && o->activeSelf_ && !o->destroying_;
  const bool flipped = now != o->activeInHierarchy_;
  if (flipped) {
    o->activeInHierarchy_ = now;
    changed.push_back(o);
  }
  if (!flipped && !force) return;
  for (Transform* t : o->transform_.children_) recompute(t->object_, now, false, changed);
}

// Settles the flags of the whole subtree before the first callback, so each callback sees a
// consistent hierarchy. The list holds Refs because an earlier callback may free a later object.
void Runtime::Impl::refreshFrom(Object* o) {
  std::vector<Ref<Object>> changed;
  const Object* p = o->parent();
  recompute(o, p ? p->activeInHierarchy_ : true, true, changed);
  for (const Ref<Object>& ref : changed)
    if (Object* x = ref.get()) syncObject(x);
}

void Runtime::Impl::afterReparent(Object* o) {
  // The subtree takes the new parent's kept_ flag, whether that sets or clears it. An object moved
  // to the top level keeps the flag it had.
  if (const Object* p = o->parent()) {
    const bool kept = p->kept_;
    std::vector<Object*> stack{o};
    while (!stack.empty()) {
      Object* x = stack.back();
      stack.pop_back();
      x->kept_ = kept;
      for (Transform* t : x->transform_.children_) stack.push_back(t->object_);
    }
  }
  if (!o->committed_) return;
  eachSystem([&](System& s) { s.onObjectParentChanged(*o); });
  refreshFrom(o);
}

void Runtime::Impl::syncObject(Object* o) {
  if (!o->committed_ || o->destroying_) return;
  const bool active = o->activeInHierarchy_;
  // Compares with what systems were last told, not with the previous flag, so an object that was
  // flipped and flipped back by nested callbacks is not announced again.
  if (active != o->notifiedActive_) {
    o->notifiedActive_ = active;
    eachSystem([&](System& s) { s.onObjectActiveChanged(*o); });
  }
  auto& comps = o->components_;
  if (active) {
    // Stops as soon as a callback deactivates the object, because that change has already run its
    // own sync on the components.
    for (size_t i = 0; i < comps.size() && o->activeInHierarchy_; ++i) syncComponent(comps[i].get());
    return;
  }
  // Leaving the active hierarchy: routines end, then systems hear of every live component before any
  // of them gets onDisable.
  for (size_t i = 0; i < comps.size(); ++i)
    if (comps[i]->routineCount_ > 0) stopRoutines(comps[i].get());
  for (size_t i = 0; i < comps.size(); ++i) {
    Component* c = comps[i].get();
    if (c->live_) eachSystem([&](System& s) { s.onComponentDisabling(*c); });
  }
  for (size_t i = 0; i < comps.size() && !o->activeInHierarchy_; ++i) {
    Component* c = comps[i].get();
    if (c->live_ && !c->gone_) {
      c->live_ = false;
      c->onDisable();
    }
  }
}

// Brings one component in line with its object and its enabled flag. The state is read again after
// each callback, as any of them may disable or destroy the component.
void Runtime::Impl::syncComponent(Component* c) {
  if (!c->committed_ || c->gone_) return;
  Object* o = c->object_;
  if (o->destroying_ || !o->committed_) return;
  // Depends on the object being active, not on enabled_, so a disabled component still gets
  // onCreate, and created_ ensures it comes once.
  if (o->activeInHierarchy_ && !c->created_) {
    c->created_ = true;
    c->onCreate();
    if (c->gone_) return;
    eachSystem([&](System& s) { s.onComponentCreated(*c); });
  }
  const bool want = o->activeInHierarchy_ && c->enabled_ && c->created_;
  if (want && !c->live_) {
    c->live_ = true;
    // A component disabled and enabled again before the start phase keeps its one place in the
    // queue.
    if (!c->started_ && !c->startQueued_) {
      c->startQueued_ = true;
      startQueue.push_back(c);
    }
    c->onEnable();
    // Systems hear of the component only if onEnable left it live, so one that disables itself
    // there is never announced as enabled.
    if (c->live_) eachSystem([&](System& s) { s.onComponentEnabled(*c); });
  } else if (!want && c->live_) {
    eachSystem([&](System& s) { s.onComponentDisabling(*c); });
    if (c->live_) {
      c->live_ = false;
      c->onDisable();
    }
  }
}

// True for a batch object whose parent is outside the batch. For A with child B, both in the
// batch, under a committed P, only A is a root and B is reached through it.
bool Runtime::Impl::isBatchRoot(const Object* o, const void* batch) const {
  if (o->batch_ != batch) return false;
  const Object* p = o->parent();
  return !p || p->batch_ != batch;
}

void Runtime::Impl::commitTree(Object* o, const void* batch) {
  // Another owner's object stops the descent. Batch objects further below it are not lost, since
  // isBatchRoot() counts them as roots of their own.
  if (o->batch_ != batch) return;
  o->batch_ = nullptr;
  o->committed_ = true;
  // Registering depth first here is what gives the phase lists their commit order; components
  // already committed keep their places.
  for (auto& c : o->components_)
    if (!c->committed_) registerComponent(c.get());
  for (Transform* t : o->transform_.children_) commitTree(t->object_, batch);
}

// --- Destruction -------------------------------------------------------------------------------------

void Runtime::Impl::takeHold(Component* c) {
  c->dying_ = true;
  cancelCalls(c, nullptr);
  stopRoutines(c);
}

// Holds the object's own components but not its children. Those keep running until destroyTree()
// reaches them, which is why a child can still be moved out in time.
void Runtime::Impl::takeHold(Object* o) {
  o->dying_ = true;
  for (size_t i = 0; i < o->components_.size(); ++i) takeHold(o->components_[i].get());
}

void Runtime::Impl::destroyComponentCallbacks(Component* c) {
  if (c->gone_) return;
  // A component never committed has had no callbacks, so it goes without any. The memory stays
  // until freeGone(), because callers up the stack may still use the pointer.
  if (c->committed_) {
    if (c->live_) eachSystem([&](System& s) { s.onComponentDisabling(*c); });
    eachSystem([&](System& s) { s.onComponentDestroying(*c); });
    if (c->live_) {
      c->live_ = false;
      c->onDisable();
    }
    if (c->created_ && !c->gone_) c->onDestroy();
  }
  c->gone_ = true;
  ++c->object_->componentsVersion_;
  goneComponents.push_back(c);
}

// Callbacks go in passes over all components: systems hear of disabling, then of destroying, then
// every onDisable runs, then every onDestroy. No component gets onDestroy while a sibling still
// waits for its onDisable pass.
void Runtime::Impl::destroyTree(Object* o) {
  if (o->destroying_) return;
  takeHold(o);
  // Set before any callback, so a nested destroy of the same object returns at once.
  o->destroying_ = true;
  auto& comps = o->components_;
  if (o->committed_) {
    for (size_t i = 0; i < comps.size(); ++i) {
      Component* c = comps[i].get();
      if (c->live_) eachSystem([&](System& s) { s.onComponentDisabling(*c); });
    }
    for (size_t i = 0; i < comps.size(); ++i) {
      Component* c = comps[i].get();
      if (!c->gone_) eachSystem([&](System& s) { s.onComponentDestroying(*c); });
    }
    for (size_t i = 0; i < comps.size(); ++i) {
      Component* c = comps[i].get();
      if (c->live_) {
        c->live_ = false;
        c->onDisable();
      }
    }
    for (size_t i = 0; i < comps.size(); ++i) {
      Component* c = comps[i].get();
      if (c->gone_) continue;
      takeHold(c);  // a component added by a callback above
      if (c->created_) c->onDestroy();
      c->gone_ = true;
    }
  }
  for (auto& c : comps) c->gone_ = true;
  ++o->componentsVersion_;
  o->gone_ = true;
  goneObjects.push_back(o);
  o->activeInHierarchy_ = false;
  // The subtree as it stands now: children moved out by the callbacks above survive.
  std::vector<Ref<Object>> children;
  for (Transform* t : o->transform_.children_) children.push_back(t->object_);
  for (const Ref<Object>& ref : children) {
    Object* ch = ref.get();
    // The parent is checked again because destroying an earlier sibling may have moved this child
    // elsewhere.
    if (ch && ch->parent() == o) destroyTree(ch);
  }
  objectHoles = true;
}

void Runtime::Impl::runDestroyQueue() {
  while (!destroyQueue.empty()) {
    std::vector<Doomed> batch;
    // Callbacks may queue more destroys, so each round works on a batch of its own and the loop
    // runs until no new ones appear.
    batch.swap(destroyQueue);
    for (const Doomed& d : batch) {
      if (Object* o = d.object.get())
        destroyTree(o);
      else if (Component* c = d.component.get())
        destroyComponentCallbacks(c);
    }
  }
}

void Runtime::Impl::freeObject(Object* o) {
  // Clears the list slots, calls and routines first; after the delete, those entries would point
  // at freed memory.
  for (auto& c : o->components_) unregisterComponent(c.get());
  if (Transform* p = o->transform_.parent_) {
    o->transform_.unlistFresh();
    auto& v = p->children_;
    v.erase(std::find(v.begin(), v.end(), &o->transform_));
  }
  // Children are detached so that freeing them later does not reach back into this deleted parent.
  for (Transform* t : o->transform_.children_) {
    t->parent_ = nullptr;
    t->listedFresh_ = false;
  }
  o->transform_.children_.clear();
  o->transform_.freshChildren_.clear();
  rt.objects_[o->listIndex_] = nullptr;
  --rt.liveObjects_;
  delete o;
}

void Runtime::Impl::freeGone() {
  auto inListOrder = [this] {
    std::sort(goneObjects.begin(), goneObjects.end(),
              [](const Object* a, const Object* b) { return a->listIndex_ < b->listIndex_; });
  };
  // A callback may have put a live object under one that is going, or added to the queue: finish those.
  for (;;) {
    runDestroyQueue();
    bool more = false;
    inListOrder();
    // A copy, because destroyTree() appends to goneObjects while the strays are being collected.
    const std::vector<Object*> gone = goneObjects;
    for (Object* o : gone) {
      std::vector<Ref<Object>> strays;
      for (Transform* t : o->transform_.children_)
        if (!t->object_->destroying_) strays.push_back(t->object_);
      for (const Ref<Object>& s : strays)
        if (Object* x = s.get()) {
          destroyTree(x);
          more = true;
        }
    }
    if (!more && destroyQueue.empty()) break;
  }
  // Sorted again for the objects added by the last rounds, so that memory is freed in creation
  // order whatever order the destroys came in.
  inListOrder();
  std::vector<Object*> gone;
  gone.swap(goneObjects);
  for (Object* o : gone) freeObject(o);
  if (!goneComponents.empty()) {
    std::vector<Ref<Component>> list;
    list.swap(goneComponents);
    for (const Ref<Component>& ref : list) {
      Component* c = ref.get();
      // The Ref reads empty when the component already went with its object; only those removed
      // singly are erased from their object here.
      if (!c) continue;
      Object* o = c->object_;
      unregisterComponent(c);
      auto& v = o->components_;
      auto it = std::find_if(v.begin(), v.end(), [c](const std::unique_ptr<Component>& p) { return p.get() == c; });
      if (it != v.end()) v.erase(it);
      ++o->componentsVersion_;
    }
  }
}

// Destroys from the top down, treating an object as a root when its parent is absent, already
// being destroyed or spared. Passes repeat until one destroys nothing, since callbacks may create
// or move objects.
void Runtime::Impl::destroyAllMatching(bool keptToo) {
  for (;;) {
    bool any = false;
    for (size_t i = 0; i < rt.objects_.size(); ++i) {
      Object* o = rt.objects_[i];
      if (!o || o->destroying_ || (o->kept_ && !keptToo)) continue;
      const Object* p = o->parent();
      if (p && !p->destroying_ && !(p->kept_ && !keptToo)) continue;  // goes with its root
      destroyTree(o);
      any = true;
    }
    runDestroyQueue();
    if (!any) break;
  }
}

void Runtime::Impl::runDelayedDestroys() {
  if (delayed.empty()) return;
  const double now = rt.time_.time;
  std::vector<Delayed> due;
  size_t keep = 0;
  for (size_t i = 0; i < delayed.size(); ++i) {
    // Splits the list in place and keeps the order of requests. At time 5, entries due at 4, 6 and
    // 5 give 4 and 5 as due and leave 6.
    if (delayed[i].due <= now)
      due.push_back(delayed[i]);
    else
      delayed[keep++] = delayed[i];
  }
  delayed.resize(keep);
  for (const Delayed& d : due) {
    if (Object* o = d.object.get())
      rt.destroy(o);
    else if (Component* c = d.component.get())
      rt.destroy(c);
  }
}

void Runtime::Impl::compact() {
  // Entries before the first hole keep their places and are not written again: only those after it move.
  if (listHoles) {
    for (int k = 0; k < 3; ++k) {
      auto& v = lists[k];
      // For A, null, B, null, C the first hole is 1, so B moves to 1, C to 2 and the size becomes
      // 3. Each moved component has its stored slot rewritten, or unregisterComponent() would
      // clear a stranger's entry.
      size_t w = std::find(v.begin(), v.end(), nullptr) - v.begin();
      for (size_t i = w; i < v.size(); ++i)
        if (v[i]) {
          v[i]->listSlot_[k] = uint32_t(w);
          v[w++] = v[i];
        }
      v.resize(w);
    }
    listHoles = false;
  }
  if (objectHoles) {
    auto& v = rt.objects_;
    size_t w = std::find(v.begin(), v.end(), nullptr) - v.begin();
    for (size_t i = w; i < v.size(); ++i)
      if (v[i]) {
        v[i]->listIndex_ = w;
        v[w++] = v[i];
      }
    v.resize(w);
    objectHoles = false;
  }
  if (taskHoles) {
    // Starting at the first hole keeps the write position below the read position, so no task is
    // ever moved onto itself.
    size_t w = std::find(tasks.begin(), tasks.end(), nullptr) - tasks.begin();
    for (size_t i = w; i < tasks.size(); ++i)
      if (tasks[i]) {
        tasks[i]->index = w;
        tasks[w++] = std::move(tasks[i]);
      }
    tasks.resize(w);
    taskHoles = false;
  }
}

// --- Scheduled calls ---------------------------------------------------------------------------------

namespace {
// The standard heap functions keep the largest entry in front, so the comparison is reversed to
// bring up the earliest due. Ties go by sequence number, that is, in the order of scheduling.
struct HeapLater {
  bool operator()(const Runtime::Impl::HeapEntry& a, const Runtime::Impl::HeapEntry& b) const {
    return a.due != b.due ? a.due > b.due : a.seq > b.seq;
  }
};
}  // namespace

void Runtime::Impl::addCall(Component* owner, std::string name, std::function<void()> fn, float delay, float rate) {
  if (!fn) {
    log::error("Scheduled call \"" + name + "\" on \"" + owner->name() + "\" has no method");
    return;
  }
  // Refuses exactly zero. A negative rate marks a call that runs once, and a positive one is the
  // repeat interval.
  if (rate >= 0 && !(rate > 0)) {
    log::error("Scheduled call \"" + name + "\" on \"" + owner->name() + "\": repeat rate must be above 0");
    return;
  }
  if (owner->dying_ || owner->gone_) return;
  uint32_t slot;
  if (!freeCalls.empty()) {
    slot = freeCalls.back();
    freeCalls.pop_back();
  } else {
    slot = uint32_t(calls.size());
    calls.emplace_back();
  }
  Call& c = calls[slot];
  c.owner = owner;
  c.name = std::move(name);
  c.fn = std::move(fn);
  c.rate = rate;
  c.active = true;
  // The entry carries the slot's generation, so runDueCalls() can tell it from a later call that
  // reuses the slot.
  heap.push_back({rt.time_.time + std::max(delay, 0.0f), nextSeq++, slot, c.generation});
  std::push_heap(heap.begin(), heap.end(), HeapLater{});
  callsByOwner[owner].push_back(slot);
  ++owner->scheduledCount_;
  ++activeCalls;
}

void Runtime::Impl::removeCall(uint32_t slot) {
  Call& c = calls[slot];
  if (!c.active) return;
  auto it = callsByOwner.find(c.owner);
  if (it != callsByOwner.end()) {
    auto& v = it->second;
    v.erase(std::find(v.begin(), v.end(), slot));
    if (v.empty()) callsByOwner.erase(it);
  }
  --c.owner->scheduledCount_;
  --activeCalls;
  c.active = false;
  c.owner = nullptr;
  c.fn = nullptr;
  c.name.clear();
  // The heap entry stays behind, as it cannot be found cheaply. If it was made at generation 4 and
  // the slot is now at 5, runDueCalls() drops it when it comes up.
  ++c.generation;
  freeCalls.push_back(slot);
}

void Runtime::Impl::cancelCalls(const Component* owner, const std::string_view* name) {
  if (owner->scheduledCount_ == 0) return;
  auto it = callsByOwner.find(owner);
  if (it == callsByOwner.end()) return;
  // A copy, because removeCall() erases from this very vector and drops it with the last call. A
  // null name cancels all of the owner's calls.
  const std::vector<uint32_t> slots = it->second;
  for (uint32_t s : slots)
    if (!name || calls[s].name == *name) removeCall(s);
}

bool Runtime::Impl::hasCall(const Component* owner, std::string_view name) const {
  auto it = callsByOwner.find(owner);
  if (it == callsByOwner.end()) return false;
  for (uint32_t s : it->second)
    if (calls[s].name == name) return true;
  return false;
}

void Runtime::Impl::runDueCalls() {
  const double now = rt.time_.time;
  const uint64_t limit = nextSeq;  // calls scheduled from here on wait for a later frame
  std::vector<HeapEntry> later;
  while (!heap.empty() && heap.front().due <= now) {
    std::pop_heap(heap.begin(), heap.end(), HeapLater{});
    const HeapEntry e = heap.back();
    heap.pop_back();
    Call& c = calls[e.slot];
    if (c.generation != e.generation || !c.active) continue;
    if (e.seq >= limit) {
      later.push_back(e);
      continue;
    }
    // The function is moved out before it runs, so a call that cancels itself does not destroy the
    // closure being executed.
    std::function<void()> fn = std::move(c.fn);
    const bool repeat = c.rate > 0;
    if (repeat) {
      // The next due time counts from the last due time, not from now, so the rhythm does not
      // drift. With rate 0.1, due 1.0 and now 1.35, it runs once this frame and is next due at
      // 1.1, catching up by one run per frame.
      later.push_back({e.due + c.rate, nextSeq++, e.slot, e.generation});
    } else {
      c.fn = nullptr;
      // Removed before it runs, so the function can schedule itself again and hasCall() no longer
      // reports the finished call.
      removeCall(e.slot);
    }
    fn();
    if (repeat) {
      // Looked up afresh, as the function may have added or cancelled calls. A changed generation
      // means this one was cancelled, and its function is not put back.
      Call& again = calls[e.slot];
      if (again.generation == e.generation && again.active) again.fn = std::move(fn);
    }
  }
  for (const HeapEntry& e : later) {
    heap.push_back(e);
    std::push_heap(heap.begin(), heap.end(), HeapLater{});
  }
}

// --- Routines ----------------------------------------------------------------------------------------

RoutineId Runtime::Impl::startRoutine(Component* owner, Routine r) {
  if (!r.valid()) return {};
  Object* o = owner->object_;
  if (!o->activeInHierarchy_ || owner->dying_ || owner->gone_) {
    log::warn("Routine not started: \"" + o->name() + "\" is inactive or being destroyed");
    return {};
  }
  auto task = std::make_unique<detail::RoutineTask>();
  detail::RoutineTask* t = task.get();
  t->runtime = &rt;
  t->owner = owner;
  t->id = nextRoutineId++;
  t->index = tasks.size();
  Routine::Handle h = r.release();
  h.promise().task = t;
  t->stack.push_back(h);
  ++owner->routineCount_;
  taskById[t->id] = t;
  tasks.push_back(std::move(task));
  // Copied first because the routine's first step runs right here, and a routine that finishes in
  // it has its task deleted.
  const RoutineId id{t->id};
  resumeTask(t);
  return id;
}

void Runtime::Impl::resumeTask(detail::RoutineTask* t) {
  t->running = true;
  t->kind = detail::WaitKind::None;
  t->predicate = nullptr;
  // The innermost coroutine of the stack resumes, while the routine as a whole is finished when
  // the outermost one, at the front, is done.
  t->stack.back().resume();
  t->running = false;
  if (t->stopped || t->stack.front().done()) endTask(t);
}

void Runtime::Impl::stopTask(detail::RoutineTask* t) {
  if (t->stopped) return;
  if (!t->running) {
    endTask(t);
    return;
  }
  // Stopped from inside its own step: it ends when that step returns.
  t->stopped = true;
  // The count drops now and the owner is cleared, so endTask() does not subtract the routine a
  // second time.
  if (t->owner) --t->owner->routineCount_;
  t->owner = nullptr;
}

void Runtime::Impl::endTask(detail::RoutineTask* t) {
  // Frames are destroyed from the innermost outwards, since an outer frame may hold what an inner
  // one still uses.
  for (size_t i = t->stack.size(); i-- > 0;) t->stack[i].destroy();
  t->stack.clear();
  if (t->owner) --t->owner->routineCount_;
  taskById.erase(t->id);
  const size_t index = t->index;
  // Deletes the task, so t must not be used after this; the index was copied for that reason.
  tasks[index].reset();
  taskHoles = true;
}

void Runtime::Impl::stopRoutines(Component* owner) {
  if (owner->routineCount_ == 0) return;
  for (size_t i = 0; i < tasks.size() && owner->routineCount_ > 0; ++i) {
    detail::RoutineTask* t = tasks[i].get();
    if (t && t->owner == owner) stopTask(t);
  }
}

void Runtime::Impl::runRoutines() {
  const int frame = rt.time_.frameCount;
  // Fixed at the start, so routines started during this pass are not visited in it. Slots do not
  // move meanwhile, as ended tasks only leave nulls.
  const size_t n = tasks.size();
  for (size_t i = 0; i < n; ++i) {
    detail::RoutineTask* t = tasks[i].get();
    if (!t || t->running || t->stopped || t->suspendFrame >= frame) continue;
    bool ready = false;
    switch (t->kind) {
      case detail::WaitKind::None:
      case detail::WaitKind::Frame:
        ready = true;
        break;
      case detail::WaitKind::GameTime:
        ready = rt.time_.time >= t->until;
        break;
      case detail::WaitKind::UnscaledTime:
        ready = rt.time_.unscaledTime >= t->until;
        break;
      case detail::WaitKind::Until:
        ready = !t->predicate || t->predicate();
        break;
      case detail::WaitKind::Routine:
        // A stopped routine counts as finished. If the awaited one sits later in the list and ends
        // in this pass, the waiter was already checked and resumes in the next frame.
        ready = !rt.isRoutineRunning(RoutineId{t->waitFor});
        break;
    }
    // The predicate may have stopped or ended this very routine.
    if (ready && tasks[i].get() == t && !t->stopped) resumeTask(t);
  }
}

// --- Batches and free functions ----------------------------------------------------------------------

CreationBatch::CreationBatch(Runtime& runtime) : runtime_(runtime) {}
CreationBatch::CreationBatch() : runtime_(*Runtime::current()) {}
CreationBatch::~CreationBatch() { commit(); }

Object* CreationBatch::createObject(std::string name, Object* parent) {
  Object* o = runtime_.impl_->newObject(std::move(name), parent, this);
  objects_.push_back(o);
  return o;
}

void CreationBatch::commit() {
  Runtime::Impl& m = *runtime_.impl_;
  std::vector<Ref<Object>> roots;
  for (const Ref<Object>& ref : objects_) {
    Object* o = ref.get();
    if (o && m.isBatchRoot(o, this)) roots.push_back(o);
  }
  // Emptied before any callback, so objects added to the batch by a callback wait for the next
  // commit, and committing again with nothing new does nothing.
  objects_.clear();
  for (const Ref<Object>& ref : roots)
    if (Object* o = ref.get()) m.commitTree(o, this);
  // Every object of the batch counts as active (as authored) before the first callback runs, so a
  // creation callback's scene search finds objects that come later in the same file.
  std::vector<Ref<Object>> changed;
  for (const Ref<Object>& ref : roots)
    if (Object* o = ref.get()) {
      if (o->parent()) m.eachSystem([&](System& s) { s.onObjectParentChanged(*o); });
      const Object* p = o->parent();
      m.recompute(o, p ? p->activeInHierarchy() : true, true, changed);
    }
  for (const Ref<Object>& ref : changed)
    if (Object* x = ref.get()) m.syncObject(x);
}

Object* createObject(std::string name, Object* parent) {
  Runtime* r = Runtime::current();
  return r ? r->createObject(std::move(name), parent) : nullptr;
}
// Uses the object's own runtime rather than the current one, so it works on objects of another
// runtime too.
void destroy(Object* object, float delay) {
  if (object) object->runtime().destroy(object, delay);
}
void destroy(Component* component, float delay) {
  if (component) component->runtime().destroy(component, delay);
}
void destroyNow(Object* object) {
  if (object) object->runtime().destroyNow(object);
}
void destroyNow(Component* component) {
  if (component) component->runtime().destroyNow(component);
}
Object* findByName(std::string_view name) {
  Runtime* r = Runtime::current();
  return r ? r->findByName(name) : nullptr;
}
bool isPlaying() {
  const Runtime* r = Runtime::current();
  return r && r->isPlaying();
}
Object* findWithTag(std::string_view tag) {
  Runtime* r = Runtime::current();
  return r ? r->findWithTag(tag) : nullptr;
}
std::vector<Object*> findAllWithTag(std::string_view tag) {
  Runtime* r = Runtime::current();
  return r ? r->findAllWithTag(tag) : std::vector<Object*>{};
}

}  // namespace eng
