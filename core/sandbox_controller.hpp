#pragma once
// SandboxController: the sandbox editor's scene controller; its presence marks a sandbox scene. Declared
// for the hub; the sandbox work fills it in.
#include "engine/runtime/object.hpp"
#include "engine/runtime/ref.hpp"

namespace eng {
template <class T>
class Binder;
}

namespace game {

class SandboxController : public eng::Component {
 public:
  eng::Ref<eng::Object> _DeactivateIfWaterPlacedOnMap;  // the map's own water; may be unset

  static void describe(eng::Binder<SandboxController>& b);
};

}  // namespace game
