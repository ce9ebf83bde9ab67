// The UI event system: picking order, pointer over the UI, who hears which event, clicks against drags,
// and touches as pointers of their own.
#include <gmock/gmock.h>

#include "engine/ui/ui_group.hpp"
#include "tests/engine/ui/support.hpp"

namespace eng::test {
namespace {

using ::testing::ElementsAre;

TEST_F(UiTest, PointerIsOverUiOnAPanelAndNotBesideIt) {
  Object* c = canvas();
  widget(c, "Panel", {100, 100, 300, 200});
  frame();
  EXPECT_FALSE(ui.events.isPointerOverUi());  // no pointer used yet
  struct Case {
    Vec2 at;
    bool over;
  };
  for (const Case& k : {Case{{250, 200}, true}, Case{{99, 200}, false}, Case{{400, 300}, true}, Case{{401, 200}, false}}) {
    script.mouseMove(k.at);
    frame();
    EXPECT_EQ(ui.events.isPointerOverUi(), k.over) << k.at.x << "," << k.at.y;
    EXPECT_EQ(isPointerOverUi(), k.over);
  }
  // A touch counts where the finger is.
  script.touchBegin(0, {50, 50});
  frame();
  EXPECT_FALSE(ui.events.isPointerOverUi());
  script.touchMove(0, {150, 150});
  frame();
  EXPECT_TRUE(ui.events.isPointerOverUi());
  EXPECT_TRUE(ui.events.isPointerOverUi(0));
  EXPECT_FALSE(ui.events.isPointerOverUi(5));
}

TEST_F(UiTest, RaycastListsEveryHitTopMostFirstSoAFullScreenPanelCanBeSkipped) {
  Object* back = canvas("Back", 0);
  Object* button = widget(back, "Button", {100, 100, 200, 80});
  Object* label = widget(button, "Label", {10, 10, 50, 20});  // a child draws over its parent
  Object* front = canvas("Front", 5);
  Object* panel = widget(front, "FreeView", {0, 0, 1920, 1080});
  Object* top = canvas("Top", 5);  // same order, made later: on top of Front
  Object* badge = widget(top, "Badge", {110, 110, 20, 20});
  frame();

  auto names = [&](Vec2 p) {
    std::vector<std::string> out;
    for (const UiHit& h : ui.events.raycastUi(p)) out.push_back(h.object->name());
    return out;
  };
  EXPECT_THAT(names({115, 115}), ElementsAre("Badge", "FreeView", "Label", "Button"));
  EXPECT_THAT(names({250, 150}), ElementsAre("FreeView", "Button"));
  EXPECT_THAT(names({1000, 900}), ElementsAre("FreeView"));
  // Skipping the panel, as the sandbox's pointer test does: something else is under the pointer.
  auto overOtherThan = [&](Vec2 p, Object* ignored) {
    for (const UiHit& h : ui.events.raycastUi(p))
      if (h.object != ignored) return true;
    return false;
  };
  EXPECT_TRUE(overOtherThan({250, 150}, panel));
  EXPECT_FALSE(overOtherThan({1000, 900}, panel));

  // What the pointer passes through.
  panel->getComponent<UiImage>()->pointerTarget = false;
  badge->getComponent<UiImage>()->setEnabled(false);
  label->addComponent<UiGroup>()->blocksPointer = false;
  EXPECT_THAT(names({115, 115}), ElementsAre("Button"));
  top->getComponent<UiCanvas>()->setEnabled(false);
  badge->getComponent<UiImage>()->setEnabled(true);
  EXPECT_THAT(names({115, 115}), ElementsAre("Button"));
  button->setActive(false);
  EXPECT_TRUE(names({115, 115}).empty());
}

TEST_F(UiTest, MaskedAndScaledWidgetsArePickedWhereTheyShow) {
  Object* c = canvas();
  Object* view = widget(c, "Viewport", {100, 100, 100, 100}, false);
  view->addComponent<UiRectMask>();
  widget(view, "Row", {0, -50, 100, 300});  // hangs below and above the viewport
  Object* big = widget(c, "Big", {1000, 100, 100, 100});
  big->transform().setLocalScale({2, 2, 1});  // about its pivot, the lower-left corner
  frame();
  EXPECT_EQ(ui.events.raycastUi({150, 150}).size(), 1u);
  EXPECT_TRUE(ui.events.raycastUi({150, 60}).empty());
  EXPECT_EQ(ui.events.raycastUi({1190, 290}).size(), 1u);
  EXPECT_TRUE(ui.events.raycastUi({1210, 150}).empty());
  // A canvas scale maps canvas units to pixels.
  c->getComponent<UiCanvas>()->scaleFactor = 2;
  EXPECT_EQ(big->getComponent<UiRect>()->screenRect(), Rect(2000, 200, 400, 400));
}

TEST_F(UiTest, PressReleaseAndClickGoToTheNearestHandlerHoverToTheWholeChain) {
  Object* c = canvas();
  Object* button = widget(c, "Button", {100, 100, 200, 80});
  button->addComponent<PointerProbe>()->log = &log;
  Object* label = widget(button, "Label", {0, 0, 100, 80});
  Object* other = widget(c, "Other", {600, 100, 100, 100});
  other->addComponent<PointerProbe>()->log = &log;
  frame();
  script.mouseMove({150, 120});  // over the label, inside the button
  frame();
  EXPECT_THAT(log, ElementsAre("Button:enter"));
  script.mouseMove({250, 120});  // off the label, still the button: no exit
  script.mouseDown(0, {250, 120});
  frame();
  script.mouseUp(0, {252, 121});
  frame();
  EXPECT_THAT(log, ElementsAre("Button:enter", "Button:down", "Button:up", "Button:click"));
  log.clear();
  // Released elsewhere: up but no click.
  script.mouseDown(0, {150, 120});
  frame();
  script.mouseMove({650, 150});
  frame();
  script.mouseUp(0, {650, 150});
  frame();
  EXPECT_THAT(log, ElementsAre("Button:down", "Button:exit", "Other:enter", "Button:up"));
  (void)label;
}

TEST_F(UiTest, MovingLessThanTheThresholdClicksFurtherDragsAndANewThresholdActsAtOnce) {
  Object* c = canvas();
  Object* list = widget(c, "List", {0, 0, 800, 800});
  list->addComponent<DragProbe>()->log = &log;
  Object* item = widget(list, "Item", {100, 100, 200, 50});
  item->addComponent<PointerProbe>()->log = &log;
  frame();
  EXPECT_EQ(ui.events.dragThreshold(), 10);

  struct Case {
    float move;
    std::vector<std::string> expect;
  };
  const Case cases[] = {
      {9, {"Item:down", "Item:up", "Item:click"}},
      {10, {"Item:down", "List:begin", "Item:up", "List:drag", "List:end"}},
      {40, {"Item:down", "List:begin", "Item:up", "List:drag", "List:end"}},
  };
  for (const Case& k : cases) {
    log.clear();
    script.touchBegin(1, {150, 120});
    frame();
    script.touchMove(1, {150 + k.move, 120});
    frame();
    script.touchEnd(1, {150 + k.move, 120});
    frame();
    log.erase(std::remove_if(log.begin(), log.end(), [](const std::string& s) {
                return s.ends_with("enter") || s.ends_with("exit");
              }),
              log.end());
    EXPECT_EQ(log, k.expect) << k.move;
  }

  // Held 5 px away with the menu threshold: nothing; the battle's 1 px threshold starts the drag in the
  // next frame without any further movement.
  log.clear();
  script.touchBegin(2, {150, 120});
  frame();
  script.touchMove(2, {155, 120});
  frame();
  EXPECT_THAT(log, ElementsAre("Item:enter", "Item:down"));
  setDragThreshold(1);
  EXPECT_EQ(ui.events.dragThreshold(), 1);
  frame();
  EXPECT_THAT(log, ElementsAre("Item:enter", "Item:down", "List:begin", "Item:up"));
  script.touchEnd(2, {155, 120});
  frame();
  EXPECT_THAT(log, ElementsAre("Item:enter", "Item:down", "List:begin", "Item:up", "List:end", "Item:exit"));
}

TEST_F(UiTest, EachTouchIsItsOwnPointerAndATapIsDeliveredOnce) {
  Object* c = canvas();
  Object* a = widget(c, "A", {0, 0, 100, 100});
  a->addComponent<PointerProbe>()->log = &log;
  Object* b = widget(c, "B", {500, 0, 100, 100});
  b->addComponent<PointerProbe>()->log = &log;
  frame();
  script.touchBegin(0, {50, 50});
  script.touchBegin(1, {550, 50});
  script.mouseDown(0, {50, 50});  // the window's copy of the first touch
  frame();
  EXPECT_THAT(log, ElementsAre("A:enter", "A:down", "B:enter", "B:down"));
  EXPECT_TRUE(ui.events.pointer(0) && ui.events.pointer(1));
  EXPECT_EQ(ui.events.pointer(-1), nullptr);
  log.clear();
  script.touchEnd(1, {550, 50});
  script.touchEnd(0, {50, 50});
  script.mouseUp(0, {50, 50});
  frame(3);
  EXPECT_THAT(log, ElementsAre("A:up", "A:click", "A:exit", "B:up", "B:click", "B:exit"));
  EXPECT_EQ(ui.events.pointer(0), nullptr);

  // A tap within one frame: down in one frame, up and click in the next.
  log.clear();
  script.tap(3, {50, 50});
  frame();
  EXPECT_THAT(log, ElementsAre("A:enter", "A:down"));
  frame();
  EXPECT_THAT(log, ElementsAre("A:enter", "A:down", "A:up", "A:click", "A:exit"));
}

TEST_F(UiTest, EventsWorkWhilePausedAndSkipDisabledHandlers) {
  Object* c = canvas();
  Object* a = widget(c, "A", {0, 0, 100, 100});
  auto* probe = a->addComponent<PointerProbe>();
  probe->log = &log;
  frame();
  rt.setTimeScale(0);
  tap({50, 50});
  EXPECT_THAT(log, ElementsAre("A:enter", "A:down", "A:up", "A:click", "A:exit"));
  log.clear();
  probe->setEnabled(false);
  tap({50, 50});
  EXPECT_TRUE(log.empty());
}

}  // namespace
}  // namespace eng::test
