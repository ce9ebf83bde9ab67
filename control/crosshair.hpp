#pragma once
// Crosshair: the first-person crosshair. Its canvas group, its own group taken at creation, is what the
// first-person controllers fade out while aiming and the overlay shows again with each view.
//
// CrosshairScript: one line of the crosshair. While the primary pointer button is held (firing) the line
// moves out from the centre, and closes in again once it is released; the spread stays within
// [_MinSpread, _MaxSpread] canvas units.
#include "engine/runtime/object.hpp"
#include "engine/runtime/ref.hpp"

namespace eng {
template <class T>
class Binder;
class UiGroup;
class UiRect;
}  // namespace eng

namespace game {

class Crosshair : public eng::Component {
 public:
  eng::Ref<eng::UiGroup> _CanvasGroup;

  void onCreate() override;

  static void describe(eng::Binder<Crosshair>& b);
};

class CrosshairScript : public eng::Component {
 public:
  enum class LineDirection { Up = 0, Down = 1, Left = 2, Right = 3 };

  eng::Ref<eng::UiRect> _RectTransform;
  float _MinSpread = 4;
  float _MaxSpread = 11;
  float _ActualSpread = 4;
  float _SpreadingSpeed = 52;  // per second
  LineDirection _LineDirection = LineDirection::Down;

  void onCreate() override;
  void onFrame() override;

  static void describe(eng::Binder<CrosshairScript>& b);
};

}  // namespace game
