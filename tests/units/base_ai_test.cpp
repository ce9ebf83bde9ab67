// The AI unit's own steps: the per-frame tick and its mode gate, taking a way, the base enemy-distance step,
// and selling a unit back in the build phase.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/build_slot.hpp"
#include "core/building_controller.hpp"
#include "core/money_manager.hpp"
#include "core/ranks.hpp"
#include "tests/core/sides_fixture.hpp"
#include "units/soldier_ww1_fps.hpp"
#include "units/soldier_ww1_plane.hpp"
#include "units/soldier_ww1_soldier.hpp"
#include "units/soldier_ww1_tank.hpp"

namespace game {
namespace {

using namespace testing_sides;
using GlobalEnums::Faction;
using GlobalEnums::GameMode;
using Steps = std::vector<std::string>;

// An AI unit that notes each step of its tick; the enemy-distance step keeps its base form.
class RecordingUnit : public SoldierWW1_AI {
 public:
  // Filled in call order by the overrides below. Tests clear it before the frames they look at.
  Steps steps;
  void TakeDamage(int, GlobalEnums::TypeOfDamage) override {}
  // Left empty so that the unit does not search for itself: the _TargetEnemy a test sets is the
  // one the distance step sees.
  void FindNearestEnemy() override {}
  void Die(GlobalEnums::TypeOfDamage) override {}
  void SetStartCommand() override { steps.push_back("SetStartCommand"); }
  // Notes the call, then runs the real base step, so the timer and the firing flag behave as in
  // the class under test.
  void EnemyDistance() override {
    steps.push_back("EnemyDistance");
    SoldierWW1_AI::EnemyDistance();
  }
  void UpdateBehavior() override { steps.push_back("UpdateBehavior"); }
  void UpdateShooting() override { steps.push_back("UpdateShooting"); }
  void Shoot() override { steps.push_back("Shoot"); }
};

TEST(SoldierWW1_AI, TheTickRunsTheFourStepsInOrderEveryFrameOutsideTheBuildPhase) {
  SidesOptions o;
  o.units = {unit<RecordingUnit>("Unit")};
  SidesWorld w(o);
  w.begin();
  auto* u = w.unit<RecordingUnit>("Unit");
  // The gate check below rests on the scene starting in the build phase, so this stops the test if
  // it does not.
  ASSERT_EQ(w.modes()->_GameMode, GameMode::Building);
  // Drops whatever was noted while the scene began, so an empty list afterwards speaks for the
  // three frames alone.
  u->steps.clear();
  w.step(3);
  EXPECT_TRUE(u->steps.empty());

  const Steps once = {"SetStartCommand", "EnemyDistance", "UpdateBehavior", "UpdateShooting"};
  for (GameMode mode : {GameMode::Strategy, GameMode::Fps, GameMode::Sandbox}) {
    SCOPED_TRACE(static_cast<int>(mode));
    w.modes()->_GameMode = mode;
    u->steps.clear();
    w.step(2);
    // Two frames must give the four steps twice over, eight entries in all. Comparing the whole
    // list also catches a swapped order and an extra entry such as Shoot.
    Steps twice = once;
    twice.insert(twice.end(), once.begin(), once.end());
    EXPECT_EQ(u->steps, twice);
  }
}

TEST(SoldierWW1_AI, AWayMeansOffenseAtOnceWithoutTheCommandTransition) {
  SidesOptions o;
  o.units = {unit<SoldierWW1_Soldier>("Rifleman")};
  SidesWorld w(o);
  w.begin();
  auto* rifleman = w.unit<SoldierWW1_Soldier>("Rifleman");
  // Removes the commands received while the scene began, so the empty list below speaks of
  // SetMyWay alone.
  rifleman->clearReceivedCommands();
  // Even a null way switches the command to Offense. The command is set directly, so nothing is
  // added to the received commands.
  rifleman->SetMyWay(nullptr);
  EXPECT_EQ(rifleman->_ActualCommand, GlobalEnums::Command::Offense);
  EXPECT_TRUE(rifleman->receivedCommands().empty());
}

TEST(SoldierWW1_AI, TheBaseEnemyDistanceStartsFiringAfterItsPeriodAndNeverStops) {
  struct Case {
    const char* name;
    float targetDistance;
    bool fires;
  };
  // 39 and 41 bracket the firing range closely from both sides.
  const Case cases[] = {{"inside the range", 39, true}, {"beyond the range", 41, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SidesOptions o;
    o.units = {unit<RecordingUnit>("Unit"), unit<RecordingUnit>("Target", Faction::Enemy)};
    SidesWorld w(o);
    w.begin();
    auto* u = w.unit<RecordingUnit>("Unit");
    SoldierWW1* target = w.unit("Target");
    target->transform().setPosition({0, 0, c.targetDistance});
    u->_TargetEnemy = target;
    w.modes()->_GameMode = GameMode::Strategy;
    // The period is 0.2 s; 12 frames of 1/64 s come short of it, the 13th passes it.
    w.step(12);
    // 12 / 64 = 0.1875 s is still under 0.2 s; the next frame brings 13 / 64 = 0.203 s and the
    // check runs.
    EXPECT_FALSE(u->_IsShooting);
    w.step(1);
    EXPECT_EQ(u->_IsShooting, c.fires);
    // The timer starts over whether or not the check found the target in range.
    EXPECT_FLOAT_EQ(u->_EnemyTimer, 0);
    // The step only ever raises the flag, even with the target gone far away.
    target->transform().setPosition({0, 0, 500});
    // 20 frames are 0.3125 s, longer than one period, so the distance is checked again with the
    // target at 500.
    w.step(20);
    EXPECT_EQ(u->_IsShooting, c.fires);
  }
}

TEST(SoldierWW1_AI, TakingOverAnOwnUnitInTheStrategyModeMakesItsBodyAndRemovesIt) {
  struct Case {
    const char* name;
    GameMode mode;
    Faction side;
    bool takenOver;
  };
  const Case cases[] = {{"own, strategy", GameMode::Strategy, Faction::Ally, true},
                        {"own, build phase", GameMode::Building, Faction::Ally, false},
                        {"theirs, strategy", GameMode::Strategy, Faction::Enemy, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Declared before the world and so destroyed after it: the unit's _Rank refers to this object
    // for as long as the scene lives.
    Ranks type;
    SidesOptions o;
    o.units = {unit<RecordingUnit>("Unit", c.side)};
    o.extra = [&type](eng::CreationBatch& batch, std::map<std::string, eng::Ref<eng::Object>>& objects) {
      eng::Object* body = batch.createObject("Body");
      // The body is only a template and stays inactive, so it takes no part in the scene itself.
      body->setActive(false);
      objects["Body"] = body;
      type._TemplateForFPS = body->addComponent<SoldierWW1_FPS>();
      SoldierWW1* u = objects["Unit"]->getComponent<SoldierWW1>();
      u->_Rank = eng::Asset<Ranks>(&type);
      u->transform().setPosition({4, 0, 6});
    };
    SidesWorld w(o);
    w.begin();
    w.modes()->_GameMode = c.mode;
    auto* u = w.unit<RecordingUnit>("Unit");
    // Two unlike values, so that a default left in place or a mix-up of health and damage shows in
    // the new body.
    u->_Health = 44;
    u->_Damage = 17;
    u->SetMyWay(nullptr);
    u->ChangeIntoSoldier();
    // Null means that the takeover was refused. The assertion stops the test before a missing body
    // could be read below.
    SoldierWW1_FPS* body = w.modes()->PlayingFpsCharacter();
    ASSERT_EQ(body != nullptr, c.takenOver);
    // The old unit goes only with the next frame, so its absence is checked after a step.
    w.step();
    EXPECT_EQ(w.object("Unit") == nullptr, c.takenOver);
    if (!c.takenOver) continue;
    EXPECT_EQ(w.modes()->_GameMode, GameMode::Fps);
    EXPECT_EQ(body->_Health, 44);
    EXPECT_EQ(body->_Damage, 17);
    EXPECT_EQ(body->_MyWay, nullptr);
    EXPECT_FLOAT_EQ(body->transform().position().x, 4);
    EXPECT_FLOAT_EQ(body->transform().position().z, 6);
  }
}

// The build phase with a delete tool: the hub's money, build controller and a unit type with a price.
struct SaleWorld {
  // Declared before the world so that it is destroyed after it. The units hold its plain address,
  // which stays fixed on the heap.
  std::unique_ptr<Ranks> type = std::make_unique<Ranks>();
  // A pointer, because the world can be built only after the constructor has completed the
  // options.
  std::unique_ptr<SidesWorld> w;

  explicit SaleWorld(SidesOptions o) {
    type->_RecruitmentPrice = 35;
    // The caller's own extra step is copied into the closure before the assignment replaces it, so
    // the closure calls the old step and not itself.
    o.extra = [t = type.get(), inner = o.extra](eng::CreationBatch& batch,
                                                 std::map<std::string, eng::Ref<eng::Object>>& objects) {
      GameController* hub = objects["GameController"]->getComponent<GameController>();
      eng::Object* money = batch.createObject("MoneyManager");
      objects["MoneyManager"] = money;
      hub->_MoneyManager = money->addComponent<MoneyManager>();
      eng::Object* builder = batch.createObject("BuildingController");
      objects["BuildingController"] = builder;
      hub->_BuildingController = builder->addComponent<BuildingController>();
      eng::Object* pad = batch.createObject("Pad");
      objects["Pad"] = pad;
      pad->addComponent<BuildSlot>();
      // The pad starts hidden, as if a unit stood on it. If it is shown later, a sale has given it
      // back.
      pad->setActive(false);
      eng::Object* sound = batch.createObject("Delete");
      sound->setActive(false);
      objects["Delete"] = sound;
      hub->_AudioManager->_DeleteSoldier = sound;
      for (const char* name : {"Rifleman", "Tank", "Plane", "Theirs"}) {
        // Not every test has all four units. Looking a missing name up with [] would insert an
        // empty entry into the map, so count is asked first.
        if (!objects.count(name)) continue;
        SoldierWW1* unit = objects[name]->getComponent<SoldierWW1>();
        unit->_Rank = eng::Asset<Ranks>(t);
      }
      if (inner) inner(batch, objects);
    };
    w = std::make_unique<SidesWorld>(o);
    w->begin();
    // Set once the scene has begun, so that the start of the components cannot change the amounts
    // the tests count from.
    money()->_Money = 100;
    builder()->_ActivBuild = false;
    // Emptied so that a slot found here later can only have come from a sale.
    builder()->_BuildSlots.clear();
  }
  MoneyManager* money() const { return w->component<MoneyManager>("MoneyManager"); }
  BuildingController* builder() const { return w->component<BuildingController>("BuildingController"); }
  // Playing the sound makes a copy of the inactive "Delete" object under the same name, so the
  // copies are counted and the template itself is left out.
  int deleteSounds() const {
    int n = 0;
    for (const eng::Object* o : w->runtime().objects())
      if (o && o->name() == "Delete" && o != w->object("Delete")) ++n;
    return n;
  }
  SoldierWW1_AI* ai(const std::string& name) const { return w->unit<SoldierWW1_AI>(name); }
};

TEST(SoldierWW1_AI, PressingAnOwnUnitWithTheDeleteToolSellsItBackOnce) {
  SidesOptions o;
  o.units = {unit<SoldierWW1_Soldier>("Rifleman"), unit<SoldierWW1_Tank>("Tank"),
             unit<SoldierWW1_Soldier>("Theirs", Faction::Enemy)};
  SaleWorld s(o);
  // Only the tank occupies a pad. The rifleman is sold without one, which covers both paths.
  s.ai("Tank")->_BuildSlot = s.w->component<BuildSlot>("Pad");

  s.ai("Rifleman")->OnDown();
  // The sold unit still exists until the frame ends and can be pressed again. The price of 35 must
  // be paid once: 100 + 35 = 135, not 170.
  s.ai("Rifleman")->OnDown();  // the same frame: already sold
  EXPECT_EQ(s.money()->GetMoney(), 135);
  s.ai("Tank")->OnDown();
  EXPECT_EQ(s.money()->GetMoney(), 170);
  // Selling the tank shows its pad again and puts it back in the list of free slots.
  EXPECT_TRUE(s.w->shown("Pad"));
  ASSERT_EQ(s.builder()->_BuildSlots.size(), 1u);
  EXPECT_EQ(s.builder()->_BuildSlots[0].get(), s.w->component<BuildSlot>("Pad"));
  // The other side's units are not for sale.
  s.ai("Theirs")->OnDown();
  EXPECT_EQ(s.money()->GetMoney(), 170);
  // One sound for each sale; neither the repeated press nor the press on the enemy unit adds one.
  EXPECT_EQ(s.deleteSounds(), 2);

  s.w->step();
  EXPECT_EQ(s.w->object("Rifleman"), nullptr);
  EXPECT_EQ(s.w->object("Tank"), nullptr);
  EXPECT_NE(s.w->object("Theirs"), nullptr);
  // The sold units have also left their side's list, which would otherwise still name them.
  EXPECT_EQ(SidesWorld::listed(*s.w->ally()), std::vector<std::string>{});
}

TEST(SoldierWW1_AI, APressSellsNothingWithAUnitButtonSelectedOrAnUnclickableUnitOrOutsideTheBuildPhase) {
  struct Case {
    const char* name;
    bool unitButton, clickable, sandbox;
    GameMode mode;
  };
  // Each row breaks a single condition of a sale and keeps the others met, so a failing row points
  // at its own gate.
  const Case cases[] = {
      {"unit button selected", true, true, false, GameMode::Building},
      {"unclickable", false, false, false, GameMode::Building},
      {"sandbox scene", false, true, true, GameMode::Building},
      {"fight", false, true, false, GameMode::Strategy},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SidesOptions o;
    o.units = {unit<SoldierWW1_Plane>("Plane")};
    SaleWorld s(o);
    // The plane gets a pad, so a sale that slipped through would show in the pad and the slot list
    // as well as in the money.
    s.ai("Plane")->_BuildSlot = s.w->component<BuildSlot>("Pad");
    s.builder()->_ActivBuild = c.unitButton;
    s.ai("Plane")->_UnitIsClickable = c.clickable;
    s.w->modes()->_Sandbox = c.sandbox;
    s.w->modes()->_GameMode = c.mode;
    s.ai("Plane")->OnDown();
    // Removal waits for the frame, so without this step the plane would be found even after a
    // sale.
    s.w->step();
    EXPECT_EQ(s.money()->GetMoney(), 100);
    EXPECT_NE(s.w->object("Plane"), nullptr);
    EXPECT_FALSE(s.w->shown("Pad"));
    EXPECT_TRUE(s.builder()->_BuildSlots.empty());
    EXPECT_EQ(s.deleteSounds(), 0);
  }
}

}  // namespace
}  // namespace game
