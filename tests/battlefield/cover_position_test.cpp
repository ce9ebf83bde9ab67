// Cover points: which hub list they join and leave, the editor marker, and snapping to the ground.
#include <gtest/gtest.h>

#include "battlefield/cover_position.hpp"
#include "tests/battlefield/field_fixture.hpp"

namespace game {
namespace {

using GlobalEnums::Faction;
using GlobalEnums::GameMode;
using testing_field::FieldWorld;

// Compares by address, so a reference that has gone null cannot match a live point.
bool listed(const std::vector<eng::Ref<CoverPosition>>& list, const CoverPosition* point) {
  for (const auto& ref : list)
    if (ref.get() == point) return true;
  return false;
}

TEST(CoverPosition, JoinsTheListOfItsSideOnItsFirstFrameAndLeavesItWhenDestroyed) {
  struct Case {
    Faction side;
    bool enemyList;
  };
  // Neutral shares the plain list with Ally; only Enemy points go to the other one.
  for (const Case c : {Case{Faction::Ally, false}, Case{Faction::Enemy, true}, Case{Faction::Neutral, false}}) {
    SCOPED_TRACE(static_cast<int>(c.side));
    FieldWorld w;
    auto* point = w.object("Point")->addComponent<CoverPosition>();
    point->_Faction = c.side;
    // Still empty after addComponent: joining waits for the first step, which is why the side can
    // be set after the component is added.
    EXPECT_TRUE(w.hub()._CoverPositions.empty());
    w.step();
    // Bound as references, so the checks after later steps and the destroy read the hub's current
    // lists, not copies.
    const auto& mine = c.enemyList ? w.hub()._CoverPositionsEnemy : w.hub()._CoverPositions;
    const auto& other = c.enemyList ? w.hub()._CoverPositions : w.hub()._CoverPositionsEnemy;
    EXPECT_TRUE(listed(mine, point));
    EXPECT_EQ(mine.size(), 1u);
    EXPECT_TRUE(other.empty());
    w.step(3);
    EXPECT_EQ(mine.size(), 1u);  // once, not once per frame
    eng::destroy(&point->object());
    w.step();
    EXPECT_TRUE(mine.empty());
  }
}

TEST(CoverPosition, TheMarkerGoesOutsideTheSandboxAndStaysInIt) {
  for (const GameMode mode : {GameMode::Building, GameMode::Strategy, GameMode::Sandbox}) {
    SCOPED_TRACE(static_cast<int>(mode));
    FieldWorld w(mode);
    eng::Object* pointObject = w.object("Point");
    // Held as a Ref because the first step may destroy the marker; get() then returns null, where
    // a raw pointer would dangle.
    eng::Ref<eng::Object> visual = w.object("Marker", {}, pointObject);
    pointObject->addComponent<CoverPosition>()->_Visual = visual;
    w.step();
    EXPECT_EQ(visual.get() != nullptr, mode == GameMode::Sandbox);
  }
}

TEST(CoverPosition, SwitchHideVisibilityVisuallyTogglesTheMarker) {
  FieldWorld w(GameMode::Sandbox);
  eng::Object* pointObject = w.object("Point");
  // A raw pointer is enough here, since in Sandbox the marker outlives the first step.
  eng::Object* visual = w.object("Marker", {}, pointObject);
  auto* point = pointObject->addComponent<CoverPosition>();
  point->_Visual = visual;
  w.step();
  point->SwitchHideVisibilityVisually();
  EXPECT_FALSE(visual->activeSelf());
  point->SwitchHideVisibilityVisually();
  EXPECT_TRUE(visual->activeSelf());
}

TEST(CoverPosition, SnapsToTheGroundOfItsLayersRaisedByItsOffset) {
  constexpr int kTerrainLayer = 8;
  struct Case {
    const char* what;
    GameMode mode;
    float groundHeight;
    int groundLayer;
    float startY;
    float expectedY;
  };
  // Expected height is ground plus offset: 2 + 0.5 = 2.5. From y 2 the ray starts at 3, so it
  // still meets ground at 2.6 and gives 3.1. Ground at -400 is over 400 m down, so that point
  // stays at 10, as does any point whose ray finds nothing.
  const Case cases[] = {
      {"below it", GameMode::Strategy, 2, kTerrainLayer, 10, 2.5f},
      {"sandbox forces 0.2", GameMode::Sandbox, 2, kTerrainLayer, 10, 2.2f},
      {"slightly above it: the ray starts 1 m up", GameMode::Strategy, 2.6f, kTerrainLayer, 2, 3.1f},
      {"other layer", GameMode::Strategy, 2, 0, 10, 10},
      {"beyond 300 m", GameMode::Strategy, -400, kTerrainLayer, 10, 10},
      {"none", GameMode::Strategy, 0, -1, 10, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FieldWorld w(c.mode);
    // A layer of -1 means the row builds no ground at all.
    if (c.groundLayer >= 0) w.ground(c.groundHeight, c.groundLayer);
    auto* point = w.object("Point", {3, c.startY, -4})->addComponent<CoverPosition>();
    // A bit mask, not a layer number: ground on layer 0 has no bit in it and is ignored.
    point->_Terrain = 1u << kTerrainLayer;
    // Every row asks for 0.5, so the 2.2 expected in the sandbox row shows that the mode overrides
    // this value.
    point->_PlacingYOffset = 0.5f;
    w.step();
    point->RaycastHitOnGround();
    const eng::Vec3 p = point->transform().position();
    EXPECT_NEAR(p.y, c.expectedY, 1e-3f);
    // Snapping is vertical only, hit or miss.
    EXPECT_FLOAT_EQ(p.x, 3);
    EXPECT_FLOAT_EQ(p.z, -4);
  }
}

}  // namespace
}  // namespace game
