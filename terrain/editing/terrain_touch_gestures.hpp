#pragma once
// TerrainTouchGestures: the input of the terrain-editing screen, on an object of its own that the screens
// switch on and off (TerrainEditingDisabler) and the fonts holder keeps (FontsSetup::_TouchGestures).
//
// One finger (or the left mouse button) paints: the stroke follows the pointer through the editing camera's
// ray onto the terrain. A press that lands on a widget paints nothing until it is released. Two fingers
// move the editing camera instead (their midpoint pans, their spread zooms, their turn twists) and a
// stroke that was under way is taken back. On a desktop the right mouse button drags the view, the wheel
// zooms, keys 1 to 5 pick the brush, [ and ] change its size, and Ctrl+Z and Ctrl+Y undo and redo.
#include "engine/math/math.hpp"
#include "engine/runtime/object.hpp"
#include "engine/runtime/ref.hpp"

namespace eng {
template <class T>
class Binder;
class Camera;
class Input;
}  // namespace eng

namespace game {

class TerrainEditingScreen;

class TerrainTouchGestures : public eng::Component {
 public:
  eng::Ref<TerrainEditingScreen> _Screen;
  eng::Ref<eng::Camera> _EditingCamera;
  float _PanSpeed = 1;        // 1: the ground under the fingers moves about as far as the fingers
  float _ZoomSpeed = 1;
  float _WheelZoomStep = 0.1f;  // share of the camera's height one wheel notch moves it
  float _MinHeight = 3;         // the camera's height above the ground stays within these
  float _MaxHeight = 600;

  void onFrame() override;
  void onDisable() override;

  static void describe(eng::Binder<TerrainTouchGestures>& b);

 private:
  void twoFingers(const eng::Input& in);
  void desktop(const eng::Input& in, TerrainEditingScreen& screen);
  void pan(eng::Vec2 pixels);
  void zoom(float shareOfHeight);
  void twist(float degrees);
  float heightAboveGround() const;

  bool painting_ = false;
  bool blocked_ = false;  // the press is not a stroke (it began on a widget or was a two-finger gesture)
  bool gesture_ = false;
  eng::Vec2 lastMid_{0, 0};
  float lastSpread_ = 0;
  float lastAngle_ = 0;
};

}  // namespace game
