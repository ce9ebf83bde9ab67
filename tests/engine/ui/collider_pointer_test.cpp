// Pointer events on colliders through the main camera: a tap on a slot, a press that slides off, triggers,
// and widgets that do not block them.
#include <gmock/gmock.h>

#include "engine/physics/collider.hpp"
#include "engine/render/camera.hpp"
#include "engine/ui/collider_pointer.hpp"
#include "tests/engine/ui/support.hpp"

namespace eng::test {
namespace {

using ::testing::ElementsAre;

// Writes the events it hears to a shared log in order of arrival. The log pointer must be set
// before the first event, because note() uses it unchecked. Drags are counted instead of logged,
// as one comes with each held frame and would clutter the expected sequences.
struct SlotProbe : Component, ColliderPointerHandler {
  std::vector<std::string>* log = nullptr;
  void note(const char* what) { log->push_back(object().name() + ":" + what); }
  void onPointerEnter() override { note("enter"); }
  void onPointerExit() override { note("exit"); }
  void onPointerPress() override { note("press"); }
  void onPointerRelease() override { note("release"); }
  void onPointerDrag() override { ++drags; }
  int drags = 0;
};

class ColliderPointerTest : public UiTest {
 protected:
  // The base class has already built the runtime and the scripted input. The boxes are 2 wide and
  // centred at x = 0 and x = 6, so they cover -1 to 1 and 5 to 7 and a pointer on one is never on
  // the other. The closing frame lets the scene run once before a test sends input.
  ColliderPointerTest() {
    Object* camObj = rt.createObject("Main Camera");
    camObj->transform().setPosition({0, 0, -10});
    cam = camObj->addComponent<Camera>();
    cam->isMain = true;
    slot = makeSlot("Slot", {0, 0, 0});
    other = makeSlot("Other", {6, 0, 0});
    frame();
  }
  Object* makeSlot(const std::string& name, Vec3 at) {
    Object* o = rt.createObject(name);
    o->transform().setPosition(at);
    auto* box = o->addComponent<BoxCollider>();
    box->setSize({2, 2, 2});
    box->setTrigger(true);  // a slot's tap collider is a trigger
    // The log is declared before the runtime in the base fixture, so it is destroyed after it and
    // outlives the probes that point to it.
    o->addComponent<SlotProbe>()->log = &log;
    return o;
  }
  // Drops the depth that the camera returns as z, since scripted input takes only pixel positions.
  Vec2 onScreen(Object* o) const {
    const Vec3 s = cam->worldToScreenPoint(o->transform().position());
    return {s.x, s.y};
  }

  Camera* cam = nullptr;
  Object* slot = nullptr;
  Object* other = nullptr;
};

// Uses script.tap() rather than the fixture's tap(), which would run two frames at once. Stepping
// singly shows enter and press in the first frame, release in the second, and exit in the third,
// when the finger no longer exists.
TEST_F(ColliderPointerTest, ATapGivesPressEnterAndReleaseThenTheGonePointerExits) {
  script.tap(0, onScreen(slot));
  frame();
  EXPECT_THAT(log, ElementsAre("Slot:enter", "Slot:press"));
  EXPECT_EQ(ui.colliders.pressed(), slot->getComponent<Collider>());
  frame();
  EXPECT_THAT(log, ElementsAre("Slot:enter", "Slot:press", "Slot:release"));
  frame();
  EXPECT_THAT(log, ElementsAre("Slot:enter", "Slot:press", "Slot:release", "Slot:exit"));
  EXPECT_EQ(ui.colliders.hovered(), nullptr);
}

TEST_F(ColliderPointerTest, MovingOffBeforeTheReleaseGivesExitAndNoRelease) {
  script.touchBegin(0, onScreen(slot));
  frame();
  script.touchMove(0, {100, 900});  // over nothing
  frame();
  script.touchEnd(0, {100, 900});
  // The second frame would catch a release that arrives late.
  frame(2);
  EXPECT_THAT(log, ElementsAre("Slot:enter", "Slot:press", "Slot:exit"));
  // Released over another collider: neither gets a release.
  log.clear();
  script.mouseDown(0, onScreen(slot));
  frame();
  script.mouseMove(onScreen(other));
  frame();
  script.mouseUp(0, onScreen(other));
  frame();
  // Other hears an enter because the pointer is now over it, but the press began on Slot, so the
  // release does not belong to it.
  EXPECT_THAT(log, ElementsAre("Slot:enter", "Slot:press", "Slot:exit", "Other:enter"));
}

TEST_F(ColliderPointerTest, AHeldPressDragsEveryLaterFrameWhereverThePointerGoesUntilTheRelease) {
  SlotProbe* probe = slot->getComponent<SlotProbe>();
  script.mouseDown(0, onScreen(slot));
  frame();
  EXPECT_EQ(probe->drags, 0) << "the press frame is the press";
  // The pointer does not move here, so two drags in two frames show that holding is enough.
  frame(2);
  EXPECT_EQ(probe->drags, 2);
  script.mouseMove({100, 900});  // off the collider: still the same drag
  frame();
  EXPECT_EQ(probe->drags, 3);
  script.mouseUp(0, {100, 900});
  frame(3);
  // The release frame and the two after it add nothing, so the count stays at 3.
  EXPECT_EQ(probe->drags, 3);
  EXPECT_EQ(other->getComponent<SlotProbe>()->drags, 0);
  // A press that began over nothing drags nothing.
  script.mouseDown(0, {100, 900});
  frame();
  // The button is still down when the pointer reaches the slot. What counts is where the press
  // began, so the count must not grow.
  script.mouseMove(onScreen(slot));
  frame(2);
  script.mouseUp(0, onScreen(slot));
  frame();
  EXPECT_EQ(probe->drags, 3);
}

TEST_F(ColliderPointerTest, WidgetsDoNotBlockThemAndIgnoredLayersAreNotPicked) {
  Object* c = canvas();
  // The panel covers the whole 1920 x 1080 screen, so it lies over the slot wherever the camera
  // shows it.
  widget(c, "Panel", {0, 0, 1920, 1080});
  frame();
  script.tap(0, onScreen(slot));
  frame(2);
  EXPECT_THAT(log, ElementsAre("Slot:enter", "Slot:press", "Slot:release"));
  EXPECT_TRUE(isPointerOverUi());  // for the handlers that care
  // The exit comes one frame after the release. It has to arrive before the log is cleared, or it
  // would spoil the empty log expected below.
  frame();
  log.clear();
  slot->setLayer(2);  // "Ignore Raycast"
  script.tap(0, onScreen(slot));
  frame(3);
  EXPECT_TRUE(log.empty());
  // Without a main camera nothing is picked.
  slot->setLayer(0);
  // The slot is back on layer 0, so the missing main camera is the only thing left that can stop
  // the pick.
  cam->isMain = false;
  script.tap(0, onScreen(slot));
  frame(3);
  EXPECT_TRUE(log.empty());
}

}  // namespace
}  // namespace eng::test
