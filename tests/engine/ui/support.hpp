#pragma once
// Shared fixture: a runtime with the input service and the UI event system on a 1920 x 1080 screen, a
// scripted backend, and helpers that build overlay widgets at pixel rectangles.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/content/binder.hpp"
#include "engine/input/input.hpp"
#include "engine/runtime/runtime.hpp"
#include "engine/ui/register.hpp"
#include "engine/ui/ui_canvas.hpp"
#include "engine/ui/ui_events.hpp"
#include "engine/ui/ui_graphic.hpp"
#include "engine/ui/ui_handlers.hpp"
#include "engine/ui/ui_rect.hpp"

namespace eng::test {

inline constexpr float kDt = 1.0f / 60.0f;

inline std::string uiFixture(const std::string& name) {
  return std::string(WW_SOURCE_DIR) + "/tests/engine/ui/fixtures/" + name;
}

// Logs every pointer event it hears as "<object>:<event>".
struct PointerProbe : Component,
                      UiPointerDownHandler,
                      UiPointerUpHandler,
                      UiPointerClickHandler,
                      UiPointerEnterHandler,
                      UiPointerExitHandler {
  std::vector<std::string>* log = nullptr;
  void note(const char* what) {
    if (log) log->push_back(object().name() + ":" + what);
  }
  void onPointerDown(const PointerEvent&) override { note("down"); }
  void onPointerUp(const PointerEvent&) override { note("up"); }
  void onPointerClick(const PointerEvent&) override { note("click"); }
  void onPointerEnter(const PointerEvent&) override { note("enter"); }
  void onPointerExit(const PointerEvent&) override { note("exit"); }
};

struct DragProbe : Component, UiBeginDragHandler, UiDragHandler, UiEndDragHandler {
  std::vector<std::string>* log = nullptr;
  void note(const char* what) {
    if (log) log->push_back(object().name() + ":" + what);
  }
  void onBeginDrag(const PointerEvent&) override { note("begin"); }
  void onDrag(const PointerEvent&) override { note("drag"); }
  void onEndDrag(const PointerEvent&) override { note("end"); }
};

class UiTest : public ::testing::Test {
 protected:
  UiTest() : ui(addUiServices(rt)), script(ui.input.scripted()) { registerUiTypes(); }

  void frame(int n = 1) {
    for (int i = 0; i < n; ++i) rt.step(kDt);
  }
  Object* canvas(const std::string& name = "Canvas", int sortOrder = 0) {
    Object* o = rt.createObject(name);
    o->addComponent<UiRect>();
    o->addComponent<UiCanvas>()->sortOrder = sortOrder;
    return o;
  }
  // A rectangle whose lower-left corner sits at (x, y) in its parent, w x h big, with an image when asked.
  Object* widget(Object* parent, const std::string& name, Rect r, bool image = true) {
    Object* o = rt.createObject(name, parent);
    auto* rect = o->addComponent<UiRect>();
    rect->place({0, 0}, {0, 0}, {r.x, r.y}, {r.width, r.height});
    rect->setPivot({0, 0});
    if (image) o->addComponent<UiImage>();
    return o;
  }
  static Vec2 centre(Object* o) { return o->getComponent<UiRect>()->screenRect().center(); }
  void tap(Vec2 p, int finger = 0) {
    script.tap(finger, p);
    frame(2);
  }

  std::vector<std::string> log;
  Runtime rt;
  UiServices ui;
  ScriptedInput& script;
};

}  // namespace eng::test
