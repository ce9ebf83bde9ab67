#pragma once
// UiCanvas: the root of a widget tree. A screen-overlay canvas covers the screen and draws over the 3-D
// view; canvases draw in rising sort order (the later made of two equal ones on top), and within one
// canvas later siblings draw over earlier ones and children over their parents. A world-space canvas is a
// rectangle in the scene (health bars, markers), laid out in its object's local units and not picked.
#include "engine/math/math.hpp"
#include "engine/runtime/object.hpp"

namespace eng {

template <class T>
class Binder;
class UiRect;

enum class UiRenderMode { ScreenOverlay, WorldSpace };

class UiCanvas : public Component {
 public:
  UiRenderMode renderMode = UiRenderMode::ScreenOverlay;
  int sortOrder = 0;
  // Canvas units to pixels. With a reference resolution set (both above 0) the scale follows the screen
  // instead: its width ratio (match 0), its height ratio (match 1) or between them (geometric blend).
  float scaleFactor = 1;
  Vec2 referenceResolution{0, 0};
  float matchWidthOrHeight = 0;

  // The scale in use for a screen of that size.
  float scaleFor(Vec2 screen) const;
  float scale() const;
  // The screen this canvas covers, in pixels (the input service's screen size).
  static Vec2 screenSize();
  // The top of its tree of rectangles (its parent object has no UiRect); a canvas inside another
  // canvas's tree is laid out and drawn as part of that one.
  bool isRoot() const;
  UiRect* rect() const;

  // Adds the UiRect a canvas lays out from when its object has none.
  void onCreate() override;

  static void describe(Binder<UiCanvas>& b);
};

}  // namespace eng
