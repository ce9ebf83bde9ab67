#pragma once
// What the window draws of the widget trees, worked out on the CPU so that it can be checked without a
// display: the screen-overlay widgets in drawing order, the triangles of an image (sprite part, fill,
// preserved aspect) and where each character of a text goes.
//
// Drawing order is the order picking sees from below: canvases by rising sort order (the earlier made of
// two equal ones first), parents before children, earlier siblings before later ones. Positions are
// pixels from the bottom-left of the screen, as the widgets' screenRect().
#include <string_view>
#include <vector>

#include "engine/math/math.hpp"
#include "engine/render/view_math.hpp"
#include "engine/ui/ui_alignment.hpp"
#include "engine/ui/ui_canvas.hpp"

namespace eng {

class FontMetrics;
class Runtime;
class UiImage;
class UiText;

struct UiDrawItem {
  const UiImage* image = nullptr;  // one of the two is set
  const UiText* text = nullptr;
  Rect rect;          // pixels
  float scale = 1;    // canvas units to pixels
  Color color;        // with the alpha of the groups above
  bool clipped = false;
  Rect clip;          // what the rectangle masks above leave visible, in pixels (when clipped)
  // The world-space canvas the item lies on (null on the screen); its rectangles are then in the canvas
  // object's local units, not pixels.
  const UiCanvas* world = nullptr;
};

// The screen-overlay widgets, or with WorldSpace those of every world-space canvas (canvas by canvas, in
// the same order within each).
std::vector<UiDrawItem> collectUi(const Runtime& runtime, UiRenderMode mode = UiRenderMode::ScreenOverlay);

struct UiVertex {
  Vec2 position;
  Vec2 uv;
  Color color;
};

// Triangles (three vertices each) of an image: its sprite's part of the texture (all of it without a
// sprite) over its rectangle, fitted into it when preserveAspect, cut by the fill. Nothing when the fill
// leaves nothing.
void imageTriangles(const UiDrawItem& item, std::vector<UiVertex>& out);
// The same for a bare rectangle and fill settings (what imageTriangles uses).
void fillTriangles(const Rect& rect, const Vec4& uvRect, const Color& color, int fillMethod, float amount,
                   int origin, bool clockwise, std::vector<UiVertex>& out);

struct GlyphPlace {
  char32_t character;
  Vec2 pen;  // where the glyph's baseline origin sits, in pixels
};

// Lines break at "\n"; each is placed in the rectangle by the alignment and advances by the metrics'
// advances and kerning at fontSize, times scale, so the drawn text takes the room that layout and picking
// measured. Line distance is the metrics' line height times lineSpacing. Spaces take room but are not listed.
std::vector<GlyphPlace> layoutText(const FontMetrics& metrics, std::string_view utf8, float fontSize,
                                   UiAlignment alignment, float lineSpacing, const Rect& rect, float scale);

}  // namespace eng
