// The cover generator's candidates behind one obstacle on flat ground with a navigation mesh carved around the
// obstacles: where they sit, how many there are, their pose and their facing.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "battlefield/cover_position.hpp"
#include "battlefield/path_cover_generator.hpp"
#include "engine/base/random.hpp"
#include "engine/physics/collider.hpp"
#include "engine/render/render_system.hpp"
#include "tests/battlefield/cover_generator_fixture.hpp"

namespace game {
namespace {

using eng::Vec3;
using GlobalEnums::CoverPose;
using GlobalEnums::Faction;
using testing_cover::Candidate;
using testing_cover::CoverOptions;
using testing_cover::CoverWorld;
using testing_cover::straightPath;

// A non-zero radius or cell size makes CoverWorld rebuild the mesh with these settings. The wide
// agent radius moves the mesh border well away from a carved obstacle.
constexpr CoverOptions kCarvedField{.play = true, .navMesh = true, .navAgentRadius = 1.7f, .navCellSize = 0.5f};

// Height is ignored, so points on the ground can be measured against obstacle centres given at y
// 0.
float horizontal(const Vec3& a, const Vec3& b) { return std::hypot(a.x - b.x, a.z - b.z); }
// Yaw of a facing in degrees, positive clockwise seen from above.
float yawOf(const eng::Quat& q) {
  // The turned forward axis gives 0 degrees along +z and 90 along +x. Straight along -z the result
  // may be 180 or -180, so checks near there need the absolute value.
  const Vec3 f = q * eng::math::kForward;
  return std::atan2(f.x, f.z) * 180 / 3.14159265f;
}

// A generator on flat ground whose candidates are built for real; random poses off unless a test wants them.
struct Field {
  CoverWorld w;
  explicit Field(CoverOptions options = kCarvedField) : w(options) {
    w.gen()._RandomizePoseOnTallObstacles = false;
    // Scans reach the builder through the recorder's override, which makes no candidates of its
    // own unless this is set.
    w.gen().realCandidates = true;
  }
  PathCoverGenerator& gen() { return w.gen(); }
  std::vector<Candidate> build(const eng::Collider& obstacle, const Vec3& threat, const Vec3& nearest,
                               const std::vector<Vec3>& known = {}) {
    std::vector<Candidate> out;
    // The qualified call goes past the recorder straight to the real builder, so no offer is
    // recorded. The path samples are empty and 7 is an arbitrary nearest index that must come back
    // in each candidate.
    w.gen().PathCoverGenerator::GenerateCandidatesForObstacle(obstacle, {}, 7, threat, nearest, Faction::Enemy, known,
                                                              out);
    return out;
  }
};

TEST(CoverCandidates, AHouseGivesStandingPointsAtTheDynamicDistanceBehindItsFarFace) {
  Field f;
  // The house covers x 45 to 55 and z 15 to 25. With the threat at z -10, the sheltered side is
  // the face at z 25.
  eng::BoxCollider* house = f.w.carved("House", {50, 5, 20}, {10, 10, 10});
  const auto found = f.build(*house, {50, 0, -10}, {50, 0, 0});
  ASSERT_FALSE(found.empty());
  for (const Candidate& c : found) {
    EXPECT_EQ(c.level, CoverLevel::Standing);
    // 25 + 1.4 + 1.8 puts the point at z 28.2. The tolerance leaves room for snapping to the
    // navigation mesh.
    EXPECT_NEAR(c.position.z, 25 + 1.4f + 10 * 0.18f, 0.05f);  // standing base plus the depth share
    EXPECT_GE(c.position.x, 45 - 1e-3f);
    EXPECT_LE(c.position.x, 55 + 1e-3f);
    EXPECT_NEAR(c.position.y, 0, 1e-3f);
    EXPECT_EQ(c.faction, Faction::Enemy);
    EXPECT_EQ(c.obstacle.get(), house);
    EXPECT_EQ(c.pathSampleIndex, 7);
    // Near the path (20 of 35), 10 tall (above a soldier) and the pose it suits.
    EXPECT_NEAR(c.score, 3 * (1 - 20.0f / 35) + 1.5f + 1.15f, 1e-4f);
    EXPECT_NEAR(std::fabs((c.rotation * eng::math::kForward).y), 0, 1e-4f);  // level facings only
  }
}

TEST(CoverCandidates, ALowWallGivesCrouchOrProneBehindItAcrossItsWidth) {
  Field f;
  eng::BoxCollider* wall = f.w.carved("Wall", {50, 1, 20}, {12, 2, 1});
  const auto found = f.build(*wall, {50, 0, -20}, {50, 0, 0});
  EXPECT_EQ(found.size(), 5u);  // 5 across a wide wall
  for (const Candidate& c : found) {
    EXPECT_TRUE(c.level == CoverLevel::Crouch || c.level == CoverLevel::Prone) << static_cast<int>(c.level);
    // The back offsets for low poses are just 0 (prone) and 0.25 (crouch) from the face at z 20.5.
    // The rest of the clearance comes from the border of the carved mesh, so this depends on the
    // field's agent radius.
    EXPECT_GT(c.position.z, 20.5f + f.gen()._SoldierRadius);  // the soldier fits behind the wall
    EXPECT_LT(c.position.z, 20.5f + 4);
    EXPECT_GE(c.position.x, 44 - 1e-3f);
    EXPECT_LE(c.position.x, 56 + 1e-3f);
  }
}

TEST(CoverCandidates, AScanSkipsAThinPostAndPlacesSpacedPointsBehindAWallAndAHouse) {
  Field f;
  f.w.carved("House", {50, 5, 25}, {10, 10, 10});
  f.w.carved("Wall", {120, 1, 12}, {8, 2, 1});
  f.w.carved("Post", {160, 1, 12}, {0.2f, 2, 0.2f});
  // The path belongs to the allies, so the points made along it must be for the enemy. The counter
  // pass and the random fallback are merely recorded here, which leaves the obstacle candidates as
  // the source of the points.
  f.gen().GenerateCoversFromVertices(straightPath(200), Faction::Ally, 0, false);
  const auto made = f.w.generated();
  int nearHouse = 0, nearWall = 0;
  for (const CoverPosition* c : made) {
    const Vec3 p = c->transform().position();
    EXPECT_EQ(c->_Faction, Faction::Enemy);
    EXPECT_GT(p.z, 12);  // all on the far side of the path's obstacles
    EXPECT_GT(horizontal(p, {160, 0, 12}), 10) << "a point behind the thin post";
    if (horizontal(p, {50, 0, 25}) < 15) {
      ++nearHouse;
      EXPECT_EQ(c->_CoverPose, CoverPose::Standing);
      // The far face of this house is at z 30, since it is centred at 25 with a depth of 10.
      EXPECT_GT(p.z, 30);
    }
    if (horizontal(p, {120, 0, 12}) < 10) {
      ++nearWall;
      EXPECT_NE(c->_CoverPose, CoverPose::Standing);
    }
    // Each pair is compared, so the spacing must hold between points of different obstacles as
    // well as behind the same one.
    for (const CoverPosition* o : made)
      if (o != c) {
        EXPECT_GE(horizontal(p, o->transform().position()), f.gen()._MinDistanceBetweenCovers - 1e-3f);
      }
  }
  EXPECT_GE(nearHouse, 1);
  EXPECT_GE(nearWall, 1);
  // The house and the wall are about 71 apart, more than the two radii of 15 and 10 together, so
  // no point is counted twice. Equal totals therefore mean that no point lies anywhere else.
  EXPECT_EQ(static_cast<int>(made.size()), nearHouse + nearWall);
}

TEST(CoverCandidates, ANarrowObstacleGetsAtMostThreePositionsAndAThreatAboveItNone) {
  Field f;
  eng::BoxCollider* post = f.w.carved("Post", {50, 1, 20}, {1, 2, 1});
  struct Case {
    int sideSamples;
    size_t most;
  };
  // Asking for 5 or 13 samples across a post 1 wide must still give at most three. A request for 0
  // behaves like 1 and gives a single point.
  for (const Case c : {Case{5, 3}, Case{13, 3}, Case{1, 1}, Case{0, 1}}) {
    SCOPED_TRACE(c.sideSamples);
    f.gen()._ObstacleSideSamples = c.sideSamples;
    const auto found = f.build(*post, {50, 0, -20}, {50, 0, 0});
    EXPECT_GE(found.size(), 1u);
    EXPECT_LE(found.size(), c.most);
    if (c.most == 1 && !found.empty()) {
      // A lone sample sits in the middle of the obstacle, not at one of its edges.
      EXPECT_NEAR(found[0].position.x, 50, 0.05f);
    }
  }
  // Restored from the last case's 0, so that the empty result below comes from the threat's
  // position and not from the sample count.
  f.gen()._ObstacleSideSamples = 5;
  // The threat is straight above the post's centre, so there is no horizontal direction from it
  // and no side to hide on.
  EXPECT_TRUE(f.build(*post, {50, 30, 20}, {50, 0, 0}).empty());
}

TEST(CoverCandidates, RawPositionsFollowTheRealSurface) {
  // No navigation mesh is built, so the expected values are plain geometry.
  Field f({.play = true});
  PathCoverGenerator& g = f.gen();
  eng::BoxCollider* wall = f.w.box("Wall", {50, 1, 20}, {12, 2, 1});
  const Vec3 away{0, 0, 1};
  const Vec3 c = wall->bounds().center;
  const float prone = g.GetCoverBackOffsetForObstacle(wall, CoverLevel::Prone, away);
  const float crouch = g.GetCoverBackOffsetForObstacle(wall, CoverLevel::Crouch, away);
  // The wall's far face is at z 20 + 0.5, and the prone offset is 0, so the point lies on the face
  // itself. The crouch offset adds 0.25 in the next check.
  EXPECT_NEAR(g.GetSurfaceBasedCoverRawPosition(wall, c, {2, 0, 0}, away, prone).z, 20.5f, 1e-4f);
  EXPECT_NEAR(g.GetSurfaceBasedCoverRawPosition(wall, c, {2, 0, 0}, away, crouch).z, 20.75f, 1e-4f);
  // The sideways offset of 2 is added to the centre's x of 50 and survives the placement on the
  // surface.
  EXPECT_NEAR(g.GetSurfaceBasedCoverRawPosition(wall, c, {2, 0, 0}, away, crouch).x, 52, 1e-4f);
  // Without an obstacle the centre is the starting point, and an offset of -3 counts as 0, so z
  // stays at 20.
  EXPECT_NEAR(g.GetSurfaceBasedCoverRawPosition(nullptr, c, {0, 0, 0}, away, -3).z, 20, 1e-4f);

  // A wall turned 30 degrees: its bounds reach far beyond its real face.
  eng::BoxCollider* turned = f.w.box("Turned", {100, 1, 20}, {10, 2, 1});
  turned->transform().setRotation(eng::math::euler(0, 30, 0));
  // Half the depth of these bounds is 5 * sin 30 + 0.5 * cos 30, about 2.93, so they end near z
  // 22.93. The real face crosses the middle of the wall near z 20.58.
  const eng::Bounds tb = turned->bounds();
  const Vec3 onFace = g.GetSurfaceBasedCoverRawPosition(turned, tb.center, {0, 0, 0}, away, 0);
  // A point on or inside the collider is its own closest point. The next check then shows that it
  // lies more than 1 short of the bounds' edge.
  EXPECT_LT(glm::length(turned->closestPoint(onFace) - onFace), 1e-3f);
  EXPECT_LT(onFace.z, tb.max().z - 1);
  // With the closest point switched off, the offset is counted from the bounds, which gives about
  // 22.93 + 0.5 = 23.43 and leaves a gap to the turned wall.
  g._UseClosestPointSurfacePlacement = false;  // from the bounds' face
  EXPECT_NEAR(g.GetSurfaceBasedCoverRawPosition(turned, tb.center, {0, 0, 0}, away, 0.5f).z, tb.max().z + 0.5f, 1e-4f);
}

TEST(CoverCandidates, TheDistanceBehindAnObstacleObeysItsCaps) {
  Field f({.play = true});
  PathCoverGenerator& g = f.gen();
  eng::BoxCollider* house = f.w.box("House", {0, 5, 0}, {10, 10, 10});
  eng::BoxCollider* wall = f.w.box("Wall", {50, 1, 0}, {12, 2, 1});
  eng::BoxCollider* fence = f.w.box("Fence", {100, 2, 0}, {20, 4, 1});  // tall enough to count as large
  const Vec3 away{0, 0, 1};
  struct Case {
    const char* what;
    // Left empty when a case runs on the default settings.
    std::function<void(PathCoverGenerator&)> set;
    const eng::Collider* obstacle;
    CoverLevel level;
    float expected;
  };
  // A standing base of 1.4 and 0.18 of the depth explain the large values: the house gives 1.4 +
  // 10 * 0.18 = 3.2. The fence gives 1.4 + 20 * 0.18 = 5.0 when its length counts as depth. Prone
  // behind the house keeps just the depth share of 1.8.
  const Case cases[] = {
      {"house, standing", {}, house, CoverLevel::Standing, 3.2f},
      {"house, prone: large by height", {}, house, CoverLevel::Prone, 1.8f},
      {"wall, prone on the surface", {}, wall, CoverLevel::Prone, 0},
      {"wall, crouch", {}, wall, CoverLevel::Crouch, 0.25f},
      {"wall, standing level counts as large but it is shallow", {}, wall, CoverLevel::Standing, 1.4f},
      {"low cover capped", [](auto& p) { p._CrouchCoverBackOffset = 2; }, wall, CoverLevel::Crouch, 0.75f},
      {"overall cap", [](auto& p) { p._MaxDynamicCoverBackOffset = 2; }, house, CoverLevel::Standing, 2},
      {"negative cap", [](auto& p) { p._MaxDynamicCoverBackOffset = -1; }, house, CoverLevel::Standing, 0},
      {"long fence along the threat's view is shallow", {}, fence, CoverLevel::Standing, 1.4f},
      {"without directional depth its length counts",
       [](auto& p) { p._UseDirectionalDepthForDynamicBackOffset = false; }, fence, CoverLevel::Standing, 5.0f},
      {"not dynamic", [](auto& p) { p._UseDynamicCoverBackOffset = false; }, house, CoverLevel::Standing, 2.2f},
      {"not dynamic, negative", [](auto& p) { p._UseDynamicCoverBackOffset = false; p._CoverBackOffset = -1; },
       house, CoverLevel::Standing, 0},
      {"no obstacle", {}, nullptr, CoverLevel::Standing, 2.2f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new generator holds the default settings, so no case inherits what an earlier one changed.
    // The fields are copied over one by one: a case that changes another field needs its own copy
    // line below.
    PathCoverGenerator fresh;
    if (c.set) c.set(fresh);
    g._MaxDynamicCoverBackOffset = fresh._MaxDynamicCoverBackOffset;
    g._CrouchCoverBackOffset = fresh._CrouchCoverBackOffset;
    g._UseDirectionalDepthForDynamicBackOffset = fresh._UseDirectionalDepthForDynamicBackOffset;
    g._UseDynamicCoverBackOffset = fresh._UseDynamicCoverBackOffset;
    g._CoverBackOffset = fresh._CoverBackOffset;
    EXPECT_NEAR(g.GetCoverBackOffsetForObstacle(c.obstacle, c.level, away), c.expected, 1e-4f);
  }
  // The direction is normalised first: a length of 2 along z still gives the box's 0.5. On the
  // diagonal below both axes add up, 0.707 + 0.707, and a direction of almost no length gives 0.
  EXPECT_NEAR(PathCoverGenerator::ProjectedExtent({5, 1, 0.5f}, {0, 0, 2}), 0.5f, 1e-6f);
  EXPECT_NEAR(PathCoverGenerator::ProjectedExtent({1, 1, 1}, {1, 0, 1}), std::sqrt(2.0f), 1e-5f);
  EXPECT_EQ(PathCoverGenerator::ProjectedExtent({1, 1, 1}, {0, 0.000001f, 0}), 0);
}

TEST(CoverCandidates, RoomAndSightTestsSeeOnlySolidObstacles) {
  Field f({.play = true});
  PathCoverGenerator& g = f.gen();
  eng::BoxCollider* wall = f.w.box("Wall", {0, 1, 0}, {12, 2, 1});
  f.w.box("Roof", {30, 5.5f, 0}, {6, 1, 6});                                     // from 5 up
  f.w.box("Beam", {60, 4.4f, 0}, {6, 0.2f, 6});                                  // at head height
  f.w.box("Ghost", {90, 1, 0}, {6, 2, 6})->setTrigger(true);                      // a trigger
  f.w.box("Rock", {120, 1, 0}, {6, 2, 6}, CoverWorld::kTerrainLayer);             // not an obstacle layer
  struct Room {
    Vec3 at;
    bool fits;
  };
  // The first two places differ by 0.1 on either side of the needed clearance: 1.15 from the
  // wall's face at z 0.5 fits, 1.05 does not. The roof's underside at 5 leaves headroom, while the
  // beam spans 4.3 to 4.5 and does not.
  for (const Room& r : {Room{{0, 0, 1.65f}, true}, Room{{0, 0, 1.55f}, false}, Room{{30, 0, 0}, true},
                       Room{{60, 0, 0}, false}, Room{{90, 0, 0}, true}, Room{{120, 0, 0}, true}}) {
    SCOPED_TRACE(r.at.x);
    EXPECT_EQ(g.HasSpaceForSoldier(r.at), r.fits);
  }
  // The own wall hides the threat; another object does only when it is close to the eye.
  f.w.box("Near", {200, 2.6f, 1.5f}, {4, 1, 1});
  f.w.box("Far", {220, 2.6f, 5}, {4, 1, 1});
  // An eye at 1.1 looks into the wall, whose top is at 2. From 4.1 the same line passes over it.
  EXPECT_FALSE(g.CanLookAtThreatFromPose({0, 0, 2}, 1.1f, {0, 0, -20}, wall));
  EXPECT_TRUE(g.CanLookAtThreatFromPose({0, 0, 2}, 4.1f, {0, 0, -20}, wall));
  // The wall passed as the soldier's own is far away, so both boxes count as other objects. The
  // near one starts 1 in front of the eye and hides the threat, the far one starts 4.5 away and
  // does not.
  EXPECT_FALSE(g.CanLookAtThreatFromPose({200, 0, 0}, 2.6f, {200, -1.5f, 40}, wall));
  EXPECT_TRUE(g.CanLookAtThreatFromPose({220, 0, 0}, 2.6f, {220, -1.5f, 40}, wall));
}

// --- Facing ---------------------------------------------------------------------------------------------------

TEST(CoverCandidates, AClearViewGivesALevelFacingEvenFromATiltedOne) {
  Field f({.play = true});
  // Pitch 25, yaw 40 and roll 10: only the yaw may survive.
  const eng::Quat tilted = eng::math::euler(25, 40, 10);
  eng::Quat resolved;
  EXPECT_TRUE(f.gen().TryResolveForwardClearanceRotation({0, 0, 0}, CoverLevel::Crouch, tilted, resolved));
  const Vec3 fwd = resolved * eng::math::kForward;
  EXPECT_NEAR(fwd.y, 0, 1e-5f);
  EXPECT_NEAR(yawOf(resolved), 40, 1e-3f);
  // A level forward axis alone would still allow roll, so the up axis is checked too.
  EXPECT_NEAR(glm::length(resolved * eng::math::kUp - eng::math::kUp), 0, 1e-4f);
}

TEST(CoverCandidates, ABlockedViewTurnsInStepsAwayFromTheObstacleThenToTheOtherSide) {
  Field f({.play = true});
  f.w.box("Ahead", {3.5f, 4, 5}, {9, 8, 1});   // ahead, reaching further to the right
  const eng::Quat ahead = eng::math::lookRotation({0, 0, 1});
  eng::RenderSystem& render = eng::RenderSystem::of(f.w.runtime());
  eng::Quat resolved;
  ASSERT_TRUE(f.gen().TryResolveForwardClearanceRotation({0, 0, 0}, CoverLevel::Standing, ahead, resolved));
  // Turns go in steps of 8 degrees. The box starts at x -1 and z 4.5: at 8 degrees left the ray is
  // at x -0.63 there and hits it, at 16 degrees it is at -1.29 and passes.
  EXPECT_NEAR(yawOf(resolved), -16, 1e-3f);  // left first, away from the wall's middle

  f.w.box("Left", {-3, 4, 0}, {1, 8, 30});  // closes every left turn
  // Lines from the first call are still in the list, so the count taken here marks where the
  // second call's lines begin.
  const size_t before = render.debugLines().size();
  ASSERT_TRUE(f.gen().TryResolveForwardClearanceRotation({0, 0, 0}, CoverLevel::Standing, ahead, resolved));
  // The box ends at x 8 on the right. At z 4.5 a turn of 56 degrees reaches x 6.67 and hits, while
  // 64 degrees reaches 9.23 and passes.
  EXPECT_NEAR(yawOf(resolved), 64, 1e-3f);
  std::vector<eng::Color> colours;
  for (size_t i = before; i < render.debugLines().size(); ++i) colours.push_back(render.debugLines()[i].color);
  ASSERT_EQ(colours.size(), 10u + 8u);  // ten to the left, then 8, 16, ... 64 to the right
  // Each rejected heading leaves a red line and the accepted one a green line, so the colours also
  // prove that the search stops at the first free heading.
  for (size_t i = 0; i + 1 < colours.size(); ++i) EXPECT_EQ(colours[i], eng::Color(1, 0, 0, 1)) << i;
  EXPECT_EQ(colours.back(), eng::Color(0, 1, 0, 1));
}

TEST(CoverCandidates, AViewBlockedOnEveryHeadingFailsAndDropsTheCandidate) {
  Field f;
  eng::BoxCollider* wall = f.w.carved("Wall", {50, 1, 20}, {12, 2, 1});
  // A tall screen between the threat and the wall, and tall walls on both sides: a pen open only behind.
  f.w.box("Screen", {50, 4, 17}, {40, 8, 1});
  f.w.box("LeftSide", {42, 4, 24}, {1, 8, 16});
  f.w.box("RightSide", {58, 4, 24}, {1, 8, 16});
  const eng::Quat toThreat = eng::math::lookRotation({0, 0, -1});
  eng::Quat resolved;
  EXPECT_FALSE(f.gen().TryResolveForwardClearanceRotation({50, 0, 22.5f}, CoverLevel::Crouch, toThreat, resolved));
  // On failure the output still receives a usable value, the facing that was asked for.
  EXPECT_EQ(resolved, toThreat);
  EXPECT_TRUE(f.build(*wall, {50, 0, -20}, {50, 0, 0}).empty());
  // With rejection off, the same blocked places are kept and hold their first facing.
  f.gen()._RejectCoverIfForwardStillBlocked = false;
  const auto kept = f.build(*wall, {50, 0, -20}, {50, 0, 0});
  ASSERT_FALSE(kept.empty());
  // A point 6 to the side and about 42 from the threat faces it at about 8 degrees off straight
  // back, well within 15. The absolute value joins yaws near 180 and -180.
  for (const Candidate& c : kept) EXPECT_NEAR(std::fabs(yawOf(c.rotation)), 180, 15);  // still toward the threat
}

TEST(CoverCandidates, OnlyAStandingSoldierIsBlockedAtOnceByAWallAboveHisEyes) {
  Field f({.play = true});
  eng::BoxCollider* tall = f.w.box("Tall", {0, 5, 1.5f}, {6, 10, 1});
  eng::BoxCollider* low = f.w.box("Low", {20, 1.5f, 1.5f}, {6, 3, 1});
  eng::BoxCollider* eyeHigh = f.w.box("EyeHigh", {60, 2, 1.5f}, {6, 4, 1});  // top within 0.15 above the eyes
  // Stands in front of the soldier at x 40, whose own obstacle is given as the tall box far away
  // at x 0.
  f.w.box("Other", {40, 5, 1.5f}, {6, 10, 1});
  const Vec3 look{0, 0, 1};
  struct Case {
    Vec3 at;
    const eng::Collider* own;
    CoverLevel level;
    bool blocked;
  };
  // The tall wall's face is 1 ahead at z 0 and 4 ahead at z -3, which is out of reach. The low
  // wall's top at 3 stays below a standing soldier's eyes, so it does not block him.
  const Case cases[] = {
      {{0, 0, 0}, tall, CoverLevel::Standing, true},   {{0, 0, 0}, tall, CoverLevel::Crouch, false},
      {{0, 0, 0}, tall, CoverLevel::Prone, false},     {{20, 0, 0}, low, CoverLevel::Standing, false},
      {{40, 0, 0}, tall, CoverLevel::Standing, false},  // another object in front is not its own wall
      {{0, 0, -3}, tall, CoverLevel::Standing, false},  // beyond reach
      {{60, 0, 0}, eyeHigh, CoverLevel::Standing, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.at.x << "," << c.at.z << " level " << static_cast<int>(c.level));
    EXPECT_EQ(f.gen().IsRotationBlockedImmediately(c.at, look, c.own, c.level), c.blocked);
  }
}

// --- Pose ------------------------------------------------------------------------------------------------------

TEST(CoverCandidates, TallObstaclePosesComeInTheWeightsRatioAndOneUsableLevelDrawsNothing) {
  Field f({.play = true, .seed = 11});
  PathCoverGenerator& g = f.gen();
  g._RandomizePoseOnTallObstacles = true;
  eng::BoxCollider* house = f.w.box("House", {50, 5, 20}, {10, 10, 10});
  // The spot is where a standing soldier is placed behind this house: 25 + 1.4 + 1.8 = 28.2.
  const Vec3 spot{50, 0, 28.2f}, threat{50, 0, -10};
  // Facing away from the house keeps the clearance test from ruling out a level, so the counts
  // show the weights alone.
  const eng::Quat outward = eng::math::lookRotation({0, 0, 1});  // a free view at every eye height
  int counts[4] = {};
  constexpr int kRuns = 1200;
  for (int i = 0; i < kRuns; ++i)
    ++counts[static_cast<int>(g.ChooseCoverLevelByForwardClearance(spot, threat, house, outward))];
  EXPECT_EQ(counts[0], 0);
  // The three weights stand as 1 : 3 : 2. The tolerances are more than three standard deviations
  // for 1200 draws, and the fixed seed makes the counts repeat from run to run.
  EXPECT_NEAR(counts[1] / double(kRuns), 1.0 / 6, 0.04);
  EXPECT_NEAR(counts[2] / double(kRuns), 3.0 / 6, 0.05);
  EXPECT_NEAR(counts[3] / double(kRuns), 2.0 / 6, 0.05);

  // The house is 10 tall, so a minimum of 11 rules out both low poses.
  g._MinProneCoverObstacleHeight = g._MinCrouchCoverObstacleHeight = 11;  // standing only
  // Comparing the shared generator's state before and after shows that no number is drawn when
  // there is nothing to choose. A needless draw would shift each later random result of the same
  // seed.
  const auto state = eng::Random::shared().state();
  EXPECT_EQ(g.ChooseCoverLevelByForwardClearance(spot, threat, house, outward), CoverLevel::Standing);
  EXPECT_EQ(eng::Random::shared().state(), state);

  g._TallObstacleProneWeight = g._TallObstacleCrouchWeight = g._TallObstacleStandingWeight = -1;
  // With no positive weight left to draw by, the first level in the list is taken.
  EXPECT_EQ(g.PickWeightedUsableLevel({CoverLevel::Crouch, CoverLevel::Standing}), CoverLevel::Crouch);
}

TEST(CoverCandidates, LevelChoiceFollowsTheObstaclesHeight) {
  Field f({.play = true});
  PathCoverGenerator& g = f.gen();
  eng::BoxCollider* wall = f.w.box("Wall", {0, 1, 0}, {12, 2, 1});
  eng::BoxCollider* kerb = f.w.box("Kerb", {40, 0.25f, 0}, {12, 0.5f, 1});
  const Vec3 threat{0, 0, -20};
  const eng::Quat toThreat = eng::math::lookRotation({0, 0, -1});
  for (int order = 0; order < 2; ++order) {
    // The first round chooses the pose by forward clearance and the second without it; both must
    // agree on which heights give cover.
    g._ChoosePoseByForwardClearance = order == 0;
    const CoverLevel behindWall = g.ChooseCoverLevel({0, 0, 2}, threat, wall, toThreat, true);
    EXPECT_TRUE(behindWall == CoverLevel::Crouch || behindWall == CoverLevel::Prone) << order;
    // The kerb is 0.5 tall, too low even for a prone soldier.
    EXPECT_EQ(g.ChooseCoverLevel({40, 0, 2}, {40, 0, -20}, kerb, toThreat, true), CoverLevel::None);
    EXPECT_EQ(g.ChooseCoverLevel({40, 0, 2}, {40, 0, -20}, kerb), CoverLevel::None);
  }
  // The order lists levels to try, not levels that fit: standing is on the wall's list although it
  // is not chosen behind it above.
  EXPECT_EQ(g.GetPoseCheckOrder(wall),
            (std::vector<CoverLevel>{CoverLevel::Crouch, CoverLevel::Standing, CoverLevel::Prone}));
  EXPECT_EQ(g.GetPoseCheckOrder(kerb), std::vector<CoverLevel>{CoverLevel::None});
  // The threat is almost straight overhead, with 0.005 of ground distance, and that counts as no
  // cover.
  EXPECT_FALSE(g.HasCoverAtHeight({0, 0, 0}, {0, 4.1f, 0.005f}, wall, 0));
}

TEST(CoverCandidates, OneSeedGivesTheSameCandidatesTwice) {
  auto run = [] {
    Field f({.play = true, .navMesh = true, .navAgentRadius = 1.7f, .navCellSize = 0.5f, .seed = 21});
    // Field switches random poses off, so they are turned on again here. Together with the random
    // yaw they make the candidates depend on the seed.
    f.gen()._RandomizePoseOnTallObstacles = true;
    f.gen()._RotationRandomYaw = 10;
    eng::BoxCollider* house = f.w.carved("House", {50, 5, 20}, {10, 10, 10});
    eng::BoxCollider* wall = f.w.carved("Wall", {90, 1, 20}, {12, 2, 1});
    auto out = f.build(*house, {50, 0, -10}, {50, 0, 0});
    // The wall is built after the house in both runs. The order matters because both builds draw
    // from the same random sequence.
    for (const Candidate& c : f.build(*wall, {90, 0, -20}, {90, 0, 0})) out.push_back(c);
    return out;
  };
  // Each run makes its own world and destroys it on return, so the second starts again from the
  // seed.
  const auto a = run(), b = run();
  ASSERT_EQ(a.size(), b.size());
  ASSERT_FALSE(a.empty());
  // Obstacles are left out of the comparison because they belonged to two different worlds, both
  // gone by now.
  for (size_t i = 0; i < a.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_LT(glm::length(a[i].position - b[i].position), 1e-3f);
    EXPECT_EQ(a[i].level, b[i].level);
    EXPECT_EQ(a[i].faction, b[i].faction);
    EXPECT_NEAR(yawOf(a[i].rotation), yawOf(b[i].rotation), 1e-3f);
  }
}

}  // namespace
}  // namespace game
