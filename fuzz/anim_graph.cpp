// Animator controllers (animators/*.anim.json), read strictly as the content check does and leniently as a
// run does.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "core/game_types.hpp"
#include "engine/anim/anim_graph.hpp"
#include "engine/app/engine_types.hpp"
#include "fuzz/support.hpp"

using namespace eng;

namespace {

// Everything an Animator indexes without checking.
void checkGraph(const AnimGraph& g) {
  const int params = static_cast<int>(g.parameters().size());
  FUZZ_CHECK(!g.layers().empty());
  for (const AnimLayerDef& layer : g.layers()) {
    const int states = static_cast<int>(layer.states.size());
    FUZZ_CHECK(states > 0);
    FUZZ_CHECK(layer.defaultState >= 0 && layer.defaultState < states);
    FUZZ_CHECK(layer.weight >= 0);
    for (const AnimTransitionDef& t : layer.transitions) {
      // A from of -1 passes although it is no state's index, so code that looks up the source
      // state must test for it first. With 3 states, from may be -1 to 2 and to only 0 to 2.
      FUZZ_CHECK(t.from >= -1 && t.from < states);
      FUZZ_CHECK(t.to >= 0 && t.to < states);
      // A transition needs an exit time, a condition or both; with neither, nothing would say when
      // to take it.
      FUZZ_CHECK(t.hasExitTime || !t.conditions.empty());
      FUZZ_CHECK(t.duration >= 0 && t.exitTime >= 0);
      for (const AnimCondition& c : t.conditions) FUZZ_CHECK(c.parameter >= 0 && c.parameter < params);
    }
    for (const AnimStateDef& s : layer.states) {
      FUZZ_CHECK(!s.name.empty());
      // Length is strictly positive but speed may be 0, so code may divide by the length and not
      // by the speed.
      FUZZ_CHECK(s.length > 0 && s.speed >= 0);
      // Events may share a time, since only a later entry with a smaller time breaks the order:
      // 0.2, 0.5, 0.5 passes.
      FUZZ_CHECK(std::is_sorted(s.events.begin(), s.events.end(),
                                [](const AnimEvent& a, const AnimEvent& b) { return a.time < b.time; }));
      for (const AnimEvent& e : s.events) FUZZ_CHECK(e.time >= 0 && e.time <= s.length && !e.function.empty());
      for (const AnimBehaviourDef& b : s.behaviours) FUZZ_CHECK(b.type && b.prototype);
      // Candidates index the layer's transitions, not its states.
      for (int c : s.candidates) FUZZ_CHECK(c >= 0 && c < static_cast<int>(layer.transitions.size()));
    }
  }
}

}  // namespace

// libFuzzer calls this once before the first input, so the types are registered before any graph
// is parsed.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  registerEngineTypes();
  game::registerGameTypes();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::quietLog();
  const auto text = fuzzing::text(data, size);
  Diagnostics strict(true);
  strict.setQuiet(true);
  const auto checked = AnimGraph::parseText(text, strict, "animators/fuzz.anim.json");
  FUZZ_CHECK(checked.has_value() == (strict.count() == 0));
  if (checked) checkGraph(*checked);

  Diagnostics lenient(false);
  lenient.setQuiet(true);
  const auto running = AnimGraph::parseText(text, lenient, "animators/fuzz.anim.json");
  // Unlike the strict reading, this holds one way only: a graph may come back with problems
  // counted, but a missing graph must have at least one.
  FUZZ_CHECK(running || lenient.count() > 0);
  if (running) checkGraph(*running);
  // A graph the strict reader takes is the one a run reads, with nothing left out.
  if (checked) FUZZ_CHECK(running && lenient.count() == 0);
  return 0;
}
