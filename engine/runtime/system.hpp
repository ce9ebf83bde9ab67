#pragma once
// Services (input, UI events, physics, navigation, animators, audio, presentation) plug into the frame
// through System without the runtime knowing them. Register with Runtime::addSystem; within a phase,
// systems run by their order value, then by registration.
#include <string_view>

namespace eng {

class Component;
class Object;
class Runtime;

class System {
 public:
  virtual ~System() = default;
  Runtime& runtime() const { return *runtime_; }

  // --- Phases, in frame order (see runtime.hpp) -----------------------------------------------------
  virtual void onFrameBegin() {}
  virtual void onInput() {}
  // Per physics step: onPhysicsStepBegin, then components' onPhysicsStep, onPhysicsWorldStep, then
  // onPhysicsEvents (trigger and contact callbacks go out here).
  virtual void onPhysicsStepBegin(float /*dt*/) {}
  virtual void onPhysicsWorldStep(float /*dt*/) {}
  virtual void onPhysicsEvents() {}
  virtual void onNavigation(float /*dt*/) {}
  virtual void onAnimators(float /*dt*/) {}
  virtual void onLate() {}         // after every component's onLateStep
  virtual void onEndOfFrame() {}   // before the destruction queue and a pending scene load
  virtual void onPresent() {}

  // --- Notices --------------------------------------------------------------------------------------
  // After the component's onCreate.
  virtual void onComponentCreated(Component&) {}
  // After the component's onEnable (it is now live: created, enabled, object active in hierarchy).
  virtual void onComponentEnabled(Component&) {}
  // Before any onDisable of the object's components in the same change (disable, deactivation,
  // destruction), so that e.g. trigger exits still reach them.
  virtual void onComponentDisabling(Component&) {}
  // Before onDestroy of the object's components; sent for every component that goes, created or not.
  virtual void onComponentDestroying(Component&) {}
  // After the object's activeInHierarchy flipped, before its components are enabled or disabled.
  virtual void onObjectActiveChanged(Object&) {}
  virtual void onObjectLayerChanged(Object&, int /*previousLayer*/) {}
  // After the object moved under another parent (or to the root).
  virtual void onObjectParentChanged(Object&) {}
  // Around a scene change: before the old objects go, and after the new scene's builder ran.
  virtual void onSceneUnloading(std::string_view /*name*/) {}
  virtual void onSceneLoaded(std::string_view /*name*/) {}

 private:
  friend class Runtime;
  Runtime* runtime_ = nullptr;
};

}  // namespace eng
