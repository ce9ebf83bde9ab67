/*
 * Gives components and objects their non-template behaviour: each call updates the flags held
 * here, then hands work that needs the runtime's lists to its impl. Changes to enabled, active or
 * layer made before commit stay plain field writes, since the runtime is told only when committed_
 * is set. Scheduling by name goes through one process-wide resolver and ends in the same
 * scheduleCall as the typed forms. Scheduled calls and routines are kept by the runtime, keyed to
 * the component that owns them.
 */
#include "engine/runtime/object.hpp"

#include "engine/base/log.hpp"
#include "engine/runtime/internal.hpp"

namespace eng {

namespace {
// A function-local static is built on first use, so a resolver can be installed during static
// initialisation of another source file.
Component::MethodResolver& resolverSlot() {
  static Component::MethodResolver r;
  return r;
}
}  // namespace

// --- Component ---------------------------------------------------------------------------------------

Component::~Component() = default;

Runtime& Component::runtime() const { return *object_->runtime_; }
const std::string& Component::name() const { return object_->name(); }

void Component::setEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  if (committed_) object_->runtime_->impl_->syncComponent(this);
}

void Component::scheduleCall(std::string name, std::function<void()> call, float delay, float repeatRate) {
  object_->runtime_->impl_->addCall(this, std::move(name), std::move(call), delay, repeatRate);
}

void Component::schedule(std::string name, float delay) {
  std::function<void()> fn;
  // No resolver and a resolver that returns an empty function both leave fn empty and end in the
  // warning. The name is moved only afterwards, because the resolver and the warning read it.
  if (resolverSlot()) fn = resolverSlot()(*this, name);
  if (!fn) {
    log::warn("No method \"" + name + "\" to schedule on \"" + object_->name() + "\"");
    return;
  }
  scheduleCall(std::move(name), std::move(fn), delay);
}

void Component::scheduleRepeating(std::string name, float delay, float rate) {
  std::function<void()> fn;
  if (resolverSlot()) fn = resolverSlot()(*this, name);
  if (!fn) {
    log::warn("No method \"" + name + "\" to schedule on \"" + object_->name() + "\"");
    return;
  }
  scheduleCall(std::move(name), std::move(fn), delay, rate);
}

void Component::cancelScheduled(std::string_view name) {
  // The count spares a search when nothing is pending. A null name, as cancelAllScheduled passes,
  // stands for every call of this component.
  if (scheduledCount_ > 0) object_->runtime_->impl_->cancelCalls(this, &name);
}
void Component::cancelAllScheduled() {
  if (scheduledCount_ > 0) object_->runtime_->impl_->cancelCalls(this, nullptr);
}
bool Component::isScheduled(std::string_view name) const {
  return scheduledCount_ > 0 && object_->runtime_->impl_->hasCall(this, name);
}

void Component::setMethodResolver(MethodResolver resolver) { resolverSlot() = std::move(resolver); }
const Component::MethodResolver& Component::methodResolver() { return resolverSlot(); }

RoutineId Component::startRoutine(Routine routine) {
  return object_->runtime_->impl_->startRoutine(this, std::move(routine));
}

void Component::stopRoutine(RoutineId id) {
  auto& impl = *object_->runtime_->impl_;
  auto it = impl.taskById.find(id.value);
  // Ids are looked up across the whole runtime, so the owner test keeps one component from
  // stopping another's routine. An unknown id does nothing.
  if (it != impl.taskById.end() && it->second->owner == this) impl.stopTask(it->second);
}

void Component::stopAllRoutines() { object_->runtime_->impl_->stopRoutines(this); }

bool Component::isRoutineRunning(RoutineId id) const {
  auto& impl = *object_->runtime_->impl_;
  auto it = impl.taskById.find(id.value);
  // A stopped task can still be in the map, so being found is not enough.
  return it != impl.taskById.end() && it->second->owner == this && !it->second->stopped;
}

// --- Object ------------------------------------------------------------------------------------------

Object::Object(Runtime* runtime, std::string name) : runtime_(runtime), name_(std::move(name)) {}

// Clearing here destroys the components while all the object's other members still exist.
Object::~Object() { components_.clear(); }

void Object::setLayer(int layer) {
  if (layer < 0 || layer >= LayerRegistry::kCount) {
    log::error("Layer " + std::to_string(layer) + " is out of range 0-31 (object \"" + name_ + "\")");
    return;
  }
  if (layer == layer_) return;
  const int previous = layer_;
  layer_ = layer;
  // layer_ already holds the new value, so the old one is passed along: going from 0 to 5, systems
  // read 5 from the object and get 0 as previous.
  if (committed_) runtime_->impl_->eachSystem([&](System& s) { s.onObjectLayerChanged(*this, previous); });
}

void Object::setActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  if (committed_) runtime_->impl_->refreshFrom(this);
}

Component* Object::addComponent(std::unique_ptr<Component> component, CallbackMask mask) {
  if (!component) return nullptr;
  Component* c = component.get();
  c->object_ = this;
  c->mask_ = mask;
  // A component joining an object already being destroyed takes on that state before the runtime
  // sees it.
  if (dying_) c->dying_ = true;
  components_.push_back(std::move(component));
  ++componentsVersion_;
  if (committed_) {
    // Attached, owned and counted in the version first, so callbacks run from here can use
    // object() and find the component by look-up.
    runtime_->impl_->registerComponent(c);
    runtime_->impl_->syncComponent(c);
  }
  return c;
}

}  // namespace eng
