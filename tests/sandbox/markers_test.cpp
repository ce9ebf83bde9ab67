// Scenario text triggers (who sets them off, asleep while editing, the briefing line they restart) and the
// editor-marker switcher with its take-cover buttons, on a bare sandbox scene.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battlefield/cover_position.hpp"
#include "battlefield/way_point.hpp"
#include "battlefield/way_points_manager.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/rigid_body.hpp"
#include "engine/render/line_renderer.hpp"
#include "engine/ui/ui_graphic.hpp"
#include "sandbox/player_cover_points_manager.hpp"
#include "control/sandbox_fps_unit_trigger.hpp"
#include "sandbox/sandbox_text_trigger.hpp"
#include "tests/sandbox/sandbox_fixture.hpp"

namespace game {
namespace {

using GlobalEnums::Faction;
using testing_sandbox::SandboxWorld;

// Counts how often its object was switched on.
class EnableCounter : public eng::Component {
 public:
  int enables = 0;
  void onEnable() override { ++enables; }
  static void describe(eng::Binder<EnableCounter>& b) { b.base<eng::Component>(); }
};

TEST(SandboxTextTrigger, TheFlagsChooseWhichUnitsSetItOff) {
  // Units: an ally, an enemy, a neutral one, and the ally under first-person control.
  const struct {
    bool ally, enemy, fps;
    const char* fires;
  } cases[] = {
      {true, true, true, "1111"},   {true, true, false, "1111"},  // both sides: any unit, neutral too
      {true, false, false, "1001"}, {false, true, false, "0100"}, {false, false, true, "0001"},
      {true, false, true, "1001"},  {false, true, true, "0101"},  {false, false, false, "0000"},
  };
  SandboxWorld w;
  std::vector<SoldierWW1*> units;
  for (const Faction side : {Faction::Ally, Faction::Enemy, Faction::Neutral, Faction::Ally}) {
    auto* u = w.object("Unit")->addComponent<SoldierWW1_Soldier>();
    u->_Faction = side;
    units.push_back(u);
  }
  units[3]->_IsFPS = true;
  auto* trigger = w.object("Trigger")->addComponent<SandboxTextTrigger>();
  for (const auto& c : cases) {
    trigger->_TriggerWithAlly = c.ally;
    trigger->_TriggerWithEnemy = c.enemy;
    trigger->_TriggerWithFps = c.fps;
    std::string fires;
    for (const SoldierWW1* u : units) fires += trigger->FiresFor(*u) ? '1' : '0';
    EXPECT_EQ(fires, c.fires) << c.ally << c.enemy << c.fps;
  }
}

// A scenario text item with its marker and one trigger box, a briefing line and an enemy unit inside the box.
struct TriggerWorld : SandboxWorld {
  TriggerWorld() {
    modes()._GameMode = GlobalEnums::GameMode::Strategy;  // the battle the trigger wakes for
    eng::registerType<EnableCounter>("EnableCounter");
    eng::Object* line = object("Briefing");
    line->setActive(false);
    line->addComponent<eng::UiText>()->text = "Briefing at the start";
    briefingStarts = line->addComponent<EnableCounter>();
    sandbox()._BriefingTextObject = line;

    eng::Object* root = object("Text item", {10, 0, 10});
    root->setActive(false);  // made whole before it comes, as from a template
    itemObject = root;
    root->addComponent<eng::RigidBody>()->setKinematic(true);
    item = root->addComponent<Item>();
    item->_CheckpointText = "The bridge is mined";
    collider = object("Box", {10, 1, 10}, root);
    auto* box = collider->addComponent<eng::BoxCollider>();
    box->setSize({4, 4, 4});
    box->setTrigger(true);
    trigger = root->addComponent<SandboxTextTrigger>();
    trigger->_MyItem = item;
    trigger->_TriggerColliders = {collider, eng::Ref<eng::Object>()};
    trigger->_TriggerWithAlly = false;
    trigger->_TriggerWithFps = false;
    root->setActive(true);

    foe = testing_field::standingUnit(*this, "Foe", {10, 1, 10});
    foe->_Faction = Faction::Enemy;
    ally = testing_field::standingUnit(*this, "Friend", {11, 1, 10});
    ally->_Faction = Faction::Ally;
    step();
  }
  eng::Ref<eng::Object> itemObject;
  Item* item = nullptr;
  eng::Object* collider = nullptr;
  SandboxTextTrigger* trigger = nullptr;
  EnableCounter* briefingStarts = nullptr;
  SoldierWW1* foe = nullptr;
  SoldierWW1* ally = nullptr;
};

TEST(SandboxTextTrigger, SleepsWhileEditingAndAtTheBattleStartShowsItsTextOnceAndGoes) {
  TriggerWorld w;
  EXPECT_FALSE(w.collider->activeSelf());  // switched off when the item came
  w.step(5);
  EXPECT_FALSE(w.trigger->_Trigger);

  const eng::Ref<SandboxTextTrigger> trigger = w.trigger;  // it goes with its item once it has fired
  w.trigger->ActivateColliders(true);  // the battle start; the units stand inside already
  w.step(2);
  if (const SandboxTextTrigger* fired = trigger.get()) {
    EXPECT_TRUE(fired->_Trigger);
  }
  eng::Object* line = w.sandbox()._BriefingTextObject.get();
  EXPECT_TRUE(line->activeSelf());
  EXPECT_EQ(w.briefingStarts->enables, 1);
  EXPECT_EQ(line->getComponent<eng::UiText>()->text, "The bridge is mined");
  w.step();
  EXPECT_FALSE(w.itemObject);
}

TEST(SandboxTextTrigger, FiringRestartsAShownBriefingAndWithoutItsItemDoesNothing) {
  TriggerWorld w;
  eng::Object* line = w.sandbox()._BriefingTextObject.get();
  line->setActive(true);
  ASSERT_EQ(w.briefingStarts->enables, 1);
  w.trigger->TriggerText();
  EXPECT_EQ(w.briefingStarts->enables, 2);  // off and on: its display starts over
  EXPECT_EQ(line->getComponent<eng::UiText>()->text, "The bridge is mined");
  w.step();
  EXPECT_FALSE(w.itemObject);

  TriggerWorld bare;
  bare.trigger->_MyItem = nullptr;
  bare.trigger->TriggerText();
  bare.step();
  EXPECT_EQ(bare.briefingStarts->enables, 0);
  EXPECT_TRUE(bare.itemObject);
}

// The four kinds of editor markers: two cover points (one of each side, and a point without a marker),
// a text trigger, a first-person start trigger, and a path of two points with their link lines.
struct MarkerWorld : SandboxWorld {
  MarkerWorld() {
    for (const Faction side : {Faction::Ally, Faction::Enemy}) {
      auto* point = object("Cover")->addComponent<CoverPosition>();
      point->_Faction = side;
      point->_Visual = object(side == Faction::Ally ? "Own cover marker" : "Foe cover marker");
    }
    object("Bare cover")->addComponent<CoverPosition>();
    eng::Object* textItem = object("Text item");
    textItem->addComponent<SandboxTextTrigger>()->_EditorVisual = object("Text marker", {0, 0, 0}, textItem);
    object("Text item without marker")->addComponent<SandboxTextTrigger>();
    object("Start item")->addComponent<SandboxFpsUnitTrigger>()->_EditorVisual = object("Start marker");

    object("Paths")->addComponent<WayPointsManager>();
    for (const float x : {0.0f, 20.0f}) {
      eng::Object* o = object("Path point", {x, 0, 0});
      o->addComponent<eng::LineRenderer>();
      auto* point = o->addComponent<WayPoint>();
      point->_WayType = WayType::FPS;
      point->_EditorVisual = object("Path marker", {x, 0, 0}, o);
      points.push_back(point);
    }
    tool = object("Markers")->addComponent<PlayerCoverPointsManager>();
    step();
    hub()._CoverPositions.emplace_back();  // a point gone without leaving the list
  }

  // "own foe text start path path": each marker shown or not.
  std::string markers() const {
    std::string out;
    for (const char* name : {"Own cover marker", "Foe cover marker", "Text marker", "Start marker"})
      out += shown(name) ? '1' : '0';
    for (const WayPoint* p : points) out += p->_EditorVisual->activeSelf() ? '1' : '0';
    return out;
  }
  bool shown(const std::string& name) const {
    for (eng::Object* o : const_cast<MarkerWorld*>(this)->runtime().objects())
      if (o && o->name() == name) return o->activeSelf();
    return false;
  }
  eng::LineRenderer& line(int i) const { return *points[static_cast<size_t>(i)]->_LineRenderer; }

  std::vector<WayPoint*> points;
  PlayerCoverPointsManager* tool = nullptr;
};

TEST(EditorMarkers, EachShowOnlyLeavesTheOtherKindsHiddenAndThePathLinesFollow) {
  MarkerWorld w;
  ASSERT_EQ(w.points[1]->_PreviousPoint.get(), w.points[0]);
  const struct {
    void (PlayerCoverPointsManager::*op)();
    const char* name;
    const char* markers;
  } cases[] = {
      {&PlayerCoverPointsManager::ShowOnlyCoverPoints, "cover points", "110000"},
      {&PlayerCoverPointsManager::ShowOnlyTextTriggers, "text triggers", "001000"},
      {&PlayerCoverPointsManager::ShowOnlyFpsTriggers, "start triggers", "000100"},
      {&PlayerCoverPointsManager::ShowOnlyWaypoints, "path points", "000011"},
      {&PlayerCoverPointsManager::HideSpecialEntities, "none", "000000"},
      {&PlayerCoverPointsManager::ShowSpecialEntities, "all", "111111"},
      {&PlayerCoverPointsManager::HideTextTriggers, "all but text triggers", "110111"},
      {&PlayerCoverPointsManager::HideWaypoints, "all but paths", "110100"},
      {&PlayerCoverPointsManager::ShowWaypoints, "paths back", "110111"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    (w.tool->*c.op)();
    EXPECT_EQ(w.markers(), c.markers);
    const bool paths = c.markers[4] == '1';
    EXPECT_EQ(w.points[0]->enabled(), paths);
    EXPECT_EQ(w.line(0).enabled(), paths);  // the first point's line to the second, redrawn
    EXPECT_FALSE(w.line(1).enabled());      // the last point of a one-way path has none
    w.step();
    EXPECT_EQ(w.line(0).enabled(), paths);  // a hidden point does not redraw its line later
  }
  ASSERT_EQ(w.line(0).positionCount(), 2);
  EXPECT_EQ(w.line(0).positions()[1], eng::Vec3(20, WayPoint::kLinkHeight, 0));

  // Moved while hidden, the line follows once shown again.
  w.tool->HideWaypoints();
  w.points[1]->transform().setPosition({30, 0, 0});
  w.tool->ShowOnlyWaypoints();
  EXPECT_EQ(w.line(0).positions()[1], eng::Vec3(30, WayPoint::kLinkHeight, 0));

  // Outside a sandbox scene the trigger markers are not the switcher's.
  w.tool->ShowSpecialEntities();
  w.hub()._SandboxController = nullptr;
  w.tool->HideSpecialEntities();
  EXPECT_EQ(w.markers(), "001100");
}

TEST(EditorMarkers, TakeCoverButtonsSwitchTogetherAndAMissingOneIsSkipped) {
  SandboxWorld w;
  auto* tool = w.object("Markers")->addComponent<PlayerCoverPointsManager>();
  tool->_TakeCoverButtonRTS = w.object("RTS take cover");
  tool->SetTakeCoverButtonsActive(false);
  EXPECT_FALSE(tool->_TakeCoverButtonRTS->activeSelf());
  tool->_TakeCoverButtonFPS = w.object("FPS take cover");
  tool->SetTakeCoverButtonsActive(false);
  EXPECT_FALSE(tool->_TakeCoverButtonFPS->activeSelf());
  tool->SetTakeCoverButtonsActive(true);
  EXPECT_TRUE(tool->_TakeCoverButtonFPS->activeSelf());
  EXPECT_TRUE(tool->_TakeCoverButtonRTS->activeSelf());
}

}  // namespace
}  // namespace game
