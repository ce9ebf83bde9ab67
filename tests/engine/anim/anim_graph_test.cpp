/*
 * Checks how animator graphs are parsed from JSON text: first a well-formed graph, then many
 * faulty ones in strict mode, then a partly faulty one outside it. The Diagnostics object carries
 * the mode and collects the messages. In strict mode any fault makes the parse return null;
 * otherwise the faulty entry is dropped and the rest of the graph is kept.
 */
#include <gtest/gtest.h>

#include "support.hpp"

using namespace eng;
using namespace eng::anim_test;

TEST(AnimGraph, ReadsParametersLayersStatesAndTransitions) {
  registerTestTypes();
  auto g = graph(kInfantry);
  ASSERT_TRUE(g);
  ASSERT_EQ(g->parameters().size(), 4u);
  EXPECT_EQ(g->parameters()[3].name, "LevelOfDanger");
  EXPECT_EQ(g->parameters()[3].kind, AnimParamKind::Int);
  EXPECT_EQ(g->parameters()[3].defaultInt, 1);
  const AnimLayerDef& base = g->layers()[0];
  // The default state is stored as an index into the layer's states, and the full path joins layer
  // and state name with a dot.
  EXPECT_EQ(base.states[base.defaultState].fullPath, "Base.Idle");
  const AnimStateDef& reload = base.states[base.stateIndex("Reload")];
  EXPECT_FLOAT_EQ(reload.length, 2.2f);
  EXPECT_FALSE(reload.loop);
  ASSERT_EQ(reload.events.size(), 1u);
  EXPECT_EQ(reload.events[0].function, "FinishReloading");
  // Leaving Reload: the any-state transition (which skips re-entering), then its own, in file order.
  EXPECT_EQ(reload.candidates, (std::vector<int>{0, 1}));
  // Candidates are indices into the layer's transitions, in the order they are tried. Walk shares
  // the any-state transition 0 with Reload and adds its own, number 3.
  EXPECT_EQ(base.states[base.stateIndex("Walk")].candidates, (std::vector<int>{0, 3}));
  EXPECT_TRUE(base.transitions[1].hasExitTime);
  EXPECT_FLOAT_EQ(base.transitions[1].duration, 0.1f);
}

TEST(AnimGraph, EveryFaultIsReportedWithItsPlaceAndFailsStrictMode) {
  registerTestTypes();
  // A graph text and a part of the first message it must produce.
  struct Case {
    const char* text;
    const char* message;
  };
  // 300 nested arrays, to pass the parser's depth limit. The string is a named local because its
  // row keeps only the pointer from c_str, which must stay valid through the loop.
  const std::string deep = std::string(300, '[') + std::string(300, ']');
  // Most rows are complete except for a single fault, so the first message has to be about that
  // fault. The integer rows sit just outside 32 bits: 4294967297 would wrap to 1, and -2147483649
  // to 2147483647.
  const Case cases[] = {
      {R"({"layers": []})", "no usable layer"},
      {R"({"parameters": {"X": "double"}, "layers": [{"name": "L", "states": [{"name": "S"}]}]})",
       "parameters, 'X': unknown parameter type 'double'"},
      {R"({"layers": [{"name": "L", "default": "T", "states": [{"name": "S"}]}]})", "default state 'T'"},
      {R"({"layers": [{"name": "L", "states": [{"name": "S"}, {"name": "S"}]}]})", "a second state named 'S'"},
      {R"({"layers": [{"name": "L", "states": [{"name": "S", "length": 0}]}]})", "\"length\" must be above 0"},
      {R"({"layers": [{"name": "L", "states": [{"name": "S", "length": 1, "events": [{"t": 1.5, "fn": "F"}]}]}]})",
       "state 0, 'S', event 0: event time"},
      {R"({"layers": [{"name": "L", "states": [{"name": "S", "events": [{"t": 0.5}]}]}]})", "method name \"fn\""},
      {R"({"layers": [{"name": "L", "states": [{"name": "S", "behaviours": [{"type": "Nope"}]}]}]})",
       "unknown behaviour type 'Nope'"},
      {R"({"layers": [{"name": "L", "states": [{"name": "S", "behaviours": [{"type": "AnimTestSoldier"}]}]}]})",
       "'AnimTestSoldier' is not a state behaviour"},
      {R"({"layers": [{"name": "L", "states": [{"name": "S", "behaviours": [{"type": "AnimTestRecorder", "fields": {"tga": "x"}}]}]}]})",
       "tga"},
      {R"({"layers": [{"name": "L", "states": [{"name": "S"}], "transitions": [{"from": "S", "to": "T", "exitTime": 1}]}]})",
       "transition 0: \"to\" names no state of the layer: 'T'"},
      {R"({"layers": [{"name": "L", "states": [{"name": "S"}], "transitions": [{"from": "*", "to": "S"}]}]})",
       "needs a condition or an exit time"},
      {R"({"layers": [{"name": "L", "states": [{"name": "S"}], "transitions": [{"from": "*", "to": "S", "if": [["Go"]]}]}]})",
       "unknown parameter 'Go'"},
      {R"({"parameters": {"Speed": "float"}, "layers": [{"name": "L", "states": [{"name": "S"}],
          "transitions": [{"from": "*", "to": "S", "if": [["Speed", "==", 1]]}]}]})",
       "operator '==' does not apply to a float"},
      {R"({"parameters": {"Go": "bool"}, "layers": [{"name": "L", "states": [{"name": "S"}],
          "transitions": [{"from": "*", "to": "S", "if": [["Go", ">", 1]]}]}]})",
       "compares with == or != against true or false"},
      {R"({"parameters": {"N": "int"}, "layers": [{"name": "L", "states": [{"name": "S"}],
          "transitions": [{"from": "*", "to": "S", "if": [["N", "==", 1.5]]}]}]})",
       "whole number"},
      {R"({"layers": [{"name": "L", "states": [{"name": "S", "lenght": 2}]}]})", "unknown key 'lenght'"},
      // Integers past 32 bits are refused, not wrapped into another threshold or default.
      {R"({"parameters": {"N": "int"}, "layers": [{"name": "L", "states": [{"name": "S"}],
          "transitions": [{"from": "*", "to": "S", "if": [["N", "==", 4294967297]]}]}]})",
       "a 32-bit whole number"},
      {R"({"parameters": {"N": {"type": "int", "default": -2147483649}}, "layers": [{"name": "L", "states": [{"name": "S"}]}]})",
       "default does not fit a int"},
      {deep.c_str(), "invalid JSON: arrays and objects nested deeper"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // A new object for each text, so the first line always belongs to the text being tried.
    Diagnostics diag(true);
    diag.setQuiet(true);
    EXPECT_FALSE(AnimGraph::parseText(c.text, diag, "animators/bad.anim.json"));
    ASSERT_FALSE(diag.lines().empty());
    EXPECT_NE(diag.lines()[0].find(c.message), std::string::npos) << diag.lines()[0];
    // A result of 0 means the message starts with the file name, so the reader can see which file
    // is at fault.
    EXPECT_EQ(diag.lines()[0].rfind("animators/bad.anim.json: ", 0), 0u) << diag.lines()[0];
  }
}

TEST(AnimGraph, OutsideStrictModeAFaultyEntryIsSkippedAndTheRestKept) {
  // Not strict: faults are still counted and reported, but the parse succeeds.
  Diagnostics diag(false);
  diag.setQuiet(true);
  auto g = AnimGraph::parseText(R"({"parameters": {"Go": "bool"}, "layers": [{"name": "L", "states": [
      {"name": "S", "events": [{"t": 9, "fn": "Late"}, {"t": 0.5, "fn": "Kept"}]}, {"name": "T"}],
      "transitions": [{"from": "S", "to": "Nowhere", "if": [["Go"]]}, {"from": "S", "to": "T", "if": [["Go"]]}]}]})",
                                diag);
  ASSERT_TRUE(g);
  // One fault is the event at time 9, past the end of its state, the other the transition to the
  // unknown state Nowhere.
  EXPECT_EQ(diag.count(), 2);
  const AnimLayerDef& l = g->layers()[0];
  ASSERT_EQ(l.states[0].events.size(), 1u);
  EXPECT_EQ(l.states[0].events[0].function, "Kept");
  ASSERT_EQ(l.transitions.size(), 1u);
  // The surviving transition is the second one in the text; its target T is stored as state index
  // 1.
  EXPECT_EQ(l.transitions[0].to, 1);
}
