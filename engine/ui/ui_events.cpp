/*
 * Turns each frame's touches or mouse into events for widgets. process lays out first, then step
 * picks the widget under each pointer and passes it through hover, press, drag and release in that
 * order. A PointerState per pointer id carries the hover chain and the press from frame to frame,
 * while the canvas and layout lists are filled by one scan and afterwards by creation notices.
 */
#include "engine/ui/ui_events.hpp"

#include <algorithm>
#include <optional>

#include "engine/input/input.hpp"
#include "engine/runtime/runtime.hpp"
#include "engine/ui/ui_canvas.hpp"
#include "engine/ui/ui_graphic.hpp"
#include "engine/ui/ui_group.hpp"
#include "engine/ui/ui_horizontal_layout.hpp"
#include "engine/ui/ui_rect.hpp"
#include "engine/ui/ui_util.hpp"

namespace eng {

UiEvents::UiEvents(Input* input) : input_(input) {}

UiEvents* UiEvents::current() {
  Runtime* r = Runtime::current();
  return r ? r->findSystem<UiEvents>() : nullptr;
}

Input& UiEvents::input() const { return input_ ? *input_ : Input::get(); }

// --- Picking --------------------------------------------------------------------------------------------

namespace {

// Drops references that are empty or whose component is being destroyed. raycastUi relies on this
// when it uses ref.get() without a null check.
template <class T>
void compact(std::vector<Ref<T>>& list) {
  std::erase_if(list, [](const Ref<T>& r) { return !r || r->isDestroying(); });
}

struct Picker {
  Vec2 point;
  UiCanvas* canvas = nullptr;
  int counter = 0;
  std::vector<UiHit> hits;

  // One pass over the object's components finds what picking needs of it.
  void visit(Object& obj, const UiLayout* parent, std::optional<Rect> clip, bool blocks) {
    if (!obj.activeInHierarchy() || obj.isDestroying()) return;
    const UiRect* r = nullptr;
    UiGraphic* graphic = nullptr;
    bool mask = false;
    for (size_t i = 0; i < obj.componentCount(); ++i) {
      Component* c = obj.componentAt(i);
      if (!r)
        if (const auto* x = dynamic_cast<const UiRect*>(c)) {
          r = x;
          continue;
        }
      if (auto* g = dynamic_cast<UiGraphic*>(c)) {
        if (!graphic && g->pointerTarget && g->isActiveAndEnabled()) graphic = g;
      } else if (auto* grp = dynamic_cast<UiGroup*>(c)) {
        // A group counts for its own object's graphic as well as for the children. With blocks
        // false from above, ignoreParentGroups and blocksPointer both true give true again;
        // without ignoreParentGroups the result stays false.
        if (grp->enabled()) blocks = (grp->ignoreParentGroups ? true : blocks) && grp->blocksPointer;
      } else if (auto* m = dynamic_cast<UiRectMask*>(c)) {
        mask = mask || m->enabled();
      }
    }
    UiLayout own;
    const UiLayout* layout = parent;
    // Numbers rise parent first, then children in order, which is the drawing order. Objects that
    // are not hit use up numbers too, so drawIndex can have gaps.
    ++counter;
    if (r) {
      own = r->layoutUnder(parent);
      layout = &own;
      const Rect screen = own.screenRect();
      if (mask) {
        if (!clip) {
          clip = screen;
        } else {
          const float x0 = std::max(clip->x, screen.x), y0 = std::max(clip->y, screen.y);
          const float x1 = std::min(clip->xMax(), screen.xMax()), y1 = std::min(clip->yMax(), screen.yMax());
          // Masks that do not overlap would give a negative size: x from 0 to 100 against 150 to
          // 200 gives x0 150 and x1 100, so the width is held at 0 instead of -50.
          clip = Rect(x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0));
        }
      }
      if (clip && !clip->contains(point)) return;  // nothing under a mask that the point misses is hit
      if (graphic && blocks && screen.contains(point)) hits.push_back(UiHit{&obj, graphic, canvas, 0, counter});
    }
    for (size_t i = 0; i < obj.childCount(); ++i)
      if (Object* c = obj.child(i)) visit(*c, layout, clip, blocks);
  }
};

// The UI event system of a runtime hears of every component made; it keeps the ones it walks each frame.
bool blocksAbove(const Object& canvasObject) {
  const Object* p = canvasObject.parent();
  return !p || UiGroup::blocksPointerAt(*p);
}

}  // namespace

void UiEvents::onComponentCreated(Component& c) {
  if (!scanned_) return;  // the first scan finds it
  if (auto* canvas = dynamic_cast<UiCanvas*>(&c))
    canvases_.emplace_back(canvas);
  else if (auto* layout = dynamic_cast<UiHorizontalLayout*>(&c))
    layouts_.emplace_back(layout);
}

void UiEvents::scanOnce() const {
  if (scanned_) return;
  scanned_ = true;
  for (UiCanvas* c : runtime().findObjectsOfType<UiCanvas>(true)) canvases_.emplace_back(c);
  for (UiHorizontalLayout* l : runtime().findObjectsOfType<UiHorizontalLayout>(true)) layouts_.emplace_back(l);
}

std::vector<UiHit> UiEvents::raycastUi(Vec2 point) const {
  scanOnce();
  compact(canvases_);
  std::vector<UiCanvas*> canvases;
  for (const Ref<UiCanvas>& ref : canvases_) {
    UiCanvas* c = ref.get();
    if (c->isActiveAndEnabled() && c->renderMode == UiRenderMode::ScreenOverlay && c->isRoot() && c->rect())
      canvases.push_back(c);
  }
  // The sort has to be stable: canvases of equal order keep their list order, and the later one
  // comes out in front after the reversal below.
  std::stable_sort(canvases.begin(), canvases.end(),
                   [](const UiCanvas* a, const UiCanvas* b) { return a->sortOrder < b->sortOrder; });
  Picker p;
  p.point = point;
  for (UiCanvas* c : canvases) {
    p.canvas = c;
    const size_t first = p.hits.size();
    p.visit(c->object(), nullptr, std::nullopt, blocksAbove(c->object()));
    for (size_t i = first; i < p.hits.size(); ++i) p.hits[i].sortOrder = c->sortOrder;
  }
  // Hits were gathered bottom to top; A and B on order 0 and C on order 5 become C, B, A, so
  // front() is the top-most.
  std::reverse(p.hits.begin(), p.hits.end());
  return p.hits;
}

bool UiEvents::isPointerOverUi() const {
  const Input& in = input();
  if (in.touchCount() == 0 && !in.mousePresent()) return false;
  return !raycastUi(in.mousePosition()).empty();
}

bool UiEvents::isPointerOverUi(int pointerId) const {
  const Input& in = input();
  if (pointerId < 0) return in.mousePresent() && !raycastUi(in.mousePosition()).empty();
  for (const Touch& t : in.touches())
    if (t.fingerId == pointerId) return !raycastUi(t.position).empty();
  return false;
}

const PointerEvent* UiEvents::pointer(int pointerId) const {
  auto it = pointers_.find(pointerId);
  return it == pointers_.end() ? nullptr : &it->second.ev;
}

void UiEvents::setSelected(Object* obj) {
  Object* old = selected_.get();
  if (old == obj) return;
  // Stored before the handlers run, so they already see the new selection. If onDeselect selects
  // something else, the check below skips the outdated onSelect.
  selected_ = obj;
  if (old) ui::forEachHandler<UiSelectHandler>(*old, [](UiSelectHandler& h) { h.onDeselect(); });
  if (obj && selected_.get() == obj) ui::forEachHandler<UiSelectHandler>(*obj, [](UiSelectHandler& h) { h.onSelect(); });
}

// --- Frame ----------------------------------------------------------------------------------------------

void UiEvents::layoutPass() {
  scanOnce();
  compact(layouts_);
  // A copy is walked because a component created meanwhile is appended to layouts_, which could
  // invalidate the loop. Layouts run before the canvases so that checkTree works on rows already
  // placed.
  for (const Ref<UiHorizontalLayout>& l : std::vector<Ref<UiHorizontalLayout>>(layouts_))
    if (l && l->isActiveAndEnabled()) l->rebuildNow();
  compact(canvases_);
  for (const Ref<UiCanvas>& c : std::vector<Ref<UiCanvas>>(canvases_))
    if (c && c->isRoot())
      if (UiRect* r = c->rect()) r->checkTree(r->layoutUnder(nullptr));
}

void UiEvents::process() {
  layoutPass();
  const Input& in = input();
  std::vector<int> seen;
  if (in.touchCount() > 0) {
    for (const Touch& t : in.touches()) {
      const bool ended = t.phase == TouchPhase::Ended || t.phase == TouchPhase::Cancelled;
      auto [it, fresh] = pointers_.try_emplace(t.fingerId);
      if (fresh) it->second.ev.pointerId = t.fingerId;
      step(it->second, t.position, t.deltaPosition, t.phase == TouchPhase::Began, ended);
      if (ended) {
        exitAll(it->second);
        pointers_.erase(t.fingerId);
      } else {
        seen.push_back(t.fingerId);
      }
    }
  } else if (in.mousePresent()) {
    auto [it, fresh] = pointers_.try_emplace(-1);
    if (fresh) it->second.ev.pointerId = -1;
    step(it->second, in.mousePosition(), in.pointerDelta(), in.mouseButtonDown(0), in.mouseButtonUp(0));
    seen.push_back(-1);
  }
  // A finger that vanished without ending (the backend lost it) is let go where it was.
  for (auto it = pointers_.begin(); it != pointers_.end();) {
    if (it->first >= 0 && std::find(seen.begin(), seen.end(), it->first) == seen.end()) {
      // Acts as a release at the last known position: a held press still gets its up event, and
      // can still click if no drag began. The mouse, id -1, is left out, so its state lasts
      // through touches.
      step(it->second, it->second.ev.position, {0, 0}, false, true);
      exitAll(it->second);
      it = pointers_.erase(it);
    } else {
      ++it;
    }
  }
  if (Object* sel = selected())
    ui::forEachHandler<UiSelectHandler>(*sel, [](UiSelectHandler& h) { h.onUpdateSelected(); });
}

namespace {
template <class H, class F>
void send(const Ref<Object>& target, F&& fn) {
  // Resolved at each send, so a target that an earlier handler destroyed or deactivated is
  // skipped.
  Object* o = target.get();
  if (o && !o->isDestroying() && o->activeInHierarchy()) ui::forEachHandler<H>(*o, fn);
}
}  // namespace

void UiEvents::step(PointerState& s, Vec2 position, Vec2 delta, bool pressedNow, bool releasedNow) {
  s.ev.position = position;
  s.ev.delta = delta;
  const std::vector<UiHit> hits = raycastUi(position);
  Object* target = hits.empty() ? nullptr : hits.front().object;
  s.ev.hovered = target;
  hover(s, target);
  // press sets down before the next line tests it, so a drag without threshold can begin in the
  // press frame, and a tap that starts and ends within one frame can still click.
  if (pressedNow) press(s, target);
  if (s.down) drag(s);
  if (releasedNow && s.down) release(s, target);
}

// Compares the old and new chains, each ordered from the widget up to the root. Going from label,
// button, panel to button, panel sends one exit, to the label; the shared parents hear nothing.
void UiEvents::hover(PointerState& s, Object* target) {
  std::vector<Ref<Object>> chain;
  for (Object* o = target; o; o = o->parent()) chain.emplace_back(o);
  const std::vector<Ref<Object>> old = std::move(s.hoverChain);
  s.hoverChain = chain;
  for (const Ref<Object>& o : old)
    if (std::find(chain.begin(), chain.end(), o) == chain.end())
      send<UiPointerExitHandler>(o, [&](UiPointerExitHandler& h) { h.onPointerExit(s.ev); });
  for (const Ref<Object>& o : chain)
    if (std::find(old.begin(), old.end(), o) == old.end())
      send<UiPointerEnterHandler>(o, [&](UiPointerEnterHandler& h) { h.onPointerEnter(s.ev); });
}

void UiEvents::exitAll(PointerState& s) {
  const std::vector<Ref<Object>> old = std::move(s.hoverChain);
  s.hoverChain.clear();
  for (const Ref<Object>& o : old) send<UiPointerExitHandler>(o, [&](UiPointerExitHandler& h) { h.onPointerExit(s.ev); });
}

void UiEvents::press(PointerState& s, Object* target) {
  s.down = true;
  s.eligibleForClick = true;
  s.ev.pressPosition = s.ev.position;
  s.ev.dragging = false;
  // Pressing inside the selected object keeps the focus, and pressing elsewhere clears it. Nothing
  // here selects the new object; that takes a call to setSelected.
  if (ui::handlerObject<UiSelectHandler>(target) != selected()) setSelected(nullptr);
  Object* pressed = ui::handlerObject<UiPointerDownHandler>(target);
  s.ev.pressed = pressed;
  s.ev.dragged = ui::handlerObject<UiDragHandler>(target);
  if (pressed) {
    send<UiPointerDownHandler>(Ref<Object>(pressed), [&](UiPointerDownHandler& h) { h.onPointerDown(s.ev); });
  } else {
    // With no down handler, the nearest click handler takes the press, so that release has an
    // object to match for the click.
    s.ev.pressed = ui::handlerObject<UiPointerClickHandler>(target);
  }
}

void UiEvents::drag(PointerState& s) {
  Object* dragged = s.ev.dragged.get();
  if (!dragged) return;
  if (!s.ev.dragging) {
    bool immediate = false;
    ui::forEachHandler<UiDragHandler>(*dragged, [&](UiDragHandler& h) { immediate = immediate || !h.dragUsesThreshold(); });
    const Vec2 d = s.ev.position - s.ev.pressPosition;
    // Squares are compared, which avoids a root. At the default of 10, an offset of (6, 8) gives
    // 100 and begins the drag, while (6, 7) gives 85 and waits.
    if (!immediate && glm::dot(d, d) < dragThreshold_ * dragThreshold_) return;
    s.ev.dragging = true;
    s.eligibleForClick = false;
    send<UiBeginDragHandler>(s.ev.dragged, [&](UiBeginDragHandler& h) { h.onBeginDrag(s.ev); });
    if (s.ev.pressed.get() != dragged) {
      const Ref<Object> pressed = s.ev.pressed;
      // The pressed object loses the press to a different drag target, such as a scroll view
      // around a button. Clearing the field first keeps release from sending it a second up.
      s.ev.pressed = nullptr;
      send<UiPointerUpHandler>(pressed, [&](UiPointerUpHandler& h) { h.onPointerUp(s.ev); });
    }
  }
  if (s.ev.delta != Vec2(0, 0)) send<UiDragHandler>(s.ev.dragged, [&](UiDragHandler& h) { h.onDrag(s.ev); });
}

void UiEvents::release(PointerState& s, Object* target) {
  const Ref<Object> pressed = s.ev.pressed;
  send<UiPointerUpHandler>(pressed, [&](UiPointerUpHandler& h) { h.onPointerUp(s.ev); });
  if (s.eligibleForClick && pressed && pressed.get() == ui::handlerObject<UiPointerClickHandler>(target))
    send<UiPointerClickHandler>(pressed, [&](UiPointerClickHandler& h) { h.onPointerClick(s.ev); });
  if (s.ev.dragging) send<UiEndDragHandler>(s.ev.dragged, [&](UiEndDragHandler& h) { h.onEndDrag(s.ev); });
  // Cleared last, so the up, click and end-drag handlers above still read pressed, dragged and
  // dragging from the event.
  s.down = false;
  s.eligibleForClick = false;
  s.ev.dragging = false;
  s.ev.pressed = nullptr;
  s.ev.dragged = nullptr;
}

// --- Free functions -------------------------------------------------------------------------------------

bool isPointerOverUi() {
  const UiEvents* e = UiEvents::current();
  return e && e->isPointerOverUi();
}

std::vector<UiHit> raycastUi(Vec2 screenPosition) {
  const UiEvents* e = UiEvents::current();
  return e ? e->raycastUi(screenPosition) : std::vector<UiHit>{};
}

void setDragThreshold(float pixels) {
  // At 0 the distance test in drag passes without any movement, so a press on something draggable
  // becomes a drag in the same frame.
  if (UiEvents* e = UiEvents::current()) e->setDragThreshold(pixels);
}

}  // namespace eng
