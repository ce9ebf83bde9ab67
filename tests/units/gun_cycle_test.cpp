// The field gun's cycle with its crew: the gun states and what each asks of the members, a full firing
// cycle with real members walking to their posts, defending, the whole-gun turn, crew loss, death and
// take-over.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "battlefield/artillery_projectile.hpp"
#include "control/fps_controller_artillery.hpp"
#include "core/tutorial_controller.hpp"
#include "engine/base/log.hpp"
#include "engine/physics/collider.hpp"
#include "tests/units/crew_fixture.hpp"
#include "units/soldier_ww1_fps.hpp"

namespace game {
// Declared in namespace game and outside the anonymous namespace below, so the calls link to the
// definitions with external linkage; inside it they would name different, undefined functions.
void registerBattlefieldTypes();
void registerUnitsTypes();
namespace {

using namespace testing_crew;

// The gun of the crew world gets its laying parts, a shell, a long range and a wreck; "Target" stands
// `distance` m away at `bearing` degrees off the gun's forward. The loader (list position 0, crew index 1)
// and the gunner start at their aim posts.
struct CycleSetup {
  float distance = 100;
  float bearing = 0;
  bool target = true;
};

// Each entry gives name, start position and crew index. The tests look members up by these names,
// and starting at the posts spares those tests the walk.
std::vector<MemberSetup> servingCrew() { return {{"Loader", {1, 0, 1}, 1}, {"Gunner", {-1, 0, 1}, 0}}; }

// The closure holds its own copy of s, so a temporary argument as in gunParts({}) is enough. Tests
// with further needs call the result inside their own lambda and then adjust the gun.
std::function<void(CrewWorld&)> gunParts(CycleSetup s) {
  return [s](CrewWorld& world) {
    registerBattlefieldTypes();  // the shell and the wreck are copied through their descriptions
    ArtilleryUnit& gun = *world.component<ArtilleryUnit>("Gun");
    gun.setEnabled(true);
    eng::Object* root = &gun.object();
    eng::Object* carriage = world.make("Carriage", root);
    // The offsets add up along the chain: with nothing turned, the muzzle sits 0.6 + 0.3 = 0.9 m
    // above the gun's origin and 2.5 m in front of it.
    carriage->transform().setLocalPosition({0, 0.6f, 0});
    eng::Object* barrel = world.make("Barrel", carriage);
    barrel->transform().setLocalPosition({0, 0.3f, 0});
    eng::Object* muzzle = world.make("Muzzle", barrel);
    muzzle->transform().setLocalPosition({0, 0, 2.5f});
    gun.baseTransform = carriage;
    gun.barrelTransform = barrel;
    gun._ShootingTransform = muzzle;
    gun._Range = 2000;
    // The damage tests count from this value: 399 off leaves 1 and the gun alive, 50 off leaves
    // 350.
    gun._Health = 400;
    root->addComponent<eng::BoxCollider>();
    eng::Object* holder = world.make("Templates");
    // The inactive holder makes the templates below it inactive in the hierarchy. The wreck count
    // relies on this to tell a spawned wreck from the template of the same name.
    holder->setActive(false);
    gun.projectileTemplate = world.make("Shell", holder)->addComponent<ArtilleryProjectile>();
    gun.destroyedTemplate = world.make("Wreck", holder);
    if (s.target) {
      // Degrees to radians, with sine on x and cosine on z because forward is +z. A bearing of 60
      // at 100 m puts the target at about (86.6, 0, 50), and 0 puts it at (0, 0, 100).
      const float b = s.bearing * 3.14159265f / 180;
      eng::Object* o = world.make("Target");
      o->transform().setPosition({s.distance * std::sin(b), 0, s.distance * std::cos(b)});
      o->addComponent<StillUnit>()->_Faction = Faction::Enemy;
    }
  };
}

// The shell template exists from the start and must not show up here, since the tests expect 0
// before a shot. The cast to int lets the count be compared with plain int literals.
int liveShells(CrewWorld& w) { return static_cast<int>(w.runtime().findObjectsOfType<ArtilleryProjectile>().size()); }

// Matches by object identity, not by name or values. An entry whose unit is gone yields null from
// get() and simply fails to match a live unit.
bool listed(const FactionController& side, const SoldierWW1* unit) {
  for (const eng::Ref<SoldierWW1>& s : side._FactionSoldiersWW1)
    if (s.get() == unit) return true;
  return false;
}

TEST(FieldGunCycle, EachGunStateGivesTheCrewTheirStates) {
  struct Row {
    CrewState gun, loader, gunner;
  };
  // From Idle, except Idle itself (from MovingToAim).
  const Row rows[] = {
      {CrewState::Idle, CrewState::Idle, CrewState::Idle},
      {CrewState::MovingToAim, CrewState::MovingToAim, CrewState::MovingToAim},
      {CrewState::Defending, CrewState::Defending, CrewState::Defending},
      {CrewState::Aiming, CrewState::AtPosition, CrewState::AtPosition},
      {CrewState::WaitingForReload, CrewState::MovingToReload, CrewState::AtPosition},
      {CrewState::Resetting, CrewState::MovingToAim, CrewState::AtPosition},
      {CrewState::MovingToRotate, CrewState::MovingToRotate, CrewState::MovingToRotate},
      {CrewState::Rotating, CrewState::Rotating, CrewState::Rotating},
      {CrewState::Reloading, CrewState::Reloading, CrewState::Reloading},  // members left as they were
  };
  // A fresh world per row keeps one transition from colouring the next. SetCrewState is called
  // directly with no step in between, so what is checked is the effect of that call alone.
  for (const Row& row : rows) {
    SCOPED_TRACE(static_cast<int>(row.gun));
    CrewWorld w(servingCrew(), gunParts({}));
    w.begin();
    ArtilleryUnit& gun = *w.gun();
    // The starting state has to differ from the row's state, because setting the current state
    // again does nothing. That is why the Idle row starts from MovingToAim.
    gun.crewState = row.gun == CrewState::Idle ? CrewState::MovingToAim : CrewState::Idle;
    gun._TargetEnemy = w.component<StillUnit>("Target");
    gun.isAligned = true;
    // Target, alignment, the members' states and the timer get values that a reset would visibly
    // change. In the Reloading row the members keep this Reloading, which shows that the gun gave
    // them no order.
    for (const char* name : {"Loader", "Gunner"}) w.member(name)->_crewState = CrewState::Reloading;
    gun.reloadTimer = 5;
    gun.SetCrewState(row.gun);
    EXPECT_EQ(gun.crewState, row.gun);
    EXPECT_EQ(w.member("Loader")->crewState(), row.loader);
    EXPECT_EQ(w.member("Gunner")->crewState(), row.gunner);
    // Idle is the one row that drops the target and the alignment, and Reloading the one that
    // restarts the timer, from 5 to 0.
    EXPECT_EQ(gun._TargetEnemy == nullptr, row.gun == CrewState::Idle);
    EXPECT_EQ(gun.isAligned, row.gun != CrewState::Idle);
    EXPECT_EQ(gun.reloadTimer, row.gun == CrewState::Reloading ? 0.0f : 5.0f);
    // The same state again changes nothing.
    w.member("Loader")->_crewState = CrewState::Idle;
    // The Idle just put on the loader is a marker: if the repeated call ran the transition again,
    // Aiming for example would turn it back into AtPosition.
    gun.SetCrewState(row.gun);
    EXPECT_EQ(w.member("Loader")->crewState(), CrewState::Idle);
  }
}

TEST(FieldGunCycle, AFullCycleWithTheRealCrewFiresOneShellInTheFrameTheReloadRunsOut) {
  // Both start a few metres from their aim posts: the laying waits for them.
  CrewWorld w({{"Loader", {4, 0, 5}, 1}, {"Gunner", {-5, 0, -2}, 0}}, gunParts({}));
  w.begin();
  ArtilleryUnit& gun = *w.gun();
  SoldierWW1_ArtilleryCrew& loader = *w.member("Loader");
  SoldierWW1_ArtilleryCrew& gunner = *w.member("Gunner");
  ASSERT_EQ(gun.crewState, CrewState::MovingToAim);  // the first frame's search found the target
  std::vector<CrewState> seen;
  int framesToAim = 0;
  bool loaderAtReloadPost = false;
  // Stays -1 until the gun reaches Resetting, which also ends the loop. If 1280 frames pass
  // without that, the final check for exactly 1 shell fails instead of the test hanging.
  int shellsWhenReset = -1;
  for (int frame = 0; frame < 64 * 20 && shellsWhenReset < 0; ++frame) {
    // State and timer are read before the step so that the frame of a change can be compared with
    // the one before it.
    const CrewState before = gun.crewState;
    const float timerBefore = gun.reloadTimer;
    w.step();
    // Tested before the new state is pushed, so the count includes the step in which the gun
    // leaves MovingToAim.
    if (seen.empty()) ++framesToAim;
    if (gun.crewState == before) continue;
    seen.push_back(gun.crewState);
    if (gun.crewState == CrewState::WaitingForReload) {
      EXPECT_EQ(loader.crewState(), CrewState::MovingToReload);
      EXPECT_EQ(gunner.crewState(), CrewState::AtPosition);
    }
    if (gun.crewState == CrewState::Reloading) {
      EXPECT_EQ(gunner.crewState(), CrewState::AtPosition);
      // Measured in the frame the gun enters Reloading, since the loader walks off again after the
      // shot. The result is kept for after the loop, so a cycle that never gets to Reloading fails
      // as well.
      loaderAtReloadPost = eng::math::distance(loader.transform().position(),
                                               w.gunPost(crew_posts::kReload)->transform().position()) < 0.5f;
    }
    if (gun.crewState == CrewState::Resetting) {
      // Shot in the frame whose step took the timer past the reload time, never seen resting in Firing.
      EXPECT_EQ(before, CrewState::Reloading);
      // Together these two place the shot in the one step that carries the timer across
      // reloadDuration. They also show that entering Resetting leaves the timer as it is.
      EXPECT_LT(timerBefore, gun.reloadDuration);
      EXPECT_GE(gun.reloadTimer, gun.reloadDuration);
      EXPECT_TRUE(gun._IsShooting);
      shellsWhenReset = liveShells(w);
    }
    // Reached only in frames where the state changed: no shell may exist on entering the earlier
    // states, and exactly one on entering Resetting.
    EXPECT_EQ(liveShells(w), gun.crewState == CrewState::Resetting ? 1 : 0);
  }
  EXPECT_EQ(seen, (std::vector<CrewState>{CrewState::Aiming,
                                          CrewState::WaitingForReload, CrewState::Reloading,
                                          CrewState::Resetting}));
  EXPECT_GT(framesToAim, 32);  // walked, at most 3.4 m/s
  EXPECT_TRUE(loaderAtReloadPost);
  EXPECT_EQ(shellsWhenReset, 1);
  // The loader walks back; with the target kept the gun lays again.
  ASSERT_TRUE(w.stepUntil([&] { return gun.crewState != CrewState::Resetting; }, 64 * 10));
  EXPECT_EQ(gun.crewState, CrewState::MovingToAim);
  EXPECT_FALSE(gun._IsShooting);
}

TEST(FieldGunCycle, ALostTargetReturnsToIdleFromAimingWaitingAndReloading) {
  for (const CrewState state : {CrewState::Aiming, CrewState::WaitingForReload, CrewState::Reloading}) {
    SCOPED_TRACE(static_cast<int>(state));
    CrewWorld w(servingCrew(), gunParts({}));
    w.begin();
    ArtilleryUnit& gun = *w.gun();
    gun.SetCrewState(state);
    // The target is set by hand, so the case does not hang on what the first search found. It then
    // dies by its flag while its object stays in the world, so the gun has to notice the death and
    // not a null reference.
    gun._TargetEnemy = w.component<StillUnit>("Target");
    gun._TargetEnemy->_IsAlive = false;
    w.step();
    // Back in Idle the search runs again in the next frame; the dead target is not in a search's way.
    EXPECT_EQ(gun.crewState, CrewState::Idle);
    // This matters most for Reloading: a reload under way must not end in a shot once the target
    // is dead.
    EXPECT_EQ(liveShells(w), 0);
  }
}

TEST(FieldGunCycle, AnEnemyWithinThePerimeterSendsGunAndCrewToDefendOnceAndItsGoingResumesTheLaying) {
  const struct {
    float distance;
    // The limit is inclusive: 40 m triggers the defence and 40.5 m does not. The 39 m row shows
    // that a plane counts as well.
    bool plane, defends;
  } rows[] = {{40, false, true}, {39, true, true}, {40.5f, false, false}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.distance);
    CrewWorld w(servingCrew(), gunParts({.target = false}));
    w.begin();
    ArtilleryUnit& gun = *w.gun();
    // Created after begin() in a world without "Target", so it is the only enemy and it appears to
    // a gun that is already running.
    eng::Object* o = w.runtime().createObject("Close enemy");
    o->transform().setPosition({0, 0, row.distance});
    auto* enemy = o->addComponent<StillUnit>();
    enemy->_Faction = Faction::Enemy;
    enemy->_IsPlane = row.plane;
    enemy->_Range = 0;
    w.step(2);
    EXPECT_EQ(gun.crewState == CrewState::Defending, row.defends);
    EXPECT_EQ(gun.isDefending, row.defends);
    if (!row.defends) continue;
    EXPECT_EQ(w.member("Loader")->crewState(), CrewState::Defending);
    // Once: the crew's own change is not undone while the enemy stays.
    w.member("Gunner")->_crewState = CrewState::Idle;
    w.step();
    EXPECT_EQ(w.member("Gunner")->crewState(), CrewState::Idle);
    enemy->_IsAlive = false;
    w.step();
    EXPECT_FALSE(gun.isDefending);
    // The gun goes from Defending straight to MovingToAim in one step, without resting in Idle,
    // although no other target exists here.
    EXPECT_EQ(gun.crewState, CrewState::MovingToAim);
  }
}

TEST(FieldGunCycle, ATargetBeyondTheTraverseTurnsTheWholeGunOnceTheCrewRotates) {
  // Same distance as the default but 60 degrees off forward, which is beyond what the barrel can
  // traverse, so the gun has to ask the crew to turn it.
  CrewWorld w(servingCrew(), gunParts({.distance = 100, .bearing = 60}));
  w.begin();
  ArtilleryUnit& gun = *w.gun();
  ASSERT_TRUE(w.stepUntil([&] { return gun.crewState == CrewState::MovingToRotate; }, 64 * 10));
  EXPECT_EQ(w.member("Loader")->crewState(), CrewState::MovingToRotate);
  // Waits for any change of state and then checks which one came, so a wrong successor fails at
  // the next line rather than running into the frame limit.
  ASSERT_TRUE(w.stepUntil([&] { return gun.crewState != CrewState::MovingToRotate; }, 64 * 10));
  EXPECT_EQ(gun.crewState, CrewState::Rotating);
  EXPECT_EQ(w.member("Loader")->crewState(), CrewState::Rotating);
  EXPECT_EQ(w.member("Gunner")->crewState(), CrewState::Rotating);
  ASSERT_TRUE(w.stepUntil([&] { return gun.crewState != CrewState::Rotating; }, 64 * 10));
  EXPECT_EQ(gun.crewState, CrewState::MovingToAim);
  // The value is signed by side, so its size is what counts: after the turn the target must lie
  // within 1.5 of straight ahead.
  EXPECT_LT(std::abs(gun.GetRotationSide()), 1.5f);
}

TEST(FieldGunCycle, AMemberLostWhileReloadingLosesTheShotAndTheLastOneGoneLeavesAnUnmannedBody) {
  CrewWorld w(servingCrew(), gunParts({}));
  w.begin();
  ArtilleryUnit& gun = *w.gun();
  // Taken while the gun component exists. The component is removed when the last member goes,
  // after which gun must not be used, but the object itself stays and is inspected below.
  eng::Object* gunObject = &gun.object();
  gun._TargetEnemy = w.component<StillUnit>("Target");
  gun.SetCrewState(CrewState::Reloading);
  // One member of two remains, yet the reload is broken off: the gun must fall back to Idle within
  // 64 frames and no shell may appear.
  gun.UnregisterCrewMember(w.member("Gunner"));
  ASSERT_TRUE(w.stepUntil([&] { return gun.crewState != CrewState::Reloading; }, 64));
  EXPECT_EQ(gun.crewState, CrewState::Idle);
  EXPECT_EQ(liveShells(w), 0);

  gun.UnregisterCrewMember(w.member("Loader"));
  w.step();
  EXPECT_EQ(gunObject->getComponent<ArtilleryUnit>(), nullptr);
  EXPECT_EQ(gunObject->getComponent<eng::BoxCollider>(), nullptr);
  const auto* body = gunObject->getComponent<eng::RigidBody>();
  ASSERT_NE(body, nullptr);
  EXPECT_FLOAT_EQ(body->mass(), 200);
  EXPECT_FALSE(body->isKinematic());
  for (const eng::Ref<SoldierWW1>& s : w.ally()->_FactionSoldiersWW1)
    EXPECT_NE(s ? s->name() : std::string("<gone>"), "Gun");
}

TEST(FieldGunCycle, BuildingAndSandboxHoldAGunWithoutCrewIdleAndStrategyMakesItABody) {
  for (const GlobalEnums::GameMode mode : {GlobalEnums::GameMode::Sandbox, GlobalEnums::GameMode::Strategy}) {
    SCOPED_TRACE(static_cast<int>(mode));
    CrewWorld w({}, [](CrewWorld& world) {
      gunParts({})(world);
      world.component<ArtilleryUnit>("Gun")->setEnabled(false);  // until the test's mode is set
    });
    w.begin();
    // The mode has to be in place before the gun is enabled, because a gun without crew is handled
    // according to the mode.
    w.hubController()->ModeManager()->_GameMode = mode;
    ArtilleryUnit& gun = *w.gun();
    gun.setEnabled(true);
    eng::Object* gunObject = &gun.object();
    // Starting from Aiming makes the return to Idle visible in Sandbox; a gun already in Idle
    // would pass without doing anything.
    gun.crewState = CrewState::Aiming;
    w.step(2);
    if (mode == GlobalEnums::GameMode::Sandbox) {
      EXPECT_EQ(gun.crewState, CrewState::Idle);
      EXPECT_TRUE(gun.hasMen);
    } else {
      EXPECT_EQ(gunObject->getComponent<ArtilleryUnit>(), nullptr);
      EXPECT_NE(gunObject->getComponent<eng::RigidBody>(), nullptr);
    }
  }
}

TEST(FieldGunCycle, ABlastOrRifleFireKillsTheGunOnceIntoItsWreckAndTheCrewFightsOn) {
  for (const bool byRifle : {false, true}) {
    SCOPED_TRACE(byRifle);
    CrewWorld w(servingCrew(), gunParts({}));
    w.begin();
    ArtilleryUnit& gun = *w.gun();
    // Copied now, because the gun no longer exists when the wreck's position is compared with it.
    const eng::Vec3 at = gun.transform().position();
    ASSERT_TRUE(listed(*w.ally(), &gun));
    if (byRifle) {
      gun.OnHit(399);
      EXPECT_TRUE(gun._IsAlive);
      // 400 - 399 leaves 1, and 5 more would give -4. Health is expected to stop at 0, as it must
      // for the single blow of 1000.
      gun.OnHit(5);
    } else {
      gun.TakeDamage(1000, GlobalEnums::TypeOfDamage::FromFps);
    }
    EXPECT_FALSE(gun._IsAlive);
    EXPECT_EQ(gun._Health, 0);
    gun.TakeDamage(10, GlobalEnums::TypeOfDamage::Normal);  // dead: ignored
    EXPECT_EQ(gun._Health, 0);
    // Leaving the list and releasing the crew happen within the damage call itself, before any
    // step. The gun's removal and the wreck are checked after the next step.
    EXPECT_FALSE(listed(*w.ally(), &gun));
    for (const char* name : {"Loader", "Gunner"}) {
      EXPECT_EQ(w.member(name)->crewState(), CrewState::Defending);
      EXPECT_TRUE(w.member(name)->_UnitIsClickable);
    }
    w.step();
    EXPECT_EQ(w.gun(), nullptr);
    int wrecks = 0;
    for (const eng::Object* o : w.runtime().objects())
      if (o && o->name() == "Wreck" && o->activeInHierarchy()) {
        ++wrecks;
        EXPECT_EQ(o->transform().position(), at);
      }
    EXPECT_EQ(wrecks, 1);
    EXPECT_TRUE(w.member("Loader")->_IsAlive);
    EXPECT_TRUE(w.member("Gunner")->_IsAlive);
  }
}

TEST(FieldGunCycle, TheBattleStartsCrewStandsAtTheSpawnPointsAndTheGunLeavesItsListAfterAWhile) {
  CrewWorld w({}, [](CrewWorld& world) {
    gunParts({})(world);
    registerUnitsTypes();
    ArtilleryUnit& gun = *world.component<ArtilleryUnit>("Gun");
    gun.setEnabled(false);  // enabled with its crew: a gun that starts without one is a wreck
    // The "Templates" holder is made by gunParts, so that call has to come first.
    auto* crewman = world.make("Crewman", world.object("Templates"))->addComponent<SoldierWW1_ArtilleryCrew>();
    // Set to true on the template so that the false found on the spawned members proves that
    // spawning changed it.
    crewman->_UnitIsClickable = true;
    gun.crewTemplate = crewman;
    for (const char* name : {"Spawn 1", "Spawn 2"}) {
      eng::Object* point = world.make(name, &gun.object());
      // Character 6 of the name is its digit. Point 1 lies 3 m to the right and faces 90 degrees,
      // point 2 mirrors it, so swapped points would show in position and rotation.
      point->transform().setLocalPosition(name[6] == '1' ? eng::Vec3{3, 0, -1} : eng::Vec3{-3, 0, -1});
      point->transform().setLocalRotation(eng::math::euler(0, name[6] == '1' ? 90.0f : -90.0f, 0));
      (name[6] == '1' ? gun.crewSpawnPoint1 : gun.crewSpawnPoint2) = point;
    }
    for (const char* name : {"Placeholder 1", "Placeholder 2"})
      gun._PlaceholderSoldiers.emplace_back(world.make(name, &gun.object()));
    gun._Faction = Faction::Enemy;
  });
  w.begin();
  ArtilleryUnit& gun = *w.gun();
  gun.setEnabled(true);
  gun.SpawnCrew();
  ASSERT_EQ(gun.crewMembers.size(), 2u);
  const eng::Object* points[] = {gun.crewSpawnPoint1.get(), gun.crewSpawnPoint2.get()};
  for (size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    SoldierWW1_ArtilleryCrew* m = gun.crewMembers[i].get();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->_CrewIndex, i == 0 ? 1 : 0);  // list position 0 serves crew index 1's posts
    EXPECT_EQ(m->_Faction, Faction::Enemy);
    EXPECT_FALSE(m->_UnitIsClickable);
    EXPECT_EQ(m->get_MyArtillery(), &gun);
    EXPECT_EQ(m->transform().parent(), nullptr);  // the crew outlives the gun's object
    EXPECT_EQ(m->transform().position(), points[i]->transform().position());
    EXPECT_LT(eng::math::angle(m->transform().rotation(), points[i]->transform().rotation()), 0.01f);
  }
  w.step();
  EXPECT_EQ(w.object("Placeholder 1"), nullptr);
  EXPECT_EQ(w.object("Placeholder 2"), nullptr);
  w.stepFor(1.1f);
  EXPECT_TRUE(listed(*w.enemy(), &gun));
  // The gun is still listed after about 1.1 s and gone after about 1.25 s, so the two checks
  // bracket the delay without fixing its exact frame.
  w.stepFor(0.15f);
  EXPECT_FALSE(listed(*w.enemy(), &gun));
  EXPECT_TRUE(listed(*w.enemy(), gun.crewMembers[0].get()));
  // Being off the list does not shield the gun: it still takes damage, 400 - 50 = 350.
  gun.OnHit(50);
  EXPECT_EQ(gun._Health, 350);
}

TEST(FieldGunCycle, TheCrewSpawnNeedsItsTemplateAndBothPoints) {
  CrewWorld w(servingCrew(), gunParts({}));
  w.begin();
  ArtilleryUnit& gun = *w.gun();
  const eng::Ref<eng::Object> placeholder = w.runtime().createObject("Placeholder");
  gun._PlaceholderSoldiers.push_back(placeholder);
  // Has to exist before SpawnCrew runs, so that the error is caught. The "Gun" in the expected
  // text is the object's name.
  eng::LogCapture log;
  gun.SpawnCrew();
  EXPECT_TRUE(log.contains(eng::LogLevel::Error, "Crew prefab or spawn points not set on Gun. Cannot spawn crew."));
  // Longer than the roughly 1.25 s after which a successful spawn takes the gun off its list. The
  // refused spawn must therefore leave list, placeholder and the two existing members untouched.
  w.stepFor(1.5f);
  EXPECT_NE(placeholder.get(), nullptr);
  EXPECT_TRUE(listed(*w.ally(), &gun));
  EXPECT_EQ(gun.crewMembers.size(), 2u);
}

TEST(FieldGunCycle, TheTakeOverOfAnOwnGunInStrategyHandsItAndItsCrewToThePlayer) {
  const struct {
    Faction side;
    GlobalEnums::GameMode mode;
    bool takes;
  } rows[] = {{Faction::Ally, GlobalEnums::GameMode::Strategy, true},
              {Faction::Enemy, GlobalEnums::GameMode::Strategy, false},
              {Faction::Ally, GlobalEnums::GameMode::Fps, false}};
  for (const auto& row : rows) {
    SCOPED_TRACE(static_cast<int>(row.side) * 10 + static_cast<int>(row.mode));
    // Declared before the world and therefore destroyed after it, since the gun's _Rank refers to
    // this local object.
    Ranks gunType;
    CrewWorld w(servingCrew(), [&](CrewWorld& world) {
      gunParts({})(world);
      eng::Object* body = world.make("Gun body", world.object("Templates"));
      auto* bodyTemplate = body->addComponent<SoldierWW1_FPS>();
      bodyTemplate->_IsArtillery = true;
      bodyTemplate->_FpsController = body->addComponent<FpsController_Artillery>();
      gunType._TemplateForFPS = bodyTemplate;
      ArtilleryUnit& gun = *world.component<ArtilleryUnit>("Gun");
      gun._Rank = eng::Asset<Ranks>(&gunType);
      gun._Faction = row.side;
      // A position away from the origin, like the health of 321 and damage of 77 below, shows that
      // the player's values really come from the gun.
      gun.transform().setPosition({4, 0, 2});
    });
    w.begin();
    ModeManager& modes = *w.hubController()->ModeManager();
    modes._GameMode = row.mode;
    ArtilleryUnit& gun = *w.gun();
    gun._Health = 321;
    gun._Damage = 77;
    // A copy of the list, because the gun and its own list are gone after a take-over. The
    // controller must then hold the same members in the same order.
    const std::vector<eng::Ref<SoldierWW1_ArtilleryCrew>> crew = gun.crewMembers;
    gun.ChangeIntoSoldier();
    w.step();
    EXPECT_EQ(w.gun() == nullptr, row.takes);
    if (!row.takes) {
      EXPECT_EQ(modes._GameMode, row.mode);
      EXPECT_TRUE(w.tutorial()->reportedSteps().empty() ||
                  std::find(w.tutorial()->reportedSteps().begin(), w.tutorial()->reportedSteps().end(), 7) ==
                      w.tutorial()->reportedSteps().end());
      continue;
    }
    EXPECT_EQ(modes._GameMode, GlobalEnums::GameMode::Fps);
    EXPECT_NE(std::find(w.tutorial()->reportedSteps().begin(), w.tutorial()->reportedSteps().end(), 7),
              w.tutorial()->reportedSteps().end());
    SoldierWW1_FPS* player = modes._PlayingFpsCharacter.get();
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->_Health, 321);
    EXPECT_EQ(player->_Damage, 77);
    EXPECT_EQ(player->transform().position(), (eng::Vec3{4, 0, 2}));
    // Yields null if the controller is of another type, and the assertion then stops the test
    // before the pointer is used.
    const auto* controller = dynamic_cast<const FpsController_Artillery*>(player->_FpsController.get());
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(controller->GetCrewMembers(), crew);
    // Equal lists alone would not show that the members survived, so each reference is also
    // checked to be alive.
    for (const eng::Ref<SoldierWW1_ArtilleryCrew>& m : crew) EXPECT_NE(m.get(), nullptr);
  }
}

}  // namespace
}  // namespace game
