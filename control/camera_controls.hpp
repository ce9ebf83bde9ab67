#pragma once
// CameraControls: the strategy camera of battle and sandbox scenes, on the camera object below its rig.
// One finger pans (with a glide after release), two fingers pinch the field of view (W and E do too), and a
// unit that is tapped or taken over is followed for 1.2 s. In a battle scene the camera runs along the rig's
// local x between the side stops and, zoomed in, forward and back within a range; in a sandbox scene it
// moves over the terrain at a kept height inside a rectangle. Nothing moves before the delayed set-up.
//
// Other components switch the drag off through _Control while they use drags of their own (placing and
// editing items, the unit's own drag), and the mode manager disables the component for a first-person view.
#include "engine/math/math.hpp"
#include "engine/runtime/layers.hpp"
#include "engine/runtime/object.hpp"
#include "engine/runtime/ref.hpp"

namespace eng {
template <class T>
class Binder;
class Camera;
class Transform;
}  // namespace eng

namespace game {

class SandboxController;

class CameraControls : public eng::Component {
 public:
  eng::Vec3 _StartPosition{0, 0, 0};  // world position at set-up (kept for reference)
  eng::Vec3 _StartRotation{0, 0, 0};  // Euler angles at set-up; the camera turns back to them
  eng::Ref<eng::Camera> _Camera;      // its field of view is the zoom; the camera on this object when unset
  eng::Vec3 _mPosDelta{0, 0, 0};      // this frame's drag: x -dx unclamped, y -dy clamped, z -dx clamped
  eng::Vec3 _TouchStart{0, 0, 0};     // the pointer at the previous frame of a drag
  eng::Vec3 _CheckDelta{0, 0, 0};     // the drag sampled at most every 0.05 s; the glide starts from it
  float _DeltaTimer = 0;              // since the last sample
  bool _TouchWork = false;            // the one-finger drag may act (not until the fingers of a pinch settle)
  float _TouchTimer = 0;              // time with fewer than two fingers while the drag waits
  float _Multiplier = 0;              // sideways glide speed
  float _MultiplierZ = 0;             // depth glide speed (sandbox)
  eng::Ref<eng::Object> _TargetTransform;  // the unit followed
  bool _HasTarget = false;
  bool _IsZooming = false;  // zoomed by the player and still below the zoom threshold
  bool _Control = true;     // the one-finger drag is on; other components switch it off and on
  float _LeftStop = 100;    // lowest x (local in a battle scene, world in a sandbox)
  float _RightStop = 300;   // highest x
  float _FrontStop = -20;   // lowest world z (sandbox)
  float _BackStop = 60;     // highest world z (sandbox)
  bool _SetUp = false;
  float _CorrectHeightTimer = 0;
  eng::LayerMask _TerrainLayerMask = 0;
  float _ActualDesiredY = 0;  // sandbox: the height the camera keeps
  bool _LeftFps = false;      // sandbox: backing away after a first-person view
  float _ZoomedScrollSpeedX = 0.0012f;
  float _ZoomedScrollSpeedZ = 0.0028f;
  float _ScrollSpeedSandbox = 0.0014f;
  eng::Vec3 _LocalStartPosition{0, 0, 0};  // local position at set-up (kept for reference)
  eng::Ref<eng::Object> _FlatTransform;    // its level forward is the depth direction when zoomed in
  float _FrontBackCamRange = 22;           // largest local z offset when zoomed in
  bool _FrontBackCamRangeSet = false;
  float _DefaultViewScrollSpeed = 0.02f;
  eng::Ref<SandboxController> _SandboxController;
  bool _CanPinchZoom = true;

  void onCreate() override;
  void onEnable() override;
  void onDisable() override;
  void onStart() override;
  void onFrame() override;
  void onLateStep() override;

  void LateStart();
  // Follows the unit at pTransform for 1.2 s after the last call.
  void SetSoldierTarget(eng::Transform& pTransform);
  void ExitTarget();
  // Takes the height to keep from the terrain under the camera.
  void SandboxCorrectHeight();

  static void describe(eng::Binder<CameraControls>& b);

 private:
  bool sandboxScene() const;
  float fieldOfView() const;
  void setFieldOfView(float fov);
  void drag(float dt);
  void glide(float dt);
};

}  // namespace game
