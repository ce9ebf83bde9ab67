#pragma once
// BarracksCamera: eases the barracks camera between three presets by what the scene shows: zoomed out while
// any vehicle model is shown, the artillery view while any gun is, zoomed in otherwise. The choice is made
// every 6th frame; the detail camera's far plane jumps out for the wide presets and eases back in for the
// close one, and the camera itself eases towards its preset after all per-frame updates.
#include <vector>

#include "engine/runtime/object.hpp"
#include "engine/runtime/ref.hpp"

namespace eng {
template <class T>
class Binder;
class Camera;
}  // namespace eng

namespace game {

class BarracksCamera : public eng::Component {
 public:
  static constexpr int kCheckEveryFrames = 6;
  static constexpr float kClipRate = 2;
  static constexpr float kMoveRate = 1.5f;

  eng::Ref<eng::Object> _ZoomedInTransform;
  eng::Ref<eng::Object> _ZoomedOutTransform;
  eng::Ref<eng::Object> _ArtilleryTransform;
  eng::Ref<eng::Camera> _DetailCamera;
  std::vector<eng::Ref<eng::Object>> _ObjectsToZoomOut;
  std::vector<eng::Ref<eng::Object>> _ObjectsToArtilleryTransform;
  int _CheckTimer = 0;
  eng::Ref<eng::Object> _ActualTransform;  // the current preset
  float _UnitsClippingPlane = 16;
  float _VehiclesClippingPlane = 60;

  void onCreate() override;
  void onFrame() override;
  void onLateStep() override;

  static void describe(eng::Binder<BarracksCamera>& b);

 private:
  void check();
};

}  // namespace game
