/*
 * Turns device events into state that is read by frame. sample() advances the frame counter, drops
 * what belonged to the last frame, runs the held-over and new events through apply(), and then
 * rebuilds the touch list, the pointer delta and the axes. A press or release is stored as the
 * number of the frame it happened in, so the down and up queries only compare that with the
 * current frame. Virtual axes and buttons are written directly by callers and bypass the event
 * queue.
 */
#include "engine/input/input.hpp"

#include <algorithm>
#include <cmath>

#include "engine/base/log.hpp"
#include "engine/runtime/runtime.hpp"

namespace eng {

namespace {

// Registered instances in order of construction; the last one is the current one. Being a
// function-local static, the list exists as soon as the first constructor asks for it.
std::vector<Input*>& liveInputs() {
  static std::vector<Input*> inputs;
  return inputs;
}

// What a held-over event holds up behind it: events of the same key, of the mouse, or of the same finger.
struct Control {
  int kind = 0;  // 0: nothing (text, wheel, resize never wait)
  int id = 0;
  auto operator<=>(const Control&) const = default;
};

// All mouse events share one control, so a click that has to wait also holds back later moves, and
// the pointer does not run ahead of the click.
Control controlOf(const InputEvent& e) {
  using T = InputEvent::Type;
  switch (e.type) {
    case T::KeyDown:
    case T::KeyUp: return {1, static_cast<int>(e.key)};
    case T::MouseDown:
    case T::MouseUp:
    case T::MouseMove:
    case T::MouseMotion: return {2, 0};
    case T::TouchBegin:
    case T::TouchMove:
    case T::TouchEnd:
    case T::TouchCancel: return {3, e.finger};
    default: return {};
  }
}

// On equal magnitude the first argument wins, so +1 followed by -1 stays +1.
float farthestFromZero(float a, float b) { return std::fabs(b) > std::fabs(a) ? b : a; }

}  // namespace

Input::Input(InputSettings settings) : settings_(std::move(settings)), keys_(size_t(kKeyCount)) {
  rebuildAxes();
  liveInputs().push_back(this);
  registered_ = true;
}

// Does not register, so current() does not report this instance. The key table still gets its full
// size because the queries index into it.
Input::Input(Idle) : keys_(size_t(kKeyCount)) { rebuildAxes(); }

Input::~Input() {
  if (registered_) {
    auto& v = liveInputs();
    // Instances may go in any order; if the newest goes, the one registered before it becomes
    // current again.
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
  }
}

Input* Input::current() {
  auto& v = liveInputs();
  return v.empty() ? nullptr : v.back();
}

Input& Input::get() {
  if (Input* in = current()) return *in;
  // Shared fallback, so callers get a valid reference even when no instance is registered.
  static Input idle{Idle{}};
  return idle;
}

void Input::configure(const InputSettings& settings) {
  settings_ = settings;
  // The axis table holds indices into settings_.axes and must be rebuilt whenever that list is
  // replaced. Smoothed values restart from zero.
  rebuildAxes();
}

void Input::setBackend(InputBackend* backend) {
  backend_ = backend;
  // The caller keeps ownership of a backend passed as a raw pointer. An owned one is destroyed
  // here unless it is the very object passed in.
  if (backend != ownedBackend_.get()) {
    ownedBackend_.reset();
    scripted_ = nullptr;
  }
}

void Input::setBackend(std::unique_ptr<InputBackend> backend) {
  ownedBackend_ = std::move(backend);
  backend_ = ownedBackend_.get();
  // Null when the new backend is of another type, which makes scripted() install its own.
  scripted_ = dynamic_cast<ScriptedInput*>(backend_);
}

ScriptedInput& Input::scripted() {
  // Replaces whatever backend was set before, unless it is already a scripted one.
  if (!scripted_) setBackend(std::make_unique<ScriptedInput>());
  return *scripted_;
}

void Input::onInput() { sample(runtime().timeState().unscaledDeltaTime); }

// --- Sampling -------------------------------------------------------------------------------------------

void Input::sample(float dt) {
  // Has to come first: it ends the down and up edges of the last frame, and everything applied
  // below is stamped with the new number.
  ++frame_;
  scroll_ = {0, 0};
  text_.clear();
  virtualDeltas_.clear();
  mouseBefore_ = mousePosition_;
  relativeMotion_ = {0, 0};

  // Fingers that ended in the last frame leave the list now.
  for (auto it = fingers_.begin(); it != fingers_.end();) {
    // An ended finger stays listed for the frame in which it ended, so that its final phase can be
    // read from the touch list.
    if (it->ended) {
      if (it->id == primary_) primary_ = -1;
      it = fingers_.erase(it);
    } else {
      it->previous = it->position;
      it->phase = TouchPhase::Stationary;
      ++it;
    }
  }

  // Held-over events run before newly polled ones, which keeps them in order. The clear() is
  // needed because a moved-from vector has no guaranteed content.
  std::vector<InputEvent> events = std::move(waiting_);
  waiting_.clear();
  if (backend_) backend_->poll(events);
  std::set<Control> holding;
  for (InputEvent& e : events) {
    const Control c = controlOf(e);
    // Once one event of a control waits, later ones wait behind it. If a key's down, up and down
    // arrive in one poll, the first down applies in this frame, the up in the next and the second
    // down in the one after.
    if (c.kind != 0 && holding.count(c)) {
      waiting_.push_back(std::move(e));
      continue;
    }
    if (!apply(e)) {
      if (c.kind != 0) holding.insert(c);
      waiting_.push_back(std::move(e));
    }
  }

  touches_.clear();
  for (Finger& f : fingers_) {
    const bool began = f.beganFrame == frame_;
    // Moves are judged on the final position, so several moves in one frame make one delta, and a
    // finger that returned to its start counts as stationary. Began, Ended and Cancelled are left
    // as apply() set them.
    if (!f.ended && !began) f.phase = f.position != f.previous ? TouchPhase::Moved : TouchPhase::Stationary;
    touches_.push_back(Touch{f.id, f.phase, f.position, began ? Vec2(0, 0) : f.position - f.previous});
  }

  // While a primary finger is listed it drives the pointer. Its first frame gives no delta, so
  // placing a finger does not look like a jump from the old mouse position.
  if (const Finger* p = finger(primary_))
    pointerDelta_ = p->beganFrame == frame_ ? Vec2(0, 0) : p->position - p->previous;
  else
    pointerDelta_ = mousePosition_ - mouseBefore_ + relativeMotion_;

  updateAxes(dt);
}

// The result tells whether the event is used up, not whether anything changed. False means the
// control already went up in this frame and the press must wait.
bool Input::press(Edge& edge) {
  if (edge.held) return true;  // a repeat
  if (edge.upFrame == frame_) return false;
  edge.held = true;
  edge.downFrame = frame_;
  return true;
}

bool Input::release(Edge& edge) {
  // A release without a press is used up silently and leaves no up edge.
  if (!edge.held) return true;
  if (edge.downFrame == frame_) return false;
  edge.held = false;
  edge.upFrame = frame_;
  return true;
}

Input::Finger* Input::finger(int id) {
  // primary_ is -1 when there is no primary finger, so it can be passed in unchecked.
  if (id < 0) return nullptr;
  for (Finger& f : fingers_)
    if (f.id == id) return &f;
  return nullptr;
}

// Returns false only for events that must be retried next frame. Ignored events return true,
// otherwise they would queue up again and block their control.
bool Input::apply(const InputEvent& e) {
  using T = InputEvent::Type;
  switch (e.type) {
    case T::KeyDown:
    case T::KeyUp: {
      const int k = static_cast<int>(e.key);
      if (k <= 0 || k >= kKeyCount) return true;
      return e.type == T::KeyDown ? press(keys_[size_t(k)]) : release(keys_[size_t(k)]);
    }
    case T::MouseDown:
    case T::MouseUp: {
      if (!fingers_.empty()) return true;  // copies of touches
      if (e.button < 0 || e.button > 2) return true;
      Edge& edge = mouse_[e.button];
      const bool down = e.type == T::MouseDown;
      // Tested before the position is written, so a click that waits does not move the pointer
      // early. The press or release below can then no longer be refused.
      if (down ? (!edge.held && edge.upFrame == frame_) : (edge.held && edge.downFrame == frame_)) return false;
      mousePosition_ = e.position;
      mousePresent_ = true;
      return down ? press(edge) : release(edge);
    }
    case T::MouseMove:
      if (!fingers_.empty()) return true;
      mousePosition_ = e.position;
      mousePresent_ = true;
      return true;
    case T::MouseMotion:
      if (!fingers_.empty()) return true;
      // Adds to the pointer delta without moving mousePosition_.
      relativeMotion_ += e.delta;
      mousePresent_ = true;
      return true;
    case T::Scroll:
      if (fingers_.empty()) scroll_ += e.delta;
      return true;
    case T::TouchBegin:
    case T::TouchMove: {
      if (std::find(ignoredFingers_.begin(), ignoredFingers_.end(), e.finger) != ignoredFingers_.end()) return true;
      // Begin and Move share this path: a known finger is just moved, and a move from an unknown
      // finger starts a touch.
      if (Finger* f = finger(e.finger)) {
        if (f->ended) return false;  // the same finger again: next frame
        f->position = e.position;
        if (f->id == primary_) mousePosition_ = e.position;
        return true;
      }
      const bool anyDown = std::any_of(fingers_.begin(), fingers_.end(), [](const Finger& f) { return !f.ended; });
      // The first touch lifted in this frame and a new one starts alone: let it start next frame, so that it
      // can drive the mouse button without a down and an up in one frame.
      if (!fingers_.empty() && !anyDown) return false;
      // The extra finger is remembered until it lifts. Otherwise its next move would start a touch
      // of its own as soon as the first finger was gone.
      if (!settings_.multiTouch && anyDown) {
        ignoredFingers_.push_back(e.finger);
        return true;
      }
      Finger f;
      f.id = e.finger;
      f.position = f.previous = e.position;
      f.phase = TouchPhase::Began;
      f.beganFrame = frame_;
      fingers_.push_back(f);
      // Only a touch that starts with no other finger listed becomes primary and holds mouse
      // button 0. A second finger does not take over when the primary lifts.
      if (fingers_.size() == 1) {
        primary_ = e.finger;
        mousePresent_ = false;
        mousePosition_ = e.position;
        Edge& m = mouse_[0];
        if (!m.held) {
          m.held = true;
          m.downFrame = frame_;
        }
      }
      return true;
    }
    case T::TouchEnd:
    case T::TouchCancel: {
      auto ig = std::find(ignoredFingers_.begin(), ignoredFingers_.end(), e.finger);
      if (ig != ignoredFingers_.end()) {
        ignoredFingers_.erase(ig);
        return true;
      }
      Finger* f = finger(e.finger);
      if (!f || f->ended) return true;
      // A tap that begins and ends within one poll shows as Began in this frame and as Ended in
      // the next.
      if (f->beganFrame == frame_) return false;
      f->position = e.position;
      // Only marked here; the next sample() removes it from the list.
      f->ended = true;
      f->phase = e.type == T::TouchEnd ? TouchPhase::Ended : TouchPhase::Cancelled;
      if (f->id == primary_) {
        mousePosition_ = e.position;
        Edge& m = mouse_[0];
        if (m.held) {
          m.held = false;
          m.upFrame = frame_;
        }
      }
      return true;
    }
    case T::Text:
      text_ += e.text;
      return true;
    case T::Resize:
      // For a resize event, position carries the new size.
      setScreenSize(e.position);
      return true;
  }
  return true;
}

// --- Queries --------------------------------------------------------------------------------------------

namespace {
// Key value 0 and values outside the table answer false in the queries, and the check keeps them
// from indexing keys_.
bool validKey(Key k) { return static_cast<int>(k) > 0 && static_cast<int>(k) < kKeyCount; }
}  // namespace

bool Input::key(Key k) const { return validKey(k) && keys_[size_t(k)].held; }
bool Input::keyDown(Key k) const { return validKey(k) && keys_[size_t(k)].downFrame == frame_; }
bool Input::keyUp(Key k) const { return validKey(k) && keys_[size_t(k)].upFrame == frame_; }
// Looks at the key table only; mouse buttons and touches do not count.
bool Input::anyKey() const {
  return std::any_of(keys_.begin(), keys_.end(), [](const Edge& e) { return e.held; });
}
bool Input::anyKeyDown() const {
  return std::any_of(keys_.begin(), keys_.end(), [this](const Edge& e) { return e.downFrame == frame_; });
}

bool Input::mouseButton(int b) const { return b >= 0 && b <= 2 && mouse_[b].held; }
bool Input::mouseButtonDown(int b) const { return b >= 0 && b <= 2 && mouse_[b].downFrame == frame_; }
bool Input::mouseButtonUp(int b) const { return b >= 0 && b <= 2 && mouse_[b].upFrame == frame_; }

const Touch& Input::touch(int index) const {
  // Stands in for an index out of range: id -1 and already ended, so the caller still gets a valid
  // reference.
  static const Touch kNone{-1, TouchPhase::Ended, {0, 0}, {0, 0}};
  return index >= 0 && index < touchCount() ? touches_[size_t(index)] : kNone;
}

void Input::setScreenSize(Vec2 size) {
  // A size below 1 on either axis is ignored and the last usable one stays, for example when a
  // window reports 0 x 0.
  if (size.x >= 1 && size.y >= 1) settings_.screenSize = size;
}

// --- Axes -----------------------------------------------------------------------------------------------

void Input::rebuildAxes() {
  // Several settings may share a name; each name collects the indices of its entries. entrySmooth_
  // runs parallel to settings_.axes, so every entry is smoothed on its own.
  axes_.clear();
  entrySmooth_.assign(settings_.axes.size(), 0.0f);
  for (size_t i = 0; i < settings_.axes.size(); ++i) axes_[settings_.axes[i].name].entries.push_back(i);
}

float Input::rawValue(const AxisSettings& a) const {
  switch (a.source) {
    case AxisSource::Keys: {
      const bool pos = std::any_of(a.positive.begin(), a.positive.end(), [this](Key k) { return key(k); });
      const bool neg = std::any_of(a.negative.begin(), a.negative.end(), [this](Key k) { return key(k); });
      // Keys held on both sides cancel out to 0.
      return (pos ? 1.0f : 0.0f) - (neg ? 1.0f : 0.0f);
    }
    case AxisSource::PointerX: return pointerDelta_.x * a.scale;
    case AxisSource::PointerY: return pointerDelta_.y * a.scale;
    case AxisSource::ScrollWheel: return scroll_.y * a.scale;
  }
  return 0;
}

void Input::updateAxes(float dt) {
  for (auto& [name, state] : axes_) {
    state.raw = 0;
    state.smooth = 0;
    for (size_t i : state.entries) {
      const AxisSettings& a = settings_.axes[i];
      const float raw = rawValue(a);
      float& s = entrySmooth_[i];
      // Pointer and wheel values are already the movement of this frame, so they are neither
      // smoothed nor scaled by dt.
      if (a.source != AxisSource::Keys) {
        s = raw;
      } else {
        // With snap, reversing direction drops the old value at once: from 0.8 with raw -1, the
        // value restarts at 0 instead of first running down.
        if (a.snap && raw != 0 && s != 0 && (raw > 0) != (s > 0)) s = 0;
        // Sensitivity sets the speed while raw is non-zero, gravity the speed of the return to 0.
        // A sensitivity of 3 with dt 0.1 allows a step of 0.3.
        s = math::moveTowards(s, raw, (raw != 0 ? a.sensitivity : a.gravity) * dt);
      }
      // Entries of one name are not added up; the strongest wins, so 0.4 and -1 give -1.
      state.raw = farthestFromZero(state.raw, raw);
      state.smooth = farthestFromZero(state.smooth, s);
    }
  }
}

const Input::AxisState* Input::axisState(std::string_view name) const {
  auto it = axes_.find(name);
  if (it != axes_.end()) return &it->second;
  // insert() reports true only the first time a name is added, so an unknown name polled every
  // frame is logged once.
  if (warned_.insert(std::string(name)).second) log::warn("Input: no axis named \"" + std::string(name) + "\"");
  return nullptr;
}

float Input::axisRaw(std::string_view name) const {
  const AxisState* s = axisState(name);
  return s ? s->raw : 0.0f;
}

float Input::axis(std::string_view name) const {
  const AxisState* s = axisState(name);
  return s ? s->smooth : 0.0f;
}

bool Input::hasAxis(std::string_view name) const { return axes_.find(name) != axes_.end(); }

// --- Virtual axes and buttons ---------------------------------------------------------------------------

Vec2 Input::virtualAxis(std::string_view name) const {
  // Sums the value that lasts until it is set again and the deltas collected since the last
  // sample().
  Vec2 v{0, 0};
  if (auto it = virtualAxes_.find(name); it != virtualAxes_.end()) v += it->second;
  if (auto it = virtualDeltas_.find(name); it != virtualDeltas_.end()) v += it->second;
  return v;
}

void Input::setVirtualAxis(std::string_view name, Vec2 value) {
  auto it = virtualAxes_.find(name);
  if (it == virtualAxes_.end()) it = virtualAxes_.emplace(std::string(name), Vec2(0, 0)).first;
  it->second = value;
}

void Input::addVirtualAxisDelta(std::string_view name, Vec2 delta) {
  auto it = virtualDeltas_.find(name);
  if (it == virtualDeltas_.end()) it = virtualDeltas_.emplace(std::string(name), Vec2(0, 0)).first;
  // Several calls between two samples add up. sample() wipes the deltas at its start, so they have
  // to be added after it to be seen in that frame.
  it->second += delta;
}

bool Input::virtualButton(std::string_view name) const {
  auto it = virtualButtons_.find(name);
  return it != virtualButtons_.end() && it->second.held;
}

bool Input::virtualButtonDown(std::string_view name) const {
  auto it = virtualButtons_.find(name);
  return it != virtualButtons_.end() && it->second.downFrame == frame_;
}

bool Input::virtualButtonUp(std::string_view name) const {
  auto it = virtualButtons_.find(name);
  return it != virtualButtons_.end() && it->second.upFrame == frame_;
}

void Input::setVirtualButton(std::string_view name, bool held) {
  auto it = virtualButtons_.find(name);
  if (it == virtualButtons_.end()) it = virtualButtons_.emplace(std::string(name), Edge{}).first;
  Edge& e = it->second;
  // Setting the same state again makes no new edge.
  if (held == e.held) return;
  // Nothing is held over here: a press and a release between two samples make both the down and
  // the up query true.
  e.held = held;
  (held ? e.downFrame : e.upFrame) = frame_;
}

}  // namespace eng
