#pragma once
// Objects and components: the scene graph gameplay code is written against.
//
// An Object has a name, a tag, a layer (0-31), its own active flag, a Transform, ordered children and
// components in a fixed order. Components derive from Component and override the callbacks they need.
// Object memory belongs to the Runtime; never delete an Object or Component, destroy it (eng::destroy).
//
// Lifecycle of a component (the rules gameplay code may rely on):
//  - onCreate runs once, inside the creating call (addComponent, or the commit of a CreationBatch), but
//    only once its object is active in the hierarchy: a component of an inactive object waits until the
//    object is first activated. A field set right after creation is therefore set before onStart.
//  - onEnable runs after onCreate when the component is enabled, and again on every re-enable or
//    re-activation; onDisable when it is disabled, when its object leaves the active hierarchy, and before
//    onDestroy. A component disabled before its creation gets onCreate, but neither onEnable nor onStart
//    until it is enabled.
//  - onStart runs once, in the first start phase after the component was first enabled (the phase repeats
//    until nothing is left unstarted), so before its first onFrame or onPhysicsStep. One made during a
//    frame starts in the next frame; one made by a scene builder starts after the whole scene exists.
//  - A component's constructor runs before it is attached: object() is usable from onCreate on.
//  - onFrame, onPhysicsStep and onLateStep run while the component is started, enabled, its object active
//    in the hierarchy, and no destroy has taken hold of it; across components in creation order.
//    Only components whose class overrides one of these cost anything in that phase.
//  - onDestroy runs at the end of the frame in which a destroy took hold (after onDisable), for components
//    that had onCreate. An object's components run before its children's.
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <functional>
#include <vector>

#include "engine/runtime/ref.hpp"
#include "engine/runtime/routine.hpp"
#include "engine/runtime/transform.hpp"

namespace eng {

class Object;
class Runtime;

// Which per-step callbacks a component class overrides; the runtime only visits those lists.
using CallbackMask = uint8_t;
inline constexpr CallbackMask kCallsPhysicsStep = 1;
inline constexpr CallbackMask kCallsFrame = 2;
inline constexpr CallbackMask kCallsLate = 4;
inline constexpr CallbackMask kCallsAll = 7;

template <class T>
constexpr CallbackMask callbackMaskOf();

class Component : public detail::Handled {
 public:
  Component() = default;
  ~Component() override;

  Object& object() const { return *object_; }
  Transform& transform() const;
  Runtime& runtime() const;
  const std::string& name() const;  // the object's

  bool enabled() const { return enabled_; }
  void setEnabled(bool enabled);
  // Enabled, created and on an object active in the hierarchy (onEnable has run and onDisable not since).
  bool isActiveAndEnabled() const { return live_; }
  bool isCreated() const { return created_; }
  bool isStarted() const { return started_; }
  // A destroy has taken hold: no more frame, physics or late callbacks, scheduled calls or routines.
  bool isDestroying() const { return dying_; }

  template <class T> T* getComponent() const;
  template <class T> std::vector<T*> getComponents() const;
  template <class T> T* getComponentInParent(bool includeInactive = false) const;
  template <class T> T* getComponentInChildren(bool includeInactive = false) const;
  template <class T> std::vector<T*> getComponentsInChildren(bool includeInactive = false) const;

  // --- Callbacks (public so the runtime can tell which ones a class overrides) -----------------------
  virtual void onCreate() {}
  virtual void onEnable() {}
  virtual void onDisable() {}
  virtual void onStart() {}
  virtual void onFrame() {}
  virtual void onPhysicsStep() {}
  virtual void onLateStep() {}
  virtual void onDestroy() {}

  // --- Scheduled calls ------------------------------------------------------------------------------
  // Calls keyed by name on game time: they wait while the time scale is 0, keep running while this
  // component is disabled or its object inactive, and die with the component. Duplicates are allowed and
  // each runs. They run in the frame's scheduled phase, by due time then by order of scheduling; a call
  // scheduled from that phase runs in a later frame at the earliest.
  template <class T> void schedule(std::string name, void (T::*method)(), float delay);
  // First after `delay`, then every `rate` seconds (rate must be above 0).
  template <class T> void scheduleRepeating(std::string name, void (T::*method)(), float delay, float rate);
  // The entry the above and the content system's by-name forms use. repeatRate < 0: once.
  void scheduleCall(std::string name, std::function<void()> call, float delay, float repeatRate = -1);
  // By name alone, resolved through the installed method resolver (the content system's class
  // descriptions); an unknown name logs a warning and schedules nothing.
  void schedule(std::string name, float delay);
  void scheduleRepeating(std::string name, float delay, float rate);
  void cancelScheduled(std::string_view name);  // every pending call of that name
  void cancelAllScheduled();
  bool isScheduled(std::string_view name) const;
  bool isAnyScheduled() const { return scheduledCount_ > 0; }

  using MethodResolver = std::function<std::function<void()>(Component&, std::string_view name)>;
  static void setMethodResolver(MethodResolver resolver);
  static const MethodResolver& methodResolver();

  // --- Routines (see routine.hpp) -------------------------------------------------------------------
  // Runs the routine at once to its first wait. On an object that is not active in the hierarchy, or
  // after a destroy took hold, it logs a warning and runs nothing (returns an empty id).
  RoutineId startRoutine(Routine routine);
  void stopRoutine(RoutineId id);
  void stopAllRoutines();
  bool isRoutineRunning(RoutineId id) const;
  int routineCount() const { return routineCount_; }

 private:
  friend class Object;
  friend class Runtime;
  friend struct detail::RoutineTask;

  Object* object_ = nullptr;
  uint64_t serial_ = 0;        // creation order
  CallbackMask mask_ = kCallsAll;
  bool enabled_ = true;
  bool committed_ = false;     // outside a CreationBatch (callbacks may run)
  bool created_ = false;
  bool live_ = false;
  bool started_ = false;
  bool startQueued_ = false;
  bool dying_ = false;
  bool gone_ = false;          // its end-of-frame callbacks ran
  uint32_t listSlot_[3] = {~0u, ~0u, ~0u};
  int scheduledCount_ = 0;
  int routineCount_ = 0;
};

class Object : public detail::Handled {
 public:
  ~Object() override;

  Runtime& runtime() const { return *runtime_; }

  const std::string& name() const { return name_; }
  void setName(std::string name) { name_ = std::move(name); }
  const std::string& tag() const { return tag_; }
  void setTag(std::string tag) { tag_ = std::move(tag); }
  bool compareTag(std::string_view tag) const { return tag_ == tag; }
  int layer() const { return layer_; }
  void setLayer(int layer);  // 0-31; others are refused with an error

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  // Deactivating disables the subtree's live components (onDisable) and ends their routines; their
  // scheduled calls keep running. Activating creates and enables what is now in the active hierarchy.
  void setActive(bool active);

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }
  Object* parent() const { return transform_.parent_ ? transform_.parent_->object_ : nullptr; }
  void setParent(Object* parent, bool keepWorldPose = true) {
    transform_.setParent(parent ? &parent->transform_ : nullptr, keepWorldPose);
  }
  size_t childCount() const { return transform_.children_.size(); }
  Object* child(size_t index) const {
    return index < transform_.children_.size() ? transform_.children_[index]->object_ : nullptr;
  }

  // A destroy has taken hold of this object (it is still found and readable until the end of the frame).
  bool isDestroying() const { return dying_; }
  bool isCommitted() const { return committed_; }
  bool isKeptAcrossLoads() const { return kept_; }
  uint64_t serial() const { return serial_; }

  // --- Components -----------------------------------------------------------------------------------
  size_t componentCount() const { return components_.size(); }
  // Moves on whenever a component joins this object or leaves it (goes, or is freed), so a lookup of one
  // of its components can be kept until then.
  uint32_t componentsVersion() const { return componentsVersion_; }
  Component* componentAt(size_t index) const {
    return index < components_.size() ? components_[index].get() : nullptr;
  }
  // Adds T at the end of the component list. On an active, committed object onCreate (and onEnable)
  // run inside this call; in a CreationBatch they wait for the commit.
  template <class T, class... Args>
  T* addComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>, "addComponent<T>: T must derive from eng::Component");
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T* p = c.get();
    addComponent(std::move(c), callbackMaskOf<T>());
    return p;
  }
  // The content system's entry: a component made elsewhere, with the mask of its class.
  Component* addComponent(std::unique_ptr<Component> component, CallbackMask mask = kCallsAll);

  // Look-ups find interfaces the same way (any polymorphic T a component class derives from).
  // includeInactive = false skips objects that are not active in the hierarchy (this one included).
  template <class T> T* getComponent() const;
  template <class T> std::vector<T*> getComponents() const;
  template <class T> T* getComponentInParent(bool includeInactive = false) const;   // self, then parents
  template <class T> T* getComponentInChildren(bool includeInactive = false) const; // self, then depth first
  template <class T> std::vector<T*> getComponentsInChildren(bool includeInactive = false) const;

 private:
  friend class Runtime;
  friend class Transform;
  friend class Component;
  Object(Runtime* runtime, std::string name);

  template <class T>
  static void collectInChildren(const Object* o, bool includeInactive, std::vector<T*>& out, bool firstOnly);

  Runtime* runtime_;
  std::string name_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;  // becomes true at commit when the parents are active
  bool committed_ = false;
  bool dying_ = false;
  bool destroying_ = false;  // its end-of-frame callbacks are running or ran
  bool gone_ = false;
  bool kept_ = false;
  bool notifiedActive_ = false;  // the active state systems and components last saw
  const void* batch_ = nullptr;  // the CreationBatch that made it, until its commit
  uint64_t serial_ = 0;
  size_t listIndex_ = 0;         // in Runtime::objects()
  Transform transform_{this};
  std::vector<std::unique_ptr<Component>> components_;
  uint32_t componentsVersion_ = 0;
};

inline Transform& Component::transform() const { return object_->transform(); }

// --- Templates -----------------------------------------------------------------------------------------

namespace detail {
// A class overrides a callback when `&T::cb` does not name Component's own. An inaccessible override
// (declared private or protected) makes the expression invalid, and counts as an override.
template <class T>
constexpr bool overridesPhysicsStep() {
  if constexpr (requires { &T::onPhysicsStep; })
    return !std::is_same_v<decltype(&T::onPhysicsStep), void (Component::*)()>;
  else
    return true;
}
template <class T>
constexpr bool overridesFrame() {
  if constexpr (requires { &T::onFrame; })
    return !std::is_same_v<decltype(&T::onFrame), void (Component::*)()>;
  else
    return true;
}
template <class T>
constexpr bool overridesLate() {
  if constexpr (requires { &T::onLateStep; })
    return !std::is_same_v<decltype(&T::onLateStep), void (Component::*)()>;
  else
    return true;
}
}  // namespace detail

template <class T>
constexpr CallbackMask callbackMaskOf() {
  return CallbackMask((detail::overridesPhysicsStep<T>() ? kCallsPhysicsStep : 0) |
                      (detail::overridesFrame<T>() ? kCallsFrame : 0) | (detail::overridesLate<T>() ? kCallsLate : 0));
}

template <class T>
T* Object::getComponent() const {
  for (const auto& c : components_)
    if (!c->gone_)
      if (T* t = dynamic_cast<T*>(c.get())) return t;
  return nullptr;
}

template <class T>
std::vector<T*> Object::getComponents() const {
  std::vector<T*> out;
  for (const auto& c : components_)
    if (!c->gone_)
      if (T* t = dynamic_cast<T*>(c.get())) out.push_back(t);
  return out;
}

template <class T>
T* Object::getComponentInParent(bool includeInactive) const {
  for (const Object* o = this; o; o = o->parent())
    if (includeInactive || o->activeInHierarchy_)
      if (T* t = o->getComponent<T>()) return t;
  return nullptr;
}

template <class T>
void Object::collectInChildren(const Object* o, bool includeInactive, std::vector<T*>& out, bool firstOnly) {
  if (!includeInactive && !o->activeInHierarchy_) return;
  for (const auto& c : o->components_) {
    if (c->gone_) continue;
    if (T* t = dynamic_cast<T*>(c.get())) {
      out.push_back(t);
      if (firstOnly) return;
    }
  }
  for (const Transform* ch : o->transform_.children_) {
    collectInChildren<T>(ch->object_, includeInactive, out, firstOnly);
    if (firstOnly && !out.empty()) return;
  }
}

template <class T>
T* Object::getComponentInChildren(bool includeInactive) const {
  std::vector<T*> out;
  collectInChildren<T>(this, includeInactive, out, true);
  return out.empty() ? nullptr : out.front();
}

template <class T>
std::vector<T*> Object::getComponentsInChildren(bool includeInactive) const {
  std::vector<T*> out;
  collectInChildren<T>(this, includeInactive, out, false);
  return out;
}

template <class T> T* Component::getComponent() const { return object_->getComponent<T>(); }
template <class T> std::vector<T*> Component::getComponents() const { return object_->getComponents<T>(); }
template <class T> T* Component::getComponentInParent(bool inc) const { return object_->getComponentInParent<T>(inc); }
template <class T> T* Component::getComponentInChildren(bool inc) const {
  return object_->getComponentInChildren<T>(inc);
}
template <class T> std::vector<T*> Component::getComponentsInChildren(bool inc) const {
  return object_->getComponentsInChildren<T>(inc);
}

template <class T>
void Component::schedule(std::string name, void (T::*method)(), float delay) {
  T* self = dynamic_cast<T*>(this);
  if (!self) return scheduleCall(std::move(name), nullptr, delay);
  scheduleCall(std::move(name), [self, method] { (self->*method)(); }, delay);
}

template <class T>
void Component::scheduleRepeating(std::string name, void (T::*method)(), float delay, float rate) {
  T* self = dynamic_cast<T*>(this);
  if (!self) return scheduleCall(std::move(name), nullptr, delay, rate);
  scheduleCall(std::move(name), [self, method] { (self->*method)(); }, delay, rate);
}

}  // namespace eng
