/*
 * Turns touches and keys into camera moves. onFrame first settles the height, the press timer and
 * the key zoom, then either follows a target and stops there, or eases the view home, reads a
 * pinch and hands on to drag and glide. drag shifts the camera by the finger's movement and leaves
 * speeds in _Multiplier and _MultiplierZ, which glide spends and decays in the same frame and
 * later ones. onLateStep holds the position inside the stops. LateStart must have run before
 * onFrame and onLateStep do anything.
 */
#include "control/camera_controls.hpp"

#include <algorithm>
#include <cmath>

#include "core/game_controller.hpp"
#include "core/mode_manager.hpp"
#include "core/saved_values.hpp"
#include "core/scenes_controller.hpp"
#include "terrain/terrain_optimizations.hpp"
#include "core/tutorial_controller.hpp"
#include "engine/content/binder.hpp"
#include "engine/input/input.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/render/camera.hpp"
#include "engine/runtime/time.hpp"
#include "engine/runtime/transform.hpp"
#include "sandbox/sandbox_controller.hpp"

namespace game {

namespace {

constexpr float kSetUpDelay = 0.2f;
constexpr float kFollowTime = 1.2f;
constexpr float kMinFov = 8;
constexpr float kMaxFov = 30;
constexpr float kZoomedFov = 20;       // below it the view counts as zoomed in
constexpr float kReturnFov = 29;       // above it the view returns to kMaxFov
constexpr float kFollowFov = 60;
constexpr float kKeyZoomSpeed = 12;    // degrees a second
constexpr float kPinchFactor = 0.035f;  // degrees per pixel of finger distance
// This limits two things: the pixels one frame of drag may count, and the glide speeds.
constexpr float kDragClamp = 250;
constexpr float kSampleTime = 0.05f;
constexpr float kGlideFactor = 0.45f;
constexpr float kGlideStop = 0.3f;
// This is an interval in seconds, not a frequency: summed frame time is compared with it.
constexpr float kHeightProbeRate = 0.4f;
constexpr float kHeightAboveGround = 65;
constexpr float kBuildPressToReturn = 0.55f;
constexpr float kSettleAfterPinch = 0.1f;

GameController* hub() { return GameController::_I.get(); }

void reportTutorialStep(int step) {
  if (GameController* h = hub())
    if (TutorialController* tutorial = h->TutorialController()) tutorial->CheckTutorialIndex(step);
}

void applyTerrainOptimizations() {
  if (GameController* h = hub())
    if (TerrainOptimizations* terrain = h->_TerrainOptimizations.get()) terrain->UpdateTerrainOptimizations();
}

// The pointer of a one-finger drag: the first listed touch, else the mouse.
eng::Vec3 pointerPosition(const eng::Input& in) {
  const eng::Vec2 p = in.touchCount() > 0 ? in.touch(0).position : in.mousePosition();
  return {p.x, p.y, 0};
}

}  // namespace

// Asks the hub, not the _SandboxController field, which serves the pinch test alone and may be
// empty.
bool CameraControls::sandboxScene() const {
  const GameController* h = hub();
  return h && h->SandboxController();
}

float CameraControls::fieldOfView() const {
  const eng::Camera* camera = _Camera.get();
  // Without a camera the answer is 60, which lies above the zoom threshold and so reads as not
  // zoomed in.
  return camera ? camera->fieldOfView : kFollowFov;
}

void CameraControls::setFieldOfView(float fov) {
  if (eng::Camera* camera = _Camera.get()) camera->fieldOfView = fov;
}

void CameraControls::onCreate() {
  if (!_Camera) _Camera = getComponent<eng::Camera>();
}

void CameraControls::onStart() {
  if (eng::Input* in = eng::Input::current()) in->setMultiTouchEnabled(true);
  if (sandboxScene()) _TerrainLayerMask = eng::layerMask({"Terrain"});
  schedule("LateStart", &CameraControls::LateStart, kSetUpDelay);
}

void CameraControls::LateStart() {
  const eng::Transform& t = transform();
  _StartPosition = t.position();
  _StartRotation = t.eulerAngles();
  _LocalStartPosition = t.localPosition();
  _SetUp = true;
  // Dropping pitch and roll but keeping the yaw makes this object's forward level, so that
  // scrolling along it does not change the height.
  if (eng::Object* flat = _FlatTransform.get())
    flat->transform().setEulerAngles({0, flat->transform().eulerAngles().y, 0});
  // In a sandbox this replaces the height that onEnable probed; the next probe in onFrame sets it
  // again.
  _ActualDesiredY = t.position().y;
  SavedValues::_IsInRtsCamMode = true;
  applyTerrainOptimizations();
  if (sandboxScene()) _TerrainLayerMask = eng::layerMask({"Terrain"});
}

void CameraControls::onEnable() {
  SavedValues::_IsInRtsCamMode = true;
  applyTerrainOptimizations();
  // The present height is the fallback: if the probe below hits nothing, the camera stays where it
  // is.
  _ActualDesiredY = transform().position().y;
  SavedValues::_IsProEditing = false;
  if (sandboxScene()) {
    // This is set on each enable in a sandbox, the first one included, so the camera also backs
    // away at the start.
    _LeftFps = true;
    _TerrainLayerMask = eng::layerMask({"Terrain"});
    SandboxCorrectHeight();
  }
}

void CameraControls::onDisable() {
  SavedValues::_IsInRtsCamMode = false;
  const GameController* h = hub();
  const ScenesController* flow = h ? h->ScenesController() : nullptr;
  if (flow && flow->_PlayerReachedEnd) return;
  applyTerrainOptimizations();
}

void CameraControls::SetSoldierTarget(eng::Transform& pTransform) {
  _TargetTransform = &pTransform.object();
  _HasTarget = true;
  // The follow lasts from the last call: an earlier call's end must not cut a later follow short.
  cancelScheduled("ExitTarget");
  // Calls at 0 s and 1 s end the follow at 2.2 s, not at 1.2 s.
  schedule("ExitTarget", &CameraControls::ExitTarget, kFollowTime);
}

void CameraControls::ExitTarget() {
  _TargetTransform.reset();
  _HasTarget = false;
  _IsZooming = false;
}

void CameraControls::SandboxCorrectHeight() {
  eng::PhysicsWorld* physics = eng::PhysicsWorld::current();
  if (!physics) return;
  // The ray starts 550 above the camera, so ground higher than the camera is found too, and it
  // reaches 850 below it. A hit at height 12 makes the kept height 77; a miss leaves the old one.
  const eng::Vec3 origin = transform().position() + eng::Vec3{0, 550, 0};
  if (const auto hit = physics->raycast(origin, {0, -1, 0}, 1400, _TerrainLayerMask); hit && hit->node)
    _ActualDesiredY = hit->point.y + kHeightAboveGround;
}

void CameraControls::onFrame() {
  if (!_SetUp) return;
  const float dt = eng::Time::deltaTime();
  const eng::Input& in = eng::Input::get();
  GameController* h = hub();
  eng::Transform& t = transform();
  const bool sandbox = sandboxScene();

  // This runs once, since the speed is multiplied in place: 0.0028 becomes 0.00504, and a second
  // pass would raise it again.
  if (!_FrontBackCamRangeSet) {
    _FrontBackCamRangeSet = true;
    if (SavedValues::_ActualLevelIndex == 20) {
      _FrontBackCamRange = 55;
      _ZoomedScrollSpeedZ *= 1.8f;
      _DefaultViewScrollSpeed = 0.04f;
    } else {
      _FrontBackCamRange = 22;
    }
  }

  if (sandbox) {
    _CorrectHeightTimer += dt;
    if (_CorrectHeightTimer > kHeightProbeRate) {
      SandboxCorrectHeight();
      _CorrectHeightTimer = 0;
    }
    // A follow sets the position itself, so the height easing stands back meanwhile. Otherwise
    // each frame closes 2 * dt of the gap, 4% at 0.02 s, and the cap at 1 prevents overshoot on a
    // long frame.
    if (!_HasTarget) {
      const eng::Vec3 p = t.position();
      t.setPosition({p.x, p.y + (_ActualDesiredY - p.y) * std::min(2 * dt, 1.0f), p.z});
    }
  }

  // How long the current touch lasts: a long press after the battle end gives the camera back.
  if (h) {
    if (in.touchCount() > 0) {
      h->_BuildPressTimer += dt;
    } else {
      // This has to stay above the early return further down: that return is taken while
      // _CameraControll is false, so nothing after it could turn the flag on again.
      if (h->_BuildPressTimer >= kBuildPressToReturn && !h->_CameraControll && !sandbox) h->_CameraControll = true;
      h->_BuildPressTimer = 0;
    }
  }

  // A smaller angle is a closer view. From 30 it takes about 0.83 s of W to reach 20, and until
  // then the test below clears _IsZooming again in the same frame.
  if (in.key(eng::Key::W)) {
    setFieldOfView(std::clamp(fieldOfView() - kKeyZoomSpeed * dt, kMinFov, kMaxFov));
    _IsZooming = true;
  }
  if (in.key(eng::Key::E)) {
    setFieldOfView(std::clamp(fieldOfView() + kKeyZoomSpeed * dt, kMinFov, kMaxFov));
    _IsZooming = true;
  }
  if (fieldOfView() > kZoomedFov) _IsZooming = false;
  if (fieldOfView() < kZoomedFov) reportTutorialStep(2);

  if (eng::Time::timeScale() == 0 || (h && !h->_CameraControll)) return;

  if (_HasTarget) {
    const eng::Object* target = _TargetTransform.get();
    // With the target gone the follow ends early; the pending ExitTarget then only clears the same
    // fields again.
    if (!target) {
      _HasTarget = false;
      return;
    }
    // The cap keeps a slow frame from lurching: at 0.1 s the view angle closes 20% of its gap, the
    // rotation 4% and the position 30%.
    const float c = std::clamp(dt, 0.0f, 0.1f);
    setFieldOfView(eng::math::lerp(fieldOfView(), kFollowFov, std::min(2 * c, 1.0f)));
    const eng::Vec3 goal = target->transform().position();
    t.setRotation(eng::math::qlerp(t.rotation(), eng::math::lookRotation(goal - t.position()), 0.4f * c));
    t.setPosition(eng::math::lerp(t.position(), goal + eng::Vec3{0, 4, 0}, std::min(3 * c, 1.0f)));
    return;
  }

  const eng::Quat startRotation = eng::math::euler(_StartRotation);
  if (_IsZooming) {
    t.setRotation(eng::math::qlerp(t.rotation(), startRotation, 2 * dt));
  } else {
    // This works from both sides: 29.5 widens to 30, and the wide angle left by a follow narrows
    // to 30. Angles from 20 to 29 stay as the player left them.
    if (fieldOfView() > kReturnFov) setFieldOfView(eng::math::lerp(fieldOfView(), kMaxFov, std::min(dt, 1.0f)));
    t.setRotation(eng::math::qlerp(t.rotation(), startRotation, 2 * dt));
    const ModeManager* modes = h ? h->ModeManager() : nullptr;
    if (!(modes && modes->_Sandbox)) {
      const eng::Vec3 local = t.localPosition();
      // Local x is its own goal and so stays put, while y and z ease to 0, which takes back the
      // depth scrolled when zoomed in.
      t.setLocalPosition(eng::math::lerp(local, {local.x, 0, 0}, std::min(2 * dt, 1.0f)));
    } else if (_LeftFps) {
      const eng::Vec3 p = t.position();
      // The goal is measured from the current position, so this is a steady retreat of 84 units a
      // second and not an approach to a point. It ends once the height easing above has lifted the
      // camera to within 7 of the kept height.
      t.setPosition(eng::math::lerp(p, {p.x, p.y, p.z - 42}, std::min(2 * dt, 1.0f)));
      if (t.position().y > _ActualDesiredY - 7) _LeftFps = false;
    }
  }

  if (const SandboxController* editor = _SandboxController.get()) _CanPinchZoom = !editor->_MovingAnyObject;
  if (in.touchCount() == 2 && _CanPinchZoom) {
    _Multiplier = _MultiplierZ = 0;
    _mPosDelta.z = 0;
    _TouchTimer = 0;
    // A pinch must not count as a long press.
    if (h) h->_BuildPressTimer = 0;
    const eng::Touch& a = in.touch(0);
    const eng::Touch& b = in.touch(1);
    // The earlier finger distance is rebuilt from the deltas. Fingers spreading from 200 to 240
    // pixels give -40 * 0.035, so the angle shrinks by 1.4 degrees and the view zooms in.
    const float before = glm::length((a.position - a.deltaPosition) - (b.position - b.deltaPosition));
    const float now = glm::length(a.position - b.position);
    setFieldOfView(fieldOfView() + (before - now) * kPinchFactor);
    _IsZooming = true;
    setFieldOfView(std::clamp(fieldOfView(), kMinFov, kMaxFov));
  }

  _DeltaTimer += dt;
  drag(dt);
  glide(dt);
}

// _TouchWork selects the mode: while it is set, one finger drags, and a second finger clears it.
// The lower half then waits until the drag may start again. With _Control off, a set _TouchWork is
// left as it is.
void CameraControls::drag(float dt) {
  const eng::Input& in = eng::Input::get();
  const int touches = in.touchCount();
  if (_TouchWork) {
    if (!_Control) return;
    if (touches == 1) {
      const eng::Touch& touch = in.touch(0);
      if (touch.phase == eng::TouchPhase::Began) {
        _TouchStart = pointerPosition(in);
        _Multiplier = _MultiplierZ = 0;
      } else if (touch.phase == eng::TouchPhase::Moved || touch.phase == eng::TouchPhase::Stationary) {
        _Multiplier = _MultiplierZ = 0;
        const eng::Vec3 pointer = pointerPosition(in);
        const float dx = pointer.x - _TouchStart.x;
        const float dy = pointer.y - _TouchStart.y;
        _mPosDelta = {-dx, -dy, 0};
        // Sampling keeps the glide from hanging on the very last frame of a swipe. A finger held
        // still samples a zero drag, so lifting it then gives no glide.
        if (_DeltaTimer > kSampleTime) {
          _CheckDelta = _mPosDelta;
          _DeltaTimer = 0;
        }
        // A sampled move of 20 pixels to the left gives 26, which glide turns into 11.7 units a
        // second to the right.
        _Multiplier = 1.3f * _CheckDelta.x;
        _MultiplierZ = 1.3f * _CheckDelta.y;
        _mPosDelta.y = std::clamp(-dy, -kDragClamp, kDragClamp);
        _mPosDelta.z = std::clamp(-dx, -kDragClamp, kDragClamp);
        if (dx != 0 || dy != 0) reportTutorialStep(1);

        eng::Transform& t = transform();
        const float fov = fieldOfView();
        if (sandboxScene()) {
          const eng::Vec3 p = t.position();
          // Scaling by the view angle makes a close view pan more slowly: 10 pixels to the left at
          // 30 degrees move x by 0.0014 * 30 * 10 = 0.42.
          t.setPosition({p.x + _ScrollSpeedSandbox * fov * _mPosDelta.z, p.y,
                         p.z + _ScrollSpeedSandbox * fov * _mPosDelta.y});
        } else if (fov < kZoomedFov) {
          t.setPosition(t.position() + t.right() * (_ZoomedScrollSpeedX * fov * _mPosDelta.z));
          const float s = _ZoomedScrollSpeedZ * fov * _mPosDelta.y;
          const float z = t.localPosition().z;
          // Only steps further outward are refused, so a camera at the limit can still come back:
          // at z 22 with a range of 22 a positive step is dropped and a negative one passes.
          if (const eng::Object* flat = _FlatTransform.get();
              flat && ((s > 0 && z < _FrontBackCamRange) || (s < 0 && z > -_FrontBackCamRange)))
            t.setPosition(t.position() + flat->transform().forward() * s);
        } else {
          // Dividing by 30 makes the speed field hold as written at the widest normal angle: 10
          // pixels at 30 degrees move 0.2.
          t.setPosition(t.position() + t.right() * (_DefaultViewScrollSpeed / 30 * fov * _mPosDelta.z));
        }
        // Moving the start along makes the next difference cover one frame, not the whole swipe.
        _TouchStart = pointer;
        _mPosDelta = {0, 0, 0};
      }
    }
    if (touches < 2) return;
    _TouchWork = false;
  }

  // The drag waits after a pinch until the remaining finger has lasted a while, so that lifting one finger
  // of the two does not read as a jump.
  if (touches <= 1) {
    _TouchTimer += dt;
    if (_TouchTimer > kSettleAfterPinch) {
      // The drag restarts from where the finger is now, so movement made during the wait is not
      // applied all at once.
      _TouchStart = pointerPosition(in);
      _Multiplier = _MultiplierZ = 0;
      _mPosDelta.z = 0;
      _TouchTimer = 0;
      _TouchWork = true;
    }
  } else {
    _TouchTimer = 0;
  }
  // With no finger down there is nothing to settle, so the next touch may drag at once.
  if (touches == 0) {
    _TouchWork = true;
    _TouchTimer = 0;
  }
}

// Speeds lose 2 * dt of themselves each frame, so they halve in about 0.35 s. It runs during a
// drag as well, adding to the finger's own shift. Depth glides in a sandbox only.
void CameraControls::glide(float dt) {
  _Multiplier = std::clamp(_Multiplier, -kDragClamp, kDragClamp);
  _MultiplierZ = std::clamp(_MultiplierZ, -kDragClamp, kDragClamp);
  eng::Transform& t = transform();
  if (_Multiplier != 0) {
    t.setPosition(t.position() + t.right() * (_Multiplier * kGlideFactor * dt));
    _Multiplier -= 2 * _Multiplier * dt;
    // A proportional loss never reaches 0 by itself, so small speeds are cut off here.
    if (_Multiplier > -kGlideStop && _Multiplier < kGlideStop) _Multiplier = 0;
  }
  if (sandboxScene() && _MultiplierZ != 0) {
    const eng::Vec3 p = t.position();
    t.setPosition({p.x, p.y, p.z + _MultiplierZ * kGlideFactor * dt});
    _MultiplierZ -= 2 * _MultiplierZ * dt;
    if (_MultiplierZ > -kGlideStop && _MultiplierZ < kGlideStop) _MultiplierZ = 0;
  }
}

void CameraControls::onLateStep() {
  if (!_SetUp) return;
  eng::Transform& t = transform();
  if (sandboxScene()) {
    // A follow and the retreat may leave the rectangle; the clamp takes hold again when they end.
    if (_HasTarget || _LeftFps) return;
    const eng::Vec3 p = t.position();
    t.setPosition({std::clamp(p.x, _LeftStop, _RightStop), p.y, std::clamp(p.z, _FrontStop, _BackStop)});
    return;
  }
  const eng::Vec3 local = t.localPosition();
  // Here the stops apply during a follow too. std::clamp needs the left stop to be no greater than
  // the right; with 100 and 300, an x of 310 becomes 300.
  const float x = std::clamp(local.x, _LeftStop, _RightStop);
  if (x != local.x) t.setLocalPosition({x, local.y, local.z});
}

// The bound names LateStart and ExitTarget are the same strings that schedule is given, and
// cancelScheduled finds the follow's end by that string.
void CameraControls::describe(eng::Binder<CameraControls>& b) {
  using C = CameraControls;
  b.base<eng::Component>()
      .field("_StartPosition", &C::_StartPosition)
      .field("_StartRotation", &C::_StartRotation)
      .field("_Camera", &C::_Camera)
      .field("_mPosDelta", &C::_mPosDelta)
      .field("_TouchStart", &C::_TouchStart)
      .field("_CheckDelta", &C::_CheckDelta)
      .field("_DeltaTimer", &C::_DeltaTimer)
      .field("_TouchWork", &C::_TouchWork)
      .field("_TouchTimer", &C::_TouchTimer)
      .field("_Multiplier", &C::_Multiplier)
      .field("_MultiplierZ", &C::_MultiplierZ)
      .field("_TargetTransform", &C::_TargetTransform)
      .field("_HasTarget", &C::_HasTarget)
      .field("_IsZooming", &C::_IsZooming)
      .field("_Control", &C::_Control)
      .field("_LeftStop", &C::_LeftStop)
      .field("_RightStop", &C::_RightStop)
      .field("_FrontStop", &C::_FrontStop)
      .field("_BackStop", &C::_BackStop)
      .field("_SetUp", &C::_SetUp)
      .field("_CorrectHeightTimer", &C::_CorrectHeightTimer)
      .field("_TerrainLayerMask", &C::_TerrainLayerMask)
      .field("_ActualDesiredY", &C::_ActualDesiredY)
      .field("_LeftFps", &C::_LeftFps)
      .field("_ZoomedScrollSpeedX", &C::_ZoomedScrollSpeedX)
      .field("_ZoomedScrollSpeedZ", &C::_ZoomedScrollSpeedZ)
      .field("_ScrollSpeedSandbox", &C::_ScrollSpeedSandbox)
      .field("_LocalStartPosition", &C::_LocalStartPosition)
      .field("_FlatTransform", &C::_FlatTransform)
      .field("_FrontBackCamRange", &C::_FrontBackCamRange)
      .field("_FrontBackCamRangeSet", &C::_FrontBackCamRangeSet)
      .field("_DefaultViewScrollSpeed", &C::_DefaultViewScrollSpeed)
      .field("_SandboxController", &C::_SandboxController)
      .field("_CanPinchZoom", &C::_CanPinchZoom)
      .method("LateStart", &C::LateStart)
      .method("ExitTarget", &C::ExitTarget)
      .method("SandboxCorrectHeight", &C::SandboxCorrectHeight);
}

}  // namespace game
