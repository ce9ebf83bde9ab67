// Rifle poses and walking speeds from the infantry animator's states, the hand changes around reloads, and
// the first-person gun's pose and sound events.
#include <gtest/gtest.h>

#include "engine/nav/nav_agent.hpp"
#include "tests/units/combat_fixture.hpp"
#include "control/gun_positioning.hpp"
#include "units/hand_parenting.hpp"

namespace game {
namespace {

using namespace testing_combat;
using Pose = GlobalEnums::WeaponPositionState;

// One ally at the origin. The world names its parts after it ("Soldier Rifle", "Soldier
// LeftHand"), which is how the tests find them; a test may still add a setup to soldiers[0] before
// building the world.
CombatOptions posed(bool officer) {
  CombatOptions o;
  o.soldiers = {{"Soldier", Faction::Ally, {0, 0, 0}, 0, officer}};
  return o;
}

TEST(RiflePose, AReloadMovesTheRifleToTheLeftHandAtItsPoseAndTheNextStateBringsItBackAndEndsTheReload) {
  CombatWorld w(posed(false));
  w.begin();
  SoldierWW1_Soldier* s = w.soldier("Soldier");
  eng::Object* rifle = w.object("Soldier Rifle");
  // Flag and command are set together here by hand, so the reload starts without a shot having
  // been fired.
  s->_IsReloading = true;
  s->SetCommand(Command::Load);
  w.step(2);
  EXPECT_EQ(s->_RifleTransform, static_cast<int>(Pose::Reloading));
  EXPECT_EQ(rifle->parent(), w.object("Soldier LeftHand"));
  // The flag is off while reloading, and the tight tolerance below shows the rifle already at its
  // pose after two frames, not on its way there.
  EXPECT_FALSE(s->_WeaponMovingToWeaponTransform);
  EXPECT_NEAR(rifle->transform().localPosition().x, 0.9f, 1e-5f);

  // Allows 192 frames, three seconds at 64 a second; a result of 0 or less fails the test.
  const int frames = w.stepUntil([&] { return !s->_IsReloading; }, 64 * 3);
  ASSERT_GT(frames, 0);
  EXPECT_EQ(s->_ActualCommand, Command::InFight);
  EXPECT_FALSE(s->_Animator->getBool("Reload"));
  // The end of the reload and the return of the rifle are separate: the hand and pose are checked
  // a few frames later, once the next state has taken over.
  w.step(4);
  EXPECT_EQ(s->_RifleTransform, static_cast<int>(Pose::Idle));
  EXPECT_EQ(rifle->parent(), w.object("Soldier RightHand"));
  EXPECT_TRUE(s->_WeaponMovingToWeaponTransform);
}

// The pose number changes to Reloading just as for a private, so the parent is what tells the two
// apart. The reload must still end by itself.
TEST(RiflePose, AnOfficerKeepsTheRifleInTheRightHandThroughAReload) {
  CombatWorld w(posed(true));
  w.begin();
  SoldierWW1_Soldier* s = w.soldier("Soldier");
  s->_IsReloading = true;
  s->SetCommand(Command::Load);
  w.step(2);
  EXPECT_EQ(s->_RifleTransform, static_cast<int>(Pose::Reloading));
  EXPECT_EQ(w.object("Soldier Rifle")->parent(), w.object("Soldier RightHand"));
  EXPECT_GT(w.stepUntil([&] { return !s->_IsReloading; }, 64 * 3), 0);
}

TEST(RiflePose, AWalkingStateKeepsPuttingItsWalkingSpeedBack) {
  CombatOptions o = posed(false);
  // The agent is added in the setup, before begin(), so the soldier has it from its start.
  o.soldiers[0].setup = [](SoldierWW1_Soldier& s) {
    s._NavmeshAgent = s.object().addComponent<eng::NavAgent>();
  };
  CombatWorld w(o);
  w.begin();
  SoldierWW1_Soldier* s = w.soldier("Soldier");
  eng::NavAgent* agent = s->_NavmeshAgent.get();
  ASSERT_NE(agent, nullptr);
  s->_Animator->setBool("Walking", true);
  // Twelve frames give the animator time to pass into "Walk"; the name is checked first so that a
  // wrong speed is not blamed on the wrong state.
  w.step(12);
  EXPECT_EQ(s->_Animator->currentState(0).name(), "Walk");
  EXPECT_FLOAT_EQ(agent->speed, 5.5f);
  // Stands for other code changing the speed in the middle of a walk. A state that set 5.5 just
  // once on entry would leave it at 1.
  agent->speed = 1;
  w.step(14);  // 0.22 s: one speed check has passed
  EXPECT_FLOAT_EQ(agent->speed, 5.5f);
  EXPECT_EQ(s->_RifleTransform, static_cast<int>(Pose::Walking));
}

TEST(FirstPersonGunEvents, PoseFlagsFollowTheEventsAndTheSoundsAreMadeAtTheHand) {
  CombatOptions o;
  o.extra = [](eng::CreationBatch& batch, std::map<std::string, eng::Ref<eng::Object>>& objects) {
    eng::Object* arms = batch.createObject("Arms");
    objects["Arms"] = arms;
    // An unusual place, so that the sounds made here can be told by position from the sound
    // templates, which are not put there.
    arms->transform().setPosition(eng::Vec3{1, 2, 3});
    auto* hands = arms->addComponent<HandParenting>();
    hands->_Gun = batch.createObject("Gun")->addComponent<GunPositioning>();
    AudioManager* audio = objects["AudioManager"]->getComponent<AudioManager>();
    audio->_Changer = batch.createObject("Changer");
    audio->_Paper = batch.createObject("Paper");
  };
  CombatWorld w(o);
  w.begin();
  auto* hands = w.component<HandParenting>("Arms");
  GunPositioning* gun = hands->_Gun.get();
  struct Step {
    void (HandParenting::*event)();
    bool down, middle;
  };
  // The order matters: the second event has to clear the down flag left by the first, and the
  // third has to clear the middle flag left by the second although its name speaks of down.
  const Step steps[] = {{&HandParenting::GunPositionDownOn, true, false},
                        {&HandParenting::GunPositionMidlleOn, false, true},
                        {&HandParenting::GunPositionDownOff, false, false}};
  for (const Step& st : steps) {
    (hands->*st.event)();
    EXPECT_EQ(gun->_DownPosition, st.down);
    EXPECT_EQ(gun->_MidllePosition, st.middle);
  }
  hands->SoundOffChanger();
  hands->SoundOffPaperOfBullet();
  int changers = 0, papers = 0;
  for (const eng::Object* obj : w.runtime().objects()) {
    // The object list can hold nulls, which are skipped before the position is read.
    if (!obj || obj->transform().position() != eng::Vec3{1, 2, 3}) continue;
    // A comparison adds 0 or 1, so a sound made twice would show as a count of 2.
    changers += obj->name() == "Changer";
    papers += obj->name() == "Paper";
  }
  EXPECT_EQ(changers, 1);
  EXPECT_EQ(papers, 1);
}

}  // namespace
}  // namespace game
