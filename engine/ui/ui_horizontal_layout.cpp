/*
 * Sets an object's child rectangles side by side inside its own, keeping the sizes they have.
 * rebuildNow measures the whole row first, then places it from left to right; preferredWidth adds
 * up the same row plus padding.
 */
#include "engine/ui/ui_horizontal_layout.hpp"

#include "engine/content/binder.hpp"
#include "engine/ui/ui_rect.hpp"

namespace eng {

namespace {
std::vector<UiRect*> rowOf(const Object& obj) {
  std::vector<UiRect*> row;
  for (size_t i = 0; i < obj.childCount(); ++i) {
    Object* c = obj.child(i);
    if (c && c->activeSelf() && !c->isDestroying())
      if (UiRect* r = c->getComponent<UiRect>()) row.push_back(r);
  }
  return row;
}
}  // namespace

float UiHorizontalLayout::preferredWidth() const {
  const std::vector<UiRect*> row = rowOf(object());
  float w = padding.left + padding.right;
  for (size_t i = 0; i < row.size(); ++i) w += row[i]->width() + (i > 0 ? spacing : 0.0f);
  return w;
}

void UiHorizontalLayout::rebuildNow() {
  const UiRect* own = getComponent<UiRect>();
  if (!own) return;
  const Rect box = own->rect();
  const std::vector<UiRect*> row = rowOf(object());
  std::vector<Vec2> sizes;
  float total = 0;
  for (size_t i = 0; i < row.size(); ++i) {
    const Rect r = row[i]->rect();
    sizes.emplace_back(r.width, r.height);
    total += r.width + (i > 0 ? spacing : 0.0f);
  }
  const Vec2 align = alignmentFactors(childAlignment);
  const float freeWidth = box.width - padding.left - padding.right;
  const float freeHeight = box.height - padding.top - padding.bottom;
  // A box 300 wide with padding 10 on both sides, a row of 200 and a factor of 0.5 starts at 10 +
  // (280 - 200) * 0.5 = 50.
  float x = padding.left + (freeWidth - total) * align.x;
  for (size_t i = 0; i < row.size(); ++i) {
    UiRect* r = row[i];
    const Vec2 size = sizes[i];
    const float y = padding.top + (freeHeight - size.y) * align.y;  // from the top edge down
    const Vec2 pivot = r->pivot();
    // y is counted down from the top edge, hence the minus sign. With x 50, y 5, size 40 by 20 and
    // pivot (0.5, 0.5) the position is (70, -15).
    r->place({0, 1}, {0, 1}, {x + size.x * pivot.x, -(y + size.y * (1 - pivot.y))}, size);
    x += size.x + spacing;
  }
}

void UiPadding::describe(Binder<UiPadding>& b) {
  b.field("left", &UiPadding::left).field("right", &UiPadding::right).field("top", &UiPadding::top).field("bottom", &UiPadding::bottom);
}

void UiHorizontalLayout::describe(Binder<UiHorizontalLayout>& b) {
  b.base<Component>()
      .field("padding", &UiHorizontalLayout::padding)
      .field("spacing", &UiHorizontalLayout::spacing)
      .field("childAlignment", &UiHorizontalLayout::childAlignment);
}

}  // namespace eng
