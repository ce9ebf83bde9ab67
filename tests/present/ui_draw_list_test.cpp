// What the window draws of the widgets, worked out without a display.
#include <gtest/gtest.h>

#include "engine/input/input.hpp"
#include "engine/present/ui_draw_list.hpp"
#include "engine/runtime/runtime.hpp"
#include "engine/ui/font.hpp"
#include "engine/ui/ui_canvas.hpp"
#include "engine/ui/ui_graphic.hpp"
#include "engine/ui/ui_group.hpp"
#include "engine/ui/ui_rect.hpp"

using namespace eng;

namespace {

// Checks the lists and geometry behind the drawn widgets: which images collectUi returns and in
// what order, the triangles fillTriangles makes for partial fills, and the pen positions from
// layoutText. UiDraw serves the first group with a runtime, an 800 by 600 Input and helpers that
// build canvases and widgets; the fill and text tests call plain functions and need no runtime.
// Radial fills are judged by area and centroid, so they may be cut into triangles in different
// ways.
struct UiDraw : ::testing::Test {
  Runtime rt;
  UiDraw() {
    InputSettings s;
    s.screenSize = {800, 600};
    rt.addSystem(std::make_unique<Input>(s), kInputOrder);
  }
  Object* canvas(const char* name, int sortOrder) {
    Object* o = rt.createObject(name);
    o->addComponent<UiRect>();
    o->addComponent<UiCanvas>()->sortOrder = sortOrder;
    return o;
  }
  // Anchors and pivot sit at the lower-left corner, so r is relative to the parent's corner: {150,
  // 50} in a panel at (100, 100) lands at (250, 150).
  Object* widget(Object* parent, const char* name, Rect r, Color c = Color(1, 1, 1, 1)) {
    Object* o = rt.createObject(name, parent);
    auto* rect = o->addComponent<UiRect>();
    rect->place({0, 0}, {0, 0}, {r.x, r.y}, {r.width, r.height});
    rect->setPivot({0, 0});
    o->addComponent<UiImage>()->color = c;
    return o;
  }
};

// Takes each three vertices as a triangle and adds half the absolute cross product, so winding
// does not matter. Overlapping triangles count twice, which makes an overlap show up as too much
// area.
float area(const std::vector<UiVertex>& v) {
  float a = 0;
  for (size_t i = 0; i + 2 < v.size(); i += 3) {
    const Vec2 p = v[i].position, q = v[i + 1].position, r = v[i + 2].position;
    a += std::abs((q.x - p.x) * (r.y - p.y) - (r.x - p.x) * (q.y - p.y)) * 0.5f;
  }
  return a;
}

// Averages the triangles' centres weighted by their area, so a finer cut of the same shape gives
// the same point. With no area it returns (0, 0).
Vec2 centroid(const std::vector<UiVertex>& v) {
  Vec2 sum{0, 0};
  float total = 0;
  for (size_t i = 0; i + 2 < v.size(); i += 3) {
    const Vec2 p = v[i].position, q = v[i + 1].position, r = v[i + 2].position;
    const float a = std::abs((q.x - p.x) * (r.y - p.y) - (r.x - p.x) * (q.y - p.y)) * 0.5f;
    sum += (p + q + r) / 3.0f * a;
    total += a;
  }
  return total > 0 ? sum / total : sum;
}

}  // namespace

TEST_F(UiDraw, WidgetsComeInDrawingOrderWithGroupAlphaAndMasks) {
  // Made first but sorted last, so creation order alone would fail the test.
  Object* top = canvas("Top", 5);
  Object* back = canvas("Back", 0);
  widget(top, "Over", {0, 0, 50, 50});
  Object* panel = widget(back, "Panel", {100, 100, 200, 100}, Color(0, 0, 1, 1));
  panel->addComponent<UiGroup>()->alpha = 0.5f;
  panel->addComponent<UiRectMask>();
  widget(panel, "Child", {150, 50, 100, 100});  // reaches past the panel's right and top edges
  // This and the next two are left out for different reasons: an inactive object, a disabled image
  // and a colour with zero alpha.
  widget(panel, "Hidden", {0, 0, 10, 10})->setActive(false);
  widget(panel, "Off", {0, 0, 10, 10})->getComponent<UiImage>()->setEnabled(false);
  widget(panel, "Clear", {0, 0, 10, 10}, Color(1, 1, 1, 0));

  const std::vector<UiDrawItem> items = collectUi(rt);
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0].image->object().name(), "Panel") << "the lower sort order draws first";
  EXPECT_EQ(items[1].image->object().name(), "Child") << "children over their parent";
  EXPECT_EQ(items[2].image->object().name(), "Over");
  EXPECT_EQ(items[0].rect, Rect(100, 100, 200, 100));
  EXPECT_FLOAT_EQ(items[0].color.a, 0.5f);
  EXPECT_FLOAT_EQ(items[1].color.a, 0.5f) << "group alpha reaches the children";
  EXPECT_TRUE(items[1].clipped);
  EXPECT_EQ(items[1].clip, Rect(100, 100, 200, 100));
  // The child runs from x 250 to 350 while the mask ends at 300: the rectangle stays whole and the
  // clip travels beside it.
  EXPECT_EQ(items[1].rect, Rect(250, 150, 100, 100));
  EXPECT_FALSE(items[2].clipped);
}

TEST_F(UiDraw, WorldSpaceCanvasesAreListedApartInTheirOwnUnits) {
  Object* hud = canvas("Screen", 0);
  Object* bar = rt.createObject("Health Bar");
  auto* rect = bar->addComponent<UiRect>();
  rect->setSizeDelta({300, 30});
  bar->addComponent<UiCanvas>()->renderMode = UiRenderMode::WorldSpace;
  bar->transform().setLocalScale({0.01f, 0.01f, 0.01f});
  Object* fill = rt.createObject("Fill", bar);
  auto* f = fill->addComponent<UiRect>();
  // Anchored from the left edge to the middle over the full height with no extra size: half of 300
  // is 150 wide, and 30 high.
  f->place({0, 0}, {0.5f, 1}, {0, 0}, {0, 0});
  fill->addComponent<UiImage>()->color = Color(1, 0, 0, 1);
  widget(hud, "Hud", {0, 0, 40, 40});

  const std::vector<UiDrawItem> screen = collectUi(rt);
  ASSERT_EQ(screen.size(), 1u) << "the screen list leaves the world's canvases out";
  EXPECT_EQ(screen[0].world, nullptr);
  const std::vector<UiDrawItem> world = collectUi(rt, UiRenderMode::WorldSpace);
  ASSERT_EQ(world.size(), 1u);
  EXPECT_EQ(world[0].world, bar->getComponent<UiCanvas>());
  // About the canvas's centre pivot, in canvas units: the object's scale is applied when drawn, not here.
  EXPECT_EQ(world[0].rect, Rect(-150, -15, 150, 30));
}

TEST(UiFill, LinearFillsCutTheRectangleAndItsTexturePart) {
  const Rect r(10, 20, 100, 40);
  const Vec4 uv(0, 0, 1, 1);
  std::vector<UiVertex> v;
  fillTriangles(r, uv, Color(1, 1, 1, 1), int(UiFillMethod::Horizontal), 0.25f, 0, true, v);
  ASSERT_EQ(v.size(), 6u);
  // A quarter of 100 is 25, so the fill runs from x 10 to 35 and u ends at 0.25 with it.
  EXPECT_FLOAT_EQ(area(v), 25 * 40);
  for (const UiVertex& p : v) {
    EXPECT_LE(p.position.x, 35.0f);
    EXPECT_LE(p.uv.x, 0.25f);
  }
  // Cleared between fills so that the checks see the new triangles alone.
  v.clear();
  fillTriangles(r, uv, Color(1, 1, 1, 1), int(UiFillMethod::Vertical), 0.5f, 1, true, v);  // from the top
  // The rectangle spans y 20 to 60, so its upper half starts at 40.
  for (const UiVertex& p : v) EXPECT_GE(p.position.y, 40.0f);
  EXPECT_FLOAT_EQ(area(v), 100 * 20);
  v.clear();
  fillTriangles(r, uv, Color(1, 1, 1, 1), int(UiFillMethod::Radial360), 0, 0, true, v);
  EXPECT_TRUE(v.empty()) << "an empty fill draws nothing";
  fillTriangles(r, uv, Color(1, 1, 1, 1), int(UiFillMethod::None), 0, 0, true, v);
  EXPECT_FLOAT_EQ(area(v), 100 * 40) << "no fill method shows the whole image";
}

TEST(UiFill, RadialFillsSweepFromTheirOriginInTheirDirection) {
  const Rect r(0, 0, 200, 100);
  const Vec4 uv(0, 0, 1, 1);
  struct Case {
    UiFillMethod method;
    float amount;
    int origin;
    bool clockwise;
    float area;       // of the 200 x 100 rectangle
    Vec2 sideOfCentre;  // sign of the filled part's centroid from the rectangle's centre (0: either)
  };
  // The amount is a share of the area in these cases: 0.25 of 20000 is 5000. For Radial90 at 0.5
  // the cut runs along the diagonal, giving 10000; a true 45 degree line from the corner would cut
  // off only 5000. The sweep is therefore stretched with the rectangle.
  const Case cases[] = {
      {UiFillMethod::Radial360, 0.25f, 0, true, 5000, {-1, -1}},   // from the bottom towards the left
      {UiFillMethod::Radial360, 0.25f, 0, false, 5000, {1, -1}},   // towards the right
      {UiFillMethod::Radial360, 0.5f, 2, true, 10000, {1, 0}},     // from the top, the right half
      {UiFillMethod::Radial180, 0.5f, 0, true, 10000, {-1, 0}},    // about the bottom edge, left first
      {UiFillMethod::Radial90, 0.5f, 0, true, 10000, {-1, 1}},     // about the bottom-left corner, up first
      {UiFillMethod::Radial90, 0.5f, 0, false, 10000, {1, -1}},
      {UiFillMethod::Radial360, 0.999f, 3, false, 19980, {0, 0}},
  };
  for (const Case& c : cases) {
    std::vector<UiVertex> v;
    fillTriangles(r, uv, Color(1, 1, 1, 1), int(c.method), c.amount, c.origin, c.clockwise, v);
    SCOPED_TRACE(::testing::Message() << int(c.method) << " amount " << c.amount << " origin " << c.origin
                                      << (c.clockwise ? " cw" : " ccw"));
    EXPECT_NEAR(area(v), c.area, c.area * 0.002f);
    const Vec2 d = centroid(v) - Vec2(100, 50);
    // Multiplying by the expected sign makes one comparison serve both sides; the centroid must be
    // more than 1 unit over. A zero skips the axis.
    if (c.sideOfCentre.x != 0) {
      EXPECT_GT(d.x * c.sideOfCentre.x, 1.0f);
    }
    if (c.sideOfCentre.y != 0) {
      EXPECT_GT(d.y * c.sideOfCentre.y, 1.0f);
    }
    for (const UiVertex& p : v) {
      // The texture must stay in place however the shape is cut, so u and v follow the position
      // linearly.
      EXPECT_NEAR(p.uv.x, p.position.x / 200, 1e-4f);
      EXPECT_NEAR(p.uv.y, p.position.y / 100, 1e-4f);
    }
  }
}

TEST(UiTextLayout, LinesAreAlignedAndAdvanceByTheMetrics) {
  const FixedAdvanceFont font(0.5f, 1.2f);
  // Size 10 at scale 2: 10 px per character, lines 24 px apart, ascent 19.2, descent 4.8.
  const auto places = layoutText(font, "ab\nc d", 10, UiAlignment::MiddleCenter, 1, Rect(0, 0, 100, 50), 2);
  ASSERT_EQ(places.size(), 4u) << "spaces take room but draw nothing";
  EXPECT_EQ(places[0].character, U'a');
  // "ab" is 20 px wide, so it starts at (100 - 20) / 2 = 40.
  EXPECT_NEAR(places[0].pen.x, 40, 1e-4f);
  EXPECT_NEAR(places[1].pen.x, 50, 1e-4f);
  // Two lines take 48 of the 50 px, so the text's top is at 49 and the first baseline at 49 - 19.2
  // = 29.8; the second is 24 lower, at 5.8.
  EXPECT_NEAR(places[0].pen.y, 29.8f, 1e-4f);
  EXPECT_NEAR(places[2].pen.x, 35, 1e-4f) << "the second line, 30 px wide, is centred on its own";
  // The space between c and d takes its 10 px: 35 + 2 * 10 = 55.
  EXPECT_NEAR(places[3].pen.x, 55, 1e-4f);
  EXPECT_NEAR(places[2].pen.y, 5.8f, 1e-4f);

  const auto upperLeft = layoutText(font, "\xC3\xA9x", 10, UiAlignment::UpperLeft, 1.5f, Rect(5, 0, 100, 50), 1);
  ASSERT_EQ(upperLeft.size(), 2u);
  EXPECT_EQ(upperLeft[0].character, U'\u00E9') << "UTF-8 is decoded";
  EXPECT_NEAR(upperLeft[0].pen.x, 5, 1e-4f);
  // At scale 1 the ascent is 9.6. The line spacing of 1.5 does not move the first line.
  EXPECT_NEAR(upperLeft[0].pen.y, 50 - 9.6f, 1e-4f);
  const auto lowerRight = layoutText(font, "x", 10, UiAlignment::LowerRight, 1, Rect(0, 0, 100, 50), 1);
  // One character is 5 px wide here, so it starts at 100 - 5 = 95.
  EXPECT_NEAR(lowerRight[0].pen.x, 95, 1e-4f);
  EXPECT_NEAR(lowerRight[0].pen.y, 2.4f, 1e-4f) << "the descent stays inside the rectangle";
}
