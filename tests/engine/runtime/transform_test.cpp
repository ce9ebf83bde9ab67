// Local and world poses under the left-handed, degrees convention.
#include <gmock/gmock.h>

#include "engine/base/log.hpp"
#include "tests/engine/runtime/support.hpp"

namespace eng::test {
namespace {

void expectNear(const Vec3& a, const Vec3& b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

class RuntimeTransformTest : public RuntimeTest {
 protected:
  RuntimeTransformTest() {
    parent->transform().setPosition({1, 2, 3});
    parent->transform().setEulerAngles({0, 90, 0});  // +Z turns to +X
    parent->transform().setLocalScale({2, 2, 2});
    child->transform().setLocalPosition({0, 0, 1});
  }
  Object* parent = rt.createObject("parent");
  Object* child = rt.createObject("child", parent);
};

TEST_F(RuntimeTransformTest, WorldPoseAndConversions) {
  Transform& c = child->transform();
  expectNear(c.position(), {3, 2, 3});
  expectNear(c.forward(), {1, 0, 0});
  expectNear(c.lossyScale(), {2, 2, 2});
  expectNear(parent->transform().transformPoint({0, 0, 1}), {3, 2, 3});
  expectNear(parent->transform().inverseTransformPoint({3, 2, 3}), {0, 0, 1});
  expectNear(parent->transform().transformDirection({0, 0, 1}), {1, 0, 0});  // no scale
  expectNear(parent->transform().transformVector({0, 0, 1}), {2, 0, 0});
  expectNear(parent->transform().inverseTransformDirection({1, 0, 0}), {0, 0, 1});
  expectNear(parent->transform().inverseTransformVector({2, 0, 0}), {0, 0, 1});
  c.setPosition({1, 2, 7});  // 4 ahead of the parent in world -> 2 along its local -X
  expectNear(c.localPosition(), {-2, 0, 0});
}

TEST_F(RuntimeTransformTest, ReparentKeepsWorldPoseOrLocalValues) {
  Object* other = rt.createObject("other");
  other->transform().setPosition({10, 0, 0});
  child->setParent(other);  // world pose kept
  expectNear(child->transform().position(), {3, 2, 3});
  expectNear(child->transform().localPosition(), {-7, 2, 3});
  expectNear(child->transform().forward(), {1, 0, 0});
  expectNear(child->transform().localScale(), {2, 2, 2});
  child->setParent(parent, false);  // local values kept
  expectNear(child->transform().localPosition(), {-7, 2, 3});
  EXPECT_EQ(parent->child(0), child);
  EXPECT_EQ(parent->child(1), nullptr);
}

TEST_F(RuntimeTransformTest, RotationsAboutOwnOrWorldAxesAndAboutAPoint) {
  Transform& t = parent->transform();
  t.rotate({90, 0, 0}, Space::Self);  // pitch about its own X: nose down
  expectNear(t.forward(), {0, -1, 0});
  t.setEulerAngles({0, 90, 0});
  t.rotate({90, 0, 0}, Space::World);  // about world X: forward lies on X, stays
  expectNear(t.forward(), {1, 0, 0});
  t.setEulerAngles({0, 0, 0});
  t.setPosition({0, 0, 1});
  t.rotateAround({0, 0, 0}, {0, 1, 0}, 90);
  expectNear(t.position(), {1, 0, 0});
  expectNear(t.forward(), {1, 0, 0});
  t.lookAt(Vec3{1, 0, -5});
  expectNear(t.forward(), {0, 0, -1});
  t.setForward({0, 0, 3});
  expectNear(t.forward(), {0, 0, 1});
  t.setLocalEulerAngles({-10, 0, 0});
  expectNear(t.localEulerAngles(), {350, 0, 0}, 1e-3f);  // read back in [0, 360)
}

TEST_F(RuntimeTransformTest, VersionMovesWithAnyParentAndCyclesAreRefused) {
  child->transform().position();  // versions move from a pose that was read
  const uint32_t v = child->transform().version();
  parent->transform().translate({0, 1, 0});
  EXPECT_NE(child->transform().version(), v);
  expectNear(child->transform().position(), {3, 3, 3});

  LogCapture capture;
  parent->setParent(child);
  EXPECT_EQ(parent->parent(), nullptr);
  EXPECT_TRUE(capture.contains(LogLevel::Error, "Cannot parent \"parent\" under its own descendant \"child\""));
}

// A move reaches every pose below that was read since it went stale, through reparenting and freeing.
TEST_F(RuntimeTransformTest, MovesReachWhatWasReadBelowThroughReparentingAndFreeing) {
  Object* grand = rt.createObject("grand", child);
  Object* other = rt.createObject("other");
  expectNear(grand->transform().position(), {3, 2, 3});
  parent->transform().translate({0, 1, 0});
  expectNear(child->transform().position(), {3, 3, 3});  // the child read again, the grandchild not
  parent->transform().translate({0, 1, 0});
  expectNear(grand->transform().position(), {3, 4, 3});

  child->setParent(other, false);
  expectNear(grand->transform().position(), {0, 0, 1});
  const uint32_t v = grand->transform().version();
  parent->transform().translate({0, 1, 0});
  EXPECT_EQ(grand->transform().version(), v);
  other->transform().translate({5, 0, 0});
  expectNear(grand->transform().position(), {5, 0, 1});

  rt.destroyNow(child);
  other->transform().translate({0, 1, 0});
  EXPECT_EQ(other->childCount(), 0u);
  expectNear(other->transform().position(), {5, 1, 0});
}

struct CountingWatch : TransformWatch {
  int moves = 0, gone = 0;
  void transformMoved() override { ++moves; }
  void transformGone() override { ++gone; }
};

TEST_F(RuntimeTransformTest, WatchHearsTheFirstMoveUntilClearedAndTheTransformGoing) {
  CountingWatch w;
  w.watch(&child->transform());
  EXPECT_EQ(w.moves, 1);  // a newly followed transform counts as moved
  parent->transform().translate({0, 1, 0});
  EXPECT_EQ(w.moves, 1);  // still pending
  w.clear();
  parent->transform().translate({0, 1, 0});
  child->transform().setLocalPosition({0, 0, 1});
  EXPECT_EQ(w.moves, 2);  // once per clear, however many moves
  w.clear();
  // A read elsewhere in the subtree refreshes the parent only: the child's next move is still heard.
  parent->transform().position();
  parent->transform().translate({0, 1, 0});
  EXPECT_EQ(w.moves, 3);
  expectNear(child->transform().position(), {3, 5, 3});
  w.clear();
  rt.destroyNow(child);
  EXPECT_EQ(w.gone, 1);
  EXPECT_EQ(w.watched(), nullptr);
}

TEST_F(RuntimeTransformTest, ChildrenByIndexPathAndSiblingOrder) {
  Object* a = rt.createObject("a", child);
  Object* b = rt.createObject("b", child);
  EXPECT_EQ(parent->transform().find("child/b"), &b->transform());
  EXPECT_EQ(parent->transform().find("child/c"), nullptr);
  b->transform().setSiblingIndex(0);
  EXPECT_EQ(child->child(0), b);
  EXPECT_EQ(child->child(1), a);
  EXPECT_EQ(&a->transform().root(), &parent->transform());
  EXPECT_TRUE(a->transform().isChildOf(parent->transform()));
}

}  // namespace
}  // namespace eng::test
