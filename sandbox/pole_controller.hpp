#pragma once
// PoleController: a pole of the pole-and-cable network. A pole joins the hub's pole list at its start and
// rebuilds the network at once; its destruction rebuilds it on the next frame, when the pole is gone.
// Cables hang between the poles' cable anchors, whose forward direction tells which side a cable leaves.
#include <vector>

#include "engine/runtime/object.hpp"
#include "engine/runtime/ref.hpp"

namespace eng {
template <class T>
class Binder;
}

namespace game {

class CableRig;

class PoleController : public eng::Component {
 public:
  eng::Ref<eng::Object> cableAnchor;
  eng::Ref<CableRig> cablePrefab;
  std::vector<eng::Ref<PoleController>> connectedPoles;

  // One cable from a's anchor to b's, made from this pole's cablePrefab and listed with the hub's cables.
  void CreateCableBetween(PoleController* a, PoleController* b);
  bool IsConnectedTo(const PoleController* other) const;
  // The anchor's object, or the pole's own when no anchor is set.
  eng::Object& anchor() const;

  void onStart() override;
  void onDestroy() override;

  static void describe(eng::Binder<PoleController>& b);
};

}  // namespace game
