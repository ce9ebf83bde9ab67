#pragma once
// UiEvents: the UI event system, run in the input phase right after the input service (kUiEventsOrder):
//
//   runtime.addSystem(std::make_unique<eng::UiEvents>(), eng::kUiEventsOrder);
//
// Add it before content is loaded (it keeps a list of canvases and layouts from the creation notices; any
// made earlier are found by one scan). Each frame it lays out the horizontal layouts, tells rectangles
// under the canvases whose size changed (the screen's size, a new parent), and then feeds the pointers to
// the widgets (see ui_handlers.hpp for the events and who hears them):
//  - each touch is a pointer of its own (pointerId = its finger id); the mouse (pointerId -1) is read only
//    while no touch is present, because the first touch also drives mouse button 0 and reading both would
//    deliver every tap twice;
//  - a pointer's order of events in a frame: exit and enter, then down, then drag (begin drag, drag), then
//    up, click and end of drag; a lifted finger then exits everything it was over;
//  - a press becomes a drag once the pointer is held at least dragThreshold pixels from where it went down
//    (measured every frame, so a new threshold applies at once); a press that became a drag never clicks.
// Widgets work while the game is paused (no game time is involved).
//
// Picking: raycastUi lists every widget graphic (UiImage, UiText with pointerTarget) under a screen point
// on the screen-overlay canvases, top-most first: higher canvas sort order first, then later in the
// hierarchy (a later sibling, a child over its parent). Disabled graphics, inactive objects, subtrees of a
// group that does not block the pointer and points outside a UiRectMask are skipped. The UI does not stop
// the pointer from reaching colliders: code that cares asks isPointerOverUi().
#include <map>
#include <vector>

#include "engine/math/math.hpp"
#include "engine/runtime/ref.hpp"
#include "engine/runtime/system.hpp"
#include "engine/ui/ui_handlers.hpp"

namespace eng {

class Input;
class Object;
class Component;
class UiCanvas;
class UiGraphic;
class UiHorizontalLayout;

struct UiHit {
  Object* object = nullptr;
  UiGraphic* graphic = nullptr;
  UiCanvas* canvas = nullptr;  // the root canvas it is drawn on
  int sortOrder = 0;
  int drawIndex = 0;           // rising in drawing order over the whole screen
};

class UiEvents : public System {
 public:
  // Reads `input`, or the current Input service when null.
  explicit UiEvents(Input* input = nullptr);

  // The current runtime's, or null.
  static UiEvents* current();

  // Pixels a held pointer must move before a drag begins (10 by default).
  float dragThreshold() const { return dragThreshold_; }
  void setDragThreshold(float pixels) { dragThreshold_ = pixels < 0 ? 0 : pixels; }

  std::vector<UiHit> raycastUi(Vec2 screenPosition) const;
  // The primary pointer (the first touch while touching, else the mouse if one was used) is over a widget.
  bool isPointerOverUi() const;
  // The pointer with that id (-1 the mouse, else a finger id present this frame).
  bool isPointerOverUi(int pointerId) const;

  // The object whose UiSelectHandler components have focus (an input field being typed into), or null.
  Object* selected() const { return selected_.get(); }
  void setSelected(Object* obj);

  // The state of a pointer being tracked (pressed, dragging, ...), or null.
  const PointerEvent* pointer(int pointerId) const;

  void onInput() override { process(); }
  void onLate() override { layoutPass(); }
  void onComponentCreated(Component& c) override;
  // One frame of dispatch (what onInput does).
  void process();
  // Brings every active horizontal layout up to date, then tells rectangles whose size changed.
  void layoutPass();

 private:
  struct PointerState {
    PointerEvent ev;
    std::vector<Ref<Object>> hoverChain;  // the hovered widget and its parents
    bool down = false;
    bool eligibleForClick = false;
  };

  Input& input() const;
  // Canvases and layouts of the runtime: those made before this system was added are found once.
  void scanOnce() const;
  void step(PointerState& s, Vec2 position, Vec2 delta, bool pressedNow, bool releasedNow);
  void hover(PointerState& s, Object* target);
  void press(PointerState& s, Object* target);
  void drag(PointerState& s);
  void release(PointerState& s, Object* target);
  void exitAll(PointerState& s);

  Input* input_;
  float dragThreshold_ = 10;
  mutable bool scanned_ = false;
  mutable std::vector<Ref<UiCanvas>> canvases_;
  mutable std::vector<Ref<UiHorizontalLayout>> layouts_;
  std::map<int, PointerState> pointers_;
  Ref<Object> selected_;
};

// On the current runtime's UiEvents; without one: false, no hits, nothing set.
bool isPointerOverUi();
std::vector<UiHit> raycastUi(Vec2 screenPosition);
void setDragThreshold(float pixels);

}  // namespace eng
