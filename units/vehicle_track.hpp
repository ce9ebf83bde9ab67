#pragma once
// VehicleTrack: scrolls a track mesh's textures so the track seems to run. The tank writes scrollSpeed; each
// physics step moves the offset by it, on the renderer's own material, so tracks of one tank (and of other
// tanks sharing the material) scroll apart.
#include "engine/runtime/object.hpp"
#include "engine/runtime/ref.hpp"

namespace eng {
template <class T>
class Binder;
class MeshRenderer;
}  // namespace eng

namespace game {

class VehicleTrack : public eng::Component {
 public:
  enum class OffsetAxis { X = 0, Y = 1 };

  float scrollSpeed = -1;            // written by the tank's Drive
  eng::Ref<eng::MeshRenderer> rend;  // taken at start
  bool Parallax = false;             // the material has a "_ParallaxMap" texture, which then scrolls too
  float offset = 0;                  // accumulated scroll
  float offset_factor = 0;           // added to the offset
  OffsetAxis _OffsettingAxis = OffsetAxis::X;
  bool _Invert = false;  // scrolls the other way

  void onStart() override;
  void onPhysicsStep() override;

  static void registerNames();
  static void describe(eng::Binder<VehicleTrack>& b);
};

}  // namespace game
