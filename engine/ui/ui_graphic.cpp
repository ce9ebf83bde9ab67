/*
 * Works out what the renderer and layouts ask of graphics: a colour with group alpha applied, and
 * text sizes measured from the current text, font and size on each call.
 */
#include "engine/ui/ui_graphic.hpp"

#include "engine/content/binder.hpp"
#include "engine/render/render_assets.hpp"
#include "engine/ui/font.hpp"
#include "engine/ui/ui_group.hpp"
#include "engine/ui/ui_rect.hpp"

namespace eng {

UiRect* UiGraphic::rect() const { return getComponent<UiRect>(); }

Color UiGraphic::drawColor() const {
  Color c = color;
  // c is a copy, so the stored color keeps its own alpha; 0.8 under groups combining to 0.5 gives
  // 0.4.
  c.a *= UiGroup::alphaAt(object());
  return c;
}

void UiGraphic::describe(Binder<UiGraphic>& b) {
  b.base<Component>().field("color", &UiGraphic::color).field("pointerTarget", &UiGraphic::pointerTarget);
}

void UiImage::describe(Binder<UiImage>& b) {
  b.base<UiGraphic>()
      .field("sprite", &UiImage::sprite)
      .field("fillMethod", &UiImage::fillMethod)
      .field("fillAmount", &UiImage::fillAmount)
      .field("fillOrigin", &UiImage::fillOrigin)
      .field("fillClockwise", &UiImage::fillClockwise)
      .field("preserveAspect", &UiImage::preserveAspect);
}

const FontMetrics& UiText::metrics() const { return Fonts::instance().get(font); }

float UiText::preferredWidth() const { return metrics().measure(text, float(fontSize)).x; }

float UiText::preferredHeight() const {
  if (text.empty()) return 0;
  const FontMetrics& m = metrics();
  const float line = m.lineHeight(float(fontSize));
  const Vec2 size = m.measure(text, float(fontSize));
  const float lines = line > 0 ? size.y / line : 0;
  // lineSpacing stretches only the steps between lines, not the first line. With a line height of
  // 20, three lines and a spacing of 1.5 this gives 20 + 2 * 20 * 1.5 = 80.
  return line + (lines - 1) * line * lineSpacing;
}

void UiText::describe(Binder<UiText>& b) {
  b.base<UiGraphic>()
      .field("text", &UiText::text)
      .field("font", &UiText::font)
      .field("fontSize", &UiText::fontSize)
      .field("alignment", &UiText::alignment)
      .field("lineSpacing", &UiText::lineSpacing);
}

}  // namespace eng
