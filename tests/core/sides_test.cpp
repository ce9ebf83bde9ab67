// The sides: the late start at 0.3 s, the plane buttons of the player's side, and the small components of
// sides and armies (strategy markers, army icons).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/army_icons.hpp"
#include "battlefield/cover_position.hpp"
#include "sandbox/sandbox_controller.hpp"
#include "core/strategy_marker.hpp"
#include "sides_fixture.hpp"
#include "units/auto_shoot_target.hpp"
#include "units/soldier_ww1_fps.hpp"
#include "units/soldier_ww1_plane.hpp"
#include "units/soldier_ww1_soldier.hpp"

namespace game {
namespace {

using namespace testing_sides;
using GlobalEnums::Faction;
using GlobalEnums::TypeOfCoverPosition;

// Gives each named unit an aim-assist target object ("<name> Target").
void withTargets(SidesOptions& o, std::vector<std::string> names) {
  // Replaces whatever callback the options held, so a test that needs its own setup must save this
  // one and call it from its own. The names are captured by value because the callback runs later,
  // when the world builds its scene.
  o.extra = [names](eng::CreationBatch& batch, std::map<std::string, eng::Ref<eng::Object>>& objects) {
    for (const std::string& name : names) {
      // The units already exist when this callback runs, so each name must match one of the listed
      // units; its object becomes the parent of the target.
      eng::Object* target = batch.createObject(name + " Target", objects[name].get());
      objects[name + " Target"] = target;
      auto* aim = target->addComponent<AutoShootTarget>();
      SoldierWW1* soldier = objects[name]->getComponent<SoldierWW1>();
      // The link is set both ways: the target knows its soldier, and the soldier knows the target.
      aim->_Soldier = soldier;
      soldier->_MyAutoShootTarget = aim;
    }
  };
}

TEST(FactionController, At03SecondsEachSideNotesItsTrenchesAndThePlayersSideHidesItsAimTargets) {
  // The flag is expected only when the point is a trench and also belongs to the ally side. The
  // second case changes the type alone and the third the side alone, so each condition is tested
  // by itself.
  struct Case {
    TypeOfCoverPosition allyPoint;
    Faction allyPointSide;
    bool allyTrench;
  };
  const Case cases[] = {
      {TypeOfCoverPosition::Trench, Faction::Ally, true},
      {TypeOfCoverPosition::Battlefield, Faction::Ally, false},
      {TypeOfCoverPosition::Trench, Faction::Neutral, false},
  };
  for (const Case& c : cases) {
    // Puts both enum values into one number, type times ten plus side, so a failure tells which
    // case it came from.
    SCOPED_TRACE(static_cast<int>(c.allyPoint) * 10 + static_cast<int>(c.allyPointSide));
    SidesOptions o;
    o.units = {unit<SoldierWW1_Soldier>("Mine", Faction::Ally), unit<SoldierWW1_Soldier>("Theirs", Faction::Enemy)};
    withTargets(o, {"Mine", "Theirs"});
    // Copies the target setup before the next assignment overwrites it; the new callback then runs
    // it first and adds the cover points.
    auto targets = o.extra;
    o.extra = [c, targets](eng::CreationBatch& batch, std::map<std::string, eng::Ref<eng::Object>>& objects) {
      targets(batch, objects);
      // Cover points join the hub's list of their side on their first frame.
      auto point = [&](const char* name, TypeOfCoverPosition type, Faction side) {
        auto* p = batch.createObject(name)->addComponent<CoverPosition>();
        p->_Type = type;
        p->_Faction = side;
      };
      point("Own point", c.allyPoint, c.allyPointSide);
      point("Their trench", TypeOfCoverPosition::Trench, Faction::Enemy);
    };
    SidesWorld w(o);
    w.begin();
    // Holds for the neutral point as well: it joins this list in the third case, yet must not
    // count as a trench of the side.
    ASSERT_EQ(w.hub()->_CoverPositions.size(), 1u);
    ASSERT_EQ(w.hub()->_CoverPositionsEnemy.size(), 1u);
    // The unit's own late start hid its target already; shown again, the side's late start hides it.
    EXPECT_FALSE(w.shown("Mine Target"));
    EXPECT_TRUE(w.shown("Theirs Target"));
    // Without showing the target again, the check after the late start would pass even if the side
    // had hidden nothing.
    w.object("Mine Target")->setActive(true);

    // The sides started in the first frame, at 1/64 s.
    w.step(19);  // 20 frames: 0.297 s after the start
    // One frame before the limit: begin() ran the starting frame, and 19 more frames of 1/64 s
    // give 0.297 s, still below 0.3 s.
    EXPECT_FALSE(w.ally()->_IsTrenchCoverPosition);
    EXPECT_TRUE(w.shown("Mine Target"));
    w.step();  // 0.3125 s after the start
    EXPECT_EQ(w.ally()->_IsTrenchCoverPosition, c.allyTrench);
    EXPECT_FALSE(w.enemy()->_IsTrenchCoverPosition);  // its points are never in the list read
    EXPECT_FALSE(w.shown("Mine Target"));
    EXPECT_TRUE(w.shown("Theirs Target"));

    // The two calls also work outside the late start and for either side: the ally side shows its
    // target again, and the enemy side hides one that the late start had left visible.
    w.ally()->ActivateAutoShootTargets();
    EXPECT_TRUE(w.shown("Mine Target"));
    w.enemy()->DeactivateAutoShootTargets();
    EXPECT_FALSE(w.shown("Theirs Target"));
  }
}

// The texts of the plane buttons and the names of their planes, in list order.
std::vector<std::string> buttons(const BattleCommands_Ally& commands) {
  std::vector<std::string> out;
  for (const eng::Ref<SwitchToPlaneControlButton>& ref : commands._ListOfSwitchToPlaneButton) {
    const SwitchToPlaneControlButton* b = ref.get();
    // A reference whose button was destroyed reads as null; it keeps its place in the result, so a
    // stale entry shows up in the comparison.
    if (!b) {
      out.push_back("<gone>");
      continue;
    }
    out.push_back(b->_Text->text + " -> " + (b->_Plane ? b->_Plane->name() : "none"));
  }
  return out;
}

TEST(BattleCommands_Ally, PlaneButtonsAreNumberedInListOrderAndRebuiltWhenAnOwnPlaneLeaves) {
  SidesOptions o;
  // Other units stand between the planes to show that numbers count buttons, not places in the
  // unit list: P2 is third in the list but gets number 2.
  o.units = {unit<SoldierWW1_Plane>("P1"), unit<SoldierWW1_Soldier>("Rifleman"), unit<SoldierWW1_Plane>("P2"),
             unit<SoldierWW1_FPS>("Pilot"), unit<SoldierWW1_Plane>("P3"),
             unit<SoldierWW1_Plane>("Their plane", Faction::Enemy)};
  o.extra = [](eng::CreationBatch&, std::map<std::string, eng::Ref<eng::Object>>& objects) {
    objects["Pilot"]->getComponent<SoldierWW1_FPS>()->_IsFpsPlane = true;
  };
  SidesWorld w(o);
  w.begin();
  BattleCommands_Ally* commands = w.allyCommands();
  EXPECT_FALSE(w.shown("Slide"));

  commands->CreatePlanesSlide();
  // The player's body flying a plane gets no button.
  EXPECT_EQ(buttons(*commands), (std::vector<std::string>{"Plane 1 -> P1", "Plane 2 -> P2", "Plane 3 -> P3"}));
  // The count holds the number the next button would get: three buttons leave it at 4, and an
  // empty build leaves it at 1.
  EXPECT_EQ(commands->_PlaneCount, 4);
  EXPECT_TRUE(w.shown("Slide"));
  for (const auto& ref : commands->_ListOfSwitchToPlaneButton) {
    EXPECT_EQ(ref->object().parent(), w.object("Viewport"));
    EXPECT_EQ(ref->transform().localScale(), eng::Vec3(0.95f, 0.95f, 0.95f));
  }
  // Keeps the references themselves, since a rebuild can produce the same texts and only the
  // identity of the buttons tells the two apart.
  const auto first = commands->_ListOfSwitchToPlaneButton;

  // Nothing rebuilds for infantry or the opposing side's planes.
  for (const char* leaving : {"Rifleman", "Their plane"}) {
    w.runtime().destroy(w.object(leaving));
    w.step();
    EXPECT_EQ(commands->_ListOfSwitchToPlaneButton, first) << leaving;
  }

  w.runtime().destroy(w.object("P1"));
  w.step();
  // Numbering starts again from 1 at each rebuild, so P2 moves from number 2 to number 1.
  EXPECT_EQ(buttons(*commands), (std::vector<std::string>{"Plane 1 -> P2", "Plane 2 -> P3"}));
  for (const auto& old : first) EXPECT_FALSE(old) << "the buttons of the last build are gone";

  // The body's leaving rebuilds too.
  const auto second = commands->_ListOfSwitchToPlaneButton;
  w.runtime().destroy(w.object("Pilot"));
  w.step();
  EXPECT_EQ(buttons(*commands), (std::vector<std::string>{"Plane 1 -> P2", "Plane 2 -> P3"}));
  // The texts are the same as before the pilot left, so this comparison is what proves the
  // rebuild.
  EXPECT_NE(commands->_ListOfSwitchToPlaneButton, second);

  // Two planes leaving in one frame: the slide ends empty and hidden.
  w.runtime().destroy(w.object("P2"));
  w.runtime().destroy(w.object("P3"));
  w.step();
  EXPECT_TRUE(commands->_ListOfSwitchToPlaneButton.empty());
  EXPECT_FALSE(w.shown("Slide"));
  EXPECT_EQ(commands->_PlaneCount, 1);
  // The old buttons must be gone from the panel too, not just dropped from the list.
  EXPECT_EQ(w.object("Viewport")->childCount(), 0u);
}

TEST(BattleCommands_Ally, PlaneButtonsNeedATemplateAndSkipAMissingPanel) {
  SidesOptions o;
  o.units = {unit<SoldierWW1_Plane>("P1")};
  SidesWorld w(o);
  w.begin();
  BattleCommands_Ally* commands = w.allyCommands();
  // The fixture creates the panel hidden, so it is shown first; otherwise the check that the call
  // hides it would prove nothing.
  w.object("Slide")->setActive(true);
  commands->_SwitchToPlaneControlButtonTemplate = nullptr;
  commands->CreatePlanesSlide();
  EXPECT_TRUE(commands->_ListOfSwitchToPlaneButton.empty());
  EXPECT_FALSE(w.shown("Slide"));

  commands->_SwitchToPlaneControlButtonTemplate = w.component<SwitchToPlaneControlButton>("PlaneButton");
  // With no panel to show, the buttons are still built and listed; the earlier call without a
  // template does not stop this one.
  commands->_Slide = nullptr;
  commands->CreatePlanesSlide();
  EXPECT_EQ(buttons(*commands), std::vector<std::string>{"Plane 1 -> P1"});
}

TEST(StrategyMarker, JoinsTheHubsMarkersWhenItStarts) {
  SidesOptions o;
  o.extra = [](eng::CreationBatch& batch, std::map<std::string, eng::Ref<eng::Object>>& objects) {
    for (const char* name : {"Marker A", "Marker B"}) {
      objects[name] = batch.createObject(name);
      objects[name]->addComponent<StrategyMarker>();
    }
  };
  SidesWorld w(o);
  w.begin();
  // The comparison includes order: the markers must be listed in the order they were created.
  const std::vector<eng::Ref<StrategyMarker>> expected{w.component<StrategyMarker>("Marker A"),
                                                       w.component<StrategyMarker>("Marker B")};
  EXPECT_EQ(w.hub()->_StrategyMarkers, expected);
}

TEST(ArmyIcons, TheIconOfThePlayersArmyGoesAtStart) {
  // The icon goes when its number equals the faction in force, which is the sandbox value if the
  // hub has a sandbox controller and the normal one otherwise. The two values always differ here
  // (1 and 0), so reading the wrong one would turn every result around.
  struct Case {
    bool sandbox;
    int faction, factionSandbox, icon;
    bool removed;
  };
  const Case cases[] = {
      {false, 1, 0, 1, true},  {false, 1, 0, 0, false},
      {true, 1, 0, 0, true},   {true, 1, 0, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.sandbox << c.faction << c.factionSandbox << c.icon);
    SidesOptions o;
    o.extra = [c](eng::CreationBatch& batch, std::map<std::string, eng::Ref<eng::Object>>& objects) {
      objects["Icon"] = batch.createObject("Icon");
      objects["Icon"]->addComponent<ArmyIcons>()->_NumberOfFaction = c.icon;
      // Linking a controller to the hub is what makes the scene a sandbox for this test.
      if (c.sandbox)
        objects["GameController"]->getComponent<GameController>()->_SandboxController =
            batch.createObject("Sandbox")->addComponent<SandboxController>();
    };
    SidesWorld w(o);
    // Both values must be in place before begin(), because the icon makes its choice in the first
    // frame.
    SavedValues::_Faction = c.faction;
    SavedValues::_FactionSandbox = c.factionSandbox;
    w.begin();
    // A lookup by name gives null once the object has been removed, so this tells removal from
    // staying.
    EXPECT_EQ(w.object("Icon") == nullptr, c.removed);
  }
}

}  // namespace
}  // namespace game
