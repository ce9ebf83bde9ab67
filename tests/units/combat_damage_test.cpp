// Infantry damage and death: the cover factor in integers, the once-per-life hit call-out, first-person
// kills, the reaction to a wound, and a death that runs once and leaves a ragdoll that is later stripped.
#include <gtest/gtest.h>

#include "battlefield/cover_position.hpp"
#include "core/saved_values.hpp"
#include "engine/runtime/layers.hpp"
#include "tests/units/combat_fixture.hpp"
#include "units/auto_shoot_target.hpp"

namespace game {
namespace {

using namespace testing_combat;
using GlobalEnums::TypeOfDamage;

// Looks through everything noted since the last clearReceivedCommands, so neither the order nor
// the repeats of a command matter.
bool received(const SoldierWW1_Soldier& s, Command c) {
  for (Command r : s.receivedCommands())
    if (r == c) return true;
  return false;
}

TEST(InfantryDamage, CoverTakesSeventyPercentRoundedDownInIntegers) {
  struct Case {
    int damage;
    bool inCover;
    int loss;
  };
  // 10 and 70 are the products a float 0.7 truncates one point short.
  const Case cases[] = {{30, false, 30}, {30, true, 21}, {1, true, 0}, {10, true, 7},
                        {70, true, 49},  {33, true, 23}, {99, false, 99}};
  CombatOptions o;
  o.soldiers = {{"Rifleman", Faction::Enemy}};
  o.extra = [](eng::CreationBatch& batch, std::map<std::string, eng::Ref<eng::Object>>& objects) {
    objects["Cover"] = batch.createObject("Cover");
    objects["Cover"]->addComponent<CoverPosition>()->_Faction = Faction::Enemy;
  };
  CombatWorld w(o);
  w.begin();
  SoldierWW1_Soldier* s = w.soldier("Rifleman");
  // One soldier takes all the cases, so health goes back to 500 each time and the loss is the
  // plain difference. In cover 33 loses 33 * 7 / 10 = 23, and a wound of 1 comes to 0.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.damage);
    s->_Health = 500;
    s->_ActualCoverPosition = c.inCover ? w.component<CoverPosition>("Cover") : nullptr;
    s->TakeDamage(c.damage, TypeOfDamage::Normal);
    EXPECT_EQ(500 - s->_Health, c.loss);
  }
}

TEST(InfantryDamage, TheHitCallOutComesOncePerLifeButNotForThePlayersFriendlyFire) {
  CombatOptions o;
  o.soldiers = {{"Own", Faction::Ally, {0, 0, 0}}, {"Foe", Faction::Enemy, {0, 0, 30}}};
  CombatWorld w(o);
  w.begin();
  SoldierWW1_Soldier* own = w.soldier("Own");
  SoldierWW1_Soldier* foe = w.soldier("Foe");
  own->_Health = foe->_Health = 500;

  // The player's hit on an own soldier leaves the flag down as well, so it does not use up the one
  // call-out and the next hit still brings it.
  own->TakeDamage(5, TypeOfDamage::FromFps);
  EXPECT_EQ(CombatWorld::saying(*own), "");
  EXPECT_FALSE(own->_AlreadyBeenHit);
  own->TakeDamage(5, TypeOfDamage::Normal);
  EXPECT_EQ(CombatWorld::saying(*own, true), "ImHit");

  // The same kind of hit on an enemy is no friendly fire, so it calls out at once and uses up
  // Foe's turn.
  foe->TakeDamage(5, TypeOfDamage::FromFps);
  EXPECT_EQ(CombatWorld::saying(*foe, true), "ImHit");
  foe->TakeDamage(5, TypeOfDamage::Normal);
  own->TakeDamage(5, TypeOfDamage::Normal);
  EXPECT_EQ(CombatWorld::saying(*foe), "");
  EXPECT_EQ(CombatWorld::saying(*own), "");
}

TEST(InfantryDamage, OnlyAFirstPersonKillOfAnEnemyCountsAsTheFirstPersonKill) {
  struct Case {
    Faction side;
    TypeOfDamage kind;
    int kills;
  };
  const Case cases[] = {{Faction::Enemy, TypeOfDamage::FromFps, 1},
                        {Faction::Enemy, TypeOfDamage::Normal, 0},
                        {Faction::Ally, TypeOfDamage::FromFps, 0}};
  for (const Case& c : cases) {
    CombatOptions o;
    o.soldiers = {{"Victim", c.side}};
    CombatWorld w(o);
    w.begin();
    // The kills carry over from case to case in a static, so only their growth is compared.
    const int before = SavedValues::_FpsKills;
    SoldierWW1_Soldier* s = w.soldier("Victim");
    // One point more than its health is fatal from whatever the soldier starts with.
    s->TakeDamage(s->_Health + 1, c.kind);
    EXPECT_FALSE(s->_IsAlive);
    EXPECT_EQ(s->deathDamage(), c.kind);
    s->TakeDamage(50, c.kind);  // the dead take no more
    EXPECT_EQ(SavedValues::_FpsKills - before, c.kills);
  }
}

TEST(InfantryDamage, AWoundedAllyRetreatingHomeKeepsRetreatingOthersGoOnTheOffense) {
  struct Case {
    Faction side;
    Command before;
    bool offense;
  };
  const Case cases[] = {{Faction::Ally, Command::BackToStartPosition, false},
                        {Faction::Enemy, Command::BackToStartPosition, true},
                        {Faction::Ally, Command::HoldPosition, true}};
  for (const Case& c : cases) {
    CombatOptions o;
    o.soldiers = {{"Wounded", c.side}};
    CombatWorld w(o);
    w.begin();
    SoldierWW1_Soldier* s = w.soldier("Wounded");
    s->_ActualCommand = c.before;
    // Commands given while the battle began are dropped, so what is found below comes from the
    // wound.
    s->clearReceivedCommands();
    // A wound of 1 is not a death. Its kind, FromMelee, also puts the soldier into melee in each
    // of the three cases, whatever the command.
    s->TakeDamage(1, TypeOfDamage::FromMelee);
    EXPECT_EQ(received(*s, Command::Offense), c.offense);
    EXPECT_TRUE(s->_MeleeCombat);
  }
}

TEST(InfantryDeath, RunsOnceAlertsComradesNearbyAndLeavesARagdollThatLosesItsPhysicsLater) {
  CombatOptions o;
  o.soldiers = {{"Dying", Faction::Ally, {0, 0, 0}},
                {"Near", Faction::Ally, {0, 0, 30}},
                {"Far", Faction::Ally, {0, 0, 40}},
                {"Foe", Faction::Enemy, {0, 0, 10}}};
  o.extra = [](eng::CreationBatch& batch, std::map<std::string, eng::Ref<eng::Object>>& objects) {
    // The aim target is a child of the soldier but registered by name, so its hiding can be
    // checked.
    eng::Object* target = batch.createObject("Dying Aim", objects["Dying"].get());
    objects[target->name()] = target;
    objects["Dying"]->getComponent<SoldierWW1_Soldier>()->_MyAutoShootTarget = target->addComponent<AutoShootTarget>();
  };
  CombatWorld w(o);
  w.begin();
  SoldierWW1_Soldier* dying = w.soldier("Dying");
  for (const char* name : {"Dying", "Near", "Far", "Foe"}) w.soldier(name)->_DangerTimer = 5;
  const int deaths = SavedValues::_ActualLevelDeaths;
  ASSERT_EQ(SidesWorld::listed(*w.ally()), (std::vector<std::string>{"Dying", "Near", "Far"}));

  // The second call must find the soldier already dead and do nothing; the death count rising by 1
  // shows it. Near at 30 m hears of the death, Far at 40 m does not, and Dying's own timer stays
  // at 5.
  dying->Die(TypeOfDamage::Normal);
  dying->Die(TypeOfDamage::Normal);
  EXPECT_EQ(SavedValues::_ActualLevelDeaths, deaths + 1);
  EXPECT_EQ(w.soldier("Near")->_DangerTimer, 0);
  EXPECT_EQ(w.soldier("Far")->_DangerTimer, 5);
  EXPECT_EQ(w.soldier("Foe")->_DangerTimer, 5);
  EXPECT_EQ(dying->_DangerTimer, 5);
  EXPECT_FALSE(dying->_IsAlive);
  // The list changes inside Die, before a frame has run, and the others keep their order.
  EXPECT_EQ(SidesWorld::listed(*w.ally()), (std::vector<std::string>{"Near", "Far"}));
  EXPECT_FALSE(w.shown("Dying Aim"));
  EXPECT_EQ(CombatWorld::saying(*dying), "DeathSound");
  // A running animator would go on posing the bones and fight the physics that now moves them.
  EXPECT_FALSE(w.object("Dying")->getComponent<eng::Animator>()->enabled());
  const int deadLayer = eng::Layers::layer("DeadSkeletonBone");
  for (const char* zone : {"Dying Head", "Dying Chest"}) {
    SCOPED_TRACE(zone);
    eng::Object* bone = w.object(zone);
    EXPECT_EQ(bone->layer(), deadLayer);
    EXPECT_FALSE(bone->getComponent<eng::Collider>()->isTrigger());
    EXPECT_FALSE(bone->getComponent<eng::RigidBody>()->isKinematic());
  }

  // The soldier and its character controller are gone after one frame, but the object and its
  // bones stay behind as the ragdoll.
  w.step();
  EXPECT_EQ(w.object("Dying")->getComponent<SoldierWW1_Soldier>(), nullptr);
  EXPECT_EQ(w.object("Dying")->getComponent<eng::CharacterController>(), nullptr);
  ASSERT_NE(w.object("Dying Head"), nullptr);
  EXPECT_NE(w.object("Dying Head")->getComponent<eng::RigidBody>(), nullptr);

  // Six seconds is the longest a bone keeps its body; the two extra frames leave room for the
  // truncation to int and for the removal to take effect.
  w.step(int(6.0f / CombatWorld::kDt) + 2);
  for (const char* zone : {"Dying Head", "Dying Chest"}) {
    SCOPED_TRACE(zone);
    eng::Object* bone = w.object(zone);
    ASSERT_NE(bone, nullptr);
    EXPECT_EQ(bone->getComponent<eng::RigidBody>(), nullptr);
    EXPECT_EQ(bone->getComponent<eng::Collider>(), nullptr);
    EXPECT_NE(bone->getComponent<Bone>(), nullptr);
  }
}

TEST(InfantryDeath, FallenBonesLoseTheirPhysicsOnceAtRestAndTheHeadDoesNotRollAway) {
  CombatOptions o;
  o.soldiers = {{"Dying", Faction::Ally, {0, 0, 0}}, {"Foe", Faction::Enemy, {0, 0, 60}}};
  CombatWorld w(o);
  w.begin();
  const eng::Vec3 fellAt = w.object("Dying")->transform().position();
  std::map<std::string, float> startY;
  // Heights are taken before the death, as the fall is measured against them.
  for (const char* zone : {"Dying Head", "Dying Chest"}) startY[zone] = w.object(zone)->transform().position().y;
  w.soldier("Dying")->Die(TypeOfDamage::Normal);
  w.step(int(2.5f / CombatWorld::kDt));  // well short of the six seconds a falling bone may keep its body
  for (const char* zone : {"Dying Head", "Dying Chest"}) {
    SCOPED_TRACE(zone);
    eng::Object* bone = w.object(zone);
    ASSERT_NE(bone, nullptr);
    // Gone after 2.5 s: coming to rest strips a bone early, and the six seconds are only a
    // ceiling.
    EXPECT_EQ(bone->getComponent<eng::RigidBody>(), nullptr);
    EXPECT_EQ(bone->getComponent<eng::Collider>(), nullptr);
    const eng::Vec3 at = bone->transform().position();
    EXPECT_LT(at.y, startY[zone] - 0.3f);  // fallen, not left hanging where the soldier stood
    EXPECT_GT(at.y, 0.1f);                  // on the ground (or on the chest), not through it
    // Both heights are set to 0, so this is the distance along the ground: the fall itself must
    // not count as rolling away.
    EXPECT_LT(eng::math::distance(eng::Vec3(at.x, 0, at.z), eng::Vec3(fellAt.x, 0, fellAt.z)), 1.5f);
  }
}

TEST(InfantryDeath, AFallenComradeRaisesTheDangerInAboutOneCaseInThreeAndSendsEnemiesToCoverOrOnTheOffense) {
  struct Case {
    const char* name;
    Faction side;
    bool enemyCovers;
    Command reaction;  // None: no command
  };
  const Case cases[] = {{"enemy with covers", Faction::Enemy, true, Command::FollowNearestCoverPosition},
                        {"enemy without covers", Faction::Enemy, false, Command::Offense},
                        {"ally", Faction::Ally, true, Command::None}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CombatOptions o;
    o.soldiers = {{"Comrade", c.side}};
    o.extra = [](eng::CreationBatch& batch, std::map<std::string, eng::Ref<eng::Object>>& objects) {
      objects["Cover"] = batch.createObject("Cover");
      objects["Cover"]->transform().setPosition(eng::Vec3{0, 0, 30});
      objects["Cover"]->addComponent<CoverPosition>()->_Faction = Faction::Enemy;
    };
    CombatWorld w(o);
    w.begin();
    SoldierWW1_Soldier* s = w.soldier("Comrade");
    // Emptied so that the case alone decides whether an enemy cover is known; the Cover object
    // itself is built in all three.
    w.hub()->_CoverPositionsEnemy.clear();
    if (c.enemyCovers) w.hub()->_CoverPositionsEnemy.emplace_back(w.component<CoverPosition>("Cover"));
    s->clearReceivedCommands();
    s->_LevelOfDanger = 1;
    s->FallenAlly();
    EXPECT_EQ(s->receivedCommands().empty(), c.reaction == Command::None);
    if (c.reaction != Command::None) {
      EXPECT_EQ(s->receivedCommands().back(), c.reaction);
      // 0.01 marks the cooldown as started. No frame runs after this, so it cannot run out during
      // the 300 calls below.
      EXPECT_FLOAT_EQ(s->_EnemyCoverTimer, 0.01f);
    }

    // The cooldown holds the cover reaction back; the danger rises by one a third of the time, up to 4.
    s->clearReceivedCommands();
    s->_ActualCommand = Command::HoldPosition;
    int raises = 0;
    for (int i = 0; i < 300; ++i) {
      // Set back to 2 each time, so each call is a separate draw and the ceiling stays out of
      // reach. One in three of 300 is 100 on average with a spread of about 8, so 70 and 130 leave
      // more than three spreads on either side.
      s->_LevelOfDanger = 2;
      s->FallenAlly();
      raises += s->_LevelOfDanger == 3;
    }
    EXPECT_GT(raises, 70);
    EXPECT_LT(raises, 130);
    // Only this case is checked for silence: its reaction was to take cover, which the cooldown
    // now holds back.
    if (c.enemyCovers && c.side == Faction::Enemy) {
      EXPECT_TRUE(s->receivedCommands().empty());
    }
    s->_LevelOfDanger = 4;
    s->FallenAlly();
    EXPECT_EQ(s->_LevelOfDanger, 4);
  }
}

}  // namespace
}  // namespace game
