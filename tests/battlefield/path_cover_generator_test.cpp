// The cover generator's run along one path: samples, quota and its log line, the obstacle scan (with a
// recording candidate builder), spawning from the templates, colliders switched off for the run, repeated
// runs, the debug drawing and the commands reached by name.
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>

#include "battlefield/cover_position.hpp"
#include "battlefield/path_cover_generator.hpp"
#include "battlefield/way.hpp"
#include "core/faction_controller.hpp"
#include "engine/base/log.hpp"
#include "engine/content/methods.hpp"
#include "engine/render/line_renderer.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh_holder.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/render_system.hpp"
#include "tests/battlefield/cover_generator_fixture.hpp"
#include "units/soldier_ww1_soldier.hpp"

namespace game {
namespace {

using eng::Vec3;
using GlobalEnums::CoverPose;
using GlobalEnums::Faction;
using testing_cover::Candidate;
using testing_cover::candidate;
using testing_cover::CoverOptions;
using testing_cover::CoverWorld;
using testing_cover::straightPath;

// Builds the text a run is expected to log. The first count is of candidates found, before spacing
// and quota cut them down; the last is what SpawnBestCandidates returned, which can exceed the
// number of objects made, because a candidate with an unset template still counts.
std::string runLine(const char* side, size_t candidates, int target, int created) {
  return std::string("PathCoverGenerator: Obstacle-driven path ") + side + ". Kandidátů " +
         std::to_string(candidates) + ", cíl " + std::to_string(target) + ", vytvořeno " + std::to_string(created) +
         ".";
}

// Compares each axis on its own, so a failure names the axis that is off. The default tolerance
// leaves room for float rounding in ray hits and in sums such as 4.005 + 2.
void expectNear(const Vec3& actual, const Vec3& expected, float tolerance = 1e-4f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// Counts matching lines of whatever level, by substring, so a test can demand that a message is
// absent (0) or not repeated (1) without spelling out the whole line.
int linesContaining(const eng::LogCapture& log, std::string_view text) {
  return static_cast<int>(std::count_if(log.lines().begin(), log.lines().end(), [text](const auto& l) {
    return l.text.find(text) != std::string::npos;
  }));
}

// Scripted candidates: the same list for every obstacle offered.
void scriptCandidates(CoverWorld& w, std::vector<Candidate> list) {
  // The list is captured by value because the builder runs later, inside the generator, when the
  // caller's temporary list is gone. The whole list is added again for each obstacle offered: two
  // walls within reach of the path would double the candidate count, so tests that check that
  // count keep one wall in range.
  w.gen().script = [list](const eng::Collider& obstacle, std::vector<Candidate>& out) {
    for (Candidate c : list) {
      // Fills the obstacle in on the loop's copy, so the stored list stays unbound and the next
      // obstacle offered gets its own link. An obstacle that the test set itself is kept.
      if (!c.obstacle) c.obstacle = const_cast<eng::Collider*>(&obstacle);
      out.push_back(c);
    }
  };
}

// --- Samples ---------------------------------------------------------------------------------------------------

TEST(PathCoverGenerator, SamplesAreCarriedAcrossUnevenSegmentsSnappedAndCloseWithTheEnd) {
  CoverWorld w;
  // A raised stretch of ground under x = 6: the sample there takes its height.
  w.box("Bump", {6, 0.75f, 0}, {1, 1.5f, 4}, CoverWorld::kTerrainLayer);
  struct Case {
    const char* what;
    std::vector<Vec3> vertices;
    std::vector<Vec3> samples;
  };
  // The sample interval is 3. In the corner case the first segment is 4 long: samples fall at 0
  // and 3, and 1 is carried over. The 0.005 segment adds nothing to that carry, so the next sample
  // falls at exactly 2 along z; counted in, it would give 1.995 and miss the tolerance. The raw
  // height of 4 drops to the ground's 0.
  const Case cases[] = {
      {"the end is appended when it lies more than 0.1 beyond the last sample",
       straightPath(7),
       {{0, 0, 0}, {3, 0, 0}, {6, 1.5f, 0}, {7, 0, 0}}},
      {"the carry crosses a corner, a segment below 0.01 is skipped, an end within 0.1 is not appended",
       {{0, 4, 0}, {4, 4, 0}, {4.005f, 4, 0}, {4.005f, 4, 5}, {4.005f, 4, 5.05f}},
       {{0, 0, 0}, {3, 0, 0}, {4.005f, 0, 2}, {4.005f, 0, 5}, {4.005f, 0, 5.05f}}},
      {"a path shorter than the interval has its two ends", {{0, 0, 10}, {2, 0, 10}}, {{0, 0, 10}, {2, 0, 10}}},
      {"fewer than two vertices give nothing", {{1, 0, 1}}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<Vec3> samples = w.gen().GetPathSamples(c.vertices);
    // Must be an ASSERT: the loop below indexes the expected list by the actual size and would
    // read past its end if more samples came back.
    ASSERT_EQ(samples.size(), c.samples.size());
    for (size_t i = 0; i < samples.size(); ++i) expectNear(samples[i], c.samples[i]);
  }
}

TEST(PathCoverGenerator, ANonPositiveSampleIntervalEndsTheRunWithAWarning) {
  for (const float interval : {0.0f, -3.0f}) {
    SCOPED_TRACE(interval);
    CoverWorld w;
    // A usable wall stands beside the path, so the empty offer list at the end shows that the run
    // stopped before the obstacle scan and not that there was nothing to find.
    w.block("Wall", 30, 8);
    w.gen()._PathSampleInterval = interval;
    eng::LogCapture log;
    EXPECT_TRUE(w.gen().GetPathSamples(straightPath(60)).empty());
    // Drops whatever the direct call above logged, so that the single warning counted below
    // belongs to the run alone.
    log.clear();
    w.gen().GenerateCoversFromVertices(straightPath(60), Faction::Ally, 0, false);
    EXPECT_EQ(log.count(PathCoverGenerator::kBadIntervalWarning), 1);
    EXPECT_EQ(linesContaining(log, "Obstacle-driven"), 0);
    EXPECT_TRUE(w.gen().offers.empty());
  }
}

// --- Quota and the log line --------------------------------------------------------------------------------

TEST(PathCoverGenerator, TheLogGivesTheSideCandidatesQuotaAndCreatedCount) {
  struct Case {
    const char* what;
    float length;
    int defending;
    float per10, perSoldier;
    Faction side;
    int target;
  };
  // The quota is length / 10 * per10 + defenders * perSoldier: 200 m with 20 defenders gives 20 +
  // 10 = 30. With both factors 0 it falls back to one cover per 30 m, never under 4: 200 / 30 =
  // 6.67 becomes 7, while 60 / 30 = 2 is raised to 4. Either factor alone is enough to avoid the
  // fallback: 3 * 0.5 = 1.5 becomes 2.
  const Case cases[] = {
      {"length and defenders", 200, 20, 1, 0.5f, Faction::Ally, 30},
      {"both factors 0: a third of the length", 200, 20, 0, 0, Faction::Enemy, 7},
      {"both factors 0 on a short path: at least 4", 60, 20, 0, 0, Faction::Ally, 4},
      {"defenders only", 100, 3, 0, 0.5f, Faction::Enemy, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CoverWorld w;
    w.block("Wall", 50, 10);
    w.gen()._CoversPer10Metres = c.per10;
    w.gen()._CoversPerSoldier = c.perSoldier;
    const Faction cover = c.side == Faction::Ally ? Faction::Enemy : Faction::Ally;
    // The three stand 10 apart, beyond the minimum spacing of 6, so nothing but the quota can hold
    // any of them back.
    scriptCandidates(w, {candidate({50, 0, 14}, 3, CoverLevel::Crouch, cover),
                         candidate({40, 0, 14}, 2, CoverLevel::Crouch, cover),
                         candidate({60, 0, 14}, 1, CoverLevel::Crouch, cover)});
    eng::LogCapture log;
    w.gen().GenerateCoversFromVertices(straightPath(c.length), c.side, c.defending, false);
    // Three candidates exist, so the created count is the smaller of 3 and the quota. Only the
    // last case, with a quota of 2, leaves one out.
    const int created = std::min(3, c.target);
    EXPECT_TRUE(log.contains(eng::LogLevel::Info,
                             runLine(c.side == Faction::Ally ? "Ally" : "Enemy", 3, c.target, created)))
        << (log.lines().empty() ? "" : log.lines().back().text);
    EXPECT_EQ(w.generated().size(), static_cast<size_t>(created));
  }
}

// Checks where GetSoldierCount takes its number from. The two sources are given different sizes, 5
// and 7 in the lists against 1 and 3 in the scene, so that a count taken from the wrong source or
// the wrong side cannot pass.
TEST(PathCoverGenerator, DefendersAreTheSideListsInPlayAndTheSceneOutsideIt) {
  for (const bool play : {true, false}) {
    SCOPED_TRACE(play ? "in play" : "outside play");
    CoverWorld w({.play = play});
    for (int i = 0; i < 3; ++i)
      w.object("Rifleman", {200, 0, 10.0f * i})->addComponent<SoldierWW1_Soldier>()->_Faction = Faction::Enemy;
    w.object("Rifleman", {200, 0, -10})->addComponent<SoldierWW1_Soldier>()->_Faction = Faction::Ally;
    auto* ally = w.object("Allies")->addComponent<FactionController>();
    auto* enemy = w.object("Enemies")->addComponent<FactionController>();
    // The lists are only resized and hold no soldiers of the scene, so the in-play count is the
    // list's length and not a check of each entry.
    ally->_FactionSoldiersWW1.resize(5);
    enemy->_FactionSoldiersWW1.resize(7);
    w.hub()._Ally = ally;
    w.hub()._Enemy = enemy;
    EXPECT_EQ(w.gen().GetSoldierCount(Faction::Ally), play ? 5 : 1);
    EXPECT_EQ(w.gen().GetSoldierCount(Faction::Enemy), play ? 7 : 3);
    w.hub()._Enemy = nullptr;  // a side without its controller is counted in the scene
    EXPECT_EQ(w.gen().GetSoldierCount(Faction::Enemy), 3);
  }
}

// Follows a Way through GenerateCoversForPath: its type decides the path's side, covers go to the
// opposite side, and that opposite side's soldiers are the defenders who raise the quota. A type
// other than Ally, here FPS, is treated as Enemy's path.
TEST(PathCoverGenerator, AWayGetsCoversForTheSideThatDoesNotWalkIt) {
  struct Case {
    WayType type;
    const char* pathSide;
    Faction coverSide;
    // On Ally's path the defenders are the 4 Enemy soldiers: 10 + 4 * 0.5 = 12. On Enemy's path
    // they are the 2 Ally soldiers: 10 + 2 * 0.5 = 11. The different numbers would expose a count
    // of the walking side.
    int target;  // 100 long: 10, plus half the defenders (2 Ally, 4 Enemy)
  };
  for (const Case c : {Case{WayType::Ally, "Ally", Faction::Enemy, 12},
                       Case{WayType::Enemy, "Enemy", Faction::Ally, 11},
                       Case{WayType::FPS, "Enemy", Faction::Ally, 11}}) {
    SCOPED_TRACE(c.pathSide);
    // Outside play the soldiers are counted in the scene, so no controllers or side lists have to
    // be set up.
    CoverWorld w({.play = false});
    for (int i = 0; i < 2; ++i) w.object("A")->addComponent<SoldierWW1_Soldier>()->_Faction = Faction::Ally;
    for (int i = 0; i < 4; ++i) w.object("E")->addComponent<SoldierWW1_Soldier>()->_Faction = Faction::Enemy;
    eng::BoxCollider* wall = w.block("Wall", 50, 10);
    Way way(0, c.type);
    // The middle point is off centre on purpose: the length has to be the sum of 60 and 40, not a
    // product of the point count.
    for (const float x : {0.0f, 60.0f, 100.0f}) way._WayPoints.emplace_back(w.point(0, 0, {x, 0, 0}));
    way._WayPoints.emplace_back(nullptr);  // a missing point is skipped
    eng::LogCapture log;
    w.gen().GenerateCoversForPath(&way);
    EXPECT_TRUE(log.contains(runLine(c.pathSide, 0, c.target, 0)));
    ASSERT_EQ(w.gen().offers.size(), 1u);
    EXPECT_EQ(w.gen().offers[0].obstacle, wall);
    EXPECT_EQ(w.gen().offers[0].coverFaction, c.coverSide);
  }
  CoverWorld w({.play = false});
  // One waypoint is too few for a path, so this way and the null one below must both return
  // without logging a run.
  Way shortWay(0, WayType::Ally);
  shortWay._WayPoints.emplace_back(w.point(0, 0, {0, 0, 0}));
  eng::LogCapture log;
  // Seeds the list of new covers, since neither of the calls that follow would put anything in it
  // and an empty list at the end would otherwise prove nothing.
  w.gen()._NewlySpawnedCovers.emplace_back(w.placedCover({5, 0, 5}, Faction::Ally));
  w.gen().GenerateCoversForPath(&shortWay);
  w.gen().GenerateCoversForPath(nullptr);
  EXPECT_TRUE(log.lines().empty());
  EXPECT_TRUE(w.gen()._NewlySpawnedCovers.empty());  // emptied before the way is looked at
}

// --- The obstacle scan -----------------------------------------------------------------------------------------

TEST(PathCoverGenerator, EachUsableObstacleNearThePathIsOfferedOnceWithItsSampleThreatAndSide) {
  for (const bool play : {true, false}) {
    SCOPED_TRACE(play ? "in play" : "outside play");
    CoverWorld w({.play = play});
    // Samples every 3 along x from 0 to 99, then 100.
    eng::BoxCollider* block = w.box("Block", {51, 1, 10}, {2, 2, 2});
    // Only 0.2 thick but 3 wide, so it is accepted. The post further down is 0.2 in both ground
    // directions and is refused despite its height of 5: one wide side is enough, none is not.
    eng::BoxCollider* wall = w.box("Thin wall", {30, 1.5f, -8}, {0.2f, 3, 3});
    // Stands opposite sample 20 (x = 60), so its centre is exactly 35 from the path and the limit
    // is inclusive. The next box, opposite sample 21, has its centre at 35.01 and is refused
    // although its near face is at 34.01: the distance is taken to the centre.
    eng::BoxCollider* atRadius = w.box("At the radius", {60, 1, 35}, {2, 2, 2});
    eng::BoxCollider* beyond = w.box("Beyond the radius", {63, 1, 35.01f}, {2, 2, 2});
    eng::BoxCollider* post = w.box("Post", {45, 2.5f, 5}, {0.2f, 5, 0.2f});
    // Wide enough, but 0.5 high, which is under the 0.6 from which an obstacle gives even prone
    // cover.
    eng::BoxCollider* low = w.box("Low", {66, 0.25f, 5}, {3, 0.5f, 3});
    eng::BoxCollider* trigger = w.box("Trigger", {72, 1, 5}, {2, 2, 2});
    trigger->setTrigger(true);
    eng::BoxCollider* otherLayer = w.box("Other layer", {75, 1, 5}, {2, 2, 2}, 0);
    w.point(1, 0, {81, 0, 3});                 // a path marker with a solid collider
    w.placedCover({84, 0, 3}, Faction::Ally);  // and a cover point
    if (play) w.step();
    // Markers and cover points stand on the obstacle layer too; the run switches them off.
    for (auto* wp : w.runtime().findObjectsOfType<WayPoint>()) wp->object().setLayer(CoverWorld::kObstacleLayer);
    for (auto* cp : w.covers()) cp->object().setLayer(CoverWorld::kObstacleLayer);

    eng::LogCapture log;
    w.gen().GenerateCoversFromVertices(straightPath(100), Faction::Ally, 0, false);

    const std::vector<Vec3> samples = w.gen().GetPathSamples(straightPath(100));
    // Sampling at 0, 3, ..., 99 gives 34 points, and the end at 100 lies 1 beyond the last of
    // them, so it is added as the 35th.
    ASSERT_EQ(samples.size(), 35u);
    // The total matters as much as the counts per box: it also rules out offers of the path marker
    // and the cover point, which are not named below.
    EXPECT_EQ(w.gen().offers.size(), 3u);
    for (const eng::Collider* c : {static_cast<const eng::Collider*>(block), static_cast<const eng::Collider*>(wall),
                                   static_cast<const eng::Collider*>(atRadius)})
      EXPECT_EQ(w.gen().offerCount(c), 1) << c->object().name();
    for (const eng::Collider* c :
         {static_cast<const eng::Collider*>(beyond), static_cast<const eng::Collider*>(post),
          static_cast<const eng::Collider*>(low), static_cast<const eng::Collider*>(trigger),
          static_cast<const eng::Collider*>(otherLayer)})
      EXPECT_EQ(w.gen().offerCount(c), 0) << c->object().name();

    const auto* offer = w.gen().offerFor(block);
    ASSERT_NE(offer, nullptr);
    EXPECT_EQ(offer->nearestIndex, 17);
    expectNear(offer->nearestPathPoint, {51, 0, 0});
    expectNear(offer->threatPoint, {39, 0, 0});  // four samples back
    EXPECT_EQ(offer->coverFaction, Faction::Enemy);
    EXPECT_EQ(offer->sampleCount, 35u);
    // The builder is handed the positions of covers that stood before the run, so that it can take
    // them into account. This must hold in play and outside it alike.
    ASSERT_EQ(offer->knownCovers.size(), 1u);  // the placed cover point
    expectNear(offer->knownCovers[0], {84, 0, 3});
  }
}

TEST(PathCoverGenerator, TheThreatPointLiesSamplesBackClampedToTheFirst) {
  struct Case {
    float x;
    int lookBehind;
    // The index of the nearest sample less the look-behind, which is never taken as less than 1. x
    // = 6 is sample 2, and 2 - 4 is clamped to sample 0; x = 15 is sample 5, and 5 - 4 = 1 gives
    // 3. Look-behinds of 0 and -2 both step back one sample, to 12, so the threat never coincides
    // with the sample beside the obstacle.
    float threatX;
  };
  // Samples every 3 from 0; caps off so that obstacles near the start are offered.
  for (const Case c : {Case{6, 4, 0}, Case{15, 4, 3}, Case{15, 0, 12}, Case{15, -2, 12}}) {
    SCOPED_TRACE(c.x);
    SCOPED_TRACE(c.lookBehind);
    CoverWorld w;
    w.gen()._RejectEndpointCaps = false;
    w.gen()._ThreatLookBehindSamples = c.lookBehind;
    w.block("Block", c.x, 6);
    eng::LogCapture log;
    w.gen().GenerateCoversFromVertices(straightPath(60), Faction::Enemy, 0, false);
    ASSERT_EQ(w.gen().offers.size(), 1u);
    expectNear(w.gen().offers[0].threatPoint, {c.threatX, 0, 0});
    EXPECT_EQ(w.gen().offers[0].coverFaction, Faction::Ally);
  }
}

TEST(PathCoverGenerator, EndpointCapsTrimTheStartForTheOtherSideAndTheEndForItsOwn) {
  CoverWorld w;
  // With one sample per metre on a 60 m path, an index is also the distance from the start, and 60
  // less the index is the distance from the end.
  w.gen()._PathSampleInterval = 1;
  const std::vector<Vec3> samples = w.gen().GetPathSamples(straightPath(60));  // 0, 1, ..., 60
  ASSERT_EQ(samples.size(), 61u);
  struct Case {
    bool factionAware;
    Faction coverSide;  // the path is Ally's
    int index;
    bool inside;
  };
  // A cap covers distances under 12: index 11 is inside the start cap and 12 is not; index 49 is
  // 11 from the end and inside, 48 is 12 away and not. With the side taken into account, covers
  // against the path's side lose the start only and covers for its own side the end only. Without
  // it both ends are trimmed for either side, so Enemy at 49 changes from outside to inside.
  const Case cases[] = {
      {true, Faction::Enemy, 11, true},  {true, Faction::Enemy, 12, false}, {true, Faction::Enemy, 49, false},
      {true, Faction::Ally, 49, true},   {true, Faction::Ally, 48, false},  {true, Faction::Ally, 11, false},
      {false, Faction::Enemy, 11, true}, {false, Faction::Enemy, 49, true}, {false, Faction::Ally, 30, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    w.gen()._UseFactionAwareEndpointTrim = c.factionAware;
    EXPECT_EQ(w.gen().IsInsideEndpointCaps(c.index, samples, Faction::Ally, c.coverSide), c.inside);
  }
  // A single sample makes no path with two ends, so no cap applies, even at index 0.
  EXPECT_FALSE(w.gen().IsInsideEndpointCaps(0, {{0, 0, 0}}, Faction::Ally, Faction::Enemy));

  // In a run (covers for the other side): near the start the obstacle is skipped, as near the end it is not.
  w.gen()._UseFactionAwareEndpointTrim = true;
  eng::BoxCollider* nearStart = w.block("Near the start", 11, 10);
  eng::BoxCollider* nearEnd = w.block("Near the end", 49, 10);
  eng::LogCapture log;
  w.gen().GenerateCoversFromVertices(straightPath(60), Faction::Ally, 0, false);
  EXPECT_EQ(w.gen().offerCount(nearStart), 0);
  EXPECT_EQ(w.gen().offerCount(nearEnd), 1);
  // Offers pile up over runs. Without clearing them, a count after the next run would include
  // those of this one.
  w.gen().offers.clear();
  // The same obstacle that was skipped above must now be offered, which shows that the cap, and
  // nothing about the obstacle or its place, kept it out.
  w.gen()._RejectEndpointCaps = false;
  w.gen().GenerateCoversFromVertices(straightPath(60), Faction::Ally, 0, false);
  EXPECT_EQ(w.gen().offerCount(nearStart), 1);
}

// --- Spawning --------------------------------------------------------------------------------------------------

TEST(PathCoverGenerator, TheBestCandidatesAreCreatedFirstUpToTheQuota) {
  CoverWorld w;
  w.gen()._CoversPer10Metres = 0;
  w.gen()._CoversPerSoldier = 0;  // 100 long: a quota of 4
  w.block("Wall", 50, 10);
  // Equal scores keep the builder's order.
  scriptCandidates(w, {candidate({10, 0, 20}, 1), candidate({20, 0, 20}, 5), candidate({30, 0, 20}, 2),
                       candidate({40, 0, 20}, 5), candidate({50, 0, 20}, 4), candidate({60, 0, 20}, 3)});
  eng::LogCapture log;
  w.gen().GenerateCoversFromVertices(straightPath(100), Faction::Ally, 0, false);
  EXPECT_TRUE(log.contains(runLine("Ally", 6, 4, 4)));
  std::vector<float> made;
  // Reads the list of new covers, which is in order of creation; a search of the scene would not
  // show that order. The scores 5, 5, 4, 3 belong to x = 20, 40, 50, 60, and the scores 2 and 1
  // fall outside the quota of 4.
  for (const auto& ref : w.gen()._NewlySpawnedCovers) made.push_back(ref->transform().position().x);
  EXPECT_EQ(made, (std::vector<float>{20, 40, 50, 60}));
}

// Calls SpawnBestCandidates directly to show its contract: it returns how many it counted and
// appends each accepted position to the caller's known list, so later candidates in the same call
// are measured against earlier ones.
TEST(PathCoverGenerator, SpacingIsHorizontalAndExactlyTheMinimumPasses) {
  CoverWorld w;
  std::vector<Vec3> known{{0, 0, 0}};
  std::vector<eng::Ref<eng::Collider>> disabled;
  // Taken in score order with a spacing of 6. The third is 9.49 from the origin, which would pass,
  // but only 4.24 from (0, 6) made just before it. The last is 6 from the origin and 12 from that
  // new point, so it passes.
  const std::vector<Candidate> list{
      candidate({5.99f, 0, 0}, 9),   // too close to the known point
      candidate({0, 30, 6}, 8),      // exactly 6 away in the ground plane, whatever the height
      candidate({3, 0, 9}, 7),       // too close to the one just made
      candidate({0, 0, -6}, 6),
  };
  EXPECT_EQ(w.gen().SpawnBestCandidates(list, 10, known, disabled), 2);
  ASSERT_EQ(known.size(), 3u);
  expectNear(known[1], {0, 30, 6});
  expectNear(known[2], {0, 0, -6});
  // A quota of 0 and an empty candidate list both have to return 0 quietly, without touching the
  // known positions.
  EXPECT_EQ(w.gen().SpawnBestCandidates(list, 0, known, disabled), 0);
  EXPECT_EQ(w.gen().SpawnBestCandidates({}, 3, known, disabled), 0);
  EXPECT_TRUE(w.gen().IsFarEnoughFromKnownCovers({6, 0, 0}, {{0, 0, 0}}));
  EXPECT_FALSE(w.gen().IsFarEnoughFromKnownCovers({5.999f, 0, 0}, {{0, 0, 0}}));
}

// Checks the choice of template from a candidate's side and level, and what is handed on to the
// new point: position, rotation and the switched-off collider. A side that is not Ally gets
// Enemy's template, so a Neutral candidate yields a point whose own side is Enemy.
TEST(PathCoverGenerator, EachPointComesFromTheTemplateOfItsSideAndLevel) {
  for (const bool play : {true, false}) {
    SCOPED_TRACE(play ? "in play" : "outside play");
    CoverWorld w({.play = play});
    struct Case {
      Faction side;
      CoverLevel level;
      CoverPose pose;
      Faction pointSide;
    };
    const Case cases[] = {
        {Faction::Ally, CoverLevel::Standing, CoverPose::Standing, Faction::Ally},
        {Faction::Ally, CoverLevel::Crouch, CoverPose::Crouched, Faction::Ally},
        {Faction::Ally, CoverLevel::Prone, CoverPose::Prone, Faction::Ally},
        {Faction::Enemy, CoverLevel::Standing, CoverPose::Standing, Faction::Enemy},
        {Faction::Enemy, CoverLevel::Crouch, CoverPose::Crouched, Faction::Enemy},
        {Faction::Neutral, CoverLevel::Prone, CoverPose::Prone, Faction::Enemy},  // any other side: Enemy's
    };
    std::vector<Candidate> list;
    float x = 0;
    for (const Case& c : cases) {
      // Each candidate moves on by 10, beyond the spacing of 6, so none blocks another. As x also
      // serves as the angle below, every point gets a rotation of its own and a mix-up would show.
      Candidate k = candidate({x += 10, 0, 5}, 1, c.level, c.side);
      k.rotation = eng::math::angleAxis(x, eng::Vec3(0, 1, 0));
      list.push_back(k);
    }
    list.push_back(candidate({x += 10, 0, 5}, 1, CoverLevel::None));  // no level: nothing, but it counts
    std::vector<Vec3> known;
    std::vector<eng::Ref<eng::Collider>> disabled;
    // Seven are counted but six are created. A candidate with no level uses up quota like the rest
    // and yields no object.
    EXPECT_EQ(w.gen().SpawnBestCandidates(list, 10, known, disabled), 7);
    // All scores are equal, so creation keeps the order of the list and entry i of the new covers
    // can be compared with case i.
    ASSERT_EQ(w.gen()._NewlySpawnedCovers.size(), 6u);
    for (size_t i = 0; i < 6; ++i) {
      SCOPED_TRACE(i);
      const CoverPosition* made = w.gen()._NewlySpawnedCovers[i].get();
      ASSERT_NE(made, nullptr);
      EXPECT_EQ(made->_CoverPose, cases[i].pose);
      EXPECT_EQ(made->_Faction, cases[i].pointSide);
      expectNear(made->transform().position(), list[i].position);
      // A quaternion and its negative describe the same rotation, so the dot product may come out
      // near 1 or near -1; the absolute value accepts both.
      EXPECT_GT(std::abs(glm::dot(made->transform().rotation(), list[i].rotation)), 0.9999f);
      // Its solid collider is off for the rest of the run and on the list to come back; the trigger is left.
      const auto* solid = made->getComponent<eng::BoxCollider>();
      EXPECT_FALSE(solid->enabled());
      EXPECT_TRUE(made->getComponent<eng::SphereCollider>()->enabled());
      EXPECT_TRUE(std::any_of(disabled.begin(), disabled.end(), [solid](const auto& r) { return r.get() == solid; }));
    }
    // One entry per created point: the trigger spheres and the candidate without a level must not
    // add to the list of colliders to switch back on.
    EXPECT_EQ(disabled.size(), 6u);
  }
}

TEST(PathCoverGenerator, AnUnsetTemplateStillCountsAndBlocksAndIsReportedOnce) {
  CoverWorld w;
  w.gen()._EnemyCoverCrouchingTemplate = nullptr;
  // This template is unset too, but no candidate of this test asks for it. The count of one
  // template message at the end shows that only templates actually needed are reported.
  w.gen()._AllyCoverProneTemplate = nullptr;
  w.block("Wall", 50, 10);
  // The points at 20 and 40 need the missing template: they count and hold their places but create
  // nothing. The one at 43 is 3 from 40 and is blocked; the one at 60 is created. That makes 3
  // counted against 1 object.
  scriptCandidates(w, {candidate({20, 0, 20}, 5), candidate({40, 0, 20}, 4), candidate({43, 0, 20}, 3),
                       candidate({60, 0, 20}, 2, CoverLevel::Standing)});
  eng::LogCapture log;
  w.gen().GenerateCoversFromVertices(straightPath(100), Faction::Ally, 0, false);
  EXPECT_TRUE(log.contains(runLine("Ally", 4, 10, 3)));  // the one 3 from an uncreated point is blocked
  EXPECT_EQ(linesContaining(log, "no Enemy crouching cover template"), 1);
  ASSERT_EQ(w.generated().size(), 1u);
  EXPECT_EQ(w.generated()[0]->_CoverPose, CoverPose::Standing);
  log.clear();
  scriptCandidates(w, {candidate({20, 0, 45}, 2), candidate({40, 0, 45}, 1)});
  // A second path 30 further over, with candidates 25 away from those of the first run, so that
  // spacing plays no part and both are counted. Its own log must carry the missing-template
  // message again, once for the two candidates.
  w.gen().GenerateCoversFromVertices({{0, 0, 30}, {100, 0, 30}}, Faction::Ally, 0, false);
  EXPECT_TRUE(log.contains(runLine("Ally", 2, 10, 2)));
  EXPECT_EQ(linesContaining(log, "no Enemy crouching cover template"), 1);  // once per run
  EXPECT_EQ(linesContaining(log, "cover template"), 1);
}

// --- Colliders during a run ------------------------------------------------------------------------------------

TEST(PathCoverGenerator, MarkersAndCoverPointsAreSwitchedOffForTheRunAndBackOnAfterItEvenWhenAStepFails) {
  // Checks that collider state is restored on both ways out of a run, the normal return and an
  // exception. Otherwise a failed step would leave markers and cover points without solid
  // colliders for the rest of the session.
  for (const bool play : {true, false}) {
    for (const bool fails : {false, true}) {
      SCOPED_TRACE(play ? "in play" : "outside play");
      SCOPED_TRACE(fails ? "a step fails" : "the run ends");
      CoverWorld w({.play = play});
      WayPoint* first = w.point(1, 0, {0, 0, 0});
      WayPoint* second = w.point(1, 1, {100, 0, 0});
      CoverPosition* placed = w.placedCover({50, 0, -20}, Faction::Ally);
      auto* trigger = first->object().addComponent<eng::SphereCollider>();
      trigger->setTrigger(true);
      eng::BoxCollider* wall = w.block("Wall", 50, 10);
      // The collider sits under a marker but on an inactive child. Whatever the run does with it,
      // its flag has to be on again afterwards.
      eng::Object* child = w.object("Inactive part", {0, 0, 0}, &second->object());
      auto* hidden = child->addComponent<eng::BoxCollider>();
      child->setActive(false);
      if (play) w.step();  // the points join their way, the cover point the hub's list
      w.gen()._GenerateCounterCovers = true;
      scriptCandidates(w, {candidate({50, 0, 14}, 1)});
      std::vector<bool> seen;
      // The hook runs while the run is under way, after the first point has been created, because
      // it reads entry 0 of the new covers. It only records states; the checks come after the run,
      // where they apply to both endings.
      w.gen().duringRun = [&] {
        const CoverPosition* made = w.gen()._NewlySpawnedCovers.at(0).get();
        seen = {first->getComponent<eng::BoxCollider>()->enabled(), second->getComponent<eng::BoxCollider>()->enabled(),
                placed->getComponent<eng::BoxCollider>()->enabled(), made->getComponent<eng::BoxCollider>()->enabled(),
                trigger->enabled(), wall->enabled()};
        // Thrown after the states are recorded, so the failing run is checked just as fully. An
        // out_of_range from the at(0) above is not a runtime_error and could not pass for this
        // exception.
        if (fails) throw std::runtime_error("step failed");
      };
      eng::LogCapture log;
      if (fails)
        EXPECT_THROW(w.gen().GenerateCoversFromVertices(straightPath(100), Faction::Ally, 0, false),
                     std::runtime_error);
      else
        w.gen().GenerateCoversFromVertices(straightPath(100), Faction::Ally, 0, false);
      // In order: both markers, the placed cover point and the new point are off, while the
      // marker's trigger and the wall stay on. The wall has to stay solid because it is the
      // obstacle that covers are sought behind.
      EXPECT_EQ(seen, (std::vector<bool>{false, false, false, false, true, true}));
      EXPECT_TRUE(first->getComponent<eng::BoxCollider>()->enabled());
      EXPECT_TRUE(second->getComponent<eng::BoxCollider>()->enabled());
      EXPECT_TRUE(placed->getComponent<eng::BoxCollider>()->enabled());
      // The point made during the run is restored with the older ones, and it is still there after
      // a failed step: the exception does not undo what was already created.
      EXPECT_TRUE(w.gen()._NewlySpawnedCovers.at(0)->getComponent<eng::BoxCollider>()->enabled());
      EXPECT_TRUE(hidden->enabled());
      EXPECT_EQ(w.gen().offers.size(), 1u);  // neither the markers nor the cover point were obstacles
    }
  }
}

// --- Repeated runs -------------------------------------------------------------------------------------------

TEST(PathCoverGenerator, ASecondRunAddsNoPointWithinTheSpacingOfTheFirstRunsPoints) {
  // The two modes reach the same result by different routes: in play through the active Ally way,
  // with a frame in between, and outside play through plain vertices with no frame at all.
  for (const bool play : {true, false}) {
    SCOPED_TRACE(play ? "in play, a frame later" : "outside play, back to back");
    CoverWorld w({.play = play});
    w.point(1, 0, {0, 0, 0});
    w.point(1, 1, {100, 0, 0});
    if (play) w.step();
    w.block("Wall", 50, 10);
    scriptCandidates(w, {candidate({30, 0, 20}, 3), candidate({60, 0, 20}, 2)});
    eng::LogCapture log;
    if (play)
      w.gen().GenerateCoversForActiveAllyPath();
    else
      w.gen().GenerateCoversFromVertices(straightPath(100), Faction::Ally, 0, false);
    EXPECT_EQ(w.generated().size(), 2u);
    if (play) w.step();  // the new points register with the hub
    // Measured against the first run's points at (30, 20) and (60, 20): the first is 5 away and
    // the second 5.66, both under 6 and refused. The third is 20 from the nearer one, so one is
    // created and the total becomes 3.
    scriptCandidates(w, {candidate({30, 0, 25}, 3), candidate({64, 0, 24}, 2), candidate({80, 0, 20}, 1)});
    if (play)
      w.gen().GenerateCoversForActiveAllyPath();
    else
      w.gen().GenerateCoversFromVertices(straightPath(100), Faction::Ally, 0, false);
    EXPECT_TRUE(log.contains(runLine("Ally", 3, 10, 1)));
    EXPECT_EQ(w.generated().size(), 3u);
    // The single wall is offered once per run, so the second entry belongs to the second run, and
    // its known covers are the two points made by the first.
    ASSERT_EQ(w.gen().offers.size(), 2u);
    EXPECT_EQ(w.gen().offers[1].knownCovers.size(), 2u);
  }
}

// --- Debug drawing -------------------------------------------------------------------------------------------

TEST(PathCoverGenerator, TheDebugTreeHoldsEachPathWithItsLineAndSampleSpheres) {
  for (const bool play : {true, false}) {
    SCOPED_TRACE(play ? "in play" : "outside play");
    CoverWorld w({.play = play});
    eng::LogCapture log;
    // This path is 10 long with a corner at 6: samples at 0, 3 and 6 along x, then 3 along z, and
    // the end at z = 4 added because it is 1 beyond the last. That is the 5 expected below.
    const std::vector<Vec3> enemyPath{{0, 0, 0}, {6, 0, 0}, {6, 0, 4}};
    w.gen().GenerateCoversFromVertices(straightPath(7), Faction::Ally, 0, false);
    w.gen().GenerateCoversFromVertices(enemyPath, Faction::Enemy, 0, false);
    eng::Object* root = w.runtime().findByName(PathCoverGenerator::kDebugRootName);
    ASSERT_NE(root, nullptr);
    // The second run adds its path to the same root and leaves the first one standing.
    ASSERT_EQ(root->childCount(), 2u);
    struct Expect {
      const char* side;
      eng::Color color;
      std::vector<Vec3> vertices;
      size_t samples;
    };
    const Expect expects[] = {{"Path_Ally_", {0, 0.6f, 1, 0.75f}, straightPath(7), 4},
                              {"Path_Enemy_", {1, 0, 0, 0.75f}, enemyPath, 5}};
    for (size_t i = 0; i < 2; ++i) {
      const Expect& e = expects[i];
      const eng::Object* path = root->child(i);
      SCOPED_TRACE(path->name());
      // The name is the side's prefix followed by a number that is only known to lie in a range,
      // so paths are found by child order and the number is checked for its bounds.
      ASSERT_EQ(path->name().rfind(e.side, 0), 0u);
      const int n = std::stoi(path->name().substr(std::string(e.side).size()));
      EXPECT_GE(n, 1000);
      EXPECT_LE(n, 9998);
      const auto* line = path->getComponent<eng::LineRenderer>();
      ASSERT_NE(line, nullptr);
      EXPECT_EQ(line->positions(), e.vertices);
      EXPECT_TRUE(line->useWorldSpace);
      EXPECT_EQ(line->startWidth, 0.5f);
      EXPECT_EQ(line->endWidth, 0.5f);
      EXPECT_EQ(line->startColor, e.color);
      EXPECT_EQ(line->endColor, e.color);
      EXPECT_EQ(line->sharedMaterial()->shader(), "Legacy Shaders/Particles/Alpha Blended Premultiply");
      const std::vector<Vec3> samples = w.gen().GetPathSamples(e.vertices);
      ASSERT_EQ(path->childCount(), e.samples);
      for (size_t k = 0; k < e.samples; ++k) {
        const eng::Object* sphere = path->child(k);
        EXPECT_EQ(sphere->name(), "Sample_" + std::to_string(k));
        // The spheres are raised 0.25 above the snapped sample, so the height is added to what
        // GetPathSamples returns for the same vertices.
        expectNear(sphere->transform().position(), samples[k] + Vec3(0, 0.25f, 0));
        expectNear(sphere->transform().localScale(), Vec3(0.6f));
        EXPECT_NE(sphere->getComponent<eng::MeshRenderer>(), nullptr);
        EXPECT_EQ(sphere->getComponent<eng::MeshHolder>()->sharedMesh(), eng::MeshHolder::builtIn("sphere"));
        // A collider on a debug sphere could be taken for ground or for an obstacle by a later
        // run, so the spheres must have none.
        EXPECT_EQ(sphere->getComponent<eng::Collider>(), nullptr);
      }
    }
  }
  CoverWorld w;
  w.gen()._DrawDebugPathSamples = false;
  eng::LogCapture log;
  w.gen().GenerateCoversFromVertices(straightPath(7), Faction::Ally, 0, false);
  // Without samples the path's own object is still made, only with no spheres under it. Once path
  // drawing is off as well, the next run adds nothing and the root keeps its one child.
  EXPECT_EQ(w.runtime().findByName(PathCoverGenerator::kDebugRootName)->child(0)->childCount(), 0u);
  w.gen()._DrawDebugPaths = false;
  w.gen().GenerateCoversFromVertices(straightPath(7), Faction::Ally, 0, false);
  EXPECT_EQ(w.runtime().findByName(PathCoverGenerator::kDebugRootName)->childCount(), 1u);
}

// Checks the two debug lines of a created point: one to its threat, raised 4.1 at the far end, and
// one to the centre of its obstacle. They start at 0.4 and 0.2 above the point, so they do not
// begin on top of each other.
TEST(PathCoverGenerator, ACreatedPointIsLinkedToItsThreatAndItsObstacleForTwentySeconds) {
  CoverWorld w;
  eng::BoxCollider* wall = w.block("Wall", 50, 10);
  Candidate withObstacle = candidate({50, 0, 14}, 2, CoverLevel::Crouch, Faction::Enemy, wall);
  withObstacle.threatPoint = {39, 0, 0};
  Candidate gone = candidate({20, 0, 14}, 1);
  std::vector<Vec3> known;
  std::vector<eng::Ref<eng::Collider>> disabled;
  eng::RenderSystem& render = eng::RenderSystem::of(w.runtime());
  EXPECT_EQ(w.gen().SpawnBestCandidates({withObstacle, gone}, 5, known, disabled), 2);
  const auto& lines = render.debugLines();
  ASSERT_EQ(lines.size(), 3u);
  const double now = w.runtime().timeState().time;
  expectNear(lines[0].from, {50, 0.4f, 14});
  expectNear(lines[0].to, {39, 4.1f, 0});
  EXPECT_EQ(lines[0].color, eng::Color(1, 0, 1, 1));
  expectNear(lines[1].from, {50, 0.2f, 14});
  expectNear(lines[1].to, {50, 1, 10});
  EXPECT_EQ(lines[1].color, eng::Color(0, 1, 0, 1));
  expectNear(lines[2].from, {20, 0.4f, 14});  // no obstacle: the threat line only
  for (const auto& l : lines) EXPECT_NEAR(l.until, now + 20, 1e-6);
  // Stops about a frame short of the 20 seconds, where all lines must still be there; two more
  // frames then pass the limit. Staying a frame clear on each side keeps rounding of the summed
  // frame times from deciding the test.
  w.step(static_cast<int>(20 / CoverWorld::kDt) - 1);
  EXPECT_EQ(render.debugLines().size(), 3u);
  w.step(2);
  EXPECT_TRUE(render.debugLines().empty());

  w.gen()._DrawDebugObstacleLinks = false;
  // This point is far from the known ones and does get created, so the empty line list is due to
  // the switch alone.
  w.gen().SpawnBestCandidates({candidate({90, 0, 14}, 1)}, 5, known, disabled);
  EXPECT_TRUE(render.debugLines().empty());
}

// --- Commands and small rules -------------------------------------------------------------------------------

TEST(PathCoverGenerator, TheMenuCommandsRunTheActiveWayOfTheirSideByName) {
  CoverWorld w;
  // A real generator, not the fixture's recording one, so the commands run through the class's own
  // methods.
  auto* plain = w.object("Plain generator")->addComponent<PathCoverGenerator>();
  plain->_DrawDebugPaths = false;
  w.point(1, 0, {0, 0, 0}, WayType::Ally);
  w.point(1, 1, {50, 0, 0}, WayType::Ally);
  w.point(2, 0, {0, 0, 40}, WayType::Enemy);
  w.point(2, 1, {100, 0, 40}, WayType::Enemy);
  w.step();
  // Points were placed for ways 1 and 2 only, yet there are three ways: the list is filled up to
  // the highest index, so way 0 exists too.
  ASSERT_EQ(w.manager()._Ways.size(), 3u);
  eng::LogCapture log;
  EXPECT_TRUE(eng::callMethod(*plain, "GenerateCoversForActiveAllyPath"));
  EXPECT_TRUE(eng::callMethod(*plain, "GenerateCoversForActiveEnemyPath"));
  EXPECT_EQ(log.lines().size(), 2u);
  // With no soldiers and no obstacles the quota comes from length alone: 50 m gives 5 and 100 m
  // gives 10. The differing lengths show that each command took its own side's way.
  EXPECT_TRUE(log.contains(runLine("Ally", 0, 5, 0)));
  EXPECT_TRUE(log.contains(runLine("Enemy", 0, 10, 0)));
  log.clear();
  // The valid indexes are 0 to 2, so these are the nearest values outside on either side. Both
  // commands must then do nothing, not even log a run.
  for (const int index : {-1, 3}) {
    w.manager()._ActiveAllyWayIndex = index;
    w.manager()._ActiveEnemyWayIndex = index;
    plain->GenerateCoversForActiveAllyPath();
    plain->GenerateCoversForActiveEnemyPath();
  }
  EXPECT_TRUE(log.lines().empty());
  // Only checks that both commands can be reached by name, which is how a menu calls them; their
  // effect is not looked at here.
  EXPECT_TRUE(eng::callMethod(*plain, "ClearAllCovers"));
  EXPECT_TRUE(eng::callMethod(*plain, "GenerateProceduralBattlefieldCovers"));
}

TEST(PathCoverGenerator, SnappingNeedsGroundBelowAndTheNavigationMeshNearIt) {
  CoverWorld w({.play = true, .navMesh = true});
  w.box("Rock", {20, 5, 20}, {4, 10, 4}, CoverWorld::kTerrainLayer);  // ground, but no walkable mesh on top
  struct Case {
    const char* what;
    Vec3 raw;
    bool snaps;
    // Read only for the rows that snap. A row that fails is compared with its raw position.
    float y;
  };
  const Case cases[] = {
      {"above the ground", {10, 30, 10}, true, 0},
      {"below the ground within reach", {10, -150, 10}, true, 0},
      {"on the rock, far above the mesh", {20, 12, 20}, false, 12},
      {"beyond the ground", {400, 0, 400}, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Starts at a value that no case expects, so a failed snap that left the output unwritten
    // would show: on failure the raw position has to be copied into it.
    Vec3 out{-1, -1, -1};
    EXPECT_EQ(w.gen().SnapToGroundAndNavMesh(c.raw, out), c.snaps);
    if (c.snaps) {
      // Loose on x and z because the nearest point of the navigation mesh need not lie exactly
      // under the raw position; the height is held much tighter.
      EXPECT_NEAR(out.x, c.raw.x, 0.5f);
      EXPECT_NEAR(out.z, c.raw.z, 0.5f);
      EXPECT_NEAR(out.y, c.y, 1e-3f);
    } else {
      expectNear(out, c.raw);
    }
  }
  // The rock's top is at 10 and the mesh at ground level, so the default distance does not reach
  // it while 20 does. The result is 10 and not 0, because the final height is taken from the
  // ground ray and not from the mesh.
  w.gen()._NavMeshSnapDistance = 20;
  // The mesh under the rock is near enough now, and the last ray down from it finds the rock's top.
  Vec3 out;
  EXPECT_TRUE(w.gen().SnapToGroundAndNavMesh({20, 12, 20}, out));
  EXPECT_NEAR(out.y, 10, 1e-3f);
}

TEST(PathCoverGenerator, SmallRules) {
  CoverWorld w;
  struct Case {
    float height;
    CoverLevel level;
  };
  // Each threshold is tried at its value and just under it: 3.2, 1.6 and 0.6 belong to the higher
  // level, and below 0.6 there is no cover at all.
  for (const Case c : {Case{3.2f, CoverLevel::Standing}, Case{3.19f, CoverLevel::Crouch},
                       Case{1.6f, CoverLevel::Crouch}, Case{1.59f, CoverLevel::Prone}, Case{0.6f, CoverLevel::Prone},
                       Case{0.59f, CoverLevel::None}}) {
    SCOPED_TRACE(c.height);
    // The boxes hang at y = 50, so the level must follow from the obstacle's own height and not
    // from how high its top is above the ground.
    EXPECT_EQ(w.gen().GetPreferredLevelForObstacle(w.box("Box", {0, 50, 0}, {1, c.height, 1})), c.level);
  }
  EXPECT_EQ(w.gen().GetPreferredLevelForObstacle(nullptr), CoverLevel::None);

  float d = 0;
  // The point is 1 across and 1 along from both x = 4 and x = 6, so the two tie at the square root
  // of 2 and the lower index wins. The 50 of height must not enter into it. With no samples the
  // index is -1, which callers have to check before using it.
  EXPECT_EQ(PathCoverGenerator::GetNearestPathSampleIndex({5, 50, 1}, {{0, 0, 0}, {4, 0, 0}, {6, 0, 0}}, d), 1);
  EXPECT_FLOAT_EQ(d, std::sqrt(2.0f));  // horizontal; the first of equals
  EXPECT_EQ(PathCoverGenerator::GetNearestPathSampleIndex({5, 0, 0}, {}, d), -1);
  // Length is measured in three dimensions, unlike the cover spacing: the first leg is 5 only
  // because its rise of 4 counts, and the second adds 2.
  EXPECT_FLOAT_EQ(PathCoverGenerator::GetPathLength({{0, 0, 0}, {3, 4, 0}, {3, 4, 2}}), 7);

  // The unit cube reaches 0.5 around the first sample, so before padding x spans -0.5 to 10, y
  // -0.5 to 2 and z -4 to 0.5. The radius of 5 widens x and z on each side, while y gets 125 each
  // way, so obstacles well above or below the path still fall within the bounds.
  const eng::Bounds box = PathCoverGenerator::MakePathBounds({{0, 0, 0}, {10, 2, -4}}, 5);
  expectNear(box.min(), {-5.5f, -125.5f, -9});  // a unit cube at the first sample, grown to the others
  expectNear(box.max(), {15, 127, 5.5f});

  expectNear(PathCoverGenerator::Abs({-1, 2, -3}), {1, 2, 3});
  expectNear(PathCoverGenerator::Flatten({-1, 2, -3}), {-1, 0, -3});
}

// Checks how a run hands over to its two optional parts, by way of the calls the fixture records:
// the counter pass only when it is switched on, and the random fallback only in place of the
// obstacle scan.
TEST(PathCoverGenerator, TheCounterPassAndTheRandomFallbackAreCalledAsConfigured) {
  CoverWorld w;
  w.block("Wall", 50, 10);
  w.placedCover({70, 0, -20}, Faction::Ally);
  w.step();  // it registers with the hub
  scriptCandidates(w, {candidate({50, 0, 14}, 1)});
  eng::LogCapture log;
  w.gen().GenerateCoversFromVertices(straightPath(100), Faction::Ally, 4, true);
  EXPECT_TRUE(w.gen().counterCalls.empty());
  w.gen()._GenerateCounterCovers = true;
  // The second path lies at z = 60, 50 from the first wall and so beyond the radius of 35. It
  // needs a wall of its own, and only that one gets the scripted candidate.
  w.block("Wall by the second path", 50, 50);
  scriptCandidates(w, {candidate({50, 0, 46}, 1)});
  w.gen().GenerateCoversFromVertices({{0, 0, 60}, {100, 0, 60}}, Faction::Enemy, 4, true);
  ASSERT_EQ(w.gen().counterCalls.size(), 1u);
  const auto& counter = w.gen().counterCalls[0];
  EXPECT_EQ(counter.pathFaction, Faction::Enemy);
  EXPECT_EQ(counter.vertices, (std::vector<Vec3>{{0, 0, 60}, {100, 0, 60}}));
  // The known positions: the placed point, the first run's point and the one just made.
  EXPECT_EQ(counter.known.size(), 3u);
  EXPECT_TRUE(w.gen().fallbackCalls.empty());

  w.gen()._UseObstacleDrivenGeneration = false;
  w.gen().offers.clear();
  log.clear();
  w.gen().GenerateCoversFromVertices(straightPath(100), Faction::Ally, 4, true);
  ASSERT_EQ(w.gen().fallbackCalls.size(), 1u);
  const auto& fallback = w.gen().fallbackCalls[0];
  EXPECT_EQ(fallback.vertexCount, 2u);
  EXPECT_EQ(fallback.sampleCount, 35u);
  EXPECT_EQ(fallback.pathFaction, Faction::Ally);
  EXPECT_EQ(fallback.defending, 4);
  EXPECT_TRUE(fallback.procedural);
  // The same quota as for the obstacle scan: 100 m gives 10, and the 4 defenders passed in add 2.
  // The fallback gets it ready worked out, with the samples already taken.
  EXPECT_EQ(fallback.target, 12);
  EXPECT_TRUE(w.gen().offers.empty());
  EXPECT_EQ(linesContaining(log, "Obstacle-driven"), 0);
}

TEST(PathCoverGenerator, GeneratedObjectsGoAtOnceOutsidePlayAndAtTheEndOfTheFrameInPlay) {
  for (const bool play : {true, false}) {
    CoverWorld w({.play = play});
    // A Ref turns null once its object is destroyed, which lets the test see when that happens
    // without touching freed memory.
    eng::Ref<eng::Object> o = w.object("Generated");
    w.gen().DestroyGenerated(o.get());
    // In play the object must survive the call until the frame ends, so code later in the same
    // frame can still hold it. Outside play no frame would come to finish the job, so it goes at
    // once.
    EXPECT_EQ(o.get() == nullptr, !play);
    if (play) w.step();
    EXPECT_EQ(o.get(), nullptr);
    // Null has to be accepted in both modes, so callers need not check for an object that is
    // already gone.
    w.gen().DestroyGenerated(nullptr);
  }
}

}  // namespace
}  // namespace game
