#pragma once
// An animator controller: the parameters, layers, states and transitions of content/animators/*.anim.json.
// Clip lengths are data, so a headless run needs no animation files. One graph is shared by every Animator
// that uses it and never changes after loading; all run-time state lives in the Animator.
//
// File shape:
//   { "parameters": { "Speed": "float", "Reload": "bool", "Level": {"type": "int", "default": 1} },
//     "layers": [ { "name": "Base", "default": "Idle",
//       "states": [ { "name": "Idle", "length": 1.0, "loop": true, "speed": 1,
//                     "behaviours": [ {"type": "SetWeaponState", "fields": {"_WalkingSpeed": 5.5}} ] },
//                   { "name": "Reload", "length": 2.2,
//                     "events": [ {"t": 0.95, "fn": "FinishReloading"}, {"t": 1.2, "fn": "Sound", "arg": 2} ] } ],
//       "transitions": [ {"from": "*", "to": "Reload", "if": [["Reload", "==", true]], "duration": 0.1},
//                        {"from": "Reload", "to": "Idle", "exitTime": 1.0, "duration": 0.1} ] } ] }
// Conditions: [name] (a bool is true, a trigger is set), [name, "==", true|false] for bools,
// [name, ">"|"<", number] for floats and ints, [name, "=="|"!=", int] for ints. Event times are seconds
// into the clip, "exitTime" is normalised (1 = the end of the first pass), "duration" is seconds. A
// transition "from" "*" (any state) leaves whatever state is current, but not the one it leads to, unless
// it says "reenter": true.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/content/context.hpp"
#include "engine/content/json.hpp"
#include "engine/content/ref_codec.hpp"
#include "engine/content/type_info.hpp"

namespace eng {

class StateBehaviour;

enum class AnimParamKind : std::uint8_t { Float, Int, Bool, Trigger };
const char* animParamKindName(AnimParamKind kind);

struct AnimParamDef {
  std::string name;
  AnimParamKind kind = AnimParamKind::Float;
  float defaultFloat = 0;
  int defaultInt = 0;
  bool defaultBool = false;  // bools and triggers
};

enum class AnimCompare : std::uint8_t { IsTrue, IsFalse, Greater, Less, Equal, NotEqual };

struct AnimCondition {
  int parameter = -1;  // index into AnimGraph::parameters()
  AnimCompare compare = AnimCompare::IsTrue;
  float threshold = 0;  // floats and ints (ints compare against the rounded value)
  int intThreshold = 0;
};

struct AnimEvent {
  float time = 0;  // seconds into the clip
  std::string function;
  CallArg arg;     // kind None when the file gives no "arg"
};

// One behaviour of a state as the file gives it; each Animator makes its own instances from `prototype`.
struct AnimBehaviourDef {
  const TypeInfo* type = nullptr;
  std::shared_ptr<StateBehaviour> prototype;  // fields already read from the file
};

struct AnimTransitionDef {
  int from = -1;  // state index in the layer, -1 for any state
  int to = 0;
  std::vector<AnimCondition> conditions;
  bool hasExitTime = false;
  float exitTime = 0;  // normalised
  float duration = 0;  // seconds
  bool canReenter = false;
};

struct AnimStateDef {
  std::string name;
  std::string fullPath;  // "Layer.State"
  float length = 1;      // seconds at speed 1
  bool loop = false;
  float speed = 1;
  std::vector<AnimEvent> events;  // sorted by time (file order among equal times)
  std::vector<AnimBehaviourDef> behaviours;
  // Transitions that can leave this state (its own and any-state ones), as indices into the layer's list,
  // in file order; the first whose conditions hold is taken.
  std::vector<int> candidates;
};

struct AnimLayerDef {
  std::string name;
  int defaultState = 0;
  float weight = 1;
  std::vector<AnimStateDef> states;
  std::vector<AnimTransitionDef> transitions;

  int stateIndex(std::string_view name) const;
};

class AnimGraph {
 public:
  AnimGraph() = default;

  const std::string& name() const { return name_; }
  void setName(std::string name) { name_ = std::move(name); }
  const std::vector<AnimParamDef>& parameters() const { return parameters_; }
  const std::vector<AnimLayerDef>& layers() const { return layers_; }
  int parameterIndex(std::string_view name) const;  // -1 when there is none
  int layerIndex(std::string_view name) const;

  // Reads a graph. Every problem is reported to `diag` with `where` (the file) in front; in strict mode any
  // problem fails the whole graph, otherwise the faulty entry is skipped. A graph needs at least one layer
  // with at least one state. Behaviour types must be registered classes derived from StateBehaviour.
  static std::optional<AnimGraph> parse(const Json& json, Diagnostics& diag, std::string_view where = {});
  static std::optional<AnimGraph> parseText(std::string_view text, Diagnostics& diag, std::string_view where = {});
  // Reads a file; the graph is named after the path given.
  static std::optional<AnimGraph> load(const std::filesystem::path& path, Diagnostics& diag);

 private:
  friend class AnimGraphReader;
  std::string name_;
  std::vector<AnimParamDef> parameters_;
  std::vector<AnimLayerDef> layers_;
};

// Content names a controller as {"asset": "animators/infantry.anim.json"}; the graph is loaded once per run
// through the AnimGraphLibrary (anim_library.hpp), not as a record.
template <>
struct Codec<Asset<AnimGraph>> {
  static bool read(const Json& j, Asset<AnimGraph>& out, ReadContext& ctx);
  static Json write(const Asset<AnimGraph>& v, WriteContext& ctx);
  static void copy(Asset<AnimGraph>& dst, const Asset<AnimGraph>& src, const CopyContext&) { dst = src; }
};

}  // namespace eng
