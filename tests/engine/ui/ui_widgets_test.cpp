// Widgets from content and code: button bindings by argument kind, slider and input-field bindings, the
// content check, rectangles and their change handlers, the horizontal layout and the scroll view.
#include <gmock/gmock.h>

#include "engine/base/log.hpp"
#include "engine/content/content.hpp"
#include "engine/ui/ui_button.hpp"
#include "engine/ui/ui_horizontal_layout.hpp"
#include "engine/ui/ui_input_field.hpp"
#include "engine/ui/ui_pointer_down_events.hpp"
#include "engine/ui/ui_scroll_view.hpp"
#include "engine/ui/ui_slider.hpp"
#include "tests/engine/ui/support.hpp"

namespace eng::test {
namespace {

using ::testing::ElementsAre;

// Records every bound call as text with its argument kind, so a test can tell which overload a
// binding reached and in what order the calls came.
struct MenuProbe : Component {
  std::vector<std::string> calls;
  void MenuActive(int i) { calls.push_back("MenuActive(int " + std::to_string(i) + ")"); }
  void MenuActive(std::string s) { calls.push_back("MenuActive(string " + s + ")"); }
  // The value is cut to a whole number before it is written: 3.9 would read SetVolume(3), so an
  // entry shows only the whole part of what the slider sent.
  void SetVolume(float v) { calls.push_back("SetVolume(" + std::to_string(int(v)) + ")"); }
  void Rename(std::string s) { calls.push_back("Rename(" + s + ")"); }
  void Clicked() { calls.push_back("Clicked"); }
  // MenuActive names two functions, so its address alone is ambiguous; the explicit int and
  // std::string pick one overload each. Both stay bound under the same name, and a binding finds
  // its overload by the kind of its argument.
  static void describe(Binder<MenuProbe>& b) {
    b.base<Component>()
        .method<int>("MenuActive", &MenuProbe::MenuActive)
        .method<std::string>("MenuActive", &MenuProbe::MenuActive)
        .method("SetVolume", &MenuProbe::SetVolume)
        .method("Rename", &MenuProbe::Rename)
        .method("Clicked", &MenuProbe::Clicked);
  }
};

class MenuSceneTest : public UiTest {
 protected:
  // The content member is built before this body runs, but scenes are read only in load(), so
  // MenuProbe is known by name before a scene asks for it.
  MenuSceneTest() {
    registerContentTypes();
    registerType<MenuProbe>("MenuProbe");
  }
  // Not part of the constructor, because the ASSERT macros return from the function they stand in
  // and need it to be void. A test that wants the scene calls this first; until then probe is
  // null.
  void load() {
    ASSERT_TRUE(content.loadProject());
    ASSERT_EQ(content.registerScenes(), 1);
    ASSERT_TRUE(rt.scenes().loadNow("Scene_Menu"));
    // The streamed part is evaluated only when the assertion fails, so front() is reached only
    // with at least one line in the list.
    ASSERT_EQ(content.diagnostics().count(), 0) << content.diagnostics().lines().front();
    frame();
    probe = rt.findObjectOfType<MenuProbe>();
    ASSERT_TRUE(probe);
  }
  Object* named(const char* name) { return rt.findByName(name); }

  Content content{rt, uiFixture("menu")};
  MenuProbe* probe = nullptr;
};

// Three taps give four calls: the two on Play send the int 2 each, and the one on Shop runs two
// bindings in order, the string overload and then Clicked.
TEST_F(MenuSceneTest, ButtonsReachTheOverloadOfTheirArgumentKind) {
  load();
  tap(centre(named("Play")));
  tap({150, 110});  // on the label: the button above it takes the click
  tap(centre(named("Shop")));
  EXPECT_THAT(probe->calls, ElementsAre("MenuActive(int 2)", "MenuActive(int 2)", "MenuActive(string Shop)", "Clicked"));

  // Not interactable: nothing.
  named("Play")->getComponent<UiButton>()->interactable = false;
  tap(centre(named("Play")));
  EXPECT_EQ(probe->calls.size(), 4u);
}

TEST_F(MenuSceneTest, SliderAndInputFieldHandTheirValuesToTheirBindings) {
  load();
  auto* slider = named("Volume")->getComponent<UiSlider>();
  EXPECT_EQ(slider->value(), 4);
  // The track starts at x = 100 and is 500 px long for values from 0 to 10, so 0.31 of it is 3.1.
  script.touchBegin(0, {100 + 500 * 0.31f, 320});  // 3.1 rounds to 3
  frame();
  script.touchMove(0, {100 + 500 * 0.9f, 320});  // no threshold: follows at once
  frame();
  // (900 - 100) / 500 is 1.6 of the track, which is held at 10. The release at the same place
  // changes no value and so adds no call to the six expected below.
  script.touchMove(0, {900, 320});  // past the end: clamped
  frame();
  script.touchEnd(0, {900, 320});
  frame(2);
  EXPECT_THAT(probe->calls, ElementsAre("SetVolume(3)", "Clicked", "SetVolume(9)", "Clicked", "SetVolume(10)", "Clicked"));
  EXPECT_EQ(slider->value(), 10);
  probe->calls.clear();

  auto* field = named("Name")->getComponent<UiInputField>();
  auto* shown = named("Shown")->getComponent<UiText>();
  EXPECT_EQ(shown->text, "Al");
  tap(centre(named("Name")));
  EXPECT_TRUE(field->isFocused());
  // "Al" grows to "Alex", the two backspaces take it back to "Al", and "fréd" fills it to six. The
  // limit counts characters and not bytes: é takes two bytes in UTF-8, and a byte limit would have
  // dropped the d.
  script.type("ex\b\bfréd");  // limited to 6 characters
  frame();
  EXPECT_EQ(field->text(), "Alfréd");
  EXPECT_EQ(shown->text, "Alfréd");
  // The o would be a seventh character and is refused, so the backspace removes the d and leaves
  // "Alfré". Had the o been taken, the backspace would have removed it and left "Alfréd". The
  // newline then ends the edit.
  script.type("o\b\n");
  frame();
  EXPECT_FALSE(field->isFocused());
  EXPECT_EQ(field->text(), "Alfré");
  // One call for the whole edit: the binding runs when the edit ends, not per character, while the
  // Shown text already followed the typing.
  EXPECT_THAT(probe->calls, ElementsAre("Rename(Alfré)"));
  // A press elsewhere ends the edit too.
  tap(centre(named("Name")));
  // The text was not changed in this second edit, yet ending it calls the binding again.
  tap({1500, 900});
  EXPECT_THAT(probe->calls, ElementsAre("Rename(Alfré)", "Rename(Alfré)"));
}

// Has no fixture, so it registers the content, UI and probe types itself. MenuActive and Rename do
// exist on the probe; what fails the check is the argument kind, since neither has an overload for
// bool or float.
TEST(UiContentCheckTest, BindingsToMissingMethodsOrKindsFontsAndInputSettingsFailTheCheck) {
  registerContentTypes();
  registerUiTypes();
  registerType<MenuProbe>("MenuProbe");
  Runtime r;
  Content c(r, uiFixture("check_bad"), ContentOptions{true, true});
  EXPECT_EQ(c.checkAll(), 4);
  auto has = [&](const std::string& part) {
    for (const std::string& l : c.diagnostics().lines())
      if (l.find(part) != std::string::npos) return true;
    return false;
  };
  EXPECT_TRUE(has("no method MenuActive(bool) on \"Menu\" component MenuProbe"));
  EXPECT_TRUE(has("no method Rename(float) on \"Menu\" component MenuProbe"));
  EXPECT_TRUE(has("fonts/broken.ttf: not a font FreeType can read"));
  EXPECT_TRUE(has("project.json: input.axes[0] (\"Jump\").positive: unknown key \"Spacebar\""));

  // The valid project gets a runtime of its own and must pass the same check with the same
  // options, which shows that the four findings come from the bad fixture and not from the check
  // itself.
  Runtime r2;
  Content good(r2, uiFixture("menu"), ContentOptions{true, true});
  EXPECT_EQ(good.checkAll(), 0) << (good.diagnostics().lines().empty() ? "" : good.diagnostics().lines()[0]);
}

// The target exists but has no component with such a method, so the lookup fails at the click. The
// failure stays with that binding: the listener added in code is still called and the click still
// counts.
TEST_F(UiTest, AClickOnAMissingMethodLogsAnErrorAndDoesNothingMore) {
  Object* target = rt.createObject("Menu");
  Object* c = canvas();
  Object* b = widget(c, "Bad", {0, 0, 100, 100});
  auto* button = b->addComponent<UiButton>();
  Binding call;
  call.target = target;
  call.method = "Nope";
  // The argument's kind becomes part of the message: an int gives "Nope(int)".
  call.arg = CallArg(3);
  button->onClick.add(call);
  int heard = 0;
  button->addClickListener([&] { ++heard; });
  frame();
  LogCapture logs;
  tap({50, 50});
  EXPECT_TRUE(logs.contains(LogLevel::Error, "UiButton \"Bad\": no method Nope(int) on \"Menu\""));
  EXPECT_EQ(heard, 1);
  EXPECT_EQ(button->clickCount(), 1);
}

// Uses the menu fixture only for its registration of MenuProbe, without which "Clicked" could not
// be found by name. load() is not called, so probe stays null and the calls are read from the
// local menu.
TEST_F(MenuSceneTest, PointerDownBindingsRunAtThePressThoughTheReleaseIsElsewhere) {
  Object* target = rt.createObject("Menu");
  auto* menu = target->addComponent<MenuProbe>();
  Object* c = canvas();
  Object* b = widget(c, "Palette entry", {0, 0, 100, 100});
  auto* button = b->addComponent<UiButton>();
  Binding call;
  call.target = target;
  call.method = "Clicked";
  b->addComponent<UiPointerDownEvents>()->onPress.add(call);
  frame();
  script.mouseDown(0, {50, 50});
  frame();
  EXPECT_THAT(menu->calls, ElementsAre("Clicked"));
  script.mouseMove({400, 300});  // dragged off the entry
  frame();
  script.mouseUp(0, {400, 300});
  frame();
  EXPECT_THAT(menu->calls, ElementsAre("Clicked"));
  EXPECT_EQ(button->clickCount(), 0);  // a click would have needed the release over the entry
}

// Counts the size changes reported to its own object, so each rectangle under test carries its own
// watcher.
struct SizeWatcher : Component, UiRectChangedHandler {
  int heard = 0;
  void onRectChanged(UiRect&) override { ++heard; }
};

TEST_F(UiTest, ResizingARectangleTellsItsHandlersOnce) {
  Object* c = canvas();
  Object* panel = widget(c, "Panel", {100, 100, 400, 300});
  auto* panelWatch = panel->addComponent<SizeWatcher>();
  Object* fill = widget(panel, "Fill", {0, 0, 0, 0}, false);
  // With the anchors in opposite corners and no size of its own, the rectangle takes its parent's
  // size: 400 wide now, 500 after the panel grows. The icon keeps fixed anchors and must hear
  // nothing.
  fill->getComponent<UiRect>()->setAnchors({0, 0}, {1, 1});  // stretches with the panel
  auto* fillWatch = fill->addComponent<SizeWatcher>();
  Object* icon = widget(panel, "Icon", {0, 0, 32, 32}, false);
  auto* iconWatch = icon->addComponent<SizeWatcher>();
  Object* full = widget(c, "Full", {0, 0, 0, 0}, false);
  full->getComponent<UiRect>()->setAnchors({0, 0}, {1, 1});
  auto* fullWatch = full->addComponent<SizeWatcher>();
  frame();

  auto* rect = panel->getComponent<UiRect>();
  rect->setAnchoredPosition({300, 300});  // a move is no resize
  rect->setSizeDelta({400, 300});         // the same size
  EXPECT_EQ(panelWatch->heard, 0);
  rect->setSizeDelta({500, 300});
  // Two frames, so that a handler told again in a later frame would show up as a count of 2.
  frame(2);
  EXPECT_EQ(panelWatch->heard, 1);
  EXPECT_EQ(fillWatch->heard, 1);
  EXPECT_EQ(iconWatch->heard, 0);
  EXPECT_EQ(fill->getComponent<UiRect>()->width(), 500);
  // The screen's size reaches rectangles that stretch with the canvas at the next frame.
  ui.input.setScreenSize({1280, 720});
  frame();
  EXPECT_EQ(fullWatch->heard, 1);
  EXPECT_EQ(full->getComponent<UiRect>()->screenRect(), Rect(0, 0, 1280, 720));
  EXPECT_EQ(panelWatch->heard, 1);
}

TEST_F(UiTest, HorizontalLayoutPlacesChildrenWithPaddingAndSpacing) {
  Object* c = canvas();
  Object* row = widget(c, "Row", {100, 100, 1000, 200}, false);
  auto* layout = row->addComponent<UiHorizontalLayout>();
  // In the order left, right, top, bottom, as the positions below show.
  layout->padding = {10, 20, 5, 15};
  layout->spacing = 8;
  const Vec2 sizes[] = {{100, 40}, {50, 60}, {70, 20}};
  std::vector<UiRect*> kids;
  for (int i = 0; i < 3; ++i) kids.push_back(widget(row, "Item" + std::to_string(i), {0, 0, sizes[i].x, sizes[i].y})->getComponent<UiRect>());
  Object* hidden = widget(row, "Hidden", {0, 0, 500, 500});
  hidden->setActive(false);
  EXPECT_EQ(kids[1]->screenRect(), Rect(100, 100, 50, 60));  // not placed yet

  layout->rebuildNow();
  // Children start at the top left: x is 100 + 10, and the top edge is 300 - 5 = 295, so y is 295
  // - 40 = 255. The next x is 110 + 100 + 8 = 218, then 218 + 50 + 8 = 276.
  EXPECT_EQ(kids[0]->screenRect(), Rect(110, 255, 100, 40));
  EXPECT_EQ(kids[1]->screenRect(), Rect(218, 235, 50, 60));
  EXPECT_EQ(kids[2]->screenRect(), Rect(276, 275, 70, 20));
  // Padding 10 + 20, widths 100 + 50 + 70 and two gaps of 8. The inactive child adds neither its
  // 500 nor a gap.
  EXPECT_EQ(layout->preferredWidth(), 30 + 220 + 16);

  layout->childAlignment = UiAlignment::MiddleCenter;
  layout->rebuildNow();
  // Free width 970, row 236: starts 367 in; free height 180.
  EXPECT_EQ(kids[0]->screenRect(), Rect(100 + 377, 100 + 15 + 70, 100, 40));
  // 166 is the two children before it with their gaps, 100 + 8 + 50 + 8; 80 is half of the free
  // height 180 less its own 20.
  EXPECT_EQ(kids[2]->screenRect(), Rect(100 + 377 + 166, 100 + 15 + 80, 70, 20));
  // A child added later is placed by the frame's layout pass.
  UiRect* late = widget(row, "Late", {0, 0, 10, 10})->getComponent<UiRect>();
  frame();
  // The row is now 236 + 8 + 10 = 254 wide and starts (970 - 254) / 2 = 358 in, 368 with the left
  // padding; the new child follows after 236 + 8 = 244.
  EXPECT_EQ(late->screenRect().x, 100 + 368 + 244);  // the row is 18 wider now
}

struct EndDragProbe : Component, UiEndDragHandler {
  int ends = 0;
  void onEndDrag(const PointerEvent&) override { ++ends; }
};

// The content is 600 high in a viewport of 200, so 400 can be scrolled; position 1 is the top and
// 0 the bottom.
TEST_F(UiTest, ScrollViewDragsItsContentWithinTheViewportAndTellsTheEndOfADrag) {
  Object* c = canvas();
  Object* sv = widget(c, "Scroll", {100, 100, 200, 200});
  Object* content = widget(sv, "Content", {0, 0, 200, 600}, false);
  auto* crect = content->getComponent<UiRect>();
  crect->setAnchors({0, 1}, {0, 1});
  crect->setPivot({0, 1});
  crect->setAnchoredPosition({0, 0});  // its top at the viewport's top
  auto* view = sv->addComponent<UiScrollView>();
  view->content = crect;
  view->horizontal = false;
  auto* snap = sv->addComponent<EndDragProbe>();
  frame();
  EXPECT_FLOAT_EQ(view->verticalNormalizedPosition(), 1);

  script.touchBegin(0, {200, 150});
  frame();
  script.touchMove(0, {200, 170});  // the drag begins here, without a jump by the threshold
  frame();
  EXPECT_FLOAT_EQ(view->verticalNormalizedPosition(), 1);
  // Measured from y = 170, where the drag began: 100 of 400 is a quarter, hence 0.75. Measured
  // from the press at 150 it would be 120 and give 0.7.
  script.touchMove(0, {230, 270});  // up 100: the content follows, sideways it may not
  frame();
  EXPECT_FLOAT_EQ(view->verticalNormalizedPosition(), 0.75f);
  EXPECT_FLOAT_EQ(crect->screenRect().x, 100);
  script.touchMove(0, {230, 1000});  // far past the bottom: held at the end
  frame();
  EXPECT_FLOAT_EQ(view->verticalNormalizedPosition(), 0);
  EXPECT_EQ(snap->ends, 0);
  script.touchEnd(0, {230, 1000});
  frame();
  EXPECT_EQ(snap->ends, 1);
  EXPECT_FALSE(view->isDragging());

  // Half of the 400 lies below the viewport, so the content's lower edge is 200 under the
  // viewport's lower edge at 100.
  view->setVerticalNormalizedPosition(0.5f);
  EXPECT_FLOAT_EQ(crect->screenRect().y, 100 - 200);
}

}  // namespace
}  // namespace eng::test
