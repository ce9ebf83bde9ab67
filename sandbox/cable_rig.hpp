#pragma once
// CableRig: a cable drawn by bones: its two end bones sit on the poles' anchors and the middle bones hang
// below the straight line in a sine curve, deepest at mid-span.
#include <vector>

#include "engine/runtime/object.hpp"
#include "engine/runtime/ref.hpp"

namespace eng {
template <class T>
class Binder;
}

namespace game {

class PoleController;

class CableRig : public eng::Component {
 public:
  eng::Ref<eng::Object> boneStart;
  eng::Ref<eng::Object> boneEnd;
  std::vector<eng::Ref<eng::Object>> middleBones;  // from start to end
  float sagFactor = 0.1f;  // mid-span sag as a share of the span

  void UpdateCable(PoleController* PoleStart, PoleController* PoleEnd);

  static void describe(eng::Binder<CableRig>& b);
};

// The empty markers of the pole network's content.
class PoleNode : public eng::Component {
 public:
  static void describe(eng::Binder<PoleNode>& b);
};
class CableNetworkManager : public eng::Component {
 public:
  static void describe(eng::Binder<CableNetworkManager>& b);
};

}  // namespace game
