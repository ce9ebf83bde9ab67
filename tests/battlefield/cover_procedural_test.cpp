// The cover generator beyond one authored path: troop clusters and the links between them, navigation paths
// between clusters, the procedural command, counter-covers, the random fallback with its sight levels, and
// clearing the scene's cover points and the old debug paths.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "battlefield/cover_position.hpp"
#include "battlefield/path_cover_generator.hpp"
#include "core/faction_controller.hpp"
#include "engine/base/log.hpp"
#include "engine/base/random.hpp"
#include "engine/nav/nav_builder.hpp"
#include "engine/nav/nav_mesh.hpp"
#include "tests/battlefield/cover_generator_fixture.hpp"
#include "units/soldier_ww1_soldier.hpp"

namespace game {
namespace {

using eng::Vec3;
using GlobalEnums::Faction;
using testing_cover::CoverOptions;
using testing_cover::CoverWorld;
using testing_cover::straightPath;

std::string pathsLine(int n) {
  return "PathCoverGenerator: Vygenerováno procedurálních krytů podél " + std::to_string(n) + " NavMesh cest.";
}
std::string fallbackLine(int created, int target) {
  return "PathCoverGenerator: Legacy random fallback vytvořil " + std::to_string(created) + "/" +
         std::to_string(target) + " coverů.";
}

void expectNear(const Vec3& actual, const Vec3& expected, float tolerance = 1e-4f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

float horizontal(const Vec3& a, const Vec3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

SoldierWW1* unit(CoverWorld& w, Faction side, const Vec3& at) {
  auto* s = w.object(side == Faction::Ally ? "Ally unit" : "Enemy unit", at)->addComponent<SoldierWW1_Soldier>();
  s->_Faction = side;
  return s;
}

std::vector<eng::Ref<SoldierWW1>> units(CoverWorld& w, Faction side, const std::vector<Vec3>& at) {
  std::vector<eng::Ref<SoldierWW1>> out;
  for (const Vec3& p : at) out.emplace_back(unit(w, side, p));
  return out;
}

// n (up to 7) units in a tight group round a point, the first on it and nearest to the group's centroid.
void group(CoverWorld& w, Faction side, const Vec3& at, int n) {
  const Vec3 offsets[] = {{0, 0, 0}, {1, 0, 0}, {-1, 0, 0}, {0, 0, 1}, {0, 0, -1}, {2, 0, 0}, {-2, 0, 0}};
  for (int i = 0; i < n; ++i) unit(w, side, at + offsets[i]);
}

int childrenNamed(const eng::Object* root, std::string_view prefix) {
  int n = 0;
  if (!root) return 0;
  for (size_t i = 0; i < root->childCount(); ++i) n += root->child(i)->name().rfind(prefix, 0) == 0;
  return n;
}

// --- Clusters and links --------------------------------------------------------------------------------------

TEST(CoverProcedural, UnitsJoinTheFirstClusterInReachAndEachIsRepresentedByItsMemberNearestTheCentroid) {
  CoverWorld w({.play = false});
  struct Case {
    const char* what;
    std::vector<Vec3> units;
    std::vector<Vec3> clusters;
  };
  const Case cases[] = {
      {"exactly the radius apart: one cluster, the first of two equals", {{0, 0, 0}, {25, 0, 0}}, {{0, 0, 0}}},
      {"the radius in 3-D", {{0, 0, 0}, {15, 20, 0}}, {{0, 0, 0}}},
      {"just beyond: two", {{0, 0, 0}, {25.01f, 0, 0}}, {{0, 0, 0}, {25.01f, 0, 0}}},
      // The unit at 20 lies nearer the second cluster but joins the first; the centroid moves to 10, and
      // the unit at 12 then stands nearest to the final centroid (10.67).
      {"the first cluster in reach, not the nearest",
       {{0, 0, 0}, {30, 0, 0}, {20, 0, 0}, {12, 0, 0}},
       {{12, 0, 0}, {30, 0, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(PathCoverGenerator::GetTroopClusters(units(w, Faction::Ally, c.units), 25), c.clusters);
  }
  std::vector<eng::Ref<SoldierWW1>> withGap = units(w, Faction::Ally, {{5, 0, 5}});
  withGap.insert(withGap.begin(), eng::Ref<SoldierWW1>());
  EXPECT_EQ(PathCoverGenerator::GetTroopClusters(withGap, 25), (std::vector<Vec3>{{5, 0, 5}}));
  EXPECT_TRUE(PathCoverGenerator::GetTroopClusters({}, 25).empty());
}

TEST(CoverProcedural, AClusterIsLinkedToItsNearestOpposingClustersWithinReachElseToTheSingleNearest) {
  CoverWorld w({.play = false});
  PathCoverGenerator& g = w.gen();
  const std::vector<Vec3> targets = {{300, 0, 0}, {100, 0, 0}, {0, 0, 400}, {-100, 0, 0}, {200, 0, 0}};
  struct Case {
    const char* what;
    bool all;
    int most;
    float reach;
    std::vector<int> linked;
  };
  const Case cases[] = {
      {"the three nearest, equal distances in list order", true, 3, 350, {1, 3, 4}},
      {"all within reach", true, 10, 350, {1, 3, 4, 0}},
      {"none within reach: the nearest", true, 3, 50, {1}},
      {"a count below one takes one", true, 0, 350, {1}},
      {"only the nearest, however far", false, 3, 50, {1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g._GenerateAllRelevantClusterPaths = c.all;
    g._MaxOpposingClustersPerCluster = c.most;
    g._MaxClusterPathDistance = c.reach;
    EXPECT_EQ(g.GetRelevantTargetClusterIndices({0, 0, 0}, targets), c.linked);
  }
  EXPECT_TRUE(g.GetRelevantTargetClusterIndices({0, 0, 0}, {}).empty());
}

TEST(CoverProcedural, NearestPointsAndSegmentDistances) {
  const std::vector<Vec3> targets = {{0, 10, 0}, {5, 0, 0}, {0, 0, 5}};
  EXPECT_EQ(PathCoverGenerator::GetNearestPointIndex({0, 0, 0}, targets), 1);  // 3-D, the first of equals
  EXPECT_EQ(PathCoverGenerator::GetNearestPointIndex({0, 0, 0}, {}), -1);
  expectNear(PathCoverGenerator::GetNearestPoint({0, 9, 0}, targets), {0, 10, 0});
  expectNear(PathCoverGenerator::GetNearestPoint({1, 2, 3}, {}), {1, 2, 3});

  struct Case {
    Vec3 p, a, b;
    float d;
  };
  for (const Case& c : {Case{{5, 40, 3}, {0, 0, 0}, {10, 0, 0}, 3},  // beside the segment, heights ignored
                       Case{{-3, 0, 4}, {0, 0, 0}, {10, 0, 0}, 5},   // before its start
                       Case{{13, 0, -4}, {0, 0, 0}, {10, 9, 0}, 5},  // beyond its end
                       Case{{3, 0, 4}, {0, 0, 0}, {0, 7, 0}, 5}}) {  // no horizontal length: to the start
    EXPECT_FLOAT_EQ(PathCoverGenerator::DistancePointToSegment(c.p, c.a, c.b), c.d);
  }
}

// --- Paths between clusters ------------------------------------------------------------------------------------

TEST(CoverProcedural, AClusterPathFollowsTheMeshEndsWithTheTargetWhenPartialAndIsStraightWithoutAMesh) {
  CoverWorld w({.play = true, .navMesh = true});
  // A wall across the way, carved from the mesh, and a platform beyond the ground's edge (x 200) that no walk
  // reaches.
  w.carved("Wall", {50, 2, 0}, {2, 4, 40});
  eng::Object* island = w.object("Island", {260, 2, 0});
  island->setLayer(CoverWorld::kTerrainLayer);
  island->transform().setLocalScale({20, 1, 20});
  island->addComponent<eng::NavSource>()->setMesh(eng::Mesh::primitive(eng::PrimitiveType::Box));
  w.runtime().findObjectOfType<eng::NavBuilder>()->rebuild();

  // Both ends lie above the mesh, within the snapping reach.
  const std::vector<Vec3> around = PathCoverGenerator::CalculateNavPathCorners({20, 15, 0}, {80, 15, 0});
  ASSERT_GE(around.size(), 3u);
  expectNear(around.front(), {20, 0, 0}, 0.2f);
  expectNear(around.back(), {80, 0, 0}, 0.2f);
  EXPECT_GT(std::fabs(around[1].z), 20);  // turns round the wall's end

  const std::vector<Vec3> partial = PathCoverGenerator::CalculateNavPathCorners({150, 0, 0}, {260, 2.5f, 0});
  ASSERT_GE(partial.size(), 3u);
  expectNear(partial.back(), {260, 2.5f, 0}, 0.2f);              // the target itself
  EXPECT_NEAR(partial[partial.size() - 2].x, 200, 1.0f);  // after the nearest reachable point

  // Farther from the mesh than the snapping reach: the two points as given.
  const std::vector<Vec3> lost = PathCoverGenerator::CalculateNavPathCorners({20, 40, 0}, {80, 0, 0});
  ASSERT_EQ(lost.size(), 2u);
  expectNear(lost[0], {20, 40, 0});
  expectNear(lost[1], {80, 0, 0}, 0.2f);

  CoverWorld bare;
  EXPECT_EQ(PathCoverGenerator::CalculateNavPathCorners({1, 2, 3}, {4, 5, 6}),
            (std::vector<Vec3>{{1, 2, 3}, {4, 5, 6}}));
}

// --- The procedural command -----------------------------------------------------------------------------------

// Two Ally groups (4 and 6 units) and three Enemy groups (5, 5 and 4) all within 350 of each other.
void twoAgainstThree(CoverWorld& w) {
  group(w, Faction::Ally, {0, 0, -40}, 4);
  group(w, Faction::Ally, {0, 0, 40}, 6);
  group(w, Faction::Enemy, {150, 0, -60}, 5);
  group(w, Faction::Enemy, {150, 0, 0}, 5);
  group(w, Faction::Enemy, {150, 0, 60}, 4);
}

TEST(CoverProcedural, EveryClusterRunsAPathToEachLinkedOpposingClusterWithOneDefendingCount) {
  for (const bool play : {false, true}) {
    SCOPED_TRACE(play ? "in play" : "outside play");
    CoverWorld w({.play = play});
    twoAgainstThree(w);
    if (play) {
      // In play the side lists hold the units.
      auto* ally = w.object("Allies")->addComponent<FactionController>();
      auto* enemy = w.object("Enemies")->addComponent<FactionController>();
      for (SoldierWW1* s : w.runtime().findObjectsOfType<SoldierWW1>())
        (s->_Faction == Faction::Ally ? ally : enemy)->_FactionSoldiersWW1.emplace_back(s);
      w.hub()._Ally = ally;
      w.hub()._Enemy = enemy;
    }
    w.gen()._UseObstacleDrivenGeneration = false;  // the fallback's recorder shows each path
    w.gen()._NewlySpawnedCovers.emplace_back(w.placedCover({500, 0, 500}, Faction::Ally));
    eng::LogCapture log;
    w.gen().GenerateProceduralBattlefieldCovers();
    EXPECT_TRUE(w.gen()._NewlySpawnedCovers.empty());
    EXPECT_TRUE(log.contains(eng::LogLevel::Info, pathsLine(12)));
    const auto& calls = w.gen().fallbackCalls;
    ASSERT_EQ(calls.size(), 12u);
    for (size_t i = 0; i < calls.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(calls[i].pathFaction, i < 6 ? Faction::Ally : Faction::Enemy);
      EXPECT_EQ(calls[i].defending, 5);  // ceiling(24 / 5)
      EXPECT_TRUE(calls[i].procedural);
      EXPECT_EQ(calls[i].vertexCount, 2u);  // no mesh: straight lines
    }
    // The first Ally cluster to the Enemy clusters nearest first; the first Enemy cluster to the Ally ones.
    EXPECT_EQ(calls[0].vertices, (std::vector<Vec3>{{0, 0, -40}, {150, 0, -60}}));
    EXPECT_EQ(calls[1].vertices, (std::vector<Vec3>{{0, 0, -40}, {150, 0, 0}}));
    EXPECT_EQ(calls[2].vertices, (std::vector<Vec3>{{0, 0, -40}, {150, 0, 60}}));
    EXPECT_EQ(calls[3].vertices, (std::vector<Vec3>{{0, 0, 40}, {150, 0, 60}}));
    EXPECT_EQ(calls[6].vertices, (std::vector<Vec3>{{150, 0, -60}, {0, 0, -40}}));
    const eng::Object* root = w.runtime().findByName(PathCoverGenerator::kDebugRootName);
    EXPECT_EQ(childrenNamed(root, "Path_Ally_"), 6);
    EXPECT_EQ(childrenNamed(root, "Path_Enemy_"), 6);
  }
}

TEST(CoverProcedural, InPlayTheSideListsAreTheUnitsAndTheirOrderMakesTheClusters) {
  CoverWorld w;
  twoAgainstThree(w);
  auto* ally = w.object("Allies")->addComponent<FactionController>();
  auto* enemy = w.object("Enemies")->addComponent<FactionController>();
  // One Ally unit listed, two Enemy units of one group in reverse order.
  ally->_FactionSoldiersWW1.emplace_back(unit(w, Faction::Ally, {0, 0, 300}));
  enemy->_FactionSoldiersWW1.emplace_back(unit(w, Faction::Enemy, {170, 0, 10}));
  enemy->_FactionSoldiersWW1.emplace_back(unit(w, Faction::Enemy, {160, 0, 0}));
  w.hub()._Ally = ally;
  w.hub()._Enemy = enemy;
  w.gen()._UseObstacleDrivenGeneration = false;
  eng::LogCapture log;
  w.gen().GenerateProceduralBattlefieldCovers();
  EXPECT_TRUE(log.contains(pathsLine(2)));
  ASSERT_EQ(w.gen().fallbackCalls.size(), 2u);
  EXPECT_EQ(w.gen().fallbackCalls[0].defending, 2);  // ceiling(3 / 2)
  // Both members stand 7.07 from the centroid: the first listed represents the group.
  EXPECT_EQ(w.gen().fallbackCalls[0].vertices, (std::vector<Vec3>{{0, 0, 300}, {170, 0, 10}}));
}

TEST(CoverProcedural, ASideWithoutUnitsGivesOnlyTheWarningAndLeavesTheOldDebugPaths) {
  for (const bool play : {false, true}) {
    SCOPED_TRACE(play ? "in play" : "outside play");
    CoverWorld w({.play = play});
    w.gen().GenerateCoversFromVertices(straightPath(30), Faction::Ally, 0, false);  // draws a debug path
    ASSERT_NE(w.runtime().findByName(PathCoverGenerator::kDebugRootName), nullptr);
    group(w, Faction::Ally, {0, 0, 0}, 3);
    unit(w, Faction::Neutral, {100, 0, 0});  // neither side
    w.gen()._NewlySpawnedCovers.emplace_back(w.placedCover({500, 0, 500}, Faction::Ally));
    eng::LogCapture log;
    w.gen().GenerateProceduralBattlefieldCovers();
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].level, eng::LogLevel::Warning);
    EXPECT_EQ(log.lines()[0].text, PathCoverGenerator::kMissingSideWarning);
    EXPECT_TRUE(w.gen()._NewlySpawnedCovers.empty());
    if (play) w.step();
    EXPECT_EQ(childrenNamed(w.runtime().findByName(PathCoverGenerator::kDebugRootName), "Path_Ally_"), 1);
  }
}

TEST(CoverProcedural, ANewCommandReplacesTheOldDebugPathsAlsoWithinOneFrameOfPlay) {
  for (const bool play : {false, true}) {
    SCOPED_TRACE(play ? "in play" : "outside play");
    CoverWorld w({.play = play});
    unit(w, Faction::Ally, {0, 0, 0});
    unit(w, Faction::Enemy, {100, 0, 0});
    w.gen()._UseObstacleDrivenGeneration = false;
    w.gen().GenerateProceduralBattlefieldCovers();
    eng::Ref<eng::Object> first = w.runtime().findByName(PathCoverGenerator::kDebugRootName);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->childCount(), 2u);
    w.gen().GenerateProceduralBattlefieldCovers();  // no frame between the two
    if (play) w.step();
    EXPECT_FALSE(first);
    const eng::Object* root = w.runtime().findByName(PathCoverGenerator::kDebugRootName);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->childCount(), 2u);
  }
}

// --- Counter-covers ---------------------------------------------------------------------------------------------

struct CounterField {
  CoverWorld w{CoverOptions{.play = true, .navMesh = true}};
  CounterField() {
    w.gen().realPasses = true;
    w.gen()._DrawDebugForwardClearance = false;
  }
  std::vector<eng::Ref<eng::Collider>> disabled;
  std::vector<Vec3> known;
  void run(const std::vector<Vec3>& path, Faction side) {
    w.gen().PathCoverGenerator::GenerateCounterCovers(path, side, disabled, known);
  }
  std::vector<CoverPosition*> sideCovers(Faction side) {
    std::vector<CoverPosition*> out;
    for (CoverPosition* c : w.generated())
      if (c->_Faction == side) out.push_back(c);
    return out;
  }
};

TEST(CoverProcedural, ADefenderPointWithinReachOfThePathGetsACounterCoverInFrontOfItFacingIt) {
  struct Case {
    const char* what;
    float z;
    bool made;
  };
  // The first path sample is the path's start, so the reach is measured from there exactly.
  for (const Case c : {Case{"1.25 times the path distance: within reach", 43.75f, true},
                       Case{"just beyond", 43.8f, false}}) {
    SCOPED_TRACE(c.what);
    CounterField f;
    // A wall between the defender and the spot in front of it that hides a standing soldier, below his eyes.
    f.w.box("Wall", {0, 1.95f, c.z - 3}, {6, 3.9f, 1});
    CoverPosition* defender = f.w.placedCover({0, 0, c.z}, Faction::Enemy);
    f.w.step();
    f.known = {defender->transform().position()};
    eng::LogCapture log;
    f.run(straightPath(100), Faction::Ally);
    EXPECT_TRUE(log.contains(eng::LogLevel::Info, std::string("Generated ") + (c.made ? "1" : "0") +
                                                      " Ally counter-covers for 1 Enemy covers."));
    const auto made = f.sideCovers(Faction::Ally);
    ASSERT_EQ(made.size(), c.made ? 1u : 0u);
    if (!c.made) continue;
    const Vec3 p = made[0]->transform().position();
    expectNear(p, {0, 0, c.z - 6.6f}, 0.3f);  // max(6, 3 x 2.2) toward the path
    EXPECT_EQ(made[0]->_CoverPose, GlobalEnums::CoverPose::Standing);
    const Vec3 forward = made[0]->transform().rotation() * eng::math::kForward;
    expectNear(forward, {0, 0, 1}, 1e-3f);  // at the defender: the view over the wall is free
    EXPECT_EQ(f.known.size(), 2u);
  }
}

TEST(CoverProcedural, ACounterCoverTurnsUntilItsViewIsFreeOrIsDroppedWhenNoTurnFreesIt) {
  for (const bool reject : {true, false}) {
    SCOPED_TRACE(reject ? "dropped" : "kept facing the wall");
    CounterField f;
    f.w.gen()._RejectCoverIfForwardStillBlocked = reject;
    f.w.gen()._ForwardClearanceMaxSteps = 3;  // up to 24 degrees either way
    f.w.box("Narrow wall", {0, 3, 37}, {2, 6, 1});  // above the eyes: a turn past its end frees the view
    f.w.box("Wide wall", {81, 3, 37}, {60, 6, 1});  // too wide to look past
    f.w.placedCover({0, 0, 40}, Faction::Enemy);
    f.w.placedCover({81, 0, 40}, Faction::Enemy);  // straight out from a path sample
    f.w.step();
    f.run(straightPath(100), Faction::Ally);
    const auto made = f.sideCovers(Faction::Ally);
    ASSERT_EQ(made.size(), reject ? 1u : 2u);
    const Vec3 narrow = made[0]->transform().rotation() * eng::math::kForward;
    EXPECT_NEAR(made[0]->transform().position().x, 0, 0.3f);
    EXPECT_GT(std::fabs(narrow.x), 0.3f);  // turned away from the wall
    if (reject) continue;
    expectNear(made[1]->transform().rotation() * eng::math::kForward, {0, 0, 1}, 1e-3f);
  }
}

TEST(CoverProcedural, TheCounterPassAnswersThePointsTheObstaclePassJustMadeForThePath) {
  CounterField f;
  f.w.gen()._GenerateCounterCovers = true;
  f.w.gen()._DrawDebugPaths = false;
  f.w.box("Screen", {50, 1.95f, 27}, {8, 3.9f, 1});  // between the defenders' point and the path
  f.w.gen().script = [](const eng::Collider& obstacle, std::vector<testing_cover::Candidate>& out) {
    out.push_back(testing_cover::candidate({50, 0, 30}, 1, CoverLevel::Crouch, Faction::Enemy, &obstacle));
  };
  eng::LogCapture log;
  f.w.gen().GenerateCoversFromVertices(straightPath(100), Faction::Ally, 0, false);
  EXPECT_TRUE(log.contains("Generated 1 Ally counter-covers for 1 Enemy covers."));
  ASSERT_EQ(f.sideCovers(Faction::Ally).size(), 1u);
  EXPECT_LT(f.sideCovers(Faction::Ally)[0]->transform().position().z, 27);
}

TEST(CoverProcedural, WithoutDefenderPointsOrWithoutAPathTheCounterPassSaysNothing) {
  CounterField f;
  f.w.placedCover({0, 0, 20}, Faction::Ally);  // the path's own side: no defender
  f.w.step();
  eng::LogCapture log;
  f.run(straightPath(100), Faction::Ally);
  f.run({{0, 0, 0}}, Faction::Enemy);
  EXPECT_TRUE(log.lines().empty());
  f.run(straightPath(100), Faction::Enemy);  // for the Enemy path the Ally point defends
  EXPECT_TRUE(log.contains("Generated 0 Enemy counter-covers for 1 Ally covers."));
}

// --- Random fallback ------------------------------------------------------------------------------------------

TEST(CoverProcedural, ASpotsLevelIsTheHighestHeightNoPathSampleWithinReachSees) {
  CoverWorld w;
  PathCoverGenerator& g = w.gen();
  struct Case {
    const char* what;
    float wall;  // height of a wall halfway between the sample and the spot
    std::vector<Vec3> samples;
    Vec3 spot;
    CoverLevel level;
  };
  const std::vector<Vec3> one = {{0, 0, 0}};
  const Case cases[] = {
      {"seen at every height", 2.0f, one, {0, 0, 20}, CoverLevel::None},
      {"hidden at 1 only: prone", 2.5f, one, {0, 0, 20}, CoverLevel::Prone},
      {"hidden at 2.2 and 1: crouch", 3.0f, one, {0, 0, 20}, CoverLevel::Crouch},
      {"hidden at all three: standing", 3.6f, one, {0, 0, 20}, CoverLevel::Standing},
      {"another sample sees round the wall", 3.6f, {{0, 0, 0}, {30, 0, 0}}, {0, 0, 20}, CoverLevel::None},
      {"a sample beyond the visibility reach does not count", 3.6f, {{0, 0, 0}, {50, 0, 0}}, {0, 0, 20},
       CoverLevel::Standing},
      {"farther from the path than the band", 3.6f, one, {0, 0, 35.5f}, CoverLevel::None},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    eng::BoxCollider* wall = w.box("Wall", {0, c.wall / 2, 10}, {6, c.wall, 1});
    Vec3 nearest{-1}, direction{-1};
    EXPECT_EQ(g.GetCoverLevelAgainstPath(c.spot, c.samples, nearest, direction), c.level);
    expectNear(nearest, c.samples[0]);
    wall->object().setActive(false);
  }
  Vec3 nearest{-1}, direction{-1};
  EXPECT_EQ(g.GetCoverLevelAgainstPath({0, 0, 0}, {}, nearest, direction), CoverLevel::None);
  expectNear(nearest, {0, 0, 0});
}

TEST(CoverProcedural, OneViewerHidesASpotByTheThreeEyeHeights) {
  CoverWorld w;
  PathCoverGenerator& g = w.gen();
  // From (0, 3.48, 0) to a spot 20 away, the lines cross a wall halfway at about (3.48 + eye) / 2.
  struct Case {
    float wall;
    CoverLevel level;
  };
  for (const Case c : {Case{2.0f, CoverLevel::None}, Case{2.5f, CoverLevel::Prone}, Case{3.2f, CoverLevel::Crouch},
                       Case{3.9f, CoverLevel::Standing}}) {
    SCOPED_TRACE(c.wall);
    eng::BoxCollider* wall = w.box("Wall", {0, c.wall / 2, 10}, {6, c.wall, 1});
    EXPECT_EQ(g.GetCoverLevelFromPoint({0, 0, 20}, {0, 0, 0}), c.level);
    // No distance limit for a single viewer.
    eng::BoxCollider* far = w.box("Far wall", {0, c.wall / 2, 1010}, {6, c.wall, 1});
    EXPECT_EQ(g.GetCoverLevelFromPoint({0, 0, 2000}, {0, 0, 20}), c.level);
    wall->object().setActive(false);
    far->object().setActive(false);
  }
}

// A path along x with a long wall on its +z side that hides everything behind it.
struct FallbackField {
  CoverWorld w{CoverOptions{.play = true, .navMesh = true}};
  std::vector<eng::Ref<eng::Collider>> disabled;
  std::vector<Vec3> known;
  FallbackField() {
    w.box("Long wall", {50, 2.5f, 12}, {180, 5, 1});
    w.step();
  }
  void run(bool procedural, int target, int attempts) {
    w.gen()._MaxCandidateAttempts = attempts;
    const std::vector<Vec3> path = straightPath(100);
    w.gen().PathCoverGenerator::GenerateLegacyRandomCovers(path, w.gen().GetPathSamples(path), Faction::Ally, 99,
                                                           procedural, disabled, known, target);
  }
};

TEST(CoverProcedural, TheFallbackPlacesHiddenSpotsInTheBandFacingThePathForTheOtherSide) {
  FallbackField f;
  f.known = {{50, 0, 25}};
  eng::LogCapture log;
  f.run(false, 8, 1500);
  EXPECT_TRUE(log.contains(eng::LogLevel::Info, fallbackLine(8, 8)));
  const auto made = f.w.generated();
  ASSERT_EQ(made.size(), 8u);
  EXPECT_EQ(f.known.size(), 9u);
  const std::vector<Vec3> samples = f.w.gen().GetPathSamples(straightPath(100));
  for (const CoverPosition* c : made) {
    const Vec3 p = c->transform().position();
    SCOPED_TRACE(p.x);
    EXPECT_EQ(c->_Faction, Faction::Enemy);
    EXPECT_EQ(c->_CoverPose, GlobalEnums::CoverPose::Standing);  // the wall hides all three heights
    const float band = PathCoverGenerator::DistancePointToSegment(p, {0, 0, 0}, {100, 0, 0});
    EXPECT_GE(band, 15 - 0.3f);
    EXPECT_LE(band, 35 + 0.3f);
    EXPECT_GT(p.z, 12);  // the open side has nothing to hide behind
    EXPECT_GE(horizontal(p, {50, 0, 25}), 6 - 0.3f);
    float d = 0;
    const Vec3 nearest = samples[static_cast<size_t>(PathCoverGenerator::GetNearestPathSampleIndex(p, samples, d))];
    const Vec3 toPath = glm::normalize(PathCoverGenerator::Flatten(nearest - p));
    expectNear(c->transform().rotation() * eng::math::kForward, toPath, 1e-3f);
  }
}

TEST(CoverProcedural, TheFallbackStopsAfterItsTriesAndDrawsTwoValuesATryAndASideAPointInProceduralRuns) {
  struct Case {
    bool procedural;
    int target, attempts;
  };
  for (const Case c : {Case{false, 50, 20}, Case{true, 50, 20}, Case{true, 0, 20}, Case{true, 5, 0}}) {
    SCOPED_TRACE(testing::Message() << c.procedural << " " << c.target << " " << c.attempts);
    FallbackField f;
    eng::Random& shared = eng::Random::shared();
    eng::Random replay;
    replay.setState(shared.state());
    eng::LogCapture log;
    f.run(c.procedural, c.target, c.attempts);
    const int created = static_cast<int>(f.w.generated().size());
    EXPECT_TRUE(log.contains(fallbackLine(created, c.target)));
    const int tries = c.target >= 1 ? c.attempts : 0;
    EXPECT_LE(created, tries);
    // The path's box widened by the band's outer edge.
    for (int i = 0; i < tries; ++i) {
      replay.rangeClosed(-35, 135);
      replay.rangeClosed(-35, 35);
    }
    int allies = 0;
    for (const CoverPosition* p : f.w.generated()) allies += p->_Faction == Faction::Ally;
    if (c.procedural)
      for (int i = 0; i < created; ++i) replay.value01();
    else
      EXPECT_EQ(allies, 0);
    EXPECT_EQ(replay.state(), shared.state());
  }
}

TEST(CoverProcedural, ProceduralFallbackPointsTakeEitherSide) {
  FallbackField f;
  f.run(true, 12, 1500);
  int allies = 0, enemies = 0;
  for (const CoverPosition* p : f.w.generated()) (p->_Faction == Faction::Ally ? allies : enemies)++;
  EXPECT_EQ(allies + enemies, 12);
  EXPECT_GT(allies, 0);
  EXPECT_GT(enemies, 0);
}

// --- Clearing -------------------------------------------------------------------------------------------------------

TEST(CoverProcedural, ClearingRemovesEveryCoverPointHandPlacedToo) {
  for (const bool play : {false, true}) {
    SCOPED_TRACE(play ? "in play" : "outside play");
    CoverWorld w({.play = play});
    w.placedCover({10, 0, 10}, Faction::Ally);
    w.placedCover({20, 0, 10}, Faction::Enemy);
    CoverPosition* outer = w.placedCover({30, 0, 10}, Faction::Neutral);
    w.object("Inner", {30, 0, 12}, &outer->object())->addComponent<CoverPosition>();  // goes with its parent
    std::vector<eng::Ref<eng::Collider>> disabled;
    w.gen().InstantiateCover({40, 0, 10}, CoverLevel::Prone, Faction::Enemy, {40, 0, 0}, {}, disabled);
    if (play) w.step();  // they register
    ASSERT_EQ(w.covers().size(), 5u);
    EXPECT_EQ(w.hub()._CoverPositions.size() + w.hub()._CoverPositionsEnemy.size(), play ? 5u : 0u);
    w.hub()._CoverPositions.emplace_back(nullptr);
    eng::LogCapture log;
    w.gen().ClearAllCovers();
    EXPECT_TRUE(log.contains(eng::LogLevel::Info, "PathCoverGenerator: Smazáno 5 krytů ze scény."));
    EXPECT_TRUE(w.hub()._CoverPositions.empty());
    EXPECT_TRUE(w.hub()._CoverPositionsEnemy.empty());
    EXPECT_TRUE(w.gen()._NewlySpawnedCovers.empty());
    EXPECT_EQ(w.covers().empty(), !play);  // in play they go at the end of the frame
    if (play) w.step();
    EXPECT_TRUE(w.covers().empty());
    // The templates are not in the scene: they stay for the next run.
    EXPECT_TRUE(w.gen()._EnemyCoverProneTemplate);
    log.clear();
    w.gen().ClearAllCovers();
    EXPECT_TRUE(log.contains("PathCoverGenerator: Smazáno 0 krytů ze scény."));
  }
}

TEST(CoverProcedural, TheLookAtFormFacesItsTargetHorizontallyOrKeepsNoTurn) {
  CoverWorld w;
  std::vector<eng::Ref<eng::Collider>> disabled;
  eng::Object* a = w.gen().InstantiateCover({0, 0, 0}, CoverLevel::Crouch, Faction::Ally, {10, 30, 10}, {}, disabled);
  ASSERT_NE(a, nullptr);
  expectNear(a->transform().rotation() * eng::math::kForward, glm::normalize(Vec3(1, 0, 1)), 1e-4f);
  eng::Object* b = w.gen().InstantiateCover({0, 0, 0}, CoverLevel::Crouch, Faction::Ally, {0, 9, 0}, {}, disabled);
  ASSERT_NE(b, nullptr);
  expectNear(b->transform().rotation() * eng::math::kForward, {0, 0, 1});
  EXPECT_EQ(w.gen()._NewlySpawnedCovers.size(), 2u);
  EXPECT_EQ(disabled.size(), 2u);  // each new point's solid collider
}

}  // namespace
}  // namespace game
