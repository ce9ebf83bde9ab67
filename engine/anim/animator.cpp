/*
 * Runs the layered state machines of an animator. update gives each layer to stepLayer, which
 * starts a transition that is ready or else advances to the nearest event, exit time or blend end,
 * until the time is used up; afterwards the behaviours of the active states get their update call.
 * The graph is only read, while params_, layers_ and behaviours_ hold this animator's own run and
 * are indexed in step with it. Callbacks may jump or swap the controller, which raises
 * generation_, so code that runs them remembers the number and gives up once alive() is false.
 */
#include "engine/anim/animator.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <string>

#include "engine/anim/anim_library.hpp"
#include "engine/anim/animator_system.hpp"
#include "engine/base/log.hpp"
#include "engine/content/binder.hpp"
#include "engine/content/methods.hpp"
#include "engine/runtime/runtime.hpp"

namespace eng {

namespace {

// Times within this many seconds count as the same moment, so a step cut exactly at an event fires it
// once and never again.
constexpr double kEps = 1e-9;
// Stands for "no such moment": being infinite, it loses every std::min against the time remaining.
constexpr double kNever = std::numeric_limits<double>::infinity();
// Instant transitions (zero duration) that may follow each other without time passing; a badly authored
// cycle stops here instead of spinning.
constexpr int kMaxInstantTransitions = 8;
// Cuts per layer per step; far above what any content needs, a guard against tiny looping clips.
constexpr int kMaxCuts = 4096;

// One handler shared by all animators, created on first use; while it is empty fireEvents falls
// back to defaultEventHandler.
Animator::EventHandler& handlerSlot() {
  static Animator::EventHandler h;
  return h;
}

// Lets parameters() return a reference even when there is no graph.
const std::vector<AnimParamDef>& noParameters() {
  static const std::vector<AnimParamDef> none;
  return none;
}

// Builds one animator's own copy of a behaviour from the graph's prototype, so that state kept in
// its fields is not shared between animators. Gives null when the definition has no type or
// prototype or nothing could be created, and rebuild then leaves it out.
std::unique_ptr<StateBehaviour> instantiate(const AnimBehaviourDef& def) {
  if (!def.type || !def.prototype) return nullptr;
  const TypeInfo& base = describeType<StateBehaviour>();
  void* raw = def.type->create();
  if (!raw) return nullptr;
  // dynamic_cast to void pointer yields the start of the most derived object, the address that
  // matches raw; a plain StateBehaviour pointer could be offset from it.
  copyFields(*def.type, raw, dynamic_cast<const void*>(def.prototype.get()), CopyContext{});
  void* p = raw;
  // Climbs one base at a time, letting each type adjust the pointer, because the static_cast from
  // void below is right only for the exact address of the StateBehaviour part.
  for (const TypeInfo* t = def.type; t && t != &base; t = t->base()) p = t->toBase(p);
  return std::unique_ptr<StateBehaviour>(static_cast<StateBehaviour*>(p));
}

}  // namespace

Animator::Animator() = default;
Animator::~Animator() = default;

void Animator::describe(Binder<Animator>& b) {
  // The controller is a property and not a field so that assigning it runs setController, and with
  // it rebuild.
  b.base<Component>()
      .property<Asset<AnimGraph>>(
          "controller", [](const Animator& a) { return Asset<AnimGraph>(const_cast<AnimGraph*>(a.controller())); },
          [](Animator& a, Asset<AnimGraph> g) { a.setController(g.get()); })
      .field("applyRootMotion", &Animator::applyRootMotion);
}

// --- Controller -------------------------------------------------------------------------------------

void Animator::setController(std::shared_ptr<const AnimGraph> graph) {
  graph_ = std::move(graph);
  rebuild();
}

void Animator::setController(const AnimGraph* graph) {
  // The empty deleter makes a shared_ptr that owns nothing, so the caller must keep the graph
  // alive for as long as it is used here.
  setController(graph ? std::shared_ptr<const AnimGraph>(graph, [](const AnimGraph*) {}) : nullptr);
}

void Animator::rebuild() {
  // A step already on the stack sees the new number and stops before it uses references into the
  // vectors cleared below.
  ++generation_;
  params_.clear();
  layers_.clear();
  behaviours_.clear();
  if (!graph_) return;
  for (const AnimParamDef& p : graph_->parameters()) {
    ParamValue v;
    v.f = p.defaultFloat;
    v.i = p.defaultInt;
    v.b = p.defaultBool;
    params_.push_back(v);
  }
  for (const AnimLayerDef& l : graph_->layers()) {
    LayerRun run;
    // entered stays false, so no behaviour is called here; the next stepLayer or play deals with
    // it.
    run.current.state = l.defaultState;
    layers_.push_back(run);
    // Every state gets a list, even an empty one, so behaviours_[layer][state] can be indexed
    // without a check.
    std::vector<BehaviourList> perState(l.states.size());
    for (std::size_t s = 0; s < l.states.size(); ++s)
      for (const AnimBehaviourDef& def : l.states[s].behaviours)
        if (auto b = instantiate(def)) perState[s].push_back(std::move(b));
    behaviours_.push_back(std::move(perState));
  }
}

// --- Parameters -------------------------------------------------------------------------------------

const std::vector<AnimParamDef>& Animator::parameters() const {
  return graph_ ? graph_->parameters() : noParameters();
}

int Animator::parameterIndex(std::string_view name) const { return graph_ ? graph_->parameterIndex(name) : -1; }

bool Animator::hasParameter(std::string_view name, AnimParamKind kind) const {
  const int i = parameterIndex(name);
  return i >= 0 && graph_->parameters()[i].kind == kind;
}

namespace {
bool isKind(const std::vector<AnimParamDef>& defs, int i, AnimParamKind kind) {
  // Setters and getters rely on this to refuse the -1 of a missing name, an index past the end and
  // a parameter of another kind. rebuild makes params_ as long as the definitions, so an index
  // that passes fits both.
  return i >= 0 && i < static_cast<int>(defs.size()) && defs[i].kind == kind;
}
}  // namespace

void Animator::setFloat(int index, float value) {
  if (isKind(parameters(), index, AnimParamKind::Float)) params_[index].f = value;
}
void Animator::setInt(int index, int value) {
  if (isKind(parameters(), index, AnimParamKind::Int)) params_[index].i = value;
}
void Animator::setBool(int index, bool value) {
  if (isKind(parameters(), index, AnimParamKind::Bool)) params_[index].b = value;
}
void Animator::setTrigger(int index) {
  // Triggers share the b field with bools and stay set until a transition that tests them starts
  // or resetTrigger is called.
  if (isKind(parameters(), index, AnimParamKind::Trigger)) params_[index].b = true;
}
void Animator::resetTrigger(int index) {
  if (isKind(parameters(), index, AnimParamKind::Trigger)) params_[index].b = false;
}
float Animator::getFloat(int index) const {
  return isKind(parameters(), index, AnimParamKind::Float) ? params_[index].f : 0.0f;
}
int Animator::getInt(int index) const { return isKind(parameters(), index, AnimParamKind::Int) ? params_[index].i : 0; }
bool Animator::getBool(int index) const {
  return (isKind(parameters(), index, AnimParamKind::Bool) || isKind(parameters(), index, AnimParamKind::Trigger)) &&
         params_[index].b;
}

void Animator::setAllBools(bool value) {
  const auto& defs = parameters();
  for (std::size_t i = 0; i < defs.size(); ++i)
    if (defs[i].kind == AnimParamKind::Bool) params_[i].b = value;
}

// --- States -----------------------------------------------------------------------------------------

int Animator::layerCount() const { return static_cast<int>(layers_.size()); }
int Animator::layerIndex(std::string_view name) const { return graph_ ? graph_->layerIndex(name) : -1; }

bool Animator::isInTransition(int layer) const {
  return layer >= 0 && layer < layerCount() && layers_[layer].transition >= 0;
}

AnimStateInfo Animator::info(int layer, const StateRun& run) const {
  AnimStateInfo i;
  // A run without a state gives an invalid info. Otherwise the result points into the graph and
  // must not be kept beyond the graph's life.
  if (!graph_ || run.state < 0) return i;
  const AnimStateDef& s = graph_->layers()[layer].states[run.state];
  i.state = &s;
  i.layer = layer;
  i.index = run.state;
  i.normalizedTime = static_cast<float>(run.time / s.length);
  return i;
}

AnimStateInfo Animator::currentState(int layer) const {
  if (layer < 0 || layer >= layerCount()) return {};
  return info(layer, layers_[layer].current);
}

AnimStateInfo Animator::nextState(int layer) const {
  if (!isInTransition(layer)) return {};
  return info(layer, layers_[layer].next);
}

float Animator::transitionProgress(int layer) const {
  if (!isInTransition(layer)) return 0.0f;
  const LayerRun& run = layers_[layer];
  // Avoids dividing by zero. With a duration of 0.25 and 0.1 elapsed the result is 0.4.
  if (run.duration <= 0) return 1.0f;
  return static_cast<float>(std::clamp(run.elapsed / run.duration, 0.0, 1.0));
}

void Animator::play(std::string_view state, int layer, float normalizedTime) {
  if (layer < 0 || layer >= layerCount()) return;
  const int idx = graph_->layers()[layer].stateIndex(state);
  if (idx < 0) return;
  // Whatever step or callback is running on this animator stops after this jump.
  ++generation_;
  // Taken after the increment, so this jump can tell when an exit callback makes a further jump or
  // swap; the check below then lets the later request win.
  const std::uint32_t gen = generation_;
  // Holds the graph while callbacks run, since one of them may swap the controller and drop the
  // last other reference.
  const std::shared_ptr<const AnimGraph> keep = graph_;
  LayerRun& L = layers_[layer];
  // A layer that was never entered has nothing to exit.
  if (L.entered) {
    if (L.transition >= 0) {
      // The state being blended into was already entered; it is left as well.
      const StateRun next = L.next;
      L.transition = -1;
      exit(layer, next);
    } else {
      exit(layer, L.current);
    }
    if (!alive(gen)) return;
  }
  StateRun run;
  run.state = idx;
  // Converts to clip seconds: 0.5 in a state 2 seconds long starts at 1.0, and a negative value
  // starts at 0. fresh is still true, so an event exactly at the start point fires on the next
  // advance.
  run.time = std::max(0.0f, normalizedTime) * graph_->layers()[layer].states[idx].length;
  run.prevTime = run.time;
  layers_[layer].current = run;
  layers_[layer].transition = -1;
  layers_[layer].entered = true;
  enter(layer, run);
}

// --- Stepping ---------------------------------------------------------------------------------------

bool Animator::alive(std::uint32_t generation) const {
  // Once this is false the caller must return without touching layers_ or behaviours_ again,
  // because a jump or rebuild may have replaced what its references stand for.
  return generation == generation_ && !isDestroying() && !object().isDestroying();
}

void Animator::update(float dt) {
  if (!graph_) return;
  const std::uint32_t gen = generation_;
  // A callback may swap the controller; the graph it is reading must outlive the call.
  const std::shared_ptr<const AnimGraph> keep = graph_;
  // NaN, infinite and negative values become a zero step. Such a step still enters default states
  // and can start transitions.
  const double step = dt > 0 && std::isfinite(dt) ? dt : 0.0;
  for (int l = 0; l < layerCount(); ++l) {
    stepLayer(l, step);
    // A jump on one layer also ends this update for the layers after it and skips the
    // onStateUpdate pass.
    if (!alive(gen)) return;
  }
  // One update call per step, to the state that is (or is becoming) current.
  for (int l = 0; l < layerCount(); ++l) {
    const LayerRun& L = layers_[l];
    const StateRun& run = L.transition >= 0 ? L.next : L.current;
    const int s = run.state;
    const AnimStateInfo i = info(l, run);
    const BehaviourList& list = behaviours_[l][s];
    for (std::size_t k = 0; k < list.size(); ++k) {
      // The info is a snapshot shared by the whole list. The alive check must follow each call,
      // before the loop reads list again, because rebuild clears the vectors it lives in.
      list[k]->onStateUpdate(*this, i, l);
      if (!alive(gen)) return;
    }
  }
}

void Animator::enter(int layer, const StateRun& run) {
  // Nothing is returned when a callback interrupts the list, so a caller with more work to do must
  // check alive itself.
  const std::uint32_t gen = generation_;
  const AnimStateInfo i = info(layer, run);
  const BehaviourList& list = behaviours_[layer][run.state];
  for (std::size_t k = 0; k < list.size(); ++k) {
    list[k]->onStateEnter(*this, i, layer);
    if (!alive(gen)) return;
  }
}

void Animator::exit(int layer, const StateRun& run) {
  const std::uint32_t gen = generation_;
  // run may refer to a live layer entry that a callback's play overwrites, so the info and the
  // list are fetched before the first call.
  const AnimStateInfo i = info(layer, run);
  const BehaviourList& list = behaviours_[layer][run.state];
  for (std::size_t k = 0; k < list.size(); ++k) {
    list[k]->onStateExit(*this, i, layer);
    if (!alive(gen)) return;
  }
}

bool Animator::conditionsHold(const AnimTransitionDef& t) const {
  // All conditions must hold. An empty list counts as true, so a transition with neither
  // conditions nor an exit time starts at the first check.
  for (const AnimCondition& c : t.conditions) {
    const ParamValue& v = params_[c.parameter];
    const bool isInt = graph_->parameters()[c.parameter].kind == AnimParamKind::Int;
    bool ok = false;
    switch (c.compare) {
      case AnimCompare::IsTrue: ok = v.b; break;
      case AnimCompare::IsFalse: ok = !v.b; break;
      // Each kind keeps its value in its own field, so ints are compared as ints with intThreshold
      // and not through the float, which stays at its default.
      case AnimCompare::Greater: ok = isInt ? v.i > c.intThreshold : v.f > c.threshold; break;
      case AnimCompare::Less: ok = isInt ? v.i < c.intThreshold : v.f < c.threshold; break;
      case AnimCompare::Equal: ok = v.i == c.intThreshold; break;
      case AnimCompare::NotEqual: ok = v.i != c.intThreshold; break;
    }
    if (!ok) return false;
  }
  return true;
}

// Looping states with an exit time below 1 may leave at that point of every pass; otherwise the exit
// time is a point in normalised time after which the transition may leave at any moment.
bool Animator::exitReached(const AnimTransitionDef& t, const AnimStateDef& s, const StateRun& run) const {
  if (!t.hasExitTime) return true;
  const double n = run.time / s.length;
  const double epsN = kEps / s.length;
  // Worked case: length 2, exit time 0.75, time moving from 3.2 to 3.6. Then n is 1.8, prev is 1.6
  // and k is 1, and 1.75 lies in between, so the exit is open. At the next cut prev is 1.8 and it
  // is closed until 2.75.
  if (s.loop && t.exitTime < 1.0f) {
    const double e = t.exitTime;
    // Starting just below zero lets an exit time of 0 count as crossed when the state has only
    // just been entered.
    const double prev = run.fresh ? -epsN * 2 : run.prevTime / s.length;
    // Is there a k >= 0 with prev < k + e <= n?
    const double k = std::floor(n + epsN - e);
    // The first pass has not come to the exit time yet: at n = 0.5 with exit time 0.75, k is -1.
    if (k < 0) return false;
    return k + e > prev + epsN;
  }
  // Time is not clamped at the end of a clip, so an exit time of 1.5 opens half a length after a
  // state that does not loop has ended.
  return n + epsN >= t.exitTime;
}

int Animator::pickTransition(int layer) const {
  const AnimLayerDef& def = graph_->layers()[layer];
  const StateRun& cur = layers_[layer].current;
  const AnimStateDef& s = def.states[cur.state];
  // The order of candidates is the priority: the first one that passes every test wins, and -1
  // means the state stays.
  for (int ti : s.candidates) {
    const AnimTransitionDef& t = def.transitions[ti];
    if (t.from < 0 && t.to == cur.state && !t.canReenter) continue;
    if (!exitReached(t, s, cur)) continue;
    if (!conditionsHold(t)) continue;
    return ti;
  }
  return -1;
}

void Animator::startTransition(int layer, int ti) {
  const std::uint32_t gen = generation_;
  const AnimTransitionDef& t = graph_->layers()[layer].transitions[ti];
  // Consumed before the exit and enter callbacks, so a trigger that one of them sets again is kept
  // for a later transition.
  for (const AnimCondition& c : t.conditions)
    if (graph_->parameters()[c.parameter].kind == AnimParamKind::Trigger) params_[c.parameter].b = false;
  LayerRun& L = layers_[layer];
  exit(layer, L.current);
  if (!alive(gen)) return;
  StateRun next;
  next.state = t.to;
  // The old state is exited when the blend begins, not when it ends, though it goes on advancing
  // and firing events until then. A transition without duration replaces the current state at
  // once.
  if (t.duration > 0) {
    L.next = next;
    L.transition = ti;
    L.elapsed = 0;
    L.duration = t.duration;
  } else {
    L.current = next;
    L.transition = -1;
  }
  enter(layer, next);
}

double Animator::untilNextEvent(const StateRun& run, const AnimStateDef& s) const {
  // With no forward motion no event lies ahead, and the division by speed below is avoided.
  if (s.events.empty() || s.speed <= 0) return kNever;
  const double L = s.length;
  const double t = run.time;
  double target = kNever;
  // Example: length 2, speed 2, one event at 0.5, time 3. Pass 1 puts it at 2.5, already behind;
  // pass 2 puts it at 4.5, so the answer is (4.5 - 3) / 2 = 0.75 seconds of animator time.
  const double cycle = std::floor(t / L);
  for (double k = std::max(0.0, cycle); k <= cycle + 1; ++k) {
    if (!s.loop && k > 0) break;
    for (const AnimEvent& e : s.events) {
      const double T = k * L + e.time;
      // An event at the current moment counts only for a fresh run. Otherwise it has been fired,
      // and finding it again would give cuts of zero length without end.
      if (T > t + kEps || (run.fresh && T >= t - kEps)) {
        target = std::min(target, T);
        // Stopping at the first match relies on the events being in ascending time order.
        break;
      }
    }
    if (target < kNever) break;
  }
  return target < kNever ? std::max(0.0, (target - t) / s.speed) : kNever;
}

double Animator::untilNextExit(int layer) const {
  const AnimLayerDef& def = graph_->layers()[layer];
  const StateRun& cur = layers_[layer].current;
  const AnimStateDef& s = def.states[cur.state];
  if (s.speed <= 0) return kNever;
  const double n = cur.time / s.length;
  const double epsN = kEps / s.length;
  double best = kNever;
  for (int ti : s.candidates) {
    const AnimTransitionDef& t = def.transitions[ti];
    if (!t.hasExitTime) continue;
    double target;
    if (s.loop && t.exitTime < 1.0f) {
      // With length 2, speed 1, exit time 0.75 and time 1.6, n is 0.8 and the target is 1.75,
      // which is 1.9 seconds away. Conditions are not looked at: a cut is made there and
      // pickTransition decides.
      target = std::floor(n + epsN - t.exitTime) + 1 + t.exitTime;  // the next k + e strictly after n
      if (target < t.exitTime) target = t.exitTime;
    } else {
      if (n + epsN >= t.exitTime) continue;  // already open: only its conditions can hold it back
      target = t.exitTime;
    }
    // From normalised time to clip seconds by the length, then to animator seconds by the speed.
    best = std::min(best, (target - n) * s.length / s.speed);
  }
  return best;
}

bool Animator::fireEvents(int layer, const StateRun& run, double t0, double t1, bool inclusiveStart) {
  const AnimStateDef& s = graph_->layers()[layer].states[run.state];
  if (s.events.empty() || t1 < t0) return true;
  const std::uint32_t gen = generation_;
  const double L = s.length;
  const double k0 = std::max(0.0, std::floor(t0 / L));
  // The tolerance lets a step ending a hair before the loop point fire the next pass's event at 0;
  // the following step starts there and leaves it out. Without looping only pass 0 is visited, so
  // nothing repeats after the end.
  const double k1 = s.loop ? std::floor((t1 + kEps) / L) : 0.0;
  for (double k = k0; k <= k1; ++k) {
    for (const AnimEvent& e : s.events) {
      const double T = k * L + e.time;
      // The span leaves out its start and includes its end, so adjoining steps never share an
      // event; a fresh run includes the start too. For a loop of length 1 going from 0.9 to 1.1,
      // an event at 0.95 fires in pass 0 and one at 0 fires as 1.0 in pass 1.
      const bool after = inclusiveStart ? T >= t0 - kEps : T > t0 + kEps;
      if (!after || T > t1 + kEps) continue;
      const EventHandler& h = handlerSlot();
      if (h)
        h(*this, e);
      else
        defaultEventHandler(*this, e);
      if (!alive(gen)) return false;
    }
  }
  return true;
}

bool Animator::advance(int layer, StateRun& run, double seconds) {
  const AnimStateDef& s = graph_->layers()[layer].states[run.state];
  const double t0 = run.time;
  // Read before it is cleared below. The run is fully updated before events fire, so a handler
  // that asks for the current state sees the new time.
  const bool inclusive = run.fresh;
  run.prevTime = t0;
  run.time = t0 + seconds * s.speed;
  run.fresh = false;
  // An event may jump elsewhere (play), which replaces the run this refers to.
  const StateRun snapshot = run;
  return fireEvents(layer, snapshot, t0, snapshot.time, inclusive);
}

void Animator::stepLayer(int layer, double dt) {
  const std::uint32_t gen = generation_;
  LayerRun& L = layers_[layer];
  if (!L.entered) {
    L.entered = true;
    enter(layer, L.current);
    if (!alive(gen)) return;
  }
  double remaining = dt;
  int instant = 0;
  for (int cuts = 0; cuts < kMaxCuts; ++cuts) {
    if (L.transition < 0) {
      // After the limit is reached the layer must let time pass before it may start another
      // transition; the counter returns to zero only after a cut above zero or a finished blend.
      if (instant < kMaxInstantTransitions) {
        const int ti = pickTransition(layer);
        if (ti >= 0) {
          ++instant;
          startTransition(layer, ti);
          if (!alive(gen)) return;
          // Goes round again without using time: an instant transition can be followed by another,
          // and a blend continues in the other branch.
          continue;
        }
      }
      // Tested after the transition check, so parameters changed by an event at the very end of a
      // step can still start a transition in the same update.
      if (remaining <= 0) return;
      const AnimStateDef& s = graph_->layers()[layer].states[L.current.state];
      // With 0.12 remaining and an event 0.05 away, the first cut is 0.05; transitions are then
      // checked before the other 0.07 is spent.
      double cut = std::min({remaining, untilNextEvent(L.current, s), untilNextExit(layer)});
      // An event exactly at the current moment of a fresh state fires with no time passing.
      cut = std::max(cut, 0.0);
      remaining -= cut;
      // Rounding leftovers are dropped so they do not cause another tiny cut.
      if (remaining < kEps) remaining = 0;
      if (!advance(layer, L.current, cut)) return;
      if (cut > 0) instant = 0;
    } else {
      if (remaining <= 0) return;
      const AnimStateDef& a = graph_->layers()[layer].states[L.current.state];
      const AnimStateDef& b = graph_->layers()[layer].states[L.next.state];
      // The blend runs in animator seconds, while advance scales the same cut by each state's own
      // speed.
      double cut = std::min({remaining, L.duration - L.elapsed, untilNextEvent(L.current, a),
                             untilNextEvent(L.next, b)});
      cut = std::max(cut, 0.0);
      remaining -= cut;
      if (remaining < kEps) remaining = 0;
      L.elapsed += cut;
      if (!advance(layer, L.current, cut)) return;
      if (!advance(layer, L.next, cut)) return;
      if (L.elapsed + kEps >= L.duration) {
        // The new state keeps the time it gathered during the blend. Its behaviours were entered
        // when the blend began, so none is called here.
        L.current = L.next;
        L.next = StateRun{};
        L.transition = -1;
        instant = 0;
      }
    }
  }
}

// --- Events -----------------------------------------------------------------------------------------

void Animator::setEventHandler(EventHandler handler) { handlerSlot() = std::move(handler); }

void Animator::defaultEventHandler(Animator& animator, const AnimEvent& event) {
  if (callByName(animator.object(), event.function, event.arg) > 0) return;
  // Said once per method name: an event without a receiver is a content fault, but it repeats every pass.
  static std::set<std::string, std::less<>> reported;
  // The set is shared by all animators, so the object named in the warning is just the first one
  // that lacked the method.
  if (reported.insert(event.function).second)
    log::warn("Animation event '" + event.function + "' on " + animator.object().name() + " has no receiver");
}

// --- Component --------------------------------------------------------------------------------------

void Animator::onCreate() {
  AnimatorSystem::of(runtime()).add(*this);
  registered_ = true;
}

void Animator::onDestroy() {
  if (!registered_) return;
  // The system may be absent by now, hence the null test; clearing registered_ makes a second call
  // do nothing.
  if (AnimatorSystem* s = runtime().findSystem<AnimatorSystem>()) s->remove(*this);
  registered_ = false;
}

}  // namespace eng
