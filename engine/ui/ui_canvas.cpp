/*
 * Works out a canvas's scale from the screen size, and answers what the UiGroup components on an
 * object and its ancestors add up to. The three group queries share one upward walk and differ
 * only in how they combine the values.
 */
#include "engine/ui/ui_canvas.hpp"

#include <cmath>

#include "engine/content/binder.hpp"
#include "engine/input/input.hpp"
#include "engine/ui/ui_group.hpp"
#include "engine/ui/ui_rect.hpp"

namespace eng {

float UiCanvas::scaleFor(Vec2 screen) const {
  if (referenceResolution.x > 0 && referenceResolution.y > 0 && screen.x > 0 && screen.y > 0) {
    const float m = math::clamp01(matchWidthOrHeight);
    // Blends the ratios as logarithms, so doubling and halving cancel out. A screen twice the
    // reference width and of equal height gives lw 1 and lh 0; at m 0.5 the scale is 2^0.5, about
    // 1.41.
    const float lw = std::log2(screen.x / referenceResolution.x);
    const float lh = std::log2(screen.y / referenceResolution.y);
    return std::exp2(lw + (lh - lw) * m);
  }
  return scaleFactor > 0 ? scaleFactor : 1.0f;
}

float UiCanvas::scale() const { return scaleFor(screenSize()); }

Vec2 UiCanvas::screenSize() { return Input::get().screenSize(); }

// Looks only at the direct parent: a canvas under a plain object without a UiRect still counts as
// a root.
bool UiCanvas::isRoot() const {
  const Object* p = object().parent();
  return !p || !p->getComponent<UiRect>();
}

UiRect* UiCanvas::rect() const { return getComponent<UiRect>(); }

void UiCanvas::onCreate() {
  // Adds the rectangle only if missing, so one set up earlier is kept.
  if (!getComponent<UiRect>()) object().addComponent<UiRect>();
}

void UiCanvas::describe(Binder<UiCanvas>& b) {
  b.base<Component>()
      .field("renderMode", &UiCanvas::renderMode)
      .field("sortOrder", &UiCanvas::sortOrder)
      .field("scaleFactor", &UiCanvas::scaleFactor)
      .field("referenceResolution", &UiCanvas::referenceResolution)
      .field("matchWidthOrHeight", &UiCanvas::matchWidthOrHeight);
}

// --- Groups ---------------------------------------------------------------------------------------------

namespace {
template <class F>
void walkGroups(const Object& obj, F&& fn) {
  for (const Object* o = &obj; o; o = o->parent()) {
    bool stop = false;
    for (UiGroup* g : o->getComponents<UiGroup>()) {
      // A disabled group has no effect at all, so its ignoreParentGroups does not stop the walk
      // either.
      if (!g->enabled()) continue;
      fn(*g);
      stop = stop || g->ignoreParentGroups;
    }
    // Tested after the inner loop, so the other groups on the same object still count.
    if (stop) return;
  }
}
}  // namespace

// Alphas multiply: 0.5 inside 0.5 gives 0.25, and no groups gives 1.
float UiGroup::alphaAt(const Object& obj) {
  float a = 1;
  walkGroups(obj, [&](const UiGroup& g) { a *= g.alpha; });
  return a;
}

// One group that says no is enough; with no groups the answer is true.
bool UiGroup::interactableAt(const Object& obj) {
  bool on = true;
  walkGroups(obj, [&](const UiGroup& g) { on = on && g.interactable; });
  return on;
}

bool UiGroup::blocksPointerAt(const Object& obj) {
  bool on = true;
  walkGroups(obj, [&](const UiGroup& g) { on = on && g.blocksPointer; });
  return on;
}

void UiGroup::describe(Binder<UiGroup>& b) {
  b.base<Component>()
      .field("alpha", &UiGroup::alpha)
      .field("interactable", &UiGroup::interactable)
      .field("blocksPointer", &UiGroup::blocksPointer)
      .field("ignoreParentGroups", &UiGroup::ignoreParentGroups)
      .method("SetAlpha", &UiGroup::SetAlpha);
}

void UiRectMask::describe(Binder<UiRectMask>& b) { b.base<Component>(); }

}  // namespace eng
