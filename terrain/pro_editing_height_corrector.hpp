#pragma once
// ProEditingHeightCorrector: keeps an object at the height above the terrain it had when the terrain editing
// began, while the ground under it is sculpted. Its navigation agent stays off while it corrects, since the
// agent would pin the object to a navigation mesh that no longer matches the ground.
#include "engine/runtime/layers.hpp"
#include "engine/runtime/object.hpp"
#include "engine/runtime/ref.hpp"

namespace eng {
template <class T>
class Binder;
class NavAgent;
}  // namespace eng

namespace game {

class ProEditingHeightCorrector : public eng::Component {
 public:
  float _ProEditingTimer = 5;     // since the last probe; starts high so the second probe comes at once
  float _ProEditingUpdate = 0.5f;  // between probes; drawn in 0.4..0.9 at start
  float _ProEditingYoffset = -10000;
  bool _ProEditingInited = false;
  eng::LayerMask _TerrainLayer = 0;
  float _ProEditingDesiredY = -10000;
  float _ProAdditionalOffset = 0;
  eng::Ref<eng::NavAgent> _Nm;
  bool _IsSoldierUnit = false;  // the object is an infantry unit

  // One step of the height keeping.
  void HeightCorrection();

  void onStart() override;
  void onFrame() override;

  static void describe(eng::Binder<ProEditingHeightCorrector>& b);
};

}  // namespace game
