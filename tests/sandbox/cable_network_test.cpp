// The pole-and-cable network: which poles get cables, how a cable hangs and faces, and when the network is
// rebuilt.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/log.hpp"
#include "engine/runtime/scenes.hpp"
#include "tests/sandbox/cable_world.hpp"

namespace game {
namespace {

using testing_cables::CableWorld;
using testing_cables::kAnchorHeight;

// Lays poles in a small CableWorld, steps its frames and inspects the cables that the hub then
// lists. Poles are added first and the network is built during a step, so cables are read only
// after stepping. The tests check which pairs are joined, then how a rig's bones are posed between
// two anchors, and last when requests, a deleted pole, the late start and a scene unload change
// the network.
struct NetworkCase {
  const char* name;
  std::vector<eng::Vec3> poles;
  // Index pairs into poles; their order is free, since the check below accepts either direction.
  std::vector<std::pair<int, int>> cabled;
};

TEST(CableNetwork, PolesAreJoinedByTheShortestHopsUnderTheLimit) {
  // In the square the sides measure 30, 31, about 30.02 and 32. The three shortest already link
  // all four poles, so the 32 side and the diagonals of about 43 and 44 get no cable although they
  // are under the limit of 70.
  const NetworkCase cases[] = {
      {"a row is cabled between neighbours only", {{0, 0, 0}, {40, 0, 0}, {80, 0, 0}}, {{0, 1}, {1, 2}}},
      {"exactly at the limit stays apart", {{0, 0, 0}, {70, 0, 0}}, {}},
      {"just under it is joined", {{0, 0, 0}, {69.9f, 0, 0}}, {{0, 1}}},
      {"a square keeps three of its sides", {{0, 0, 0}, {30, 0, 0}, {30, 0, 31}, {0, 0, 32}}, {{0, 1}, {1, 2}, {2, 3}}},
      {"a far pole stays alone", {{0, 0, 0}, {20, 0, 0}, {300, 0, 300}}, {{0, 1}}},
  };
  for (const NetworkCase& k : cases) {
    SCOPED_TRACE(k.name);
    CableWorld w;
    std::vector<PoleController*> poles;
    for (const eng::Vec3& p : k.poles) poles.push_back(w.addPole(p));
    w.step();
    const std::size_t n = poles.size();
    // Every pair is proposed once, including those too far apart: three poles give 3 proposals
    // even where one cable results.
    EXPECT_EQ(w.hub().proposedConnections.size(), n * (n - 1) / 2);
    EXPECT_EQ(w.cables().size(), k.cabled.size());
    for (std::size_t i = 0; i < n; ++i)
      for (std::size_t j = 0; j < n; ++j) {
        if (i == j) continue;
        bool expected = false;
        for (const auto& [a, b] : k.cabled)
          expected |= (a == static_cast<int>(i) && b == static_cast<int>(j)) || (a == static_cast<int>(j) && b == static_cast<int>(i));
        // Both (i, j) and (j, i) are asked, so a link known to one pole only would fail.
        EXPECT_EQ(poles[i]->IsConnectedTo(poles[j]), expected) << i << "-" << j;
      }
  }
}

TEST(CableRig, MiddleBonesHangByTheSineRule) {
  for (const int bones : {1, 4}) {
    SCOPED_TRACE(bones);
    CableWorld w(bones);
    PoleController* a = w.addPole({0, 0, 0});
    // The 10 m rise makes the line between the anchors slope, so the sag has to be measured from
    // that line and not from one anchor's height.
    PoleController* b = w.addPole({50, 10, 0});
    w.step();
    ASSERT_EQ(w.cables().size(), 1u);
    const CableRig& rig = *w.cables()[0];
    const eng::Vec3 start{0, kAnchorHeight, 0}, end{50, 10 + kAnchorHeight, 0};
    const float span = eng::math::distance(start, end);
    EXPECT_NEAR(eng::math::distance(rig.boneStart->transform().position(), start), 0, 1e-4f);
    EXPECT_NEAR(eng::math::distance(rig.boneEnd->transform().position(), end), 0, 1e-4f);
    for (int i = 0; i < bones; ++i) {
      // Middle bones divide the line evenly and leave out its ends: four bones sit at t = 0.2,
      // 0.4, 0.6 and 0.8, a single one at 0.5.
      const float t = static_cast<float>(i + 1) / static_cast<float>(bones + 1);
      const eng::Vec3 onLine = start + t * (end - start);
      const eng::Vec3 at = rig.middleBones[static_cast<std::size_t>(i)]->transform().position();
      EXPECT_NEAR(at.x, onLine.x, 1e-3f);
      // The sag is vertical and a tenth of the span at its deepest. Here the span is about 50.99,
      // so a bone at t = 0.5 hangs about 5.10 below the line and one at t = 0.2 about 3.00.
      EXPECT_NEAR(onLine.y - at.y, 0.1f * span * std::sin(eng::math::kPi * t), 1e-3f);
    }
    if (bones == 1) {
      EXPECT_NEAR(rig.middleBones[0]->transform().position().y, 5 + kAnchorHeight - 0.1f * span, 1e-3f);
    }
    (void)a;
    (void)b;
  }
}

TEST(CableRig, EndBonesFaceBackAlongTheCableWhicheverWayTheAnchorsFace) {
  const std::pair<float, float> yaws[] = {{0, 0}, {90, 90}, {180, 0}, {0, 180}, {-90, 45}, {135, -135}};
  for (const auto& [yawA, yawB] : yaws) {
    SCOPED_TRACE(testing::Message() << yawA << " " << yawB);
    CableWorld w(2);
    w.addPole({0, 0, 0}, yawA);
    w.addPole({30, 0, 20}, yawB);
    w.step();
    ASSERT_EQ(w.cables().size(), 1u);
    const CableRig& rig = *w.cables()[0];
    // Points from the end bone to the start bone. Both bones are held to this one direction, so
    // they face the same way along the cable and not towards each other.
    const eng::Vec3 back = rig.boneStart->transform().position() - rig.boneEnd->transform().position();
    // Only the half-space is required, as the anchor's yaw may still turn the bone; the extra 0.01
    // degrees absorbs rounding.
    EXPECT_LE(eng::math::angle(rig.boneEnd->transform().forward(), back), 90.01f);
    EXPECT_LE(eng::math::angle(rig.boneStart->transform().forward(), back), 90.01f);
  }
  // Anchors in one place: every pose stays a number.
  CableWorld w(2);
  PoleController* a = w.addPole({0, 0, 0});
  // The span is zero, so there is no direction to normalise, yet the pair is under the limit and
  // must still be joined.
  PoleController* b = w.addPole({0, 0, 0});
  w.step();
  ASSERT_EQ(w.cables().size(), 1u);
  const CableRig& rig = *w.cables()[0];
  for (const eng::Ref<eng::Object>& bone : {rig.boneStart, rig.boneEnd, rig.middleBones[0], rig.middleBones[1]}) {
    const eng::Vec3 p = bone->transform().position();
    const eng::Quat q = bone->transform().rotation();
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
    EXPECT_TRUE(std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w));
  }
  EXPECT_TRUE(a->IsConnectedTo(b) && b->IsConnectedTo(a));
}

TEST(CableNetwork, RequestsMergeIntoOneRebuildOnTheNextFrame) {
  CableWorld w;
  w.addPole({0, 0, 0});
  w.addPole({30, 0, 0});
  w.step();
  // Kept for comparing addresses only: the rebuild replaces these rigs, so they must not be
  // dereferenced after the next step.
  const std::vector<CableRig*> before = w.cables();
  ASSERT_EQ(before.size(), 1u);
  for (int i = 0; i < 5; ++i) w.hub().RequestRebuild();
  EXPECT_TRUE(w.hub().rebuildScheduled);
  EXPECT_EQ(w.hub().routineCount(), 1);
  EXPECT_EQ(w.cables(), before);  // nothing yet
  w.step();
  EXPECT_FALSE(w.hub().rebuildScheduled);
  ASSERT_EQ(w.cables().size(), 1u);
  EXPECT_NE(w.cables()[0], before[0]);
  // Searches the runtime and not the hub's list, so a rig dropped from the list but left alive
  // would be counted. The template sits under an inactive holder and does not add to the count.
  EXPECT_EQ(w.runtime().findObjectsOfType<CableRig>().size(), 1u);  // the old cable is gone
}

TEST(CableNetwork, DeletingAPoleRemovesItsCablesOnTheNextFrame) {
  CableWorld w;
  PoleController* a = w.addPole({0, 0, 0});
  PoleController* b = w.addPole({40, 0, 0});
  PoleController* c = w.addPole({80, 0, 0});
  w.step();
  ASSERT_EQ(w.cables().size(), 2u);
  eng::LogCapture log;
  eng::destroy(&b->object());
  // This frame carries out the destruction and takes the pole off the hub's list; the cables are
  // checked one step later, after the rebuild.
  w.step();
  EXPECT_TRUE(log.contains("PoleController Destroy prosel"));
  EXPECT_EQ(w.hub().poles.size(), 2u);
  w.step();
  EXPECT_TRUE(w.cables().empty());  // 80 m: the ends stay apart
  EXPECT_FALSE(a->IsConnectedTo(c));
}

TEST(CableNetwork, ASceneUnloadTouchesNothingAndTheLateStartBuilds) {
  CableWorld w;
  w.runtime().scenes().add("Next", [](eng::Runtime&) {});
  w.addPole({0, 0, 0});
  w.addPole({30, 0, 0});
  w.step();
  const std::vector<CableRig*> first = w.cables();
  ASSERT_EQ(first.size(), 1u);
  w.step(20);  // past the hub's late start, which lays the cable anew
  ASSERT_EQ(w.cables().size(), 1u);
  EXPECT_NE(w.cables()[0], first[0]);
  eng::LogCapture log;
  w.runtime().scenes().load("Next");
  // The deletion test finds this message when a single pole is destroyed; its absence here shows
  // that an unload does not take that path.
  w.step(2);
  EXPECT_FALSE(log.contains("PoleController Destroy prosel"));
}

}  // namespace
}  // namespace game
