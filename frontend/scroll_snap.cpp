/*
 * Finds the banner whose centre lies closest to the middle of the view and moves the content to
 * bring it there. Choosing and moving are separate: SnapToNearestBanner stores _TargetPosition and
 * raises _IsSnapping, then onFrame eases the content until it arrives. SnapToIndexInstantly places
 * the content itself and leaves nothing for onFrame to do. Both rebuild the layout before they
 * measure.
 */
#include "frontend/scroll_snap.hpp"

#include <cmath>

#include "engine/math/math.hpp"
#include "engine/runtime/time.hpp"
#include "engine/ui/ui_horizontal_layout.hpp"
#include "engine/ui/ui_rect.hpp"
#include "engine/ui/ui_scroll_view.hpp"

namespace game {

namespace {
constexpr float kSnapDone = 0.1f;
}

void ScrollSnap::onStart() { SnapToNearestBanner(); }
void ScrollSnap::onEnable() { SnapToNearestBanner(); }
void ScrollSnap::onEndDrag(const eng::PointerEvent&) { SnapToNearestBanner(); }

void ScrollSnap::rebuildLayout() {
  if (eng::UiHorizontalLayout* layout = _LayoutGroup.get()) layout->rebuildNow();
}

float ScrollSnap::viewWidth() const {
  if (const eng::UiScrollView* view = _ScrollRect.get())
    if (const eng::UiRect* viewport = view->viewport.get()) return viewport->width();
  if (const eng::UiRect* own = getComponent<eng::UiRect>()) return own->width();
  return 0;
}

// Adds up widths instead of reading positions. With padding 20, spacing 10 and banners 300 wide,
// index 1 gives 20 + 310 + 150 = 480. An empty entry adds neither width nor spacing. The index
// must be within _Banners; both callers see to that.
float ScrollSnap::centreOf(size_t index) const {
  const eng::UiHorizontalLayout* layout = _LayoutGroup.get();
  const float padding = layout ? layout->padding.left : 0;
  const float spacing = layout ? layout->spacing : 0;
  float along = padding;
  for (size_t i = 0; i < index; ++i)
    if (const eng::UiRect* banner = _Banners[i].get()) along += banner->width() + spacing;
  const eng::UiRect* banner = _Banners[index].get();
  return along + (banner ? banner->width() * 0.5f : 0.0f);
}

void ScrollSnap::SnapToNearestBanner() {
  eng::UiRect* content = _Content.get();
  if (!content || _Banners.empty()) return;
  rebuildLayout();
  const float half = viewWidth() * 0.5f;
  const float x = content->anchoredPosition().x;
  size_t best = 0;
  float bestDistance = 0;
  bool found = false;
  for (size_t i = 0; i < _Banners.size(); ++i) {
    if (!_Banners[i]) continue;
    // half - x is the point of the content under the middle of the view. For a view 400 wide and x
    // = -300 that is 500, so a centre at 480 is 20 away and the target becomes 200 - 480 = -280.
    const float d = std::fabs(half - x - centreOf(i));
    if (!found || d < bestDistance) {  // the first one wins a tie
      best = i;
      bestDistance = d;
      found = true;
    }
  }
  if (!found) return;
  _TargetPosition = half - centreOf(best);
  _IsSnapping = true;
}

void ScrollSnap::onFrame() {
  if (!_IsSnapping) return;
  eng::UiRect* content = _Content.get();
  if (!content) {
    _IsSnapping = false;
    return;
  }
  eng::Vec2 p = content->anchoredPosition();
  // Covers a share of the remaining distance: at speed 10 a frame of 0.016 s takes 16%. The clamp
  // makes a frame of 0.1 s or longer land on the target instead of passing it.
  p.x = eng::math::lerp(p.x, _TargetPosition, eng::math::clamp01(_SnapSpeed * eng::Time::unscaledDeltaTime()));
  // Easing by shares only creeps closer, so the last 0.1 is closed in one go and the snap ends.
  if (std::fabs(p.x - _TargetPosition) < kSnapDone) {
    p.x = _TargetPosition;
    _IsSnapping = false;
  }
  content->setAnchoredPosition(p);
}

void ScrollSnap::SnapToIndexInstantly(int index) {
  if (index < 0 || _Banners.empty() || static_cast<size_t>(index) >= _Banners.size()) return;
  eng::UiRect* content = _Content.get();
  if (!content) return;
  rebuildLayout();
  _TargetPosition = viewWidth() * 0.5f - centreOf(static_cast<size_t>(index));
  content->setAnchoredPosition({_TargetPosition, content->anchoredPosition().y});
  _IsSnapping = false;
}

void ScrollSnap::describe(eng::Binder<ScrollSnap>& b) {
  b.base<eng::Component>()
      .field("_ScrollRect", &ScrollSnap::_ScrollRect)
      .field("_Content", &ScrollSnap::_Content)
      .field("_LayoutGroup", &ScrollSnap::_LayoutGroup)
      .field("_Banners", &ScrollSnap::_Banners)
      .field("_TargetPosition", &ScrollSnap::_TargetPosition)
      .field("_SnapSpeed", &ScrollSnap::_SnapSpeed)
      .field("_IsSnapping", &ScrollSnap::_IsSnapping)
      .method("SnapToNearestBanner", &ScrollSnap::SnapToNearestBanner)
      .method<int>("SnapToIndexInstantly", &ScrollSnap::SnapToIndexInstantly);
}

}  // namespace game
