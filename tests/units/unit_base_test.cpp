// The unit base: joining and leaving a side, the kinds the side-wide commands tell apart, and the guards
// of the unit's own registration.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battlefield/artillery_unit.hpp"
#include "tests/core/sides_fixture.hpp"
#include "units/auto_shoot_target.hpp"
#include "units/soldier_ww1_fps.hpp"
#include "units/soldier_ww1_plane.hpp"
#include "units/soldier_ww1_soldier.hpp"
#include "units/soldier_ww1_tank.hpp"

namespace game {
namespace {

using namespace testing_sides;
using GlobalEnums::Faction;
using Names = std::vector<std::string>;

// Loading the scene and running its first frame are checked separately, because a unit gets its
// list entry and its side only in the first step. The neutral unit covers the case with no side to
// join.
TEST(SoldierWW1, AUnitJoinsTheListOfItsSideWhenItStartsAndAnOwnUnitHidesItsAimTarget) {
  SidesOptions o;
  o.units = {unit<SoldierWW1_Soldier>("Mine", Faction::Ally), unit<SoldierWW1_Tank>("Theirs", Faction::Enemy),
             unit<SoldierWW1_FPS>("Body", Faction::Ally), unit<SoldierWW1_Soldier>("Nobody's", Faction::Neutral)};
  // The hook looks the units up in objects, so they already exist here, and the aim targets are
  // linked before the scene starts. One unit of each side gets one, so the hiding can be compared
  // between sides.
  o.extra = [](eng::CreationBatch& batch, std::map<std::string, eng::Ref<eng::Object>>& objects) {
    for (const char* name : {"Mine", "Theirs"}) {
      eng::Object* target = batch.createObject(std::string(name) + " Target", objects[name].get());
      objects[target->name()] = target;
      objects[name]->getComponent<SoldierWW1>()->_MyAutoShootTarget = target->addComponent<AutoShootTarget>();
    }
  };
  SidesWorld w(o);
  w.start("Scene_Battle");
  EXPECT_TRUE(w.ally()->_FactionSoldiersWW1.empty());
  w.step();
  // The entries follow the order in which the units were declared, with the neutral one absent.
  // The extra parentheses are needed because the macro would otherwise split its arguments at the
  // comma inside the braces.
  EXPECT_EQ(SidesWorld::listed(*w.ally()), (Names{"Mine", "Body"}));
  EXPECT_EQ(SidesWorld::listed(*w.enemy()), Names{"Theirs"});
  EXPECT_EQ(w.unit("Mine")->_FactionController.get(), w.ally());
  EXPECT_EQ(w.unit("Theirs")->_FactionController.get(), w.enemy());
  EXPECT_TRUE(w.unit("Mine")->_Registered);
  EXPECT_FALSE(w.unit("Nobody's")->_Registered);
  EXPECT_FALSE(w.unit("Nobody's")->_FactionController);
  EXPECT_TRUE(w.unit("Body")->isFirstPersonBody());
  EXPECT_FALSE(w.shown("Mine Target"));
  EXPECT_TRUE(w.shown("Theirs Target"));
  // Health and damage are the template's: the base start leaves them alone.
  EXPECT_EQ(w.unit("Mine")->_Health, 50);
  EXPECT_EQ(w.unit("Mine")->_Damage, 30);
}

TEST(SoldierWW1, KindsAsTheSideWideCommandsSeeThem) {
  struct Case {
    const char* name;
    bool tank, plane, body, machine, flies;
  };
  // Two rows separate questions that look alike: the field gun answers as a tank though its class
  // is another, and the pilot flies a plane while still being a first-person body and neither a
  // plane kind nor a machine.
  const Case cases[] = {
      {"Rifleman", false, false, false, false, false}, {"Tank", true, false, false, true, false},
      {"Gun", true, false, false, true, false},        {"Plane", false, true, false, true, true},
      {"Body", false, false, true, false, false},      {"Pilot", false, false, true, false, true},
  };
  SidesOptions o;
  o.units = {unit<SoldierWW1_Soldier>("Rifleman"), unit<SoldierWW1_Tank>("Tank"), unit<ArtilleryUnit>("Gun"),
             unit<SoldierWW1_Plane>("Plane"),      unit<SoldierWW1_FPS>("Body"),  unit<SoldierWW1_FPS>("Pilot")};
  // The flag alone sets Pilot apart from Body, as both are built from the same class.
  o.extra = [](eng::CreationBatch&, std::map<std::string, eng::Ref<eng::Object>>& objects) {
    objects["Pilot"]->getComponent<SoldierWW1_FPS>()->_IsFpsPlane = true;
  };
  SidesWorld w(o);
  w.begin();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const SoldierWW1* s = w.unit(c.name);
    EXPECT_EQ(s->countsAsTank(), c.tank);
    EXPECT_EQ(s->isPlaneKind(), c.plane);
    EXPECT_EQ(s->isFirstPersonBody(), c.body);
    EXPECT_EQ(s->isMachine(), c.machine);
    EXPECT_EQ(s->fliesPlane(), c.flies);
  }
  EXPECT_TRUE(w.ally()->HasTank());
  EXPECT_FALSE(w.enemy()->HasTank());
}

TEST(SoldierWW1, AFieldGunAloneCountsAsTheSidesTank) {
  SidesOptions o;
  // The plane is a machine but no tank, so with the gun gone nothing left on the side answers for
  // one.
  o.units = {unit<SoldierWW1_Soldier>("Rifleman"), unit<SoldierWW1_Plane>("Plane"), unit<ArtilleryUnit>("Gun")};
  SidesWorld w(o);
  w.begin();
  EXPECT_TRUE(w.ally()->HasTank());
  w.runtime().destroy(w.object("Gun"));
  // The check waits for a step so that the destroyed gun has left the list.
  w.step();
  EXPECT_FALSE(w.ally()->HasTank());
}

TEST(SoldierWW1, LeavingTheFieldTakesTheUnitOffItsListOnce) {
  SidesOptions o;
  o.units = {unit<SoldierWW1_Soldier>("A"), unit<SoldierWW1_Soldier>("B"), unit<SoldierWW1_Soldier>("C")};
  SidesWorld w(o);
  w.begin();
  SoldierWW1* b = w.unit("B");

  // The unit's own registration is guarded; the side's is not.
  b->RegisterSoldier();
  EXPECT_EQ(SidesWorld::listed(*w.ally()), (Names{"A", "B", "C"}));
  // Calling the side directly bypasses the unit's guard, so A is appended a second time.
  w.ally()->RegisterSoldier(w.unit("A"));
  EXPECT_EQ(SidesWorld::listed(*w.ally()), (Names{"A", "B", "C", "A"}));
  // Only the first match goes: A, B, C, A becomes B, C, A, which leaves A a single entry at the
  // end.
  w.ally()->UnregisterSoldier(w.unit("A"));
  EXPECT_EQ(SidesWorld::listed(*w.ally()), (Names{"B", "C", "A"}));

  b->UnregisterSoldier();
  EXPECT_FALSE(b->_Registered);
  // B has no entry left, so the repeated call must leave C and A untouched.
  b->UnregisterSoldier();
  EXPECT_EQ(SidesWorld::listed(*w.ally()), (Names{"C", "A"}));
  // Leaving clears the guard, so B can join again, and it goes to the end rather than back to its
  // old place.
  b->RegisterSoldier();
  EXPECT_EQ(SidesWorld::listed(*w.ally()), (Names{"C", "A", "B"}));

  w.runtime().destroy(w.object("C"));
  w.step();
  EXPECT_EQ(SidesWorld::listed(*w.ally()), (Names{"A", "B"}));

  // The unit's component alone going is leaving the field too: the object stays, the list entry does not.
  w.runtime().destroy(w.unit("A"));
  w.step();
  EXPECT_NE(w.object("A"), nullptr);
  EXPECT_EQ(SidesWorld::listed(*w.ally()), Names{"B"});
}

}  // namespace
}  // namespace game
