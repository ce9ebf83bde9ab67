#pragma once
// What widgets draw: UiGraphic is the common part (colour, and whether the pointer can hit it); UiImage
// shows a sprite, optionally filled only in part (cooldowns, star fills); UiText shows a string in a font.
// Only graphics are hit by the pointer: a widget without one (a bare rectangle) is not under the pointer.
#include <memory>
#include <string>

#include "engine/math/math.hpp"
#include "engine/ui/ui_alignment.hpp"
#include "engine/runtime/object.hpp"

namespace eng {

template <class T>
class Binder;
struct Sprite;
class FontMetrics;
class UiRect;

class UiGraphic : public Component {
 public:
  Color color{1, 1, 1, 1};
  bool pointerTarget = true;  // false: the pointer passes through it

  UiRect* rect() const;
  // Colour with the alpha of the groups above (what the renderer draws).
  Color drawColor() const;

  static void describe(Binder<UiGraphic>& b);
};

enum class UiFillMethod { None, Horizontal, Vertical, Radial90, Radial180, Radial360 };

class UiImage : public UiGraphic {
 public:
  std::shared_ptr<Sprite> sprite;
  UiFillMethod fillMethod = UiFillMethod::None;  // None shows the whole sprite
  float fillAmount = 1;                          // 0..1 of the fill shown
  int fillOrigin = 0;                            // edge or corner the fill grows from (0 left or bottom)
  bool fillClockwise = true;
  bool preserveAspect = false;

  void setFillAmount(float amount) { fillAmount = math::clamp01(amount); }

  static void describe(Binder<UiImage>& b);
};

class UiText : public UiGraphic {
 public:
  std::string text;
  std::string font;  // content path ("fonts/DejaVuSans.ttf"); empty: the fixed-advance metrics
  int fontSize = 14;
  UiAlignment alignment = UiAlignment::UpperLeft;
  float lineSpacing = 1;

  const FontMetrics& metrics() const;
  // The size the text needs on one line per "\n".
  float preferredWidth() const;
  float preferredHeight() const;

  UiText() { pointerTarget = false; }  // labels let presses through to their button
  static void describe(Binder<UiText>& b);
};

}  // namespace eng
