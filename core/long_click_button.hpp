#pragma once
// LongClickButton: holding a unit slot button opens the unit's detail panel. Once the hold reaches the
// required time the panel is opened again (and the tutorial told) every frame while the hold lasts; opening
// it is idempotent.
#include "engine/content/asset.hpp"
#include "engine/runtime/object.hpp"
#include "engine/ui/ui_handlers.hpp"

namespace eng {
template <class T>
class Binder;
}

namespace game {

class Ranks;

class LongClickButton : public eng::Component, public eng::UiPointerDownHandler, public eng::UiPointerUpHandler {
 public:
  bool _PointerDown = false;
  float _PointerDownTimer = 0;
  float _RequiredHoldTime = 0.65f;
  eng::Asset<Ranks> _Ranks;  // the unit type on the button, set when the slot buttons are filled

  void Reset();

  void onPointerDown(const eng::PointerEvent& e) override;
  void onPointerUp(const eng::PointerEvent& e) override;
  void onFrame() override;

  static void describe(eng::Binder<LongClickButton>& b);
};

}  // namespace game
