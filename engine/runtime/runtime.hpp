#pragma once
// The runtime: one simulation's objects, frame loop, scheduled calls, routines, clocks, scenes and layers.
//
// Frame contract. Runtime::step(realDt) runs one frame in this fixed order:
//   1. Begin: game dt = min(realDt, maxDeltaTime) * timeScale; unscaled dt = realDt; frameCount + 1;
//      systems' onFrameBegin.
//   2. Input: systems' onInput (input sampling, then the UI event system's handlers).
//   3. Start: onStart of every live component not yet started, in the order they became live; repeated
//      while starts make new components live.
//   4. Physics: one step per 0.02 s of game time elapsed (none while the time scale is 0). Each step:
//      systems' onPhysicsStepBegin, components' onPhysicsStep, systems' onPhysicsWorldStep, then
//      onPhysicsEvents (trigger and contact callbacks).
//   5. Frame: components' onFrame.
//   6. Navigation: systems' onNavigation (path budget, then agent movement).
//   7. Scheduled: due delayed destroys take hold, then due scheduled calls (game time), then waiting
//      routines resume.
//   8. Animators: systems' onAnimators(game dt).
//   9. Late: components' onLateStep, then systems' onLate.
//  10. End of frame: systems' onEndOfFrame; the destruction queue (onDisable, then onDestroy, parent before
//      children; then memory goes and Refs read empty); a pending scene load.
//  11. Present: systems' onPresent (visual builds draw here).
// Components of one phase run in creation order (the order they were added; for a CreationBatch, its
// commit order), systems by their order value then registration, so a run with the same input repeats
// exactly. A component made during a frame gets its first onStart in the next frame's start phase.
// Inside a physics step Time::deltaTime() is the fixed step (0.02 s) and Time::time() the step's time.
//
// Destruction. destroy(target, delay) takes hold at the call (or once `delay` game seconds have passed,
// checked in phase 7 before that phase's calls): from then on the target's scheduled calls and routines
// never run and it gets no more frame, physics or late callbacks, but it stays findable and readable until
// the end of the frame.
// Destroying an object destroys its subtree as it stands at the end of the frame: a child that a callback
// moved out before its turn survives. destroyNow is for tool code outside play only.
//
// Batched creation (content loading, copying): a CreationBatch makes objects whose components and fields
// can be set with no callback at all; commit() then runs, inside that call, onCreate and onEnable in
// hierarchy order (depth first) and component order, for the objects that are active in the hierarchy.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/runtime/layers.hpp"
#include "engine/runtime/object.hpp"
#include "engine/runtime/scenes.hpp"
#include "engine/runtime/system.hpp"
#include "engine/runtime/time.hpp"

namespace eng {

enum class Phase { Idle, Begin, Input, Start, Physics, Frame, Navigation, Scheduled, Animators, Late, EndOfFrame, Present };

class Runtime {
 public:
  // The new runtime becomes the current one until it is destroyed (then the previous one is again).
  Runtime();
  // Destroys every object (onDisable/onDestroy run, isLoaded() false), then the owned systems in reverse
  // order of registration. Systems not owned must outlive the runtime or be removed first.
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  // The runtime in use: set while one exists, and by step() for its duration.
  static Runtime* current();
  void makeCurrent();

  // One frame (see the contract above); a negative or NaN realDt counts as 0. Not re-entrant.
  void step(float realDt);
  Phase phase() const { return phase_; }
  bool isStepping() const { return phase_ != Phase::Idle; }
  bool isShuttingDown() const { return shuttingDown_; }
  // Whether the game runs: true from the first step on. A scene that a tool loads and never steps (authoring
  // commands work on it) is not playing; such code destroys with destroyNow, played code with destroy.
  bool isPlaying() const { return time_.frameCount > 0; }
  // The game asks to end the application (a quit button). Nothing stops here: the driver that steps the
  // runtime (the headless runner, the window) ends its loop after the frame that asked.
  void requestQuit() { quitRequested_ = true; }
  bool quitRequested() const { return quitRequested_; }

  // --- Objects --------------------------------------------------------------------------------------
  // A new, active object at the parent's origin (or the world's), committed at once.
  Object* createObject(std::string name = "Object", Object* parent = nullptr);
  void destroy(Object* object, float delay = 0);
  void destroy(Component* component, float delay = 0);
  void destroyNow(Object* object);
  void destroyNow(Component* component);
  // Every object in creation order; entries may be null until the end of the frame compacts the list.
  const std::vector<Object*>& objects() const { return objects_; }
  size_t objectCount() const { return liveObjects_; }

  // --- Searches -------------------------------------------------------------------------------------
  // By creation order of objects, then component order. includeInactive = false skips objects that are
  // not active in the hierarchy. Objects being destroyed this frame are still found.
  template <class T> T* findObjectOfType(bool includeInactive = false) const;
  template <class T> std::vector<T*> findObjectsOfType(bool includeInactive = false) const;
  // Active objects only.
  Object* findByName(std::string_view name) const;
  Object* findWithTag(std::string_view tag) const;
  std::vector<Object*> findAllWithTag(std::string_view tag) const;

  // --- Systems --------------------------------------------------------------------------------------
  // Makes and owns a T at order 0; use the unique_ptr form for another order.
  template <class T, class... Args>
  T& addSystem(Args&&... args) {
    auto s = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *s;
    addSystem(std::move(s));
    return ref;
  }
  System& addSystem(std::unique_ptr<System> system, int order = 0);  // owned
  void addSystem(System& system, int order = 0);                    // not owned
  void removeSystem(System& system);                                 // an owned one is deleted
  template <class T> T* findSystem() const {
    for (System* s : systems_)
      if (T* t = dynamic_cast<T*>(s)) return t;
    return nullptr;
  }
  const std::vector<System*>& systems() const { return systems_; }

  // --- State ----------------------------------------------------------------------------------------
  const TimeState& timeState() const { return time_; }
  void setTimeScale(float scale);
  void setMaxDeltaTime(float seconds);
  void setFixedDeltaTime(float seconds);
  void setWallClockStart(int64_t epochMs) { time_.wallClockStartMs = epochMs; }
  SceneManager& scenes() { return scenes_; }
  const SceneManager& scenes() const { return scenes_; }
  LayerRegistry& layers() { return layers_; }
  const LayerRegistry& layers() const { return layers_; }
  TagRegistry& tags() { return tags_; }
  const TagRegistry& tags() const { return tags_; }

  // Counts for tests and diagnostics.
  size_t scheduledCount() const;
  size_t routineCount() const;
  bool isRoutineRunning(RoutineId id) const;

  struct Impl;

 private:
  friend class Object;
  friend class Component;
  friend class Transform;
  friend class CreationBatch;
  friend class SceneManager;
  friend struct detail::RoutineTask;
  friend struct detail::WaitAwaiter;

  std::unique_ptr<Impl> impl_;
  Runtime* previous_ = nullptr;
  Phase phase_ = Phase::Idle;
  bool shuttingDown_ = false;
  bool quitRequested_ = false;
  TimeState time_;
  std::vector<Object*> objects_;
  size_t liveObjects_ = 0;
  std::vector<System*> systems_;
  SceneManager scenes_{this};
  LayerRegistry layers_;
  TagRegistry tags_;
};

// Makes objects with no callbacks until commit(); see the frame contract above. Objects of the batch and
// everything added to them are silent until then (addComponent, setEnabled, setActive, setParent,
// fields). An object made inactive in the batch gets neither onCreate nor onEnable until it is first
// activated; a component disabled in the batch gets onCreate at commit, onEnable and onStart only once
// enabled. The destructor commits what is left.
class CreationBatch {
 public:
  explicit CreationBatch(Runtime& runtime);
  CreationBatch();  // on the current runtime (there must be one)
  ~CreationBatch();
  CreationBatch(const CreationBatch&) = delete;
  CreationBatch& operator=(const CreationBatch&) = delete;

  // Active by default; `parent` may belong to the batch or be a committed object.
  Object* createObject(std::string name = "Object", Object* parent = nullptr);
  void commit();
  const std::vector<Ref<Object>>& objects() const { return objects_; }

 private:
  Runtime& runtime_;
  std::vector<Ref<Object>> objects_;
};

// --- On the current runtime ----------------------------------------------------------------------------
Object* createObject(std::string name = "Object", Object* parent = nullptr);
void destroy(Object* object, float delay = 0);
void destroy(Component* component, float delay = 0);
void destroyNow(Object* object);
void destroyNow(Component* component);
Object* findByName(std::string_view name);
bool isPlaying();  // the current runtime's; false without one
Object* findWithTag(std::string_view tag);
std::vector<Object*> findAllWithTag(std::string_view tag);
template <class T> T* findObjectOfType(bool includeInactive = false) {
  Runtime* r = Runtime::current();
  return r ? r->findObjectOfType<T>(includeInactive) : nullptr;
}
template <class T> std::vector<T*> findObjectsOfType(bool includeInactive = false) {
  Runtime* r = Runtime::current();
  return r ? r->findObjectsOfType<T>(includeInactive) : std::vector<T*>{};
}

template <class T>
T* Runtime::findObjectOfType(bool includeInactive) const {
  for (Object* o : objects_) {
    if (!o || o->gone_ || (!includeInactive && !o->activeInHierarchy())) continue;
    if (T* t = o->getComponent<T>()) return t;
  }
  return nullptr;
}

template <class T>
std::vector<T*> Runtime::findObjectsOfType(bool includeInactive) const {
  std::vector<T*> out;
  for (Object* o : objects_) {
    if (!o || o->gone_ || (!includeInactive && !o->activeInHierarchy())) continue;
    for (const auto& c : o->components_)
      if (!c->gone_)
        if (T* t = dynamic_cast<T*>(c.get())) out.push_back(t);
  }
  return out;
}

}  // namespace eng
