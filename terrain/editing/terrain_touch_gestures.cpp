#include "terrain/editing/terrain_touch_gestures.hpp"

#include <algorithm>
#include <cmath>

#include "engine/content/binder.hpp"
#include "engine/input/input.hpp"
#include "engine/render/camera.hpp"
#include "engine/runtime/time.hpp"
#include "engine/terrain/terrain.hpp"
#include "engine/ui/ui_events.hpp"
#include "terrain/editing/terrain_editing_screen.hpp"

namespace game {

namespace {
// Pixels of pointer movement per world unit of pan, at a camera height of one unit: a finger that crosses
// the screen's height moves the ground about that far under a camera looking down at a slant.
constexpr float kPanPixelsPerUnitHeight = 900;

bool fingerDown(const eng::Touch& t) {
  return t.phase != eng::TouchPhase::Ended && t.phase != eng::TouchPhase::Cancelled;
}
}  // namespace

float TerrainTouchGestures::heightAboveGround() const {
  const eng::Camera* cam = _EditingCamera.get();
  if (!cam) return 0;
  const eng::Vec3 p = cam->transform().position();
  float ground = 0;
  if (TerrainEditingScreen* screen = _Screen.get())
    if (eng::Terrain* t = screen->GameTerrain()) ground = t->groundHeight(p);
  return p.y - ground;
}

void TerrainTouchGestures::pan(eng::Vec2 pixels) {
  eng::Camera* cam = _EditingCamera.get();
  if (!cam) return;
  eng::Transform& t = cam->transform();
  eng::Vec3 right = t.right();
  right.y = 0;
  if (glm::length(right) < 1e-4f) return;
  right = glm::normalize(right);
  // Ahead on the ground, also for a camera that looks straight down.
  const eng::Vec3 ahead = glm::cross(right, eng::Vec3(0, 1, 0));
  const float scale = _PanSpeed * std::max(heightAboveGround(), 1.0f) / kPanPixelsPerUnitHeight;
  // The ground follows the fingers: dragging right moves the view left.
  t.setPosition(t.position() - (right * pixels.x + ahead * pixels.y) * scale);
}

void TerrainTouchGestures::zoom(float shareOfHeight) {
  eng::Camera* cam = _EditingCamera.get();
  if (!cam || !std::isfinite(shareOfHeight)) return;
  eng::Transform& t = cam->transform();
  const float height = std::max(heightAboveGround(), 0.0f);
  const eng::Vec3 forward = t.forward();
  if (forward.y > -0.05f) {  // looking along the ground: zoom by height only
    t.setPosition(t.position() + eng::Vec3(0, -shareOfHeight * height, 0));
  } else {
    // Along the view, by the share of the height, kept between the bounds.
    const float wanted = std::clamp(height * (1 - shareOfHeight), _MinHeight, _MaxHeight);
    const float along = (height - wanted) / -forward.y;
    t.setPosition(t.position() + forward * along);
  }
  const float now = heightAboveGround();
  if (now < _MinHeight) t.setPosition(t.position() + eng::Vec3(0, _MinHeight - now, 0));
  if (now > _MaxHeight) t.setPosition(t.position() - eng::Vec3(0, now - _MaxHeight, 0));
}

void TerrainTouchGestures::twist(float degrees) {
  eng::Camera* cam = _EditingCamera.get();
  if (!cam || !std::isfinite(degrees) || degrees == 0) return;
  cam->transform().rotate(eng::Vec3(0, 1, 0), degrees, eng::Space::World);
}

void TerrainTouchGestures::twoFingers(const eng::Input& in) {
  const eng::Touch* a = nullptr;
  const eng::Touch* b = nullptr;
  for (const eng::Touch& t : in.touches()) {
    if (!fingerDown(t)) continue;
    if (!a) a = &t;
    else if (!b) b = &t;
  }
  if (!a || !b) return;
  const eng::Vec2 mid = (a->position + b->position) * 0.5f;
  const eng::Vec2 d = b->position - a->position;
  const float spread = glm::length(d);
  const float angle = std::atan2(d.y, d.x) * 57.2957795f;
  if (gesture_) {
    pan(mid - lastMid_);
    if (lastSpread_ > 1 && spread > 1) zoom((spread / lastSpread_ - 1) * _ZoomSpeed);
    float turn = angle - lastAngle_;
    if (turn > 180) turn -= 360;
    if (turn < -180) turn += 360;
    // Turning the fingers clockwise turns the view with them.
    twist(-turn);
  }
  gesture_ = true;
  lastMid_ = mid;
  lastSpread_ = spread;
  lastAngle_ = angle;
}

void TerrainTouchGestures::desktop(const eng::Input& in, TerrainEditingScreen& screen) {
  if (in.mouseButton(1) && !in.mouseButtonDown(1)) pan(in.pointerDelta());
  const float wheel = in.mouseScrollDelta().y;
  if (wheel != 0 && !eng::isPointerOverUi()) zoom(wheel * _WheelZoomStep);
  static constexpr eng::Key kBrushKeys[kTerrainBrushModes] = {eng::Key::Alpha1, eng::Key::Alpha2, eng::Key::Alpha3,
                                                              eng::Key::Alpha4, eng::Key::Alpha5};
  for (int i = 0; i < kTerrainBrushModes; ++i)
    if (in.keyDown(kBrushKeys[i])) screen.SelectBrush(i);
  if (in.keyDown(eng::Key::LeftBracket)) screen.StepBrushSize(-1);
  if (in.keyDown(eng::Key::RightBracket)) screen.StepBrushSize(1);
  const bool ctrl = in.key(eng::Key::LeftControl) || in.key(eng::Key::RightControl);
  if (ctrl && in.keyDown(eng::Key::Z)) screen.UndoTerrainEdit();
  if (ctrl && in.keyDown(eng::Key::Y)) screen.RedoTerrainEdit();
}

void TerrainTouchGestures::onFrame() {
  TerrainEditingScreen* screen = _Screen.get();
  eng::Camera* cam = _EditingCamera.get();
  if (!screen || !cam) return;
  const eng::Input& in = eng::Input::get();
  int fingers = 0;
  for (const eng::Touch& t : in.touches())
    if (fingerDown(t)) ++fingers;

  if (fingers >= 2) {
    // A camera gesture paints nothing: a stroke begun by the first finger is taken back, and the press
    // stays a gesture until every finger is up.
    if (painting_) screen->CancelStroke();
    painting_ = false;
    blocked_ = true;
    twoFingers(in);
    return;
  }
  gesture_ = false;
  if (in.touchCount() == 0) desktop(in, *screen);

  if (in.mouseButtonDown(0) && !painting_ && !blocked_) {
    if (eng::isPointerOverUi()) {
      blocked_ = true;
    } else {
      screen->BeginStroke();
      painting_ = screen->strokeActive();
    }
  }
  if (painting_ && in.mouseButton(0))
    screen->StrokeAlong(cam->screenPointToRay(in.mousePosition()), eng::Time::deltaTime());
  if (!in.mouseButton(0) || in.mouseButtonUp(0)) {
    if (painting_) screen->EndStroke();
    painting_ = false;
    if (!in.mouseButton(0)) blocked_ = false;
  }
}

void TerrainTouchGestures::onDisable() {
  if (painting_)
    if (TerrainEditingScreen* screen = _Screen.get()) screen->EndStroke();
  painting_ = false;
  blocked_ = false;
  gesture_ = false;
}

void TerrainTouchGestures::describe(eng::Binder<TerrainTouchGestures>& b) {
  using G = TerrainTouchGestures;
  b.base<eng::Component>()
      .field("_Screen", &G::_Screen)
      .field("_EditingCamera", &G::_EditingCamera)
      .field("_PanSpeed", &G::_PanSpeed)
      .field("_ZoomSpeed", &G::_ZoomSpeed)
      .field("_WheelZoomStep", &G::_WheelZoomStep)
      .field("_MinHeight", &G::_MinHeight)
      .field("_MaxHeight", &G::_MaxHeight);
}

}  // namespace game
