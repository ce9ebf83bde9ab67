// Touch controls: the stick's axis stays in the unit circle and rests on release, the fire button holds
// across frames, the pad gives each frame's movement, two fingers drive two controls at once.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/ui/touch_controls.hpp"
#include "tests/engine/ui/support.hpp"

namespace eng::test {
namespace {

class TouchControlsTest : public UiTest {
 protected:
  TouchControlsTest() {
    Object* c = canvas();
    Object* stickObj = widget(c, "Stick", {200, 200, 200, 200});
    auto* r = stickObj->getComponent<UiRect>();
    r->setPivot({0.5f, 0.5f});
    r->setAnchoredPosition({300, 300});  // centred on (300, 300)
    stick = stickObj->addComponent<TouchJoystick>();
    Object* knobObj = widget(stickObj, "Knob", {0, 0, 40, 40}, false);
    knobObj->getComponent<UiRect>()->setAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    stick->knob = knobObj->getComponent<UiRect>();
    fire = widget(c, "Fire", {1600, 200, 150, 150})->addComponent<TouchButton>();
    pad = widget(c, "Pad", {960, 0, 960, 1080})->addComponent<TouchPad>();
    // The fire button lies over the pad: later siblings are on top, so put it last.
    fire->object().transform().setSiblingIndex(2);
    frame();
  }
  Vec2 stickAxis() const { return ui.input.virtualAxis("Joystick"); }

  TouchJoystick* stick = nullptr;
  TouchButton* fire = nullptr;
  TouchPad* pad = nullptr;
};

TEST_F(TouchControlsTest, JoystickGivesAnAxisInsideTheUnitCircleAndRestsOnRelease) {
  script.touchBegin(0, {350, 300});
  frame();
  EXPECT_EQ(stickAxis(), Vec2(0.5f, 0));
  EXPECT_TRUE(stick->isHeld());
  EXPECT_EQ(stick->knob->anchoredPosition(), Vec2(50, 0));
  struct Case {
    Vec2 at, axis;
  };
  const float d = std::sqrt(0.5f);
  for (const Case& k : {Case{{600, 300}, {1, 0}}, Case{{400, 400}, {d, d}}, Case{{300, 240}, {0, -0.6f}},
                        Case{{-500, 300}, {-1, 0}}}) {
    script.touchMove(0, k.at);
    frame();
    EXPECT_NEAR(stickAxis().x, k.axis.x, 1e-5) << k.at.x << "," << k.at.y;
    EXPECT_NEAR(stickAxis().y, k.axis.y, 1e-5) << k.at.x << "," << k.at.y;
    EXPECT_LE(glm::length(stickAxis()), 1.00001f);
  }
  script.touchEnd(0, {-500, 300});
  frame();
  EXPECT_EQ(stickAxis(), Vec2(0, 0));
  EXPECT_FALSE(stick->isHeld());
  EXPECT_EQ(stick->knob->anchoredPosition(), Vec2(0, 0));
}

TEST_F(TouchControlsTest, FireButtonHoldsAcrossFramesWhileTheStickMovesWithAnotherFinger) {
  script.touchBegin(0, {300, 380});
  script.touchBegin(1, {1650, 250});
  frame();
  EXPECT_TRUE(fire->isPressedThisFrame());
  EXPECT_TRUE(ui.input.virtualButtonDown("fireBtn"));
  EXPECT_NEAR(stickAxis().y, 0.8f, 1e-5);
  for (int i = 0; i < 5; ++i) {
    script.touchMove(1, {1660.0f + float(i), 260});  // sliding about on the button keeps it held
    frame();
    EXPECT_TRUE(fire->isHeld());
    EXPECT_FALSE(fire->isPressedThisFrame());
  }
  EXPECT_EQ(pad->value(), Vec2(0, 0));  // the button is on top of the pad
  script.touchEnd(1, {1660, 260});
  frame();
  EXPECT_TRUE(fire->isReleasedThisFrame());
  EXPECT_FALSE(fire->isHeld());
  EXPECT_NEAR(stickAxis().y, 0.8f, 1e-5);  // the other finger still holds the stick
}

TEST_F(TouchControlsTest, TouchpadGivesTheMovementOfEachFrame) {
  script.touchBegin(4, {1200, 600});
  frame();
  EXPECT_EQ(pad->value(), Vec2(0, 0));
  script.touchMove(4, {1220, 590});
  frame();
  EXPECT_FLOAT_EQ(pad->value().x, 2.0f);
  EXPECT_FLOAT_EQ(pad->value().y, -1.0f);
  EXPECT_EQ(ui.input.virtualAxis("Touchpad"), pad->value());
  frame();  // held still
  EXPECT_EQ(pad->value(), Vec2(0, 0));
  script.touchMove(4, {1100, 590});  // far moves count in full: no threshold
  frame();
  EXPECT_FLOAT_EQ(pad->value().x, -12.0f);
  script.touchEnd(4, {1100, 590});
  frame();
  EXPECT_FALSE(pad->isHeld());
}

TEST_F(TouchControlsTest, ResetToRestLetsGoOfEveryControl) {
  script.touchBegin(0, {380, 300});
  script.touchBegin(1, {1650, 250});
  script.touchBegin(2, {1200, 600});
  frame();
  ASSERT_TRUE(stick->isHeld() && fire->isHeld() && pad->isHeld());
  stick->resetToRest();
  fire->resetToRest();
  pad->resetToRest();
  EXPECT_EQ(stickAxis(), Vec2(0, 0));
  EXPECT_FALSE(fire->isHeld());
  EXPECT_FALSE(pad->isHeld());
  // The fingers that are still down no longer drive them.
  script.touchMove(0, {400, 300});
  script.touchMove(2, {1250, 600});
  frame();
  EXPECT_EQ(stickAxis(), Vec2(0, 0));
  EXPECT_EQ(pad->value(), Vec2(0, 0));
  // Turning a control off lets go too.
  script.touchEnd(0, {400, 300});
  frame(2);
  script.touchBegin(5, {300, 200});
  frame();
  EXPECT_EQ(stickAxis(), Vec2(0, -1));
  stick->object().setActive(false);
  EXPECT_EQ(stickAxis(), Vec2(0, 0));
}

}  // namespace
}  // namespace eng::test
