#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/anim/anim_graph.hpp"
#include "engine/anim/animator.hpp"
#include "engine/anim/register.hpp"
#include "engine/content/binder.hpp"
#include "engine/runtime/runtime.hpp"

namespace eng::anim_test {

// A strictly read graph; the test fails on any problem.
inline std::shared_ptr<const AnimGraph> graph(std::string_view text) {
  Diagnostics diag(true);
  diag.setQuiet(true);
  auto g = AnimGraph::parseText(text, diag, "test.anim.json");
  for (const std::string& line : diag.lines()) ADD_FAILURE() << line;
  if (!g) return nullptr;
  return std::make_shared<const AnimGraph>(std::move(*g));
}

// What animation events reach, through the class descriptions.
struct Soldier : Component {
  Animator* animator = nullptr;
  bool clearsReload = true;
  int finished = 0;
  std::vector<std::string> calls;
  void FinishReloading() {
    ++finished;
    calls.push_back("FinishReloading");
    if (clearsReload && animator) animator->setBool("Reload", false);
  }
  void Step() { calls.push_back("Step"); }
  void Sound(int index) { calls.push_back("Sound " + std::to_string(index)); }
  static void describe(Binder<Soldier>& b) {
    b.base<Component>()
        .method("FinishReloading", &Soldier::FinishReloading)
        .method("Step", &Soldier::Step)
        .method("Sound", &Soldier::Sound);
  }
};

// Records its callbacks into a shared log, tagged with its own field.
struct Recorder : StateBehaviour {
  static inline std::vector<std::string>* log = nullptr;
  std::string tag;
  int updates = 0;
  void onStateEnter(Animator&, const AnimStateInfo& s, int) override { note("enter", s); }
  void onStateUpdate(Animator&, const AnimStateInfo& s, int) override {
    ++updates;
    note("update", s);
  }
  void onStateExit(Animator&, const AnimStateInfo& s, int) override { note("exit", s); }
  void note(const char* what, const AnimStateInfo& s) {
    if (log) log->push_back(std::string(what) + " " + tag + "@" + std::string(s.fullPath()));
  }
  static void describe(Binder<Recorder>& b) { b.base<StateBehaviour>().field("tag", &Recorder::tag); }
};

inline void registerTestTypes() {
  registerAnimationTypes();
  registerType<Soldier>("AnimTestSoldier");
  registerType<Recorder>("AnimTestRecorder");
}

// The infantry shape: a looping idle, a reload entered from any state while "Reload" holds, whose end
// event clears the bool, and an exit back to idle.
inline const char* kInfantry = R"({
  "parameters": {"Speed": "float", "Reload": "bool", "Walking": "bool", "LevelOfDanger": {"type": "int", "default": 1}},
  "layers": [{"name": "Base", "default": "Idle",
    "states": [
      {"name": "Idle", "length": 1.0, "loop": true},
      {"name": "Walk", "length": 0.5, "loop": true, "events": [{"t": 0.25, "fn": "Step"}]},
      {"name": "Reload", "length": 2.2, "events": [{"t": 2.0, "fn": "FinishReloading"}]}],
    "transitions": [
      {"from": "*", "to": "Reload", "if": [["Reload", "==", true]], "duration": 0.1},
      {"from": "Reload", "to": "Idle", "exitTime": 1.0, "duration": 0.1},
      {"from": "Idle", "to": "Walk", "if": [["Walking"]], "duration": 0.1},
      {"from": "Walk", "to": "Idle", "if": [["Walking", "==", false]], "duration": 0.1}]}]})";

// A runtime with one object carrying an animator and a Soldier that hears its events.
struct Rig {
  Runtime runtime;
  Object* object = nullptr;
  Animator* animator = nullptr;
  Soldier* soldier = nullptr;

  explicit Rig(std::shared_ptr<const AnimGraph> g) {
    registerTestTypes();
    object = runtime.createObject("Rifleman");
    animator = object->addComponent<Animator>();
    soldier = object->addComponent<Soldier>();
    soldier->animator = animator;
    animator->setController(std::move(g));
  }
  // Frames of 1/60 s through the runtime (the animator phase).
  void frames(int n) {
    for (int i = 0; i < n; ++i) runtime.step(1.0f / 60.0f);
  }
};

}  // namespace eng::anim_test
