#pragma once
// Animator: runs an AnimGraph for one object. It keeps the parameter values, the current (and, during a
// blend, the next) state of every layer, and its own state behaviour instances.
//
// Stepping. While enabled on an active object the animator advances by game dt in the frame's animator
// phase; update(dt) steps it by hand whether enabled or not (the level-of-detail pass keeps animators
// disabled and hands each one the time gathered since its last step, up to 0.12 s at once). A step is cut
// at every event time, exit-time crossing and blend end inside it, so one 0.12 s step gives the same
// events, transitions and states as eight 1/60 s steps:
//  - events crossed fire once each in time order; a step over a loop point fires those of both cycles;
//    events of a state that is not looping fire only on its first pass; during a blend both states
//    advance and fire their events;
//  - transitions are checked at each cut, first match in file order; none starts while one runs; an
//    any-state transition does not re-enter the state it leads to unless it says so; the triggers a
//    transition tests are consumed when it starts;
//  - an event may change parameters, and the check right after it sees the change.
// Disabling and enabling keeps states, times and parameters.
//
// Parameters are looked up by name; a missing name (or one of another kind) sets nothing and reads as 0 or
// false. The Parts log their own warnings for missing ones.
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/anim/anim_graph.hpp"
#include "engine/anim/state_behaviour.hpp"
#include "engine/runtime/object.hpp"

namespace eng {

template <class T>
class Binder;

// A state as seen at one moment.
struct AnimStateInfo {
  const AnimStateDef* state = nullptr;
  int layer = -1;
  int index = -1;             // in the layer's state list
  float normalizedTime = 0;   // time / length; counts passes (1.5 = half-way through the second pass)

  bool valid() const { return state != nullptr; }
  std::string_view name() const { return state ? std::string_view(state->name) : std::string_view(); }
  // "Layer.State"
  std::string_view fullPath() const { return state ? std::string_view(state->fullPath) : std::string_view(); }
  float length() const { return state ? state->length : 0.0f; }
  bool loop() const { return state && state->loop; }
  float speed() const { return state ? state->speed : 0.0f; }
  // True for the state's own name or its full path.
  bool isName(std::string_view n) const { return state && (n == state->name || n == state->fullPath); }
  bool isFullPath(std::string_view path) const { return state && path == state->fullPath; }
};

class Animator : public Component {
 public:
  Animator();
  ~Animator() override;

  // --- Controller -----------------------------------------------------------------------------------
  // Swapping starts over: parameters at their defaults, every layer in its default state at time 0 (its
  // behaviours are entered at the next step), new behaviour instances. nullptr leaves the animator empty.
  void setController(std::shared_ptr<const AnimGraph> graph);
  // For graphs that live for the run (content assets); not owned.
  void setController(const AnimGraph* graph);
  const AnimGraph* controller() const { return graph_.get(); }
  bool hasController() const { return graph_ != nullptr; }

  bool applyRootMotion = false;

  // --- Parameters -----------------------------------------------------------------------------------
  const std::vector<AnimParamDef>& parameters() const;
  bool hasParameter(std::string_view name) const { return parameterIndex(name) >= 0; }
  bool hasParameter(std::string_view name, AnimParamKind kind) const;
  int parameterIndex(std::string_view name) const;  // -1 when missing

  void setFloat(std::string_view name, float value) { setFloat(parameterIndex(name), value); }
  void setInt(std::string_view name, int value) { setInt(parameterIndex(name), value); }
  void setBool(std::string_view name, bool value) { setBool(parameterIndex(name), value); }
  void setTrigger(std::string_view name) { setTrigger(parameterIndex(name)); }
  void resetTrigger(std::string_view name) { resetTrigger(parameterIndex(name)); }
  float getFloat(std::string_view name) const { return getFloat(parameterIndex(name)); }
  int getInt(std::string_view name) const { return getInt(parameterIndex(name)); }
  bool getBool(std::string_view name) const { return getBool(parameterIndex(name)); }  // bools and triggers

  // By index (from parameterIndex), for code that sets the same parameter every frame.
  void setFloat(int index, float value);
  void setInt(int index, int value);
  void setBool(int index, bool value);
  void setTrigger(int index);
  void resetTrigger(int index);
  float getFloat(int index) const;
  int getInt(int index) const;
  bool getBool(int index) const;

  // Every bool parameter (not triggers) set to `value`.
  void setAllBools(bool value);

  // --- States ---------------------------------------------------------------------------------------
  int layerCount() const;
  int layerIndex(std::string_view name) const;
  bool isInTransition(int layer) const;
  AnimStateInfo currentState(int layer) const;
  // The state being blended into; invalid when no transition runs.
  AnimStateInfo nextState(int layer) const;
  // How far a running blend has come, 0..1 (0 when none runs): the weight a pose gives the next state.
  float transitionProgress(int layer) const;
  // Jumps to a state at once (any running transition ends): the old state is exited, the new one entered.
  // An unknown name does nothing.
  void play(std::string_view state, int layer = 0, float normalizedTime = 0);

  // Steps by hand, enabled or not. dt below 0 counts as 0.
  void update(float dt);

  // --- Events ---------------------------------------------------------------------------------------
  // Where animation events go. The default calls the method by name (with the event's argument) on every
  // component of this animator's object that has it, through the class descriptions.
  using EventHandler = std::function<void(Animator&, const AnimEvent&)>;
  static void setEventHandler(EventHandler handler);  // empty restores the default
  static void defaultEventHandler(Animator& animator, const AnimEvent& event);

  // --- Component ------------------------------------------------------------------------------------
  void onCreate() override;
  void onDestroy() override;

  static void describe(Binder<Animator>& b);

 private:
  friend class AnimatorSystem;

  struct ParamValue {
    float f = 0;
    int i = 0;
    bool b = false;
  };
  struct StateRun {
    int state = -1;
    double time = 0;     // seconds into the clip (already scaled by the state's speed)
    double prevTime = 0; // time before the last advance: exit-time crossings are tested over that span
    bool fresh = true;   // nothing advanced since entry: an event or exit point at 0 still counts
  };
  struct LayerRun {
    StateRun current;
    StateRun next;
    int transition = -1;  // index into the layer's transitions while a blend runs
    double elapsed = 0;
    double duration = 0;
    bool entered = false;  // the current state's behaviours had onStateEnter
  };
  using BehaviourList = std::vector<std::unique_ptr<StateBehaviour>>;

  void rebuild();
  void stepLayer(int layer, double dt);
  bool conditionsHold(const AnimTransitionDef& t) const;
  bool exitReached(const AnimTransitionDef& t, const AnimStateDef& s, const StateRun& run) const;
  int pickTransition(int layer) const;
  void startTransition(int layer, int transition);
  // Advances a state by `seconds` of animator time and fires the events crossed. False when the step must
  // stop (controller swapped or the animator going away).
  bool advance(int layer, StateRun& run, double seconds);
  bool fireEvents(int layer, const StateRun& run, double t0, double t1, bool inclusiveStart);
  double untilNextEvent(const StateRun& run, const AnimStateDef& s) const;
  double untilNextExit(int layer) const;
  void enter(int layer, const StateRun& run);
  void exit(int layer, const StateRun& run);
  AnimStateInfo info(int layer, const StateRun& run) const;
  bool alive(std::uint32_t generation) const;

  std::shared_ptr<const AnimGraph> graph_;
  std::vector<ParamValue> params_;
  std::vector<LayerRun> layers_;
  std::vector<std::vector<BehaviourList>> behaviours_;  // [layer][state]
  std::uint32_t generation_ = 0;  // moves on with every controller swap
  bool registered_ = false;
};

}  // namespace eng
