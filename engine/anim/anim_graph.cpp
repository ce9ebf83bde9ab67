/*
 * Turns animator JSON into an AnimGraph, checking each entry and replacing names with indices.
 * Text from a file goes through load, parseText and parse to an AnimGraphReader, which reads the
 * parameters first, then each layer's states, then its transitions, because later parts look up
 * earlier ones by name. A faulty entry is reported and usually dropped on its own, and the problem
 * count decides at the end whether strict mode rejects the graph. Indices refer to the entries
 * that were kept, not to positions in the file, so the finished lists must not be reordered or
 * thinned out.
 */
#include "engine/anim/anim_graph.hpp"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <set>

#include "engine/anim/state_behaviour.hpp"
#include "engine/content/binder.hpp"
#include "engine/content/codec.hpp"

namespace eng {

// These are the same words that kindFromName accepts, so messages name a kind the way the file
// spells it. A new kind has to be added in both places.
const char* animParamKindName(AnimParamKind kind) {
  switch (kind) {
    case AnimParamKind::Float: return "float";
    case AnimParamKind::Int: return "int";
    case AnimParamKind::Bool: return "bool";
    case AnimParamKind::Trigger: return "trigger";
  }
  return "?";
}

// Exact, case-sensitive match. The reader uses the -1 answer both to refuse duplicate names and to
// detect references to states that do not exist.
int AnimLayerDef::stateIndex(std::string_view n) const {
  for (std::size_t i = 0; i < states.size(); ++i)
    if (states[i].name == n) return static_cast<int>(i);
  return -1;
}

int AnimGraph::parameterIndex(std::string_view n) const {
  for (std::size_t i = 0; i < parameters_.size(); ++i)
    if (parameters_[i].name == n) return static_cast<int>(i);
  return -1;
}

int AnimGraph::layerIndex(std::string_view n) const {
  for (std::size_t i = 0; i < layers_.size(); ++i)
    if (layers_[i].name == n) return static_cast<int>(i);
  return -1;
}

namespace {
// A JSON integer that fits an int; a larger one would wrap into another, valid-looking value.
bool fitsInt(const Json& v) {
  // Unsigned values are tested on their own because one above the signed 64-bit range would turn
  // negative if read as int64. The range test matters since 4294967297, for example, could
  // otherwise wrap to 1. A number written as 3.0 is not an integer and is refused.
  if (v.is_number_unsigned()) return v.get<std::uint64_t>() <= static_cast<std::uint64_t>(INT32_MAX);
  return v.is_number_integer() && v.get<std::int64_t>() >= INT32_MIN && v.get<std::int64_t>() <= INT32_MAX;
}
}  // namespace

// Reads one graph, reporting through a ReadContext so messages carry the file and the place in it.
class AnimGraphReader {
 public:
  AnimGraphReader(Diagnostics& diag, std::string_view where) : ctx_(diag) {
    ctx_.location().setFile(std::string(where));
  }

  std::optional<AnimGraph> read(const Json& j) {
    // The caller's Diagnostics may already hold problems from elsewhere, so this graph is judged
    // by the growth of the count, not by its total.
    const int before = ctx_.diagnostics().count();
    AnimGraph g;
    if (!j.is_object()) {
      ctx_.problem(std::string("expected an object, got ") + json::kindName(j));
      return std::nullopt;
    }
    for (const auto& [key, value] : j.items())
      if (key != "parameters" && key != "layers") ctx_.problem("unknown key '" + key + "'");
    // Parameters come first whatever their place in the file, because conditions in the layers are
    // resolved against g.parameters_.
    if (j.contains("parameters")) readParameters(j["parameters"], g);
    if (!j.contains("layers") || !j["layers"].is_array()) {
      ctx_.problem("expected \"layers\": an array");
    } else {
      const Json& layers = j["layers"];
      for (std::size_t i = 0; i < layers.size(); ++i) {
        ReadContext::Scope at(ctx_, "layer " + std::to_string(i));
        if (auto layer = readLayer(layers[i], g)) {
          // The first layer of a name is kept and later ones are dropped, so layerIndex has one
          // possible answer.
          if (g.layerIndex(layer->name) >= 0)
            ctx_.problem("a second layer named '" + layer->name + "'");
          else
            g.layers_.push_back(std::move(*layer));
        }
      }
      // Said only when nothing else explains it.
      if (g.layers_.empty() && ctx_.diagnostics().count() == before) ctx_.problem("no usable layer");
    }
    const bool failed = ctx_.diagnostics().count() > before;
    // A graph without a layer fails in either mode. Otherwise lenient mode returns what could be
    // read, and strict mode refuses the graph after any problem, even an unknown key; since that
    // is decided here, at the end, one run reports as many problems as possible.
    if (g.layers_.empty() || (failed && ctx_.diagnostics().strict())) return std::nullopt;
    return g;
  }

 private:
  // Leaves out untouched when the word is unknown.
  static bool kindFromName(std::string_view s, AnimParamKind& out) {
    if (s == "float") out = AnimParamKind::Float;
    else if (s == "int") out = AnimParamKind::Int;
    else if (s == "bool") out = AnimParamKind::Bool;
    else if (s == "trigger") out = AnimParamKind::Trigger;
    else return false;
    return true;
  }

  // Accepts a plain type word or an object with a type and an optional default. A faulty parameter
  // is left out completely, so a condition naming it later is reported too and takes its
  // transition with it.
  void readParameters(const Json& j, AnimGraph& g) {
    ReadContext::Scope at(ctx_, "parameters");
    if (!j.is_object()) {
      ctx_.problem(std::string("expected an object, got ") + json::kindName(j));
      return;
    }
    for (const auto& [name, spec] : j.items()) {
      ReadContext::Scope p(ctx_, "'" + name + "'");
      AnimParamDef def;
      def.name = name;
      // Points into the JSON being read, which outlives this loop, so the value is not copied. It
      // stays null for the short form, and the default from AnimParamDef then stands.
      const Json* defaultValue = nullptr;
      std::string kindText;
      if (spec.is_string()) {
        kindText = spec.get<std::string>();
      } else if (spec.is_object() && spec.contains("type") && spec["type"].is_string()) {
        kindText = spec["type"].get<std::string>();
        for (const auto& [k, v] : spec.items())
          if (k != "type" && k != "default") ctx_.problem("unknown key '" + k + "'");
        if (spec.contains("default")) defaultValue = &spec["default"];
      } else {
        ctx_.problem("expected \"float\", \"int\", \"bool\", \"trigger\" or {\"type\": ..., \"default\": ...}");
        continue;
      }
      if (!kindFromName(kindText, def.kind)) {
        ctx_.problem("unknown parameter type '" + kindText + "'");
        continue;
      }
      if (defaultValue) {
        const Json& d = *defaultValue;
        bool ok = true;
        switch (def.kind) {
          case AnimParamKind::Float:
            ok = d.is_number();
            if (ok) def.defaultFloat = d.get<float>();
            break;
          case AnimParamKind::Int:
            // The kind decides what fits: 2 suits an int or a float, 2.5 only a float, and true
            // only a bool or trigger.
            ok = fitsInt(d);
            if (ok) def.defaultInt = d.get<int>();
            break;
          case AnimParamKind::Bool:
          case AnimParamKind::Trigger:
            ok = d.is_boolean();
            if (ok) def.defaultBool = d.get<bool>();
            break;
        }
        if (!ok) {
          ctx_.problem(std::string("default does not fit a ") + animParamKindName(def.kind));
          // Drops the parameter instead of falling back to zero, which would hide the mistake in
          // lenient mode.
          continue;
        }
      }
      g.parameters_.push_back(std::move(def));
    }
  }

  // A missing key counts as success and leaves out as it was, so the defaults in the definition
  // structs apply. On failure out is also unchanged. The minimum itself is allowed.
  bool readNumber(const Json& obj, const char* key, float& out, float min) {
    if (!obj.contains(key)) return true;
    const Json& v = obj[key];
    if (!v.is_number()) {
      ctx_.problem(std::string("\"") + key + "\" must be a number");
      return false;
    }
    const float f = v.get<float>();
    // Tested after the conversion to float, because a number such as 1e300 is valid in JSON but
    // beyond float's range.
    if (!std::isfinite(f) || f < min) {
      ctx_.problem(std::string("\"") + key + "\" must be a finite number, not below " + json::dump(json::number(min)));
      return false;
    }
    out = f;
    return true;
  }

  // Same contract as readNumber: an absent key is fine and keeps the default, a wrong type is
  // reported and returns false.
  bool readBool(const Json& obj, const char* key, bool& out) {
    if (!obj.contains(key)) return true;
    if (!obj[key].is_boolean()) {
      ctx_.problem(std::string("\"") + key + "\" must be true or false");
      return false;
    }
    out = obj[key].get<bool>();
    return true;
  }

  // Reports only; the entry is still read. A misspelt optional key would otherwise go unnoticed
  // while its default applied.
  void unknownKeys(const Json& obj, std::initializer_list<const char*> known) {
    for (const auto& [key, value] : obj.items()) {
      bool found = false;
      for (const char* k : known) found = found || key == k;
      if (!found) ctx_.problem("unknown key '" + key + "'");
    }
  }

  // Returns nothing when the layer has no name or no usable state. Other faults cost only the
  // entry they are in. The graph is passed in for its parameters, which the conditions need.
  std::optional<AnimLayerDef> readLayer(const Json& j, const AnimGraph& g) {
    if (!j.is_object()) {
      ctx_.problem(std::string("expected an object, got ") + json::kindName(j));
      return std::nullopt;
    }
    unknownKeys(j, {"name", "default", "weight", "states", "transitions"});
    AnimLayerDef layer;
    if (!j.contains("name") || !j["name"].is_string() || j["name"].get<std::string>().empty()) {
      ctx_.problem("a layer needs a \"name\"");
      return std::nullopt;
    }
    layer.name = j["name"].get<std::string>();
    ReadContext::Scope named(ctx_, "'" + layer.name + "'");
    // The result is ignored on purpose of the contract: a bad weight is reported, the layer stays
    // and keeps its default weight of 1.
    readNumber(j, "weight", layer.weight, 0.0f);
    if (!j.contains("states") || !j["states"].is_array() || j["states"].empty()) {
      ctx_.problem("a layer needs \"states\": a non-empty array");
      return std::nullopt;
    }
    const Json& states = j["states"];
    // All states are read before the default and the transitions, since both name states that may
    // stand anywhere in the array. A skipped state leaves no gap: if the second of three is
    // faulty, the third gets index 1.
    for (std::size_t i = 0; i < states.size(); ++i) {
      ReadContext::Scope at(ctx_, "state " + std::to_string(i));
      if (auto s = readState(states[i], layer.name)) {
        if (layer.stateIndex(s->name) >= 0)
          ctx_.problem("a second state named '" + s->name + "'");
        else
          layer.states.push_back(std::move(*s));
      }
    }
    if (layer.states.empty()) return std::nullopt;
    if (j.contains("default")) {
      const Json& d = j["default"];
      // A default that is not a string, or that names a dropped state, is reported and leaves
      // index 0, the first state kept. The same index applies when the key is absent.
      const int idx = d.is_string() ? layer.stateIndex(d.get<std::string>()) : -1;
      if (idx < 0)
        ctx_.problem("default state " + (d.is_string() ? "'" + d.get<std::string>() + "'" : std::string("?")) +
                     " is not a state of the layer");
      else
        layer.defaultState = idx;
    }
    if (j.contains("transitions")) {
      const Json& ts = j["transitions"];
      if (!ts.is_array()) {
        ctx_.problem("\"transitions\" must be an array");
      } else {
        for (std::size_t i = 0; i < ts.size(); ++i) {
          ReadContext::Scope at(ctx_, "transition " + std::to_string(i));
          if (auto t = readTransition(ts[i], layer, g)) layer.transitions.push_back(std::move(*t));
        }
      }
    }
    // Runs once both lists are final, as it stores positions in them. With states Idle (0) and
    // Reload (1) and transitions "*" to Reload (0) and Reload to Idle (1), Idle gets {0} and
    // Reload gets {0, 1}. An any-state transition is listed even for the state it leads to;
    // canReenter is not consulted here.
    for (std::size_t s = 0; s < layer.states.size(); ++s)
      for (std::size_t t = 0; t < layer.transitions.size(); ++t)
        if (layer.transitions[t].from < 0 || layer.transitions[t].from == static_cast<int>(s))
          layer.states[s].candidates.push_back(static_cast<int>(t));
    return layer;
  }

  std::optional<AnimStateDef> readState(const Json& j, const std::string& layerName) {
    if (!j.is_object()) {
      ctx_.problem(std::string("expected an object, got ") + json::kindName(j));
      return std::nullopt;
    }
    unknownKeys(j, {"name", "length", "loop", "speed", "events", "behaviours"});
    AnimStateDef s;
    if (!j.contains("name") || !j["name"].is_string() || j["name"].get<std::string>().empty()) {
      ctx_.problem("a state needs a \"name\"");
      return std::nullopt;
    }
    s.name = j["name"].get<std::string>();
    // Only the layer's name goes in front, so state Idle of layer Base becomes "Base.Idle".
    s.fullPath = layerName + "." + s.name;
    ReadContext::Scope named(ctx_, "'" + s.name + "'");
    bool ok = readNumber(j, "length", s.length, 0.0f);
    // readNumber lets the minimum through, so a length of exactly 0 has to be refused here. A
    // speed of 0 is accepted below.
    if (ok && s.length <= 0) {
      ctx_.problem("\"length\" must be above 0");
      ok = false;
    }
    // The read stands to the left of && so that it runs even after an earlier failure, and all
    // faults of the state are reported together. A fault in any of these three drops the state,
    // while a faulty event or behaviour is dropped alone.
    ok = readBool(j, "loop", s.loop) && ok;
    ok = readNumber(j, "speed", s.speed, 0.0f) && ok;
    if (!ok) return std::nullopt;
    if (j.contains("events")) {
      const Json& es = j["events"];
      if (!es.is_array()) {
        ctx_.problem("\"events\" must be an array");
      } else {
        for (std::size_t i = 0; i < es.size(); ++i) {
          ReadContext::Scope at(ctx_, "event " + std::to_string(i));
          if (auto e = readEvent(es[i], s.length)) s.events.push_back(std::move(*e));
        }
        // The sort must be stable: events at 1.2, 0.95 and 1.2 seconds become 0.95 and then the
        // two at 1.2 in the order the file gives them.
        std::stable_sort(s.events.begin(), s.events.end(),
                         [](const AnimEvent& a, const AnimEvent& b) { return a.time < b.time; });
      }
    }
    if (j.contains("behaviours")) {
      const Json& bs = j["behaviours"];
      if (!bs.is_array()) {
        ctx_.problem("\"behaviours\" must be an array");
      } else {
        for (std::size_t i = 0; i < bs.size(); ++i) {
          ReadContext::Scope at(ctx_, "behaviour " + std::to_string(i));
          if (auto b = readBehaviour(bs[i])) s.behaviours.push_back(std::move(*b));
        }
      }
    }
    return s;
  }

  // Needs the state's final length, so readState calls it only after the length has been read and
  // accepted.
  std::optional<AnimEvent> readEvent(const Json& j, float length) {
    if (!j.is_object()) {
      ctx_.problem(std::string("expected an object, got ") + json::kindName(j));
      return std::nullopt;
    }
    unknownKeys(j, {"t", "fn", "arg"});
    AnimEvent e;
    if (!j.contains("t") || !j["t"].is_number()) {
      ctx_.problem("an event needs a time \"t\" in seconds");
      return std::nullopt;
    }
    e.time = j["t"].get<float>();
    // Both ends are allowed, so an event may sit exactly at the end of the clip. Written as a
    // negated range so that a NaN would fail as well.
    if (!(e.time >= 0 && e.time <= length)) {
      ctx_.problem("event time " + std::to_string(e.time) + " lies outside the clip (0 to " +
                   std::to_string(length) + " s)");
      return std::nullopt;
    }
    if (!j.contains("fn") || !j["fn"].is_string() || j["fn"].get<std::string>().empty()) {
      ctx_.problem("an event needs a method name \"fn\"");
      return std::nullopt;
    }
    e.function = j["fn"].get<std::string>();
    if (j.contains("arg")) {
      const Json& a = j["arg"];
      // The order of the tests picks the type: 2 becomes an int, while 2.5, 2.0 and whole numbers
      // too large for an int become floats. Testing is_number first would turn every int into a
      // float.
      if (a.is_boolean()) e.arg = CallArg(a.get<bool>());
      else if (fitsInt(a)) e.arg = CallArg(a.get<int>());
      else if (a.is_number()) e.arg = CallArg(a.get<float>());
      else if (a.is_string()) e.arg = CallArg(a.get<std::string>());
      else {
        ctx_.problem("\"arg\" must be a bool, a number or a string");
        return std::nullopt;
      }
    }
    return e;
  }

  // Creates one instance of the named type and fills its fields, giving the prototype stored in
  // the state's definition.
  std::optional<AnimBehaviourDef> readBehaviour(const Json& j) {
    if (!j.is_object() || !j.contains("type") || !j["type"].is_string()) {
      ctx_.problem("a behaviour needs a \"type\"");
      return std::nullopt;
    }
    unknownKeys(j, {"type", "fields"});
    const std::string typeName = j["type"].get<std::string>();
    const TypeInfo* type = types().find(typeName);
    const TypeInfo& base = describeType<StateBehaviour>();
    if (!type) {
      ctx_.problem("unknown behaviour type '" + typeName + "'");
      return std::nullopt;
    }
    // StateBehaviour itself is refused along with unrelated types and types that cannot be
    // created, so create is called only on a usable derived type.
    if (!type->isA(base) || type == &base || !type->canCreate()) {
      ctx_.problem("'" + typeName + "' is not a state behaviour");
      return std::nullopt;
    }
    void* raw = type->create();
    void* p = raw;
    // A base part may lie at another address than the whole object, so the untyped pointer is
    // converted one level at a time until it really points to a StateBehaviour. Casting raw
    // directly would skip those adjustments.
    for (const TypeInfo* t = type; t != &base; t = t->base()) p = t->toBase(p);
    // The shared pointer owns the instance from here on, so the early returns below release it.
    std::shared_ptr<StateBehaviour> proto(static_cast<StateBehaviour*>(p));
    if (j.contains("fields")) {
      ReadContext::Scope at(ctx_, "'" + typeName + "'");
      if (!j["fields"].is_object()) {
        ctx_.problem("\"fields\" must be an object");
        return std::nullopt;
      }
      const int before = ctx_.diagnostics().count();
      // Takes raw, not p, because the field descriptions belong to the derived type. In lenient
      // mode a bad field is reported and the behaviour is still kept.
      readFields(*type, raw, j["fields"], ctx_);
      if (ctx_.diagnostics().count() > before && ctx_.diagnostics().strict()) return std::nullopt;
    }
    return AnimBehaviourDef{type, std::move(proto)};
  }

  // Fills out only as far as it gets; on false its content is not to be used, and readTransition
  // discards it.
  bool readCondition(const Json& c, const AnimGraph& g, AnimCondition& out) {
    // Only one or three elements make sense, a bare name or a full comparison; two would lack the
    // operator or the value.
    if (!c.is_array() || c.empty() || c.size() == 2 || c.size() > 3 || !c[0].is_string()) {
      ctx_.problem("a condition is [name] or [name, operator, value]");
      return false;
    }
    const std::string name = c[0].get<std::string>();
    out.parameter = g.parameterIndex(name);
    if (out.parameter < 0) {
      ctx_.problem("unknown parameter '" + name + "'");
      return false;
    }
    const AnimParamKind kind = g.parameters()[out.parameter].kind;
    const bool isFlag = kind == AnimParamKind::Bool || kind == AnimParamKind::Trigger;
    if (c.size() == 1) {
      if (!isFlag) {
        ctx_.problem("[" + name + "] alone needs a bool or trigger parameter");
        return false;
      }
      out.compare = AnimCompare::IsTrue;
      return true;
    }
    if (!c[1].is_string()) {
      ctx_.problem("the operator must be a string");
      return false;
    }
    const std::string op = c[1].get<std::string>();
    const Json& v = c[2];
    if (isFlag) {
      if ((op != "==" && op != "!=") || !v.is_boolean()) {
        ctx_.problem("a " + std::string(animParamKindName(kind)) + " compares with == or != against true or false");
        return false;
      }
      // Folds operator and value into one wish: == true and != false ask for true, == false and !=
      // true ask for false. A trigger therefore accepts != false but not == false.
      const bool want = (op == "==") == v.get<bool>();
      if (kind == AnimParamKind::Trigger && !want) {
        ctx_.problem("a trigger can only be tested for being set");
        return false;
      }
      out.compare = want ? AnimCompare::IsTrue : AnimCompare::IsFalse;
      return true;
    }
    if (!v.is_number()) {
      ctx_.problem("the value must be a number");
      return false;
    }
    if (op == ">") out.compare = AnimCompare::Greater;
    else if (op == "<") out.compare = AnimCompare::Less;
    else if (op == "==" && kind == AnimParamKind::Int) out.compare = AnimCompare::Equal;
    else if (op == "!=" && kind == AnimParamKind::Int) out.compare = AnimCompare::NotEqual;
    else {
      ctx_.problem("operator '" + op + "' does not apply to a " + animParamKindName(kind));
      return false;
    }
    if (kind == AnimParamKind::Int && !fitsInt(v)) {
      ctx_.problem("an int compares against a 32-bit whole number");
      return false;
    }
    out.threshold = v.get<float>();
    // A float cannot hold every int: 16777217 would be stored as 16777216 in threshold, while
    // intThreshold keeps the exact value.
    out.intThreshold = kind == AnimParamKind::Int ? v.get<int>() : 0;
    return true;
  }

  // Resolves the state names against the layer's kept states, so a transition to or from a dropped
  // state is reported and dropped too.
  std::optional<AnimTransitionDef> readTransition(const Json& j, const AnimLayerDef& layer, const AnimGraph& g) {
    if (!j.is_object()) {
      ctx_.problem(std::string("expected an object, got ") + json::kindName(j));
      return std::nullopt;
    }
    unknownKeys(j, {"from", "to", "if", "exitTime", "duration", "reenter"});
    AnimTransitionDef t;
    auto stateOf = [&](const char* key, bool allowAny, int& out) {
      if (!j.contains(key) || !j[key].is_string()) {
        ctx_.problem(std::string("a transition needs \"") + key + "\": a state name");
        return false;
      }
      const std::string n = j[key].get<std::string>();
      // The any-state mark is accepted for "from" only and is stored as -1, the value the
      // candidate lists in readLayer test for.
      if (allowAny && n == "*") {
        out = -1;
        return true;
      }
      out = layer.stateIndex(n);
      if (out < 0) {
        ctx_.problem(std::string("\"") + key + "\" names no state of the layer: '" + n + "'");
        return false;
      }
      return true;
    };
    bool ok = stateOf("from", true, t.from);
    ok = stateOf("to", false, t.to) && ok;
    if (j.contains("exitTime")) {
      // The presence of the key switches the exit time on, so an explicit 0 differs from leaving
      // it out.
      t.hasExitTime = true;
      ok = readNumber(j, "exitTime", t.exitTime, 0.0f) && ok;
    }
    ok = readNumber(j, "duration", t.duration, 0.0f) && ok;
    ok = readBool(j, "reenter", t.canReenter) && ok;
    if (j.contains("if")) {
      const Json& cs = j["if"];
      if (!cs.is_array()) {
        ctx_.problem("\"if\" must be an array of conditions");
        ok = false;
      } else {
        for (std::size_t i = 0; i < cs.size(); ++i) {
          ReadContext::Scope at(ctx_, "condition " + std::to_string(i));
          AnimCondition c;
          if (readCondition(cs[i], g, c))
            t.conditions.push_back(c);
          else
            ok = false;
        }
      }
    }
    // With neither a condition nor an exit time nothing would hold the transition back. An empty
    // "if" array counts as no condition. The ok test avoids a second, misleading message when the
    // conditions were present but faulty.
    if (ok && t.conditions.empty() && !t.hasExitTime) {
      ctx_.problem("a transition needs a condition or an exit time");
      ok = false;
    }
    if (!ok) return std::nullopt;
    return t;
  }

  // Shared by all read methods: each Scope adds a place such as "layer 0" for the messages
  // reported during its lifetime, which is why the Scope objects are named locals and not
  // temporaries.
  ReadContext ctx_;
};

std::optional<AnimGraph> AnimGraph::parse(const Json& json, Diagnostics& diag, std::string_view where) {
  AnimGraphReader reader(diag, where);
  auto g = reader.read(json);
  // The name is set here and not in the reader, so it is present only on a graph that was
  // accepted.
  if (g) g->name_ = std::string(where);
  return g;
}

std::optional<AnimGraph> AnimGraph::parseText(std::string_view text, Diagnostics& diag, std::string_view where) {
  std::string error;
  auto j = json::parse(text, &error);
  if (!j) {
    // No reader exists yet at this point, so the file name is put in front by hand. Broken JSON
    // yields no graph in lenient mode either, since there is no entry to skip.
    diag.report((where.empty() ? std::string() : std::string(where) + ": ") + "invalid JSON: " + error);
    return std::nullopt;
  }
  return parse(*j, diag, where);
}

std::optional<AnimGraph> AnimGraph::load(const std::filesystem::path& path, Diagnostics& diag) {
  // Opened in binary so that the bytes reach the parser unchanged on every platform. An empty file
  // opens normally and is then reported by parseText as invalid JSON.
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    diag.report(path.string() + ": cannot be read");
    return std::nullopt;
  }
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return parseText(text, diag, path.string());
}

}  // namespace eng
