// Infantry fire: the magazine and its reloads, the line-of-fire rules of the shooting step (blocked lines,
// a clear line that hits another unit), the player's body seen on a 20th frame after the reaction delay,
// anti-tank rockets, and two squads exchanging fire through the shipped animator.
#include <gtest/gtest.h>

#include <map>

#include "battlefield/explosion.hpp"
#include "battlefield/explosive.hpp"
#include "battlefield/flying_rocket.hpp"
#include "tests/units/combat_fixture.hpp"
#include "units/soldier_ww1_fps.hpp"

namespace game {
namespace {

using namespace testing_combat;
using GlobalEnums::TypeOfDamage;

// A shooter facing +Z at the origin and its target 20 m ahead.
CombatOptions duel(Faction shooterSide = Faction::Ally) {
  CombatOptions o;
  const Faction other = shooterSide == Faction::Ally ? Faction::Enemy : Faction::Ally;
  o.soldiers = {{"Shooter", shooterSide, {0, 0, 0}, 0}, {"Target", other, {0, 0, 20}, 180}};
  return o;
}

// Ready to fire this frame at its target.
void aimAt(SoldierWW1_Soldier& shooter, SoldierWW1& target) {
  shooter._TargetEnemy = &target;
  shooter._IsShooting = true;
  shooter._ShootTimer = shooter._ShotDelay;
}

TEST(InfantryShot, TheFirstMagazineFiresInFullAndEveryLaterOneOneShotShorterWithTheCallOutOnTheLast) {
  CombatWorld w(duel());
  w.begin();
  SoldierWW1_Soldier* s = w.soldier("Shooter");
  s->_TargetEnemy = w.soldier("Target");
  ASSERT_EQ(s->_MaxMagazineCapacity, 5);
  ASSERT_EQ(s->_MagazineCapacity, 5);
  std::vector<int> reloadShots, calledOut;
  for (int shot = 1; shot <= 14; ++shot) {
    s->clearReceivedCommands();
    s->Shoot();
    if (CombatWorld::saying(*s, true) == "Reloading") calledOut.push_back(shot);
    if (s->_IsReloading) {
      reloadShots.push_back(shot);
      EXPECT_EQ(s->receivedCommands(), std::vector<Command>{Command::Load});
      s->Shoot();  // nothing while reloading
      EXPECT_TRUE(s->_IsReloading);
      s->FinishReloading();  // the reload animation's event
      EXPECT_EQ(s->_ActualCommand, Command::InFight);
    } else {
      EXPECT_EQ(s->receivedCommands(), std::vector<Command>{Command::InFight});
    }
  }
  EXPECT_EQ(reloadShots, (std::vector<int>{5, 9, 13}));
  EXPECT_EQ(calledOut, reloadShots);
}

TEST(InfantryShot, ABlockedLineNeverHurtsTheOwnSideAndSendsTheShooterOnWithAShorterRange) {
  struct Case {
    const char* name;
    Faction inTheWay;  // Neutral: nothing in the way
    bool blocked;
  };
  const Case cases[] = {{"own unit in the way", Faction::Ally, true},
                        {"another enemy in the way", Faction::Enemy, false},
                        {"clear line", Faction::Neutral, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CombatOptions o = duel();
    if (c.inTheWay != Faction::Neutral) o.soldiers.push_back({"Between", c.inTheWay, {0, 0, 10}, 180});
    CombatWorld w(o);
    w.begin();
    SoldierWW1_Soldier* s = w.soldier("Shooter");
    SoldierWW1_Soldier* target = w.soldier("Target");
    SoldierWW1_Soldier* between = w.soldier("Between");
    target->_Health = 1000;
    if (between) between->_Health = 1000;
    s->_MaxRange = 40;
    s->_Range = 30;
    aimAt(*s, *target);
    s->clearReceivedCommands();
    s->UpdateShooting();
    if (c.blocked) {
      EXPECT_EQ(between->_Health, 1000);
      EXPECT_EQ(target->_Health, 1000);
      EXPECT_FLOAT_EQ(s->_Range, 25.5f);
      EXPECT_FALSE(s->_IsShooting);
      EXPECT_FALSE(s->_Animator->getBool("Shooting"));
      EXPECT_EQ(s->receivedCommands(), std::vector<Command>{Command::Offense});
    } else {
      // A clear line damages whichever unit the ray met first.
      SoldierWW1_Soldier* hit = between ? between : target;
      EXPECT_EQ(hit->_Health, 1000 - s->_Damage);
      if (between) {
        EXPECT_EQ(target->_Health, 1000);
      }
      EXPECT_FLOAT_EQ(s->_Range, 40);
      EXPECT_EQ(s->receivedCommands(), std::vector<Command>{Command::InFight});
    }
    EXPECT_EQ(s->_ShootTimer, 0);
  }
}

TEST(InfantryShot, NoShotBeforeTheDelayNorAtTheDeadNorWhileReloading) {
  CombatWorld w(duel());
  w.begin();
  SoldierWW1_Soldier* s = w.soldier("Shooter");
  SoldierWW1_Soldier* target = w.soldier("Target");
  target->_Health = 1000;
  aimAt(*s, *target);
  s->_ShootTimer = 0;
  s->UpdateShooting();
  EXPECT_EQ(target->_Health, 1000);

  aimAt(*s, *target);
  s->_IsReloading = true;
  s->UpdateShooting();
  EXPECT_EQ(target->_Health, 1000);

  s->_IsReloading = false;
  target->_IsAlive = false;
  s->UpdateShooting();
  EXPECT_EQ(target->_Health, 1000);
}

// The player's body 20 m ahead of an enemy rifleman, its aiming point at eye height.
CombatOptions bodyAhead(bool wall) {
  CombatOptions o;
  o.soldiers = {{"Shooter", Faction::Enemy, {0, 0, 0}, 0}};
  o.extra = [wall](eng::CreationBatch& batch, std::map<std::string, eng::Ref<eng::Object>>& objects) {
    eng::Object* b = batch.createObject("Body");
    objects["Body"] = b;
    b->transform().setPosition(eng::Vec3{0, 0, 20});
    auto* body = b->addComponent<SoldierWW1_FPS>();
    body->_Faction = Faction::Ally;
    body->_Health = 1000;
    auto* capsule = b->addComponent<eng::CharacterController>();
    capsule->setCenter(eng::Vec3{0, 0.9f, 0});
    eng::Object* eyes = batch.createObject("Eyes", b);
    eyes->transform().setLocalPosition(eng::Vec3{0, 1.6f, 0});
    body->_AiTargetingTransform = eyes;
    if (wall) {
      eng::Object* w = batch.createObject("Wall");
      w->transform().setPosition(eng::Vec3{0, 1, 10});
      w->addComponent<eng::BoxCollider>()->setSize(eng::Vec3{4, 4, 0.5f});
    }
  };
  return o;
}

TEST(InfantryShot, ThePlayersBodyIsShotOnlyAfterASightingOnATwentiethFrameAndTheReactionDelay) {
  CombatWorld w(bodyAhead(false));
  w.begin();
  SoldierWW1_Soldier* s = w.soldier("Shooter");
  auto* body = w.component<SoldierWW1_FPS>("Body");
  GameController* hub = w.hub();
  aimAt(*s, *body);
  s->_ReactionDelay = 0.5f;

  hub->_Frame = 21;
  s->UpdateShooting();
  EXPECT_FALSE(s->_FpsPlayerInSight);
  hub->_Frame = 40;
  s->UpdateShooting();
  EXPECT_TRUE(s->_FpsPlayerInSight);
  EXPECT_EQ(body->_Health, 1000);

  // Each call stands for one frame of the reaction delay.
  const float dt = eng::Time::deltaTime();
  ASSERT_GT(dt, 0);
  int calls = 0;
  while (body->_Health == 1000 && calls < 1000) {
    hub->_Frame = 41 + calls;
    s->UpdateShooting();
    ++calls;
  }
  EXPECT_EQ(body->_Health, 1000 - s->_Damage);
  EXPECT_EQ(calls, static_cast<int>(std::ceil(0.5f / dt)));
  EXPECT_EQ(s->_ShootTimer, 0);

  // Not shooting: the sighting is forgotten on the next 20th frame only.
  s->_IsShooting = false;
  hub->_Frame = 61;
  s->UpdateShooting();
  EXPECT_TRUE(s->_FpsPlayerInSight);
  hub->_Frame = 80;
  s->UpdateShooting();
  EXPECT_FALSE(s->_FpsPlayerInSight);
}

TEST(InfantryShot, AWallBetweenKeepsThePlayersBodyOutOfSight) {
  CombatWorld w(bodyAhead(true));
  w.begin();
  SoldierWW1_Soldier* s = w.soldier("Shooter");
  auto* body = w.component<SoldierWW1_FPS>("Body");
  aimAt(*s, *body);
  for (int frame = 20; frame <= 200; frame += 20) {
    w.hub()->_Frame = frame;
    s->UpdateShooting();
  }
  EXPECT_FALSE(s->_FpsPlayerInSight);
  EXPECT_EQ(body->_Health, 1000);
}

// An anti-tank soldier: its rocket template flies a body that blows up on touching anything.
CombatOptions rocketDuel(float targetBearing) {
  CombatOptions o;
  const float r = eng::math::kPi / 180 * targetBearing;
  o.soldiers = {{"Rocketeer", Faction::Ally, {0, 0, 0}, 0},
                {"Target", Faction::Enemy, {30 * std::sin(r), 0, 30 * std::cos(r)}, 180}};
  o.extra = [](eng::CreationBatch& batch, std::map<std::string, eng::Ref<eng::Object>>& objects) {
    eng::Object* templates = batch.createObject("Templates");
    templates->setActive(false);
    eng::Object* blast = batch.createObject("Blast", templates);
    auto* trigger = blast->addComponent<eng::SphereCollider>();
    trigger->setTrigger(true);
    trigger->setRadius(2);
    auto* explosion = blast->addComponent<Explosion>();
    explosion->_Trigger = trigger;
    eng::Object* rocket = batch.createObject("Rocket", templates);
    auto* flying = rocket->addComponent<FlyingRocket>();
    flying->_RocketSpeed = 40;
    eng::Object* child = batch.createObject("Rocket Body", rocket);
    child->addComponent<eng::SphereCollider>()->setRadius(0.1f);
    auto* body = child->addComponent<eng::RigidBody>();
    body->setUseGravity(false);
    auto* explosive = child->addComponent<Explosive>();
    explosive->_Explosion = explosion;
    explosive->_ParentDestroyLink = rocket;
    auto* onHit = child->addComponent<ExplosiveOnCollision>();
    onHit->_Explosive = explosive;
    onHit->_ExplodeOnHitLayermask = eng::kAllLayers;
    flying->_RocketChild = body;
    flying->_Explosive = explosive;
    objects["Rocketeer"]->getComponent<SoldierWW1_Soldier>()->_FlyingRocketTemplate = flying;
  };
  return o;
}

int rocketsInFlight(CombatWorld& w) { return static_cast<int>(w.runtime().findObjectsOfType<FlyingRocket>().size()); }

TEST(InfantryShot, ARocketSoldierFiresOnlyWithin15DegreesAndItsRocketBlasts) {
  {
    CombatWorld w(rocketDuel(20));
    w.begin();
    SoldierWW1_Soldier* s = w.soldier("Rocketeer");
    s->_TargetEnemy = w.soldier("Target");
    s->clearReceivedCommands();
    s->Shoot();
    EXPECT_EQ(rocketsInFlight(w), 0);
    EXPECT_TRUE(s->receivedCommands().empty());
    EXPECT_EQ(s->_MagazineCapacity, s->_MaxMagazineCapacity);
  }
  CombatWorld w(rocketDuel(10));
  w.begin();
  SoldierWW1_Soldier* s = w.soldier("Rocketeer");
  SoldierWW1_Soldier* target = w.soldier("Target");
  target->_Health = 1000;
  aimAt(*s, *target);
  s->UpdateShooting();  // a rocket soldier's hit does no damage of its own
  EXPECT_EQ(target->_Health, 1000);
  EXPECT_EQ(rocketsInFlight(w), 1);
  EXPECT_GT(w.stepUntil([&] { return !w.runtime().findObjectsOfType<Explosion>().empty(); }, 200), 0);
}

TEST(InfantryFire, TwoSquadsExchangeFireAndEveryReloadIsEndedByTheAnimatorsReloadState) {
  CombatOptions o;
  o.soldiers = {{"Ally 1", Faction::Ally, {-2, 0, 0}, 0},
                {"Ally 2", Faction::Ally, {2, 0, 0}, 0},
                {"Enemy 1", Faction::Enemy, {-2, 0, 25}, 180},
                {"Enemy 2", Faction::Enemy, {2, 0, 25}, 180}};
  CombatWorld w(o);
  w.begin();
  const char* names[] = {"Ally 1", "Ally 2", "Enemy 1", "Enemy 2"};
  struct Track {
    int shots = 0;
    std::vector<int> magazine;  // shots between reloads
    int reloadFrames = 0;
    int longestReload = 0;
    int damageTaken = 0;
    int lastHealth = 0;
  };
  std::map<std::string, Track> tracks;
  for (const char* n : names) {
    SoldierWW1_Soldier* s = w.soldier(n);
    s->_Health = s->_MaxHealth = 100000;
    s->_Range = s->_MaxRange = 40;
    s->_StartComand = Command::HoldPosition;
    s->SetCommand(Command::HoldPosition);
    tracks[n].lastHealth = s->_Health;
  }
  for (int frame = 0; frame < 64 * 60; ++frame) {
    std::map<std::string, int> before;
    for (const char* n : names) before[n] = w.soldier(n)->_MagazineCapacity;
    w.step();
    for (const char* n : names) {
      SoldierWW1_Soldier* s = w.soldier(n);
      Track& t = tracks[n];
      if (s->_MagazineCapacity < before[n] || (s->_IsReloading && t.reloadFrames == 0)) {
        ++t.shots;
        if (t.magazine.empty()) t.magazine.push_back(0);
        ++t.magazine.back();
      }
      if (s->_IsReloading) {
        ++t.reloadFrames;
      } else if (t.reloadFrames > 0) {
        t.longestReload = std::max(t.longestReload, t.reloadFrames);
        t.reloadFrames = 0;
        t.magazine.push_back(0);
        EXPECT_EQ(s->_ActualCommand, Command::InFight);
      }
      t.damageTaken += t.lastHealth - s->_Health;
      t.lastHealth = s->_Health;
    }
  }
  for (const char* n : names) {
    SCOPED_TRACE(n);
    const Track& t = tracks[n];
    ASSERT_GE(t.magazine.size(), 3u);
    EXPECT_EQ(t.magazine[0], 5);
    EXPECT_EQ(t.magazine[1], 4);
    EXPECT_EQ(t.magazine[2], 4);
    EXPECT_GT(t.damageTaken, 0);
    EXPECT_LT(t.longestReload, 64 * 3);  // the reload state lasts 2.2 s
  }
}

}  // namespace
}  // namespace game
