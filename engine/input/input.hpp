#pragma once
// The input service: one snapshot of keys, mouse, touches, typed text and named axes per frame.
//
//   auto settings = eng::InputSettings::fromProject(content.project().raw, &error);   // project.json
//   eng::Input& input = runtime.addSystem(std::make_unique<eng::Input>(*settings), eng::kInputOrder);
//   input.setBackend(&windowBackend);              // or input.scripted() in tests
//   ...
//   const eng::Input& in = eng::Input::get();      // in gameplay code
//   if (in.keyDown(eng::Key::Space)) ...;  float h = in.axisRaw("Horizontal");
//
// Sampling happens once per frame in the runtime's input phase (before the UI event system), so every
// component sees the same values for the whole frame; "down" and "up" mean "in this frame".
//
// Rules:
//  - A press and its release (a key, a mouse button, a finger) that arrive within one frame show as down in
//    this frame and up in the next, so a short tap is never lost; later events of that key, the mouse or
//    that finger wait with it.
//  - Touches: each finger is listed from the frame it began to the frame it ended (phase Ended or Cancelled
//    in that last frame), in the order they began. With multi-touch off, only one finger is tracked.
//  - The first touch, the finger that went down while no other was down, also drives mouse button 0 and
//    the mouse position until it lifts; further fingers never do, even after it lifted. While any finger is
//    down the backend's own mouse events are dropped, because window systems copy touches into mouse
//    events and each tap would otherwise count twice.
//  - Code may add touches to the current frame after sampling (a desktop stand-in for fingers, run after the
//    UI events read the frame): they are listed after the real fingers until the next sample, and never
//    drive mouse button 0, the mouse position or the pointer movement.
//  - Pointer movement ("Mouse X", "Mouse Y", pointerDelta) is the first touch's movement while it is down
//    (none in the frame it began), else the mouse's: the change of its position plus the relative motion
//    reported while the pointer is locked (a locked pointer stays put, so only the motion tells).
//  - Screen positions are pixels from the bottom-left corner, y up.
//  - Virtual axes and buttons are written by widgets (the touch controls) and read like the others; a
//    button's down and up are stamped with the frame in which they were written.
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/input_backend.hpp"
#include "engine/input/input_settings.hpp"
#include "engine/input/keys.hpp"
#include "engine/math/math.hpp"
#include "engine/runtime/system.hpp"

namespace eng {

// System orders of the input phase: input first, then the UI events, then pointer events on colliders.
inline constexpr int kInputOrder = -300;
inline constexpr int kUiEventsOrder = -200;
inline constexpr int kColliderPointerOrder = -100;

// Where the pointer may go: anywhere, held in the window's centre (its movement still read as deltas), or
// kept inside the window.
enum class CursorLockMode { None, Locked, Confined };

struct Touch {
  int fingerId = 0;
  TouchPhase phase = TouchPhase::Began;
  Vec2 position{0, 0};
  Vec2 deltaPosition{0, 0};  // since the previous frame; zero in the frame it began
};

class Input : public System {
 public:
  explicit Input(InputSettings settings = {});
  ~Input() override;
  Input(const Input&) = delete;
  Input& operator=(const Input&) = delete;

  // The most recently made Input still alive, or null.
  static Input* current();
  // The current Input, or an idle one (nothing held, every axis 0) so that callers need no test.
  static Input& get();

  // Replaces the axes, the multi-touch flag and the screen size; held state is kept.
  void configure(const InputSettings& settings);
  const InputSettings& settings() const { return settings_; }

  void setBackend(InputBackend* backend);                  // not owned; null for none
  void setBackend(std::unique_ptr<InputBackend> backend);  // owned
  // An owned scripted backend, made and installed on first use.
  ScriptedInput& scripted();

  void onInput() override;
  // Takes the backend's events into a new frame; `dt` (unscaled seconds) moves the smoothed axes.
  void sample(float dt);
  // Frames sampled so far; stamps of down and up edges compare against it.
  int frame() const { return frame_; }

  // --- Keys -----------------------------------------------------------------------------------------
  bool key(Key k) const;
  bool keyDown(Key k) const;
  bool keyUp(Key k) const;
  bool anyKey() const;
  bool anyKeyDown() const;

  // --- Mouse (0 primary, 1 secondary, 2 middle) -----------------------------------------------------
  bool mouseButton(int button) const;
  bool mouseButtonDown(int button) const;
  bool mouseButtonUp(int button) const;
  Vec2 mousePosition() const { return mousePosition_; }
  Vec2 mouseScrollDelta() const { return scroll_; }
  // A real mouse was used since the last touch began (a touch screen alone leaves it false).
  bool mousePresent() const { return mousePresent_; }
  // Pointer movement this frame in pixels (see the rules above).
  Vec2 pointerDelta() const { return pointerDelta_; }

  // --- Touches --------------------------------------------------------------------------------------
  int touchCount() const { return static_cast<int>(touches_.size()); }
  // Index 0 .. touchCount()-1; out of range gives an ended touch of finger -1.
  const Touch& touch(int index) const;
  const std::vector<Touch>& touches() const { return touches_; }
  // The finger that drives mouse button 0, or -1.
  int primaryFinger() const { return primary_; }
  // Lists a touch made by code in this frame only (see the rules above).
  void addTouch(const Touch& touch) { touches_.push_back(touch); }
  bool multiTouchEnabled() const { return settings_.multiTouch; }
  void setMultiTouchEnabled(bool enabled) { settings_.multiTouch = enabled; }

  // Characters typed this frame (UTF-8; "\b" for a backspace).
  const std::string& inputString() const { return text_; }

  // --- Named axes -----------------------------------------------------------------------------------
  // An unknown name gives 0 and a warning (once per name).
  float axisRaw(std::string_view name) const;
  float axis(std::string_view name) const;  // key axes smoothed, see AxisSettings
  bool hasAxis(std::string_view name) const;

  // --- Virtual axes and buttons (written by widgets) ------------------------------------------------
  // The value set plus this frame's deltas; zero for a name never written.
  Vec2 virtualAxis(std::string_view name) const;
  void setVirtualAxis(std::string_view name, Vec2 value);
  // Adds to this frame only: the sum is gone at the next sample (a touch pad's movement).
  void addVirtualAxisDelta(std::string_view name, Vec2 delta);
  bool virtualButton(std::string_view name) const;
  bool virtualButtonDown(std::string_view name) const;
  bool virtualButtonUp(std::string_view name) const;
  void setVirtualButton(std::string_view name, bool held);

  // --- Cursor ---------------------------------------------------------------------------------------
  // What gameplay asks of the pointer; a window applies it, headless runs only keep it.
  CursorLockMode cursorLock() const { return cursorLock_; }
  void setCursorLock(CursorLockMode mode) { cursorLock_ = mode; }
  bool cursorVisible() const { return cursorVisible_; }
  void setCursorVisible(bool visible) { cursorVisible_ = visible; }

  // --- Screen ---------------------------------------------------------------------------------------
  Vec2 screenSize() const { return settings_.screenSize; }
  void setScreenSize(Vec2 size);

 private:
  struct Idle {};
  explicit Input(Idle);

  struct Edge {
    bool held = false;
    int downFrame = -1;
    int upFrame = -1;
  };
  struct Finger {
    int id = 0;
    Vec2 position{0, 0};
    Vec2 previous{0, 0};
    TouchPhase phase = TouchPhase::Began;
    int beganFrame = 0;
    bool ended = false;
  };
  struct AxisState {
    std::vector<size_t> entries;  // into settings_.axes
    float raw = 0;
    float smooth = 0;
  };

  // Applies one event; false when it must wait for the next frame.
  bool apply(const InputEvent& e);
  bool press(Edge& edge);
  bool release(Edge& edge);
  Finger* finger(int id);
  void rebuildAxes();
  void updateAxes(float dt);
  float rawValue(const AxisSettings& a) const;
  const AxisState* axisState(std::string_view name) const;

  InputSettings settings_;
  InputBackend* backend_ = nullptr;
  std::unique_ptr<InputBackend> ownedBackend_;
  ScriptedInput* scripted_ = nullptr;
  Input* previous_ = nullptr;
  bool registered_ = false;

  int frame_ = 0;
  std::vector<Edge> keys_;
  Edge mouse_[3];
  Vec2 mousePosition_{0, 0};
  Vec2 mouseBefore_{0, 0};
  Vec2 relativeMotion_{0, 0};  // this frame's locked-pointer motion
  bool mousePresent_ = false;
  Vec2 scroll_{0, 0};
  Vec2 pointerDelta_{0, 0};
  std::vector<Finger> fingers_;
  std::vector<int> ignoredFingers_;
  std::vector<Touch> touches_;
  int primary_ = -1;
  std::string text_;
  CursorLockMode cursorLock_ = CursorLockMode::None;
  bool cursorVisible_ = true;
  std::vector<InputEvent> waiting_;  // held over from the last frame

  std::vector<float> entrySmooth_;  // per settings_.axes entry
  std::map<std::string, AxisState, std::less<>> axes_;
  mutable std::set<std::string, std::less<>> warned_;

  std::map<std::string, Vec2, std::less<>> virtualAxes_;
  std::map<std::string, Vec2, std::less<>> virtualDeltas_;
  std::map<std::string, Edge, std::less<>> virtualButtons_;
};

}  // namespace eng
