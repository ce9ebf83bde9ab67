#pragma once
// ScrollSnap: a horizontal banner carousel that settles on the banner nearest the viewport's centre when it
// starts, when it is enabled and whenever a drag on its scroll view ends (it sits on the scroll view's
// object). Snapping eases on unscaled time, so it keeps working while the game is paused.
#include <vector>

#include "engine/content/binder.hpp"
#include "engine/runtime/object.hpp"
#include "engine/runtime/ref.hpp"
#include "engine/ui/ui_handlers.hpp"

namespace eng {
class UiHorizontalLayout;
class UiRect;
class UiScrollView;
}  // namespace eng

namespace game {

class ScrollSnap : public eng::Component, public eng::UiEndDragHandler {
 public:
  eng::Ref<eng::UiScrollView> _ScrollRect;
  eng::Ref<eng::UiRect> _Content;
  eng::Ref<eng::UiHorizontalLayout> _LayoutGroup;  // left padding and spacing
  std::vector<eng::Ref<eng::UiRect>> _Banners;     // in layout order
  float _TargetPosition = 0;                       // the content x to reach
  float _SnapSpeed = 10;
  bool _IsSnapping = false;

  void SnapToNearestBanner();
  // Ignored for a negative index or one past the banners; otherwise the content jumps there at once.
  void SnapToIndexInstantly(int index);

  void onStart() override;
  void onEnable() override;
  void onFrame() override;
  void onEndDrag(const eng::PointerEvent& e) override;

  static void describe(eng::Binder<ScrollSnap>& b);

 private:
  // The viewport's width, or this object's rectangle's; 0 without either.
  float viewWidth() const;
  // The centre of banner `index` along the content, from the layout's left padding.
  float centreOf(size_t index) const;
  void rebuildLayout();
};

}  // namespace game
