// Path screens and navigation markers: choosing, creating and toggling ways, the display, and where the
// markers hang in the strategy and first-person views.
#include <gtest/gtest.h>

#include "engine/render/camera.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "engine/render/sprite.hpp"
#include "engine/ui/ui_graphic.hpp"
#include "tests/battlefield/path_fixture.hpp"
#include "units/soldier_ww1_fps.hpp"

namespace game {
namespace {

using GlobalEnums::Command;
using GlobalEnums::Faction;
using GlobalEnums::GameMode;
using testing_field::PathWorld;

// Stands in for the ally path part of the screen. The widgets are raw pointers to objects made in
// the world, so a Screen is declared after its PathWorld and used only while that world lives. It
// keeps its own handles to everything it gives the manager, so a test can still look at a widget
// after changing the manager's lists.
struct Screen {
  eng::UiText* text;
  eng::UiImage* mode;
  eng::UiImage* next;
  eng::UiImage* previous;
  std::vector<eng::Object*> modeTexts;
  // Blank sprites are enough because the tests compare pointers: two separate instances are never
  // equal, whatever they show.
  std::shared_ptr<eng::Sprite> nextSprite = std::make_shared<eng::Sprite>();
  std::shared_ptr<eng::Sprite> newSprite = std::make_shared<eng::Sprite>();
  // Indexed by the numeric way mode, so sprite 2 belongs to mode 2.
  std::vector<std::shared_ptr<eng::Sprite>> modeSprites{std::make_shared<eng::Sprite>(),
                                                        std::make_shared<eng::Sprite>(),
                                                        std::make_shared<eng::Sprite>()};

  explicit Screen(PathWorld& w) {
    WayPointsManager& m = w.manager();
    text = w.object("Text")->addComponent<eng::UiText>();
    mode = w.object("Mode")->addComponent<eng::UiImage>();
    next = w.object("Next")->addComponent<eng::UiImage>();
    previous = w.object("Previous")->addComponent<eng::UiImage>();
    // Both lists are filled in the same order, so index i means mode i in the manager and in the
    // test.
    for (int i = 0; i < 3; ++i) {
      modeTexts.push_back(w.object("ModeText"));
      m._AllyWayModeTexts.emplace_back(modeTexts.back());
    }
    m._AllyPathText = text;
    m._AllyWayModeImage = mode;
    m._AllyNextPathImage = next;
    m._AllyPreviousPathImage = previous;
    m._NextPathSprite = nextSprite;
    m._NewPathSprite = newSprite;
    m._WayModeSprites = modeSprites;
  }
};

// Ways 1, 3 and 4 are ally and way 2 is enemy, so list indices and the displayed numbers differ.
// The steps build on each other: each call starts from the index and list size the previous one
// left.
TEST(PathScreens, NextPreviousAndNewWaysWithTheirDisplay) {
  PathWorld w(GameMode::Sandbox);
  Screen screen(w);
  WayPointsManager& m = w.manager();
  w.point(WayType::Ally, "1_0_0");
  w.point(WayType::Enemy, "2_0_0");
  w.point(WayType::Ally, "3_0_0");
  w.point(WayType::Ally, "4_0_0");
  w.step();
  // Writing the index directly doesn't redraw anything, hence the explicit update. Way 3 is the
  // second of the ally ways 1, 3 and 4, which gives "2 / 3".
  m._ActiveAllyWayIndex = 3;
  m.UpdatePathTexts();
  EXPECT_EQ(screen.text->text, "2 / 3");
  EXPECT_EQ(screen.next->sprite, screen.nextSprite);
  EXPECT_EQ(screen.next->color, (eng::Color{1, 1, 1, 1}));
  EXPECT_EQ(screen.previous->color, (eng::Color{1, 1, 1, 1}));

  m.NextAllyPath();
  EXPECT_EQ(m._ActiveAllyWayIndex, 4);
  EXPECT_EQ(screen.next->sprite, screen.newSprite);  // the last way has points: next makes a new one
  m.NextAllyPath();
  EXPECT_EQ(m._ActiveAllyWayIndex, 5);
  EXPECT_EQ(screen.text->text, "4 / 4");
  EXPECT_EQ(screen.next->sprite, screen.nextSprite);
  // The greyed next button stays opaque, while the greyed previous button further down also drops
  // its alpha to 0.5.
  EXPECT_EQ(screen.next->color, (eng::Color{0.5f, 0.5f, 0.5f, 1}));
  m.NextAllyPath();  // never a second empty way
  EXPECT_EQ(m._ActiveAllyWayIndex, 5);
  // Six entries with 5 as the highest index: entry 0 counts in the size, though no point here uses
  // it.
  EXPECT_EQ(m._Ways.size(), 6u);

  m.PreviousAllyPath();  // the empty way left behind goes
  EXPECT_EQ(m._ActiveAllyWayIndex, 4);
  EXPECT_EQ(m._Ways.size(), 5u);
  // Again set by hand. The call below can't move the index but still refreshes the display, which
  // is why the text reads "1 / 3" afterwards.
  m._ActiveAllyWayIndex = 1;
  m.PreviousAllyPath();  // nothing before the first
  EXPECT_EQ(m._ActiveAllyWayIndex, 1);
  EXPECT_EQ(screen.text->text, "1 / 3");
  EXPECT_EQ(screen.previous->color, (eng::Color{0.5f, 0.5f, 0.5f, 0.5f}));

  m.NextEnemyPath();  // the enemy side skips ally ways and never makes a way without points... of its own
  // The list was back to five entries, 0 to 4, so the new enemy way takes index 5, which the
  // dropped ally way had before.
  EXPECT_EQ(m._ActiveEnemyWayIndex, 5);
  EXPECT_EQ(m._Ways[5]->_WayType, WayType::Enemy);
}

TEST(PathScreens, TheModeToggleCyclesAndRewritesThePointsTexts) {
  PathWorld w(GameMode::Sandbox);
  Screen screen(w);
  WayPoint* a = w.point(WayType::Ally, "");
  WayPoint* b = w.point(WayType::Ally, "");
  w.step();
  // The order matters, since each pass toggles the same way once more: from 0 to 1, then 2, then
  // round to 0. The point texts read way, position, mode, so b ends the second pass as "1_1_2".
  for (const int expected : {1, 2, 0}) {
    SCOPED_TRACE(expected);
    w.manager().ToggleActiveAllyWayMode();
    EXPECT_EQ(static_cast<int>(w.way(1)._WayMode), expected);
    EXPECT_EQ(w.text(a), "1_0_" + std::to_string(expected));
    EXPECT_EQ(w.text(b), "1_1_" + std::to_string(expected));
    EXPECT_EQ(screen.mode->sprite, screen.modeSprites[static_cast<size_t>(expected)]);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(screen.modeTexts[static_cast<size_t>(i)]->activeSelf(), i == expected);
  }
  // Arrays of another length are left alone.
  w.manager()._WayModeSprites.pop_back();
  // Two entries no longer match the three modes, so the next toggle skips the image and the texts.
  // The way itself still advances from 0 to 1, which is the Loop checked at the end.
  w.manager()._AllyWayModeTexts.pop_back();
  const auto shown = screen.mode->sprite;
  w.manager().ToggleActiveAllyWayMode();
  EXPECT_EQ(screen.mode->sprite, shown);
  EXPECT_TRUE(screen.modeTexts[0]->activeSelf());
  w.manager()._ActiveAllyWayIndex = 40;
  w.manager().ToggleActiveAllyWayMode();  // outside the list: nothing
  EXPECT_EQ(w.way(1)._WayMode, WayMode::Loop);
}

TEST(PathScreens, TheEditedWaysPointsShowTheirHighlightAndTheFirstPointItsArea) {
  PathWorld w(GameMode::Sandbox);
  std::vector<WayPoint*> points;
  // The first two points share way 1, the active one, and the third sits in way 3, so it must stay
  // without a highlight.
  for (const char* text : {"1_0_0", "1_1_0", "3_0_0"}) {
    WayPoint* p = w.point(WayType::Ally, text);
    p->_UnitAreaVisual = w.object("Area", {}, &p->object());
    p->_CheckpointCircleAreaVisual = w.object("Circle", {}, &p->object());
    p->_SelectedHighlightSprite = w.object("Highlight", {}, &p->object())->addComponent<eng::SpriteRenderer>();
    points.push_back(p);
  }
  w.step();
  w.manager().SetEditingAllyWaypoints(true);
  EXPECT_TRUE(points[0]->_SelectedHighlightSprite->object().activeSelf());
  EXPECT_TRUE(points[1]->_SelectedHighlightSprite->object().activeSelf());
  EXPECT_FALSE(points[2]->_SelectedHighlightSprite->object().activeSelf());
  // The two visuals exclude each other: the first point of the way shows the unit area, a later
  // one the circle.
  EXPECT_TRUE(points[0]->_UnitAreaVisual->activeSelf());
  EXPECT_FALSE(points[0]->_CheckpointCircleAreaVisual->activeSelf());
  EXPECT_FALSE(points[1]->_UnitAreaVisual->activeSelf());
  EXPECT_TRUE(points[1]->_CheckpointCircleAreaVisual->activeSelf());
  w.manager().SetEditingAllyWaypoints(false);
  EXPECT_FALSE(points[0]->_SelectedHighlightSprite->object().activeSelf());
}

TEST(NavigationMarkers, InStrategyAboveTheCurrentPointFacingTheCameraForAllyWaysWithLivingUnits) {
  PathWorld w(GameMode::Strategy);
  eng::Object* camObject = w.object("RtsCamera", {0, 30, -30});
  camObject->transform().setEulerAngles({45, 0, 0});
  w.modes()._RtsCamera = camObject->addComponent<eng::Camera>();
  w.point(WayType::Ally, "", true, {10, 0, 10});
  w.point(WayType::Ally, "", true, {10, 0, 60});
  w.point(WayType::Enemy, "", true, {-10, 0, 10});
  w.step();
  // Both units stand far from their points, so neither way moves on during the test. The enemy way
  // also has a living unit, so its missing marker comes down to its side.
  SoldierWW1_Soldier* ally = w.rifleman(Faction::Ally, {100, 0, 0});
  w.way(1).RegisterSoldier(ally);
  w.way(2).RegisterSoldier(w.rifleman(Faction::Enemy, {-100, 0, 0}));
  w.step();
  WayPointsManager& m = w.manager();
  // Checked before the lookup below, because indexing a map with a missing key would add an empty
  // entry.
  ASSERT_EQ(m._ActiveNavigationMarkers.count(1), 1u);
  EXPECT_EQ(m._ActiveNavigationMarkers.count(2), 0u);
  eng::Object* marker = m._ActiveNavigationMarkers[1].get();
  ASSERT_NE(marker, nullptr);
  EXPECT_TRUE(marker->activeSelf());
  const eng::Vec3 at = marker->transform().position();
  // The current point is at (10, 0, 10) and the marker hangs 5 above it.
  EXPECT_NEAR(glm::distance(at, eng::Vec3(10, 5, 10)), 0, 1e-4f);
  EXPECT_NEAR(glm::distance(marker->transform().forward(), camObject->transform().forward()), 0, 1e-4f);
  EXPECT_NEAR(marker->transform().localScale().x, 0.15f * 8, 1e-5f);  // the sphere's own scale, times 8

  ally->_IsAlive = false;
  w.step();
  // The marker is hidden and not destroyed, so the pointer taken above stays usable.
  EXPECT_FALSE(marker->activeSelf());
  w.modes()._GameMode = GameMode::Building;
  w.step();
  EXPECT_FALSE(marker->activeSelf());
}

TEST(NavigationMarkers, InFirstPersonTheMarkerLeadsThePlayerAndGoesAtTheEndOfAOneWayPath) {
  PathWorld w(GameMode::Fps);
  eng::Object* camObject = w.object("MainCamera", {0, 2, 0});
  camObject->addComponent<eng::Camera>();
  camObject->setTag("MainCamera");
  WayPoint* first = w.point(WayType::Ally, "", true, {0, 0, 3});
  WayPoint* second = w.point(WayType::Ally, "", true, {0, 0, 40});
  w.step();
  auto* body = w.object("Body", {0, 0, 0})->addComponent<SoldierWW1_FPS>();
  body->_Faction = Faction::Ally;
  body->_IsFPS = true;
  SoldierWW1_Soldier* follower = w.rifleman(Faction::Ally, {200, 0, 0});
  // The player is 3 m from the first point and the follower about 200 m away, so the player alone
  // moves the way on.
  w.way(1).RegisterSoldier(follower);
  w.way(1).RegisterSoldier(body);
  w.step();
  WayPointsManager& m = w.manager();
  EXPECT_EQ(w.way(1).GetCurrentWaypoint(), second);  // the player stood within 4 m of the first
  // Compares the whole command history: reaching the first point sends the follower exactly one
  // order.
  EXPECT_EQ(follower->receivedCommands(), (std::vector<Command>{Command::Offense}));
  eng::Object* marker = m._ActiveNavigationMarkers[1].get();
  ASSERT_NE(marker, nullptr);
  EXPECT_TRUE(marker->activeSelf());
  // The marker aims 4 above the point and sits 8 from the camera on that line. The direction is
  // (0, 2, 40) normalized, which puts the marker at about (0, 2.4, 7.99).
  const eng::Vec3 toPoint = glm::normalize(eng::Vec3(0, 4, 40) - eng::Vec3(0, 2, 0));
  EXPECT_NEAR(glm::distance(marker->transform().position(), eng::Vec3(0, 2, 0) + toPoint * 8.0f), 0, 1e-4f);
  EXPECT_NEAR(glm::distance(marker->transform().forward(), toPoint), 0, 1e-4f);
  EXPECT_NEAR(marker->transform().localScale().x, 0.15f, 1e-5f);
  (void)first;

  // Offsets of 2 and 2 on the ground give about 2.83 m to the second point, and the height of 50
  // is ignored. With no point left, the way has no current point and the follower is told to hold.
  body->transform().setPosition({2, 50, 38});  // within 4 m on the ground plane
  w.step();
  EXPECT_EQ(w.way(1).GetCurrentWaypoint(), nullptr);
  EXPECT_FALSE(marker->activeSelf());
  EXPECT_EQ(follower->receivedCommands().back(), Command::HoldPosition);
}

}  // namespace
}  // namespace game
