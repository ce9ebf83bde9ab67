/*
 * Turns widget trees into flat lists that a renderer can draw without knowing the trees. collectUi
 * picks and sorts the root canvases and walks each one, giving items from back to front;
 * imageTriangles and layoutText then turn an item's picture or string into triangles or pen
 * positions. Items hold plain pointers to the components, so a list must be used up before any of
 * its widgets goes away. Rectangles have y pointing up throughout.
 */
#include "engine/present/ui_draw_list.hpp"

#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/render/sprite.hpp"
#include "engine/runtime/runtime.hpp"
#include "engine/ui/font.hpp"
#include "engine/ui/ui_canvas.hpp"
#include "engine/ui/ui_graphic.hpp"
#include "engine/ui/ui_group.hpp"
#include "engine/ui/ui_rect.hpp"

namespace eng {

namespace {

// Rectangles that do not meet give a size of zero, never a negative one: spans 0 to 10 and 20 to
// 30 give x0 20, x1 10 and width 0. The visit below relies on this to drop hidden items.
Rect intersect(const Rect& a, const Rect& b) {
  const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  const float x1 = std::min(a.xMax(), b.xMax()), y1 = std::min(a.yMax(), b.yMax());
  return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

// Gathers items over several canvases in one list. `world` has to be set before each canvas is
// visited, as every item copies it.
struct Collector {
  std::vector<UiDrawItem> items;
  const UiCanvas* world = nullptr;

  // Depth first, the object's own graphics before its children, so children cover their parent.
  // The clip is passed by value, so a mask reaches its own subtree but not its siblings. An object
  // without a UiRect draws nothing and hands its parent's layout on to its children.
  void visit(const Object& obj, const UiLayout* parent, std::optional<Rect> clip) {
    if (!obj.activeInHierarchy() || obj.isDestroying()) return;
    const UiRect* r = obj.getComponent<UiRect>();
    UiLayout own;
    const UiLayout* layout = parent;
    if (r) {
      own = r->layoutUnder(parent);
      layout = &own;
      bool mask = false;
      // Masks are looked for in a pass of their own, so that a mask also clips graphics that come
      // before it in the component list.
      for (size_t i = 0; i < obj.componentCount(); ++i)
        if (const auto* m = dynamic_cast<const UiRectMask*>(obj.componentAt(i))) mask = mask || m->enabled();
      const Rect screen = own.screenRect();
      if (mask) clip = clip ? intersect(*clip, screen) : screen;
      for (size_t i = 0; i < obj.componentCount(); ++i) {
        const auto* g = dynamic_cast<const UiGraphic*>(obj.componentAt(i));
        if (!g || !g->isActiveAndEnabled()) continue;
        UiDrawItem item;
        item.image = dynamic_cast<const UiImage*>(g);
        item.text = dynamic_cast<const UiText*>(g);
        if (!item.image && !item.text) continue;
        item.color = g->drawColor();
        // Skips only this graphic; the children are still visited, since their colours are worked
        // out separately.
        if (item.color.a <= 0) continue;
        item.rect = screen;
        // A mirrored widget has a negative scale, but sizes derived from it must stay positive.
        item.scale = std::abs(own.scale.x);
        item.world = world;
        if (clip) {
          item.clipped = true;
          item.clip = *clip;
          if (clip->width <= 0 || clip->height <= 0) continue;
        }
        items.push_back(item);
      }
    }
    for (size_t i = 0; i < obj.childCount(); ++i)
      if (const Object* c = obj.child(i)) visit(*c, layout, clip);
  }
};

}  // namespace

std::vector<UiDrawItem> collectUi(const Runtime& runtime, UiRenderMode mode) {
  std::vector<UiCanvas*> canvases;
  // Nested canvases are left out because visit reaches them from their root; taking them here as
  // well would draw their widgets twice.
  for (UiCanvas* c : runtime.findObjectsOfType<UiCanvas>())
    if (c->isActiveAndEnabled() && !c->isDestroying() && c->renderMode == mode && c->isRoot() && c->rect())
      canvases.push_back(c);
  // Stable, so canvases of equal order keep the order they were found in.
  std::stable_sort(canvases.begin(), canvases.end(),
                   [](const UiCanvas* a, const UiCanvas* b) { return a->sortOrder < b->sortOrder; });
  Collector col;
  for (const UiCanvas* c : canvases) {
    // A whole canvas at group alpha 0 (a faded-out overlay) is skipped by the colours of its widgets.
    col.world = mode == UiRenderMode::WorldSpace ? c : nullptr;
    col.visit(c->object(), nullptr, std::nullopt);
  }
  // A member is not moved out by a plain return, so without std::move the whole list would be
  // copied.
  return std::move(col.items);
}

// --- Images ------------------------------------------------------------------------------------------------

namespace {

// uv holds the texture corner of the rectangle's minimum in x and y and that of its maximum in z
// and w. Both triangles run counter-clockwise with y up and share the diagonal a to e.
void quad(const Rect& r, const Vec4& uv, const Color& c, std::vector<UiVertex>& out) {
  const UiVertex a{{r.x, r.y}, {uv.x, uv.y}, c}, b{{r.xMax(), r.y}, {uv.z, uv.y}, c};
  const UiVertex d{{r.x, r.yMax()}, {uv.x, uv.w}, c}, e{{r.xMax(), r.yMax()}, {uv.z, uv.w}, c};
  out.insert(out.end(), {a, b, e, a, e, d});
}

// A point of the unit square mapped onto the rectangle and its texture part.
UiVertex at(const Rect& r, const Vec4& uv, const Color& c, Vec2 unit) {
  // Position and texture coordinate come from the same unit point, so a partial fill uncovers the
  // picture without stretching it.
  return {{r.x + unit.x * r.width, r.y + unit.y * r.height},
          {uv.x + unit.x * (uv.z - uv.x), uv.y + unit.y * (uv.w - uv.y)},
          c};
}

// Where a ray from `centre` in direction `dir` leaves the unit square.
Vec2 toEdge(Vec2 centre, Vec2 dir) {
  // The nearest side hit wins. The centre must lie in the square or on its border. Nearly parallel
  // sides are skipped for more than the division: in float the cosine of 90 degrees is about
  // -4e-8, and from a centre on the left edge that would hit x 0 at once and collapse the point
  // onto the centre.
  float t = 1e9f;
  if (dir.x > 1e-7f) t = std::min(t, (1 - centre.x) / dir.x);
  if (dir.x < -1e-7f) t = std::min(t, -centre.x / dir.x);
  if (dir.y > 1e-7f) t = std::min(t, (1 - centre.y) / dir.y);
  if (dir.y < -1e-7f) t = std::min(t, -centre.y / dir.y);
  return centre + dir * t;
}

Vec2 direction(float degrees) {
  const float a = degrees * math::kDeg2Rad;
  return {std::cos(a), std::sin(a)};
}

}  // namespace

// Appends to `out` without clearing it. A full amount gives the plain quad whatever the method,
// and an amount of zero or less adds nothing unless the method is None, which ignores the amount.
void fillTriangles(const Rect& rect, const Vec4& uv, const Color& color, int fillMethod, float amount,
                   int origin, bool clockwise, std::vector<UiVertex>& out) {
  const auto method = static_cast<UiFillMethod>(fillMethod);
  amount = std::clamp(amount, 0.0f, 1.0f);
  if (method == UiFillMethod::None || amount >= 1.0f) {
    quad(rect, uv, color, out);
    return;
  }
  if (amount <= 0) return;
  if (method == UiFillMethod::Horizontal || method == UiFillMethod::Vertical) {
    const bool horizontal = method == UiFillMethod::Horizontal;
    // Origin 0 grows from the left (or bottom), 1 from the right (or top).
    const bool fromStart = (origin & 1) == 0;
    Rect r = rect;
    Vec4 u = uv;
    if (horizontal) {
      r.width = rect.width * amount;
      // The texture is cut by the same share as the rectangle. A quarter of a 200 wide image from
      // the left is 50 wide with u from 0 to 0.25; from the right it starts at 150 with u from
      // 0.75.
      const float du = (uv.z - uv.x) * amount;
      if (fromStart) {
        u.z = uv.x + du;
      } else {
        r.x = rect.xMax() - r.width;
        u.x = uv.z - du;
      }
    } else {
      r.height = rect.height * amount;
      const float dv = (uv.w - uv.y) * amount;
      if (fromStart) {
        u.w = uv.y + dv;
      } else {
        r.y = rect.yMax() - r.height;
        u.y = uv.w - dv;
      }
    }
    quad(r, u, color, out);
    return;
  }
  // Radial fills sweep about a centre in the unit square, so the corners sit at 45 degrees whatever the
  // rectangle's shape. Angles are counter-clockwise from +x with y up; clockwise sweeps run downward.
  Vec2 centre;
  float start = 0, sweep = 0;
  const float sign = clockwise ? -1.0f : 1.0f;
  if (method == UiFillMethod::Radial360) {
    centre = {0.5f, 0.5f};
    static constexpr float kStart[4] = {-90, 0, 90, 180};  // bottom, right, top, left
    // Masking keeps any origin within the table. Origin 0, clockwise, at 0.25 starts at -90 and
    // sweeps to -180, which covers the quarter at the bottom left.
    start = kStart[origin & 3];
    sweep = 360.0f * amount * sign;
  } else if (method == UiFillMethod::Radial180) {
    static constexpr Vec2 kCentre[4] = {{0.5f, 0}, {0, 0.5f}, {0.5f, 1}, {1, 0.5f}};  // bottom, left, top, right
    static constexpr float kInward[4] = {90, 0, -90, 180};
    centre = kCentre[origin & 3];
    // Starts a quarter turn to the side of the inward direction, so the full half circle faces
    // into the square: from the bottom, clockwise runs from 180 down to 0.
    start = kInward[origin & 3] + (clockwise ? 90.0f : -90.0f);
    sweep = 180.0f * amount * sign;
  } else {  // Radial90: bottom-left, top-left, top-right, bottom-right
    static constexpr Vec2 kCentre[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    static constexpr float kInward[4] = {45, -45, -135, 135};
    centre = kCentre[origin & 3];
    // Half of the right angle to either side of the diagonal: at the bottom left, clockwise runs
    // from 90 down to 0.
    start = kInward[origin & 3] + (clockwise ? 45.0f : -45.0f);
    sweep = 90.0f * amount * sign;
  }
  // The fan's rim: every 15 degrees, plus the square's corners the sweep passes, plus its end.
  std::vector<float> angles;
  const float lo = std::min(start, start + sweep), hi = std::max(start, start + sweep);
  for (float a = lo; a < hi; a += 15.0f) angles.push_back(a);
  angles.push_back(hi);
  // Without the corners a triangle would cut straight across them. Seen from the middle of the
  // bottom edge the top right corner lies at about 63.4 degrees, between the steps at 60 and 75.
  static constexpr Vec2 kCorners[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  for (Vec2 corner : kCorners) {
    const Vec2 d = corner - centre;
    // A 90 degree fill is centred on a corner, which has no direction from itself.
    if (glm::length(d) < 1e-6f) continue;
    float a = std::atan2(d.y, d.x) * math::kRad2Deg;
    // atan2 answers within -180 to 180, but sweeps reach beyond that. For a range of -270 to -90
    // the top left corner at 135 counts only as -225, one turn lower.
    for (float k = -720; k <= 720; k += 360)
      if (a + k > lo && a + k < hi) angles.push_back(a + k);
  }
  std::sort(angles.begin(), angles.end());
  const UiVertex c = at(rect, uv, color, centre);
  for (size_t i = 0; i + 1 < angles.size(); ++i) {
    // A step and a corner can fall on the same angle, which would give a triangle without area.
    if (angles[i + 1] - angles[i] < 1e-4f) continue;
    const UiVertex p = at(rect, uv, color, toEdge(centre, direction(angles[i])));
    const UiVertex q = at(rect, uv, color, toEdge(centre, direction(angles[i + 1])));
    out.insert(out.end(), {c, p, q});
  }
}

void imageTriangles(const UiDrawItem& item, std::vector<UiVertex>& out) {
  if (!item.image) return;
  const UiImage& img = *item.image;
  Rect r = item.rect;
  Vec4 uv{0, 0, 1, 1};
  if (img.sprite && img.sprite->texture) {
    uv = img.sprite->uvRect();
    const Rect& s = img.sprite->rect;
    if (img.preserveAspect && s.width > 0 && s.height > 0 && r.width > 0 && r.height > 0) {
      const float aspect = s.width / s.height;
      // A sprite of 100 by 50 in a rectangle of 300 by 100 has aspect 2 against 3, so it becomes
      // 200 wide and moves 50 to the right to stay centred.
      if (r.width / r.height > aspect) {
        const float w = r.height * aspect;
        r.x += (r.width - w) * 0.5f;
        r.width = w;
      } else {
        const float h = r.width / aspect;
        r.y += (r.height - h) * 0.5f;
        r.height = h;
      }
    }
  }
  // The fill is a share of the fitted picture, not of the whole widget. The colour is the item's,
  // which already carries the group alpha.
  fillTriangles(r, uv, item.color, static_cast<int>(img.fillMethod), img.fillAmount, img.fillOrigin,
                img.fillClockwise, out);
}

// --- Text ------------------------------------------------------------------------------------------------

std::vector<GlyphPlace> layoutText(const FontMetrics& metrics, std::string_view utf8, float fontSize,
                                   UiAlignment alignment, float lineSpacing, const Rect& rect, float scale) {
  std::vector<GlyphPlace> out;
  std::vector<std::string_view> lines;
  // An empty string still gives one empty line, so the line count less one below cannot wrap
  // round. A newline at the end adds an empty last line that counts towards the height.
  for (size_t start = 0;;) {
    const size_t nl = utf8.find('\n', start);
    lines.push_back(utf8.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start));
    if (nl == std::string_view::npos) break;
    start = nl + 1;
  }
  const float lineHeight = metrics.lineHeight(fontSize) * lineSpacing * scale;
  const float ascent = metrics.ascent(fontSize) * scale;
  const float descent = metrics.descent(fontSize) * scale;
  // The block: the first line's ascent down to the last line's descent.
  const float blockHeight = ascent + descent + lineHeight * static_cast<float>(lines.size() - 1);
  const Vec2 f = alignmentFactors(alignment);
  // f.y is the share of spare height left above the block: 100 high with a block of 40 and a
  // factor of 0.5 puts the top at 70. Text taller than the rectangle makes the spare height
  // negative and spills over its edges.
  const float top = rect.yMax() - f.y * (rect.height - blockHeight);
  for (size_t li = 0; li < lines.size(); ++li) {
    const std::string_view line = lines[li];
    const float width = metrics.lineWidth(line, fontSize) * scale;
    float x = rect.x + f.x * (rect.width - width);
    const float baseline = top - ascent - lineHeight * static_cast<float>(li);
    char32_t previous = 0;
    for (size_t pos = 0; pos < line.size();) {
      const char32_t c = nextCodepoint(line, pos);
      // Takes no room and does not become `previous`, so it leaves the pen and the kerning pair
      // alone.
      if (c == '\r') continue;
      // `previous` is 0 at the start of each line, so no kerning carries over a line break.
      // Kerning has to move the pen before the glyph is recorded, the advance after it.
      if (previous) x += metrics.kerning(previous, c, fontSize) * scale;
      if (c != ' ' && c != '\t') out.push_back({c, {x, baseline}});
      x += metrics.advance(c, fontSize) * scale;
      previous = c;
    }
  }
  return out;
}

}  // namespace eng
