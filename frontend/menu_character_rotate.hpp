#pragma once
// MenuCharacterRotate: the menu soldier turns under a drag that began on its collider, about its own up
// axis by the pointer's "Mouse X" movement; the release of the primary button ends the drag wherever the
// pointer is.
#include "engine/runtime/object.hpp"
#include "engine/ui/collider_pointer.hpp"

namespace eng {
template <class T>
class Binder;
}

namespace game {

class MenuCharacterRotate : public eng::Component, public eng::ColliderPointerHandler {
 public:
  static constexpr float kDegreesPerUnit = -0.017453292f;

  bool _Nakliklej = false;  // the model is being dragged
  float rotSpeed = 600;

  void onPointerPress() override { _Nakliklej = true; }
  void onPointerDrag() override;
  void onFrame() override;

  static void describe(eng::Binder<MenuCharacterRotate>& b);
};

}  // namespace game
