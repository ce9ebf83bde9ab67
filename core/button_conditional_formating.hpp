#pragma once
// ButtonConditionalFormating: a build-phase slot button (0..5) or the delete button (100). Its look follows
// the selection and the money: the highlight marks the selected button, and a unit the money cannot buy
// shows a grey icon and coin.
#include "engine/math/math.hpp"
#include "engine/runtime/object.hpp"
#include "engine/runtime/ref.hpp"
#include "engine/ui/ui_handlers.hpp"

namespace eng {
template <class T>
class Binder;
class UiButton;
class UiImage;
}  // namespace eng

namespace game {

class LongClickButton;

class ButtonConditionalFormating : public eng::Component, public eng::UiPointerDownHandler {
 public:
  static constexpr int kDeleteButton = 100;

  int _Price = 10;
  eng::Ref<eng::UiButton> _Button;  // the button on this object, taken at start
  eng::Ref<eng::UiImage> _Icon;
  eng::Ref<eng::UiImage> _CoinIcon;
  eng::Ref<LongClickButton> _LongClickButton;  // taken at start; the delete button has none
  int _NumberOfButton = 0;                     // 0..5, or 100 for the delete button
  eng::Ref<eng::UiImage> _HighlightImage;
  eng::Color _GrayScaleColor{0.52f, 0.52f, 0.52f, 1};

  // The price of the slot's unit type (0.15 s after start, once the slot lists are converted).
  void LateStart();
  void UpdateButton();

  void onStart() override;
  void onPointerDown(const eng::PointerEvent& e) override;

  static void describe(eng::Binder<ButtonConditionalFormating>& b);
};

}  // namespace game
