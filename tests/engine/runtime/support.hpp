#pragma once
// Shared fixture: a runtime stepped at 1/60 s and components that log their callbacks as "name:callback".
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/runtime/runtime.hpp"

namespace eng::test {

inline constexpr float kDt = 1.0f / 60.0f;

using Log = std::vector<std::string>;

// Where new Recorders write (set by the fixture), so that callbacks run inside addComponent are logged.
inline Log* gLog = nullptr;

struct Recorder : Component {
  Log* log = gLog;
  std::string id;
  void note(const char* what) {
    if (log) log->push_back((id.empty() ? object().name() : id) + ":" + what);
  }
  void onCreate() override { note("create"); }
  void onEnable() override { note("enable"); }
  void onDisable() override { note("disable"); }
  void onStart() override { note("start"); }
  void onDestroy() override { note("destroy"); }
};

// Also takes the per-step callbacks.
struct Stepper : Recorder {
  void onFrame() override { note("frame"); }
  void onPhysicsStep() override { note("physics"); }
  void onLateStep() override { note("late"); }
};

class RuntimeTest : public ::testing::Test {
 protected:
  RuntimeTest() { gLog = &log; }
  ~RuntimeTest() override { gLog = nullptr; }

  void steps(int n, float dt = kDt) {
    for (int i = 0; i < n; ++i) rt.step(dt);
  }
  template <class T = Recorder>
  T* make(const std::string& name, Object* parent = nullptr) {
    return rt.createObject(name, parent)->addComponent<T>();
  }
  // The log from entry `from` on.
  Log since(size_t from) const { return Log(log.begin() + long(from), log.end()); }

  Log log;  // declared first: the runtime's end still logs destroy callbacks into it
  Runtime rt;
};

}  // namespace eng::test
