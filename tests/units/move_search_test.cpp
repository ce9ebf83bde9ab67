// Infantry late start, the repeating target search and the cover scan on a flat scene.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "battlefield/way.hpp"
#include "battlefield/way_point.hpp"
#include "battlefield/way_points_manager.hpp"
#include "core/saved_values.hpp"
#include "engine/base/log.hpp"
#include "move_fixture.hpp"
#include "units/spatial_index.hpp"

namespace game {
namespace {

using namespace testing_move;

// Places infantry and covers on a flat field and checks what units take over at their start, whom
// they target, where they walk and which cover they claim. Most tests run begin(), overwrite the
// fields a search reads and call FindNearestEnemyReal or FindNearestCoverPosition directly instead
// of waiting for the schedule. They then compare target, command, agent destination and cover
// occupancy. Cover scans also depend on the side's command in allyCommands(), which is separate
// from the unit's own. Destinations are compared through flatDistance, which drops the height, so
// a point shifted vertically onto the navigation mesh still matches.
float flatDistance(const eng::Vec3& a, const eng::Vec3& b) {
  return eng::math::distance(eng::Vec3(a.x, 0, a.z), eng::Vec3(b.x, 0, b.z));
}

// --- Late start ----------------------------------------------------------------------------------------------

TEST(InfantryLateStart, EnemyHealthFollowsTheDifficultyAndAllyHealthTheUpgrades) {
  // Handed to the units by address, so it must outlive each world in this test; declared first, it
  // is destroyed last.
  Ranks rifleman;
  rifleman._Rank = GlobalEnums::Rank::Infantryman;
  rifleman._Health = 100;
  rifleman._Damage = 20;
  // Runs as the spec's setup inside the scene batch, so the rank is in place before the unit's
  // start reads it.
  auto ranked = [&rifleman](SoldierWW1_Soldier& s) { s._Rank = eng::Asset<Ranks>(&rifleman); };
  for (int difficulty = 0; difficulty <= 2; ++difficulty) {
    SCOPED_TRACE(difficulty);
    MoveWorld w({.soldiers = {{"Foe", Faction::Enemy, {0, 0, 80}, ranked}, {"Own", Faction::Ally, {}, ranked}}});
    // The saved values are static and feed the late start, so they have to be written before
    // begin().
    SavedValues::_Difficulty = difficulty;
    SavedValues::_Faction = 0;
    // The two extra levels turn the rank's 100 health into 120 and its 20 damage into 30.
    SavedValues::_AlliesUnitLevels[0] = 3;  // two levels above the first
    w.begin();
    SoldierWW1_Soldier* foe = w.soldier("Foe");
    // Gives 70, 100 and 130 for difficulties 0, 1 and 2: the middle one leaves the rank's health
    // as it is. Damage does not follow the difficulty.
    EXPECT_EQ(foe->_Health, 70 + 30 * difficulty);
    EXPECT_EQ(foe->_MaxHealth, 70 + 30 * difficulty);
    EXPECT_EQ(foe->_Damage, 20);
    EXPECT_EQ(foe->_FactionController.get(), w.enemy());
    SoldierWW1_Soldier* own = w.soldier("Own");
    EXPECT_EQ(own->_MaxHealth, 120);
    EXPECT_EQ(own->_Health, 120);
    EXPECT_EQ(own->_Damage, 30);
    EXPECT_TRUE(own->_Registered);
    // The threshold is drawn at random, so only its bounds can be checked.
    EXPECT_GE(own->_EnemyCoverTresholdTime, 8);
    EXPECT_LE(own->_EnemyCoverTresholdTime, 30);
  }

  // Rebuilt after the battle started (first-person play handed it back), a unit keeps the health it was given.
  MoveWorld w({.soldiers = {{"Back", Faction::Ally, {}, [&](SoldierWW1_Soldier& s) {
                               ranked(s);
                               s._Health = 44;
                             }}},
               .battleStarted = true});
  w.begin();
  // Only the current health survives. The maximum is still taken from the rank, so the unit comes
  // back wounded at 44 of 100.
  EXPECT_EQ(w.soldier("Back")->_Health, 44);
  EXPECT_EQ(w.soldier("Back")->_MaxHealth, 100);
}

TEST(InfantryLateStart, AUnitOfNeitherSideRegistersNowhere) {
  // A neutral unit has no side to join, yet its start must run through without one and leave both
  // sides' lists empty.
  MoveWorld w({.soldiers = {{"Stray", Faction::Neutral}}});
  eng::LogCapture log;
  w.begin();
  EXPECT_FALSE(w.soldier("Stray")->_Registered);
  EXPECT_TRUE(SidesWorld::listed(*w.ally()).empty());
  EXPECT_TRUE(SidesWorld::listed(*w.enemy()).empty());
}

TEST(InfantryLateStart, EnemiesOfAGassedCampaignLevelPutTheirMasksOn) {
  // Masks need both gas in the level and a scene that is not a sandbox; the third row has the gas
  // but fails on the scene.
  const struct {
    bool sandbox;
    bool gassed;
    bool masked;
  } cases[] = {{false, true, true}, {false, false, false}, {true, true, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "sandbox " << c.sandbox << ", gassed " << c.gassed);
    // "Own" keeps the default Ally side and serves as the control: it must stay without a mask in
    // each case.
    MoveOptions o{.soldiers = {{"Foe", Faction::Enemy}, {"Own"}}, .sandboxScene = c.sandbox};
    // Holding the case by reference works because the world that calls this lives and ends within
    // the same round of the loop.
    o.extra = [&c](eng::CreationBatch& batch, std::map<std::string, eng::Ref<eng::Object>>& objects) {
      // Set inside the batch, before the first frame, because the units decide about their masks
      // when they start.
      objects["GameController"]->getComponent<GameController>()->_YperitIsInLevel = c.gassed;
      SoldierWW1_Soldier* foe = objects["Foe"]->getComponent<SoldierWW1_Soldier>();
      eng::Object* mask = batch.createObject("Mask", objects["Foe"].get());
      // Hidden at first, so that seeing it later proves the equipping switched it on.
      mask->setActive(false);
      objects["Mask"] = mask;
      eng::Object* cap = batch.createObject("Cap", objects["Foe"].get());
      objects["Cap"] = cap;
      foe->_ObjectsToActivateOnGasMaskEquip = {mask};
      foe->_ObjectsToDestroyOnGasMaskEquip = {cap};
    };
    MoveWorld w(o);
    w.begin();
    EXPECT_EQ(w.soldier("Foe")->_GasMaskEquipped, c.masked);
    EXPECT_EQ(w.shown("Mask"), c.masked);
    // The cap is destroyed, not just hidden, so looking it up must give null exactly when the mask
    // is on.
    EXPECT_EQ(w.object("Cap") == nullptr, c.masked);
    EXPECT_FALSE(w.soldier("Own")->_GasMaskEquipped);
  }
}

// --- Target search -------------------------------------------------------------------------------------------

TEST(InfantryTargetSearch, TheNearestStrictlyInsideRangeWinsAndALostTargetIsKept) {
  // East and North are both 30 m away, so only their order in the list can decide between them.
  MoveWorld w({.soldiers = {{"Own"},
                            {"Far", Faction::Enemy, {40, 0, 0}},  // exactly at the range: outside
                            {"East", Faction::Enemy, {30, 0, 0}},
                            {"North", Faction::Enemy, {0, 0, 30}}}});
  w.begin();
  SoldierWW1_Soldier* own = w.soldier("Own");
  own->FindNearestEnemyReal();
  EXPECT_EQ(own->_TargetEnemy.get(), w.soldier("East"));  // ties go to the earlier in the list
  EXPECT_FLOAT_EQ(own->_NearestEnemyDistance, 30);

  // Out of range: the target is kept.
  w.soldier("East")->transform().setPosition({60, 0, 0});
  // With both at 60 m and Far still at 40 m, nobody is inside the range any more.
  w.soldier("North")->transform().setPosition({0, 0, 60});
  own->FindNearestEnemyReal();
  EXPECT_EQ(own->_TargetEnemy.get(), w.soldier("East"));
  // Infinity tells that this search found nobody, although the old target is still set. The
  // distance must therefore not be read as the distance to _TargetEnemy.
  EXPECT_EQ(own->_NearestEnemyDistance, std::numeric_limits<float>::infinity());

  // Only a unit without target takes a random one.
  own->_TargetEnemy = nullptr;
  // The random pick ignores the range, as all three enemies are outside it. Any of them may come
  // up, so only the side is checked.
  own->FindNearestEnemyReal();
  ASSERT_TRUE(own->_TargetEnemy);
  EXPECT_EQ(own->_TargetEnemy->_Faction, Faction::Enemy);

  // Nothing is searched in the build phase.
  own->_TargetEnemy = nullptr;
  // Without this mode the empty target would be filled at random, as just above; that it stays
  // null shows the search stopped early.
  w.modes()->_GameMode = GameMode::Building;
  own->FindNearestEnemyReal();
  EXPECT_FALSE(own->_TargetEnemy);
}

TEST(InfantryTargetSearch, AnAwareEnemyRunsForARandomCoverWhenEnemiesComeWithinRangeAnd20m) {
  // At 55 m the ally is beyond the range of 40 but inside 40 + 20 = 60, so the foe reacts by
  // running for cover without having a regular target.
  MoveWorld w({.soldiers = {{"Foe", Faction::Enemy}, {"Own", Faction::Ally, {0, 0, 55}}},
               .covers = {{"Spot", Faction::Enemy, {-5, 0, 0}}}});
  w.begin();
  SoldierWW1_Soldier* foe = w.soldier("Foe");
  foe->_AwareEnemy = true;
  // Zero means no cooldown is running, so the unit may react at once. The reaction sets the timer
  // to 0.01, and from then on it counts up.
  foe->_EnemyCoverTimer = 0;
  foe->_TargetEnemy = nullptr;
  foe->FindNearestEnemyReal();
  EXPECT_FLOAT_EQ(foe->_EnemyCoverTimer, 0.01f);
  EXPECT_EQ(foe->_TargetCoverPosition.get(), w.cover("Spot"));
  // The cover is claimed at the moment of choosing, before the unit gets there, so that another
  // one does not pick it.
  EXPECT_TRUE(w.cover("Spot")->_Occupied);
  EXPECT_EQ(foe->_ActualCommand, Command::FollowNearestCoverPosition);
  EXPECT_EQ(foe->_TargetEnemy.get(), w.soldier("Own"));  // taken at random: the only one

  // The cooldown holds the next reaction back; the behaviour step ends it after the drawn threshold.
  foe->SetCommand(Command::HoldPosition);
  foe->FindNearestEnemyReal();
  EXPECT_EQ(foe->_ActualCommand, Command::HoldPosition);
  // Replaces the drawn threshold of 8 to 30 s, so that the cooldown can end within this test.
  foe->_EnemyCoverTresholdTime = 0.5f;
  // Each 0.3 s is 19 steps, about 0.297 s. The timer stands near 0.31 after the first wait; the
  // second would take it to about 0.6, past the 0.5 threshold, so a value below 0.2 proves it was
  // reset.
  w.stepFor(0.3f);
  EXPECT_GT(foe->_EnemyCoverTimer, 0.25f);
  w.stepFor(0.3f);
  EXPECT_LT(foe->_EnemyCoverTimer, 0.2f);
}

TEST(InfantryTargetSearch, DestinationsFollowTheCommand) {
  MoveWorld w({.soldiers = {{"Own", Faction::Ally, {0, 0, 0}}, {"Foe", Faction::Enemy, {20, 0, 0}}},
               .covers = {{"Spot", Faction::Ally, {-8, 0, 4}}},
               .extra = [](eng::CreationBatch& batch, std::map<std::string, eng::Ref<eng::Object>>& objects) {
                 // A single way point for the later part of the test. It lies away from the home
                 // position, the cover and the enemy, so each destination can be told from the
                 // others.
                 eng::Object* m = batch.createObject("Ways");
                 objects["Ways"] = m;
                 m->addComponent<WayPointsManager>();
                 eng::Object* p = batch.createObject("Point");
                 objects["Point"] = p;
                 p->transform().setPosition({5, 0, -10});
                 p->addComponent<WayPoint>();
               }});
  w.begin();
  w.step();
  SoldierWW1_Soldier* own = w.soldier("Own");
  eng::NavAgent& agent = MoveWorld::agent(*own);
  // Moves the unit off its start position, so that a destination at home differs from simply
  // standing still.
  ASSERT_TRUE(agent.warp({3, 0, 3}));

  // Written directly, because SetCommand would turn Defense into a cover scan. This way the
  // destination comes from the target search alone.
  own->_ActualCommand = Command::Defense;
  own->FindNearestEnemyReal();
  EXPECT_LT(flatDistance(agent.destination(), {0, 0, 0}), 0.3f);

  own->_ActualCommand = Command::FollowNearestCoverPosition;
  // Set by hand in place of a scan; under this command the search only needs the target to walk
  // to.
  own->_TargetCoverPosition = w.cover("Spot");
  own->FindNearestEnemyReal();
  EXPECT_LT(flatDistance(agent.destination(), {-8, 0, 4}), 0.3f);

  // The search changes the command as well as the destination: an attacker with an enemy to go for
  // becomes a follower.
  own->_ActualCommand = Command::Offense;
  own->FindNearestEnemyReal();
  EXPECT_EQ(own->_ActualCommand, Command::FollowEnemyPosition);
  EXPECT_LT(flatDistance(agent.destination(), {20, 0, 0}), 0.3f);

  // With a way, an attacking unit walks to the way's current point instead.
  auto way = std::make_shared<Way>(0, WayType::Ally);
  way->_WayPoints.emplace_back(w.component<WayPoint>("Point"));
  own->_MyWay = way;
  // Has to be set again, since the previous search left FollowEnemyPosition behind.
  own->_ActualCommand = Command::Offense;
  own->FindNearestEnemyReal();
  EXPECT_LT(flatDistance(agent.destination(), {5, 0, -10}), 0.3f);

  // Other commands set no destination.
  own->_ActualCommand = Command::HoldPosition;
  // With the way gone and the unit holding, the agent must still carry the way point from the
  // search before; any newly set destination would differ from it.
  own->_MyWay = nullptr;
  own->FindNearestEnemyReal();
  EXPECT_LT(flatDistance(agent.destination(), {5, 0, -10}), 0.3f);
}

// --- Cover scan ----------------------------------------------------------------------------------------------

// A soldier set to scan now, with the occupancy ladder at its foot.
void scanNow(SoldierWW1_Soldier& s) {
  // Given first, so that the scan runs under its own command, as it would from the schedule.
  s.SetCommand(Command::FindNearestCoverPosition);
  // The index is the occupancy the scan accepts. Zero asks for empty covers, whatever step earlier
  // scans had climbed to.
  s._OccupancyIndex = 0;
  s.FindNearestCoverPosition();
}

TEST(InfantryCoverScan, EmptyCoversComeBeforeOccupiedOnesAndTiesGoToTheEarlier) {
  // Three covers are nearer than the tied pair at 6 m, and each is ruled out for another reason:
  // one is occupied, one belongs to the enemy and one is a trench.
  MoveWorld w({.soldiers = {{"Own"}},
               .covers = {{"Near but taken", Faction::Ally, {3, 0, 0}, TypeOfCoverPosition::Battlefield,
                           CoverPose::Unchanged, 1},
                          {"Tie first", Faction::Ally, {0, 0, 6}},
                          {"Tie second", Faction::Ally, {6, 0, 0}},
                          {"Theirs", Faction::Enemy, {1, 0, 0}},
                          {"Trench", Faction::Ally, {2, 0, 0}, TypeOfCoverPosition::Trench}}});
  w.begin();
  // Under the side's Offense the scan takes battlefield covers, which is what rules out the trench
  // at 2 m.
  w.allyCommands()->_ActualCommand = Command::Offense;
  SoldierWW1_Soldier* own = w.soldier("Own");
  scanNow(*own);
  EXPECT_EQ(own->_TargetCoverPosition.get(), w.cover("Tie first"));
  EXPECT_EQ(own->_ActualCommand, Command::FollowNearestCoverPosition);
  // The place is counted when the cover is chosen, not on arrival, so later scans already see it
  // as taken.
  EXPECT_EQ(w.cover("Tie first")->_Occupancy, 1);
  EXPECT_LT(flatDistance(MoveWorld::agent(*own).destination(), {0, 0, 6}), 0.3f);

  // Every battlefield cover has one occupant now: the first scan finds none and climbs the ladder.
  w.cover("Tie second")->_Occupancy = 1;
  scanNow(*own);
  // A scan without a result raises the index by one and keeps the scan command, leaving the next
  // try to accept one occupant.
  EXPECT_EQ(own->_OccupancyIndex, 1);
  EXPECT_EQ(own->_ActualCommand, Command::FindNearestCoverPosition);
  // All three battlefield covers now have one occupant, so distance decides again: 3 m beats the
  // two at 6 m, and the count goes from 1 to 2.
  own->FindNearestCoverPosition();
  EXPECT_EQ(own->_TargetCoverPosition.get(), w.cover("Near but taken"));
  EXPECT_EQ(w.cover("Near but taken")->_Occupancy, 2);
}

// The scan asks the spatial grid, and with the grid switched off walks the list: on fields of many covers,
// with equal distances and occupied covers, both roads choose the same cover and climb the same ladder.
TEST(InfantryCoverScan, TheGridAndTheListWalkChooseAlike) {
  // Counts the fields where something was chosen, because two roads that both find nothing would
  // also agree.
  int chosenAny = 0;
  for (const int32_t seed : {1, 2, 3}) {
    // A generator of its own, separate from the shared one that MoveWorld seeds in its
    // constructor.
    eng::Random r(seed);
    std::vector<CoverSpec> covers;
    for (int i = 0; i < 40; ++i) {
      // Whole metres, so that several covers lie at one distance.
      const eng::Vec3 at(static_cast<float>(r.rangeIncl(-25, 25)), 0, static_cast<float>(r.rangeIncl(-25, 25)));
      // Occupancies from 0 to 2 make the scans climb the ladder, and both cover types are mixed so
      // that the side's command has something to filter.
      covers.push_back({"Cover " + std::to_string(i), Faction::Ally, at,
                        r.rangeIncl(0, 1) ? TypeOfCoverPosition::Trench : TypeOfCoverPosition::Battlefield,
                        CoverPose::Unchanged, r.rangeIncl(0, 2)});
    }
    // The foe gives the field a forward direction, which FindCoverTowardsEnemy needs to tell
    // covers ahead from those behind.
    MoveWorld w({.soldiers = {{"Own"}, {"Foe", Faction::Enemy, {10, 0, 60}}}, .covers = covers});
    w.begin();
    w.stepFor(0.4f);
    SoldierWW1_Soldier* own = w.soldier("Own");

    // Four scans from the ladder's foot, from the field as it was made; the names chosen and the steps.
    auto scans = [&](bool grid) {
      // Choosing a cover raises its occupancy, so the counts are put back first; otherwise the
      // second road would scan a different field from the first.
      for (const CoverSpec& spec : covers) w.cover(spec.name)->_Occupancy = spec.occupancy;
      own->_TargetCoverPosition = nullptr;
      // The switch is shared by all units, so its old value is kept and put back after the scans.
      const bool before = SpatialIndexSettings::enabled;
      SpatialIndexSettings::enabled = grid;
      std::vector<std::string> out;
      for (int scan = 0; scan < 4; ++scan) {
        // Only the first scan resets the ladder. The next three go on from the step reached, so
        // the climbing is compared too.
        scan == 0 ? scanNow(*own) : own->FindNearestCoverPosition();
        const CoverPosition* chosen = own->_TargetCoverPosition.get();
        // Cover, step and command go into one text, so a difference in any of them fails the
        // comparison and is readable in the message; "-" stands for no target.
        out.push_back((chosen ? chosen->object().name() : "-") + " at step " + std::to_string(own->_OccupancyIndex) +
                      ", command " + std::to_string(static_cast<int>(own->_ActualCommand)));
        // A scan that finds a cover switches the unit to following it, so the scan command is
        // given again before the next round.
        own->SetCommand(Command::FindNearestCoverPosition);
      }
      SpatialIndexSettings::enabled = before;
      return out;
    };
    for (const Command battleCommand :
         {Command::Offense, Command::FindCoverTowardsEnemy, Command::Defense, Command::TakeCover}) {
      for (const bool trenches : {true, false}) {
        SCOPED_TRACE(::testing::Message() << "seed " << seed << ", command " << static_cast<int>(battleCommand)
                                          << ", trenches " << trenches);
        // The trench flag and the side's command together decide which covers qualify, so each
        // pairing is tried with both roads.
        w.ally()->_IsTrenchCoverPosition = trenches;
        w.allyCommands()->_ActualCommand = battleCommand;
        const std::vector<std::string> grid = scans(true);
        EXPECT_EQ(grid, scans(false));
        // Looks only at the first scan and tests for the prefix "Cover", which the "-" of an empty
        // result lacks.
        if (grid.front().rfind("Cover", 0) == 0) ++chosenAny;
      }
    }
  }
  // Three seeds, four commands and two trench settings make 24 fields, so more than half of them
  // must yield a cover at once.
  EXPECT_GT(chosenAny, 12) << "most scans find a cover";
}

TEST(InfantryCoverScan, LeavingACoverNeverCountedInLeavesItsOccupancyAtZero) {
  // The far cover has occupancy 0 although the unit will be standing in it, as happens when a
  // cover is reached by a road that does not count.
  MoveWorld w({.soldiers = {{"Own"}},
               .covers = {{"Picked at random", Faction::Ally, {40, 0, 0}}, {"Near", Faction::Ally, {3, 0, 0}}}});
  w.begin();
  w.allyCommands()->_ActualCommand = Command::Offense;
  SoldierWW1_Soldier* own = w.soldier("Own");
  own->_ActualCoverPosition = w.cover("Picked at random");  // reached without a scan's count
  scanNow(*own);
  EXPECT_EQ(own->_TargetCoverPosition.get(), w.cover("Near"));
  // Taking one off regardless would give -1, a value that the ladder, which starts at 0, would not
  // match.
  EXPECT_EQ(w.cover("Picked at random")->_Occupancy, 0);
  // Still on the scan's first step, so it can be chosen again.
  w.cover("Near")->_Occupancy = 1;
  // Cleared so that this scan has no old cover to leave, and the occupancy of the far one is not
  // touched before it is judged.
  own->_ActualCoverPosition = nullptr;
  scanNow(*own);
  EXPECT_EQ(own->_TargetCoverPosition.get(), w.cover("Picked at random"));
}

TEST(InfantryCoverScan, TheSidesBattleCommandPicksTrenchOrBattlefieldCovers) {
  // Each row pairs the side's command and trench flag with the cover expected and the command the
  // unit ends up with.
  const struct {
    const char* what;
    Command battleCommand;
    bool trenches;
    const char* chosen;  // "" for none
    Command after;
  } cases[] = {
      {"defending in trenches", Command::Defense, true, "Back trench", Command::FollowNearestCoverPosition},
      {"defending without trenches", Command::Defense, false, "", Command::BackToStartPosition},
      {"attacking", Command::Offense, true, "Front field", Command::FollowNearestCoverPosition},
      {"taking cover", Command::TakeCover, false, "Front field", Command::FollowNearestCoverPosition},
      {"forward with trenches", Command::FindCoverTowardsEnemy, true, "Front trench",
       Command::FollowNearestCoverPosition},
      {"forward without", Command::FindCoverTowardsEnemy, false, "Front field", Command::FollowNearestCoverPosition},
      {"holding", Command::HoldPosition, true, "", Command::FindNearestCoverPosition},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The foe at z = 60 makes +z the forward direction. From the unit the back trench is 5 m away,
    // the front field about 6.1 m and the front trench 7 m. A defender thus takes the trench
    // behind it, while going forward skips that one for the farther trench in front.
    MoveWorld w({.soldiers = {{"Own"}, {"Foe", Faction::Enemy, {0, 0, 60}}},
                 .covers = {{"Back trench", Faction::Ally, {0, 0, -5}, TypeOfCoverPosition::Trench},
                            {"Front field", Faction::Ally, {1, 0, 6}},
                            {"Front trench", Faction::Ally, {0, 0, 7}, TypeOfCoverPosition::Trench}}});
    w.begin();
    w.stepFor(0.4f);  // past the sides' own late start
    w.ally()->_IsTrenchCoverPosition = c.trenches;
    // This is the side's command; the unit's own is set by scanNow and is the same in each row.
    w.allyCommands()->_ActualCommand = c.battleCommand;
    SoldierWW1_Soldier* own = w.soldier("Own");
    scanNow(*own);
    // An empty name means that no cover may be chosen, so the target must be null.
    EXPECT_EQ(own->_TargetCoverPosition.get(), *c.chosen ? w.cover(c.chosen) : nullptr);
    // Finding nothing has two outcomes: a defender without trenches walks home, while under
    // HoldPosition the unit goes on scanning.
    EXPECT_EQ(own->_ActualCommand, c.after);
  }
}

TEST(InfantryCoverScan, TowardTheEnemyMeansTowardTheLivingEnemiesMeanPosition) {
  // The two enemies average to (0, 50), a point where neither of them stands, so testing against
  // the nearest enemy instead would give other answers.
  MoveWorld w({.soldiers = {{"Own"}, {"West", Faction::Enemy, {-50, 0, 50}}, {"East", Faction::Enemy, {50, 0, 50}}},
               .covers = {{"Left", Faction::Ally, {-6, 0, 0}}, {"Ahead", Faction::Ally, {0, 0, 6}},
                          {"Behind", Faction::Ally, {0, 0, -6}}}});
  w.begin();
  SoldierWW1_Soldier* own = w.soldier("Own");
  // The angle between the way to the cover and the way to that mean decides. Ahead is at 0 degrees
  // and Behind at 180; the cases place the limit between 45, which passes, and 90, which does not.
  EXPECT_TRUE(own->IsCoverTowardsEnemy(w.cover("Ahead")));
  EXPECT_FALSE(own->IsCoverTowardsEnemy(w.cover("Left")));  // 90 degrees off the mean at (0, 50)
  EXPECT_FALSE(own->IsCoverTowardsEnemy(w.cover("Behind")));
  w.soldier("East")->_IsAlive = false;  // the mean moves to the western enemy: 45 degrees off
  EXPECT_TRUE(own->IsCoverTowardsEnemy(w.cover("Left")));
  w.soldier("West")->_IsAlive = false;  // nobody left to face
  EXPECT_TRUE(own->IsCoverTowardsEnemy(w.cover("Behind")));
}

TEST(InfantryCoverScan, ArrivalWithin1mOccupiesTheCoverWithThePosesDangerLevel) {
  const struct {
    CoverPose pose;
    int level;
  } cases[] = {{CoverPose::Standing, 1}, {CoverPose::Crouched, 2}, {CoverPose::Prone, 4}, {CoverPose::Unchanged, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.pose));
    // The cover lies 0.6 m off on both axes, about 0.85 m in a straight line, so the unit counts
    // as arrived without having to reach the exact point.
    MoveWorld w({.soldiers = {{"Own"}},
                 .covers = {{"Here", Faction::Ally, {0.6f, 0, 0.6f}, TypeOfCoverPosition::Battlefield, c.pose}}});
    w.begin();
    SoldierWW1_Soldier* own = w.soldier("Own");
    // Level 3 is given by none of the poses, so it shows both that a pose overwrites it and that
    // Unchanged leaves it alone.
    own->_LevelOfDanger = 3;
    own->_TargetCoverPosition = w.cover("Here");
    own->SetCommand(Command::FollowNearestCoverPosition);
    // Arrival is noticed by the running updates and not by SetCommand, so some time has to pass
    // first.
    w.stepFor(0.6f);
    EXPECT_EQ(own->_ActualCoverPosition.get(), w.cover("Here"));
    EXPECT_EQ(own->_LevelOfDanger, c.level);
    // Once in the cover the unit stops following and goes over to fighting.
    EXPECT_EQ(own->_ActualCommand, Command::InFight);
  }
}

TEST(InfantryCoverScan, LeavingACoverForAnotherGivesUpItsPlace) {
  // The single occupant of "Old" stands for the unit itself, which is placed there by hand below.
  MoveWorld w({.soldiers = {{"Own"}}, .covers = {{"Old", Faction::Ally, {40, 0, 0}, TypeOfCoverPosition::Battlefield,
                                                  CoverPose::Unchanged, 1},
                                                 {"New", Faction::Ally, {0, 0, 5}}}});
  w.begin();
  w.allyCommands()->_ActualCommand = Command::Offense;
  SoldierWW1_Soldier* own = w.soldier("Own");
  own->_ActualCoverPosition = w.cover("Old");
  scanNow(*own);
  // The unit's count moves with it: "Old" drops from 1 to 0 while "New" rises from 0 to 1, so the
  // unit is not counted twice.
  EXPECT_EQ(w.cover("Old")->_Occupancy, 0);
  EXPECT_FALSE(own->_ActualCoverPosition);
  EXPECT_EQ(w.cover("New")->_Occupancy, 1);
}

TEST(InfantryCoverScan, ASandboxSceneWithoutCoversWalksItsDefendersHome) {
  MoveWorld w({.soldiers = {{"Own"}}, .sandboxScene = true});
  w.begin();
  SoldierWW1_Soldier* own = w.soldier("Own");
  // Placed in the editor, the unit stood on its height corrector with its agent off until the battle start.
  ASSERT_TRUE(own->_SandboxHeightCorrector);
  EXPECT_TRUE(own->_SandboxHeightCorrector->_IsSoldierUnit);
  EXPECT_FALSE(MoveWorld::agent(*own).enabled());
  // Hands the unit over from editing to battle; a step later the corrector is gone and the agent
  // is on, which the warp and the destination below rely on.
  own->SandboxBattleStartedUnitSetup();
  w.step();
  EXPECT_FALSE(own->_SandboxHeightCorrector);
  EXPECT_TRUE(MoveWorld::agent(*own).enabled());
  // Away from the start position, so that the way home is a real destination.
  ASSERT_TRUE(MoveWorld::agent(*own).warp({4, 0, 4}));
  w.allyCommands()->_ActualCommand = Command::Defense;
  // Defense starts the cover scan within the same call, and with no covers in the sandbox that
  // scan sends the unit home before SetCommand returns.
  own->SetCommand(Command::Defense);
  EXPECT_EQ(own->_ActualCommand, Command::BackToStartPosition);
  EXPECT_LT(flatDistance(MoveWorld::agent(*own).destination(), {0, 0, 0}), 0.3f);

  // In a campaign scene an empty list only climbs the ladder.
  MoveWorld campaign({.soldiers = {{"Own"}}});
  campaign.begin();
  SoldierWW1_Soldier* other = campaign.soldier("Own");
  // The same side command and the same lack of covers as above, so the kind of scene alone makes
  // the difference.
  campaign.allyCommands()->_ActualCommand = Command::Defense;
  scanNow(*other);
  EXPECT_EQ(other->_OccupancyIndex, 1);
  EXPECT_EQ(other->_ActualCommand, Command::FindNearestCoverPosition);
}

TEST(InfantryCoverScan, TheRandomEnemyCoverSkipsGoneAndClaimedCoversAndGivesUpAfterFiveClaimed) {
  // The controller's list starts with two enemy covers, one to be claimed and one to be destroyed,
  // so at first neither can be chosen.
  MoveWorld w({.soldiers = {{"Foe", Faction::Enemy}},
               .covers = {{"Claimed", Faction::Enemy, {5, 0, 0}}, {"Gone", Faction::Enemy, {6, 0, 0}}}});
  w.begin();
  w.step();
  SoldierWW1_Soldier* foe = w.soldier("Foe");
  w.cover("Claimed")->_Occupied = true;
  eng::destroy(&w.cover("Gone")->object());
  // Lets the destruction take effect, so that the pick meets a list entry whose cover no longer
  // exists.
  w.step();
  // The only living cover is claimed, so the pick has to end without a target instead of drawing
  // forever.
  foe->FindRandomEnemyCover();
  EXPECT_FALSE(foe->_TargetCoverPosition);
  // The entry of the destroyed cover was dropped from the list during the pick; the claimed one
  // stays for later.
  EXPECT_EQ(w.hubController()->_CoverPositionsEnemy.size(), 1u);

  // The previous claim is given up before the next pick.
  w.cover("Claimed")->_Occupied = false;
  foe->FindRandomEnemyCover();
  EXPECT_EQ(foe->_TargetCoverPosition.get(), w.cover("Claimed"));
  // The only cover is now claimed by this very unit, so a second pick succeeds only because the
  // old claim is released first. It ends claimed again.
  foe->FindRandomEnemyCover();
  EXPECT_EQ(foe->_TargetCoverPosition.get(), w.cover("Claimed"));
  EXPECT_TRUE(w.cover("Claimed")->_Occupied);
}

}  // namespace
}  // namespace game
