// Privates' grenades: when the enemy-distance step throws rather than fires, the belt grenade that goes,
// and the throw event of the animator's grenade state.
#include <gtest/gtest.h>

#include "battlefield/explosion.hpp"
#include "battlefield/throwed_grenade.hpp"
#include "tests/units/combat_fixture.hpp"
#include "units/soldier_ww1_plane.hpp"

namespace game {
namespace {

using namespace testing_combat;

struct Layout {
  float targetDistance = 30;
  float ownUnitFromTarget = -1;  // < 0: no own unit near the target
  bool canCarry = true;
  int grenades = 2;
  bool plane = false;
};

CombatOptions grenadeField(const Layout& c) {
  CombatOptions o;
  o.withAnimator = false;
  o.soldiers = {{"Thrower", Faction::Ally, {0, 0, 0}, 0, false, [c](SoldierWW1_Soldier& s) {
                   auto& p = static_cast<SoldierWW1_Private&>(s);
                   p._CanCarryGrenades = c.canCarry;
                   p._NumberOfGranades = c.grenades;
                   p._Range = p._MaxRange = 60;
                 }}};
  if (!c.plane) o.soldiers.push_back({"Target", Faction::Enemy, {0, 0, c.targetDistance}, 180});
  if (c.ownUnitFromTarget >= 0)
    o.soldiers.push_back({"Mate", Faction::Ally, {0, 0, c.targetDistance - c.ownUnitFromTarget}, 0});
  o.extra = [c](eng::CreationBatch& batch, std::map<std::string, eng::Ref<eng::Object>>& objects) {
    eng::Object* belt1 = batch.createObject("Belt 1", objects["Thrower"].get());
    eng::Object* belt2 = batch.createObject("Belt 2", objects["Thrower"].get());
    objects["Belt 1"] = belt1;
    objects["Belt 2"] = belt2;
    auto* p = objects["Thrower"]->getComponent<SoldierWW1_Private>();
    p->_Grenade1 = belt1;
    p->_Grenade2 = belt2;
    if (c.plane) {
      eng::Object* plane = batch.createObject("Target");
      objects["Target"] = plane;
      plane->transform().setPosition(eng::Vec3{0, 0, c.targetDistance});
      auto* flying = plane->addComponent<SoldierWW1_Plane>();
      flying->_Faction = Faction::Enemy;
      flying->_IsPlane = true;
    }
  };
  return o;
}

// Runs the decision `tries` times with both timers due; how many times it chose a grenade.
int grenadeChoices(CombatWorld& w, int tries) {
  SoldierWW1_Private* p = w.rifleman("Thrower");
  p->_TargetEnemy = w.unit("Target");
  int throws = 0;
  for (int i = 0; i < tries; ++i) {
    p->_ActualCommand = Command::HoldPosition;
    p->clearReceivedCommands();
    p->_UpdateShootingTimer = p->_ShotDelay + 1;
    p->_GrenadeTimer = 2;
    p->EnemyDistance();
    for (Command c : p->receivedCommands())
      if (c == Command::ThrowGrenade) ++throws;
  }
  return throws;
}

TEST(PrivateGrenade, ThrownOnlyAtGroundTargetsBeyond24MetresWithNoOwnUnitWithin11MetresOfThem) {
  struct Case {
    const char* name;
    Layout layout;
    bool throws;
  };
  const Case cases[] = {
      {"clear target at 30 m", {}, true},
      {"target at 24 m", {.targetDistance = 24}, false},
      {"own unit 10 m from the target", {.ownUnitFromTarget = 10}, false},
      {"own unit 12 m from the target", {.ownUnitFromTarget = 12}, true},
      {"a plane", {.plane = true}, false},
      {"no grenade left", {.grenades = 0}, false},
      {"not a grenadier", {.canCarry = false}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CombatWorld w(grenadeField(c.layout));
    w.begin();
    const int throws = grenadeChoices(w, 200);
    if (c.throws) {
      // One draw in ten, and every try that throws no grenade fires or waits instead.
      EXPECT_GT(throws, 5);
      EXPECT_LT(throws, 40);
    } else {
      EXPECT_EQ(throws, 0);
    }
  }
}

TEST(PrivateGrenade, TheBeltGrenadeOfTheCountGoesAndTheThrowEventSpawnsOneAndLowersTheCount) {
  CombatWorld w(grenadeField({}));
  w.begin();
  SoldierWW1_Private* p = w.rifleman("Thrower");
  eng::Object* templates = w.runtime().createObject("Templates");
  templates->setActive(false);
  eng::Object* t = w.runtime().createObject("Grenade Template");
  t->setParent(templates);
  auto* grenadeTemplate = t->addComponent<ThrowedGrenade>();
  grenadeTemplate->_Rb = t->addComponent<eng::RigidBody>();
  grenadeTemplate->_TimeToExplode = 100;
  p->_GrenadeTemplate = grenadeTemplate;

  ASSERT_EQ(grenadeChoices(w, 200) > 0, true);
  w.step();
  EXPECT_EQ(w.object("Belt 1"), nullptr);
  EXPECT_NE(w.object("Belt 2"), nullptr);

  p->_TargetEnemy = w.unit("Target");
  p->ThrowGrenade();
  EXPECT_EQ(p->_NumberOfGranades, 1);
  const std::vector<ThrowedGrenade*> thrown = w.runtime().findObjectsOfType<ThrowedGrenade>();
  ASSERT_EQ(thrown.size(), 1u);
  EXPECT_EQ(thrown[0]->_Target.get(), &w.unit("Target")->object());

  // Out of reach (range + 5 m) the event throws nothing.
  p->_Range = 20;
  p->ThrowGrenade();
  EXPECT_EQ(p->_NumberOfGranades, 1);
}

TEST(PrivateGrenade, TheAnimatorsGrenadeStateThrowsAndThenEndsTheCommand) {
  CombatOptions o;
  o.soldiers = {{"Thrower", Faction::Ally, {0, 0, 0}, 0, false, [](SoldierWW1_Soldier& s) {
                   static_cast<SoldierWW1_Private&>(s)._NumberOfGranades = 2;
                   s._ShotDelay = 100;  // no further decision while the throw plays
                 }},
                {"Target", Faction::Enemy, {0, 0, 30}, 180}};
  CombatWorld w(o);
  w.begin();
  SoldierWW1_Private* p = w.rifleman("Thrower");
  eng::Object* templates = w.runtime().createObject("Templates");
  templates->setActive(false);
  eng::Object* t = w.runtime().createObject("Grenade Template");
  t->setParent(templates);
  t->addComponent<ThrowedGrenade>()->_TimeToExplode = 100;
  t->getComponent<ThrowedGrenade>()->_Rb = t->addComponent<eng::RigidBody>();
  p->_GrenadeTemplate = t->getComponent<ThrowedGrenade>();
  eng::Object* hand = w.runtime().createObject("Hand Grenade");
  hand->setParent(&p->object());
  hand->setActive(false);
  p->_GrenadeInRightHand = hand;

  p->_TargetEnemy = w.unit("Target");
  p->SetCommand(Command::ThrowGrenade);
  bool shownInHand = false;
  const int frames = w.stepUntil(
      [&] {
        shownInHand = shownInHand || hand->activeSelf();
        return p->_ActualCommand != Command::ThrowGrenade;
      },
      64 * 3);
  ASSERT_GT(frames, 0);
  EXPECT_TRUE(shownInHand);
  EXPECT_FALSE(hand->activeSelf());
  EXPECT_EQ(p->_NumberOfGranades, 1);
  EXPECT_EQ(w.runtime().findObjectsOfType<ThrowedGrenade>().size(), 1u);
  EXPECT_EQ(p->_ActualCommand, Command::InFight);
  w.step(8);
  EXPECT_FALSE(p->_Animator->getBool("Granade"));
}

}  // namespace
}  // namespace game
