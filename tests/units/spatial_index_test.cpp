// The grid-backed neighbour queries against the plain walk over the same list: random fields of units
// with ties, gaps, moves between queries of one frame and list changes; every query must give the same
// entry (or the same entries in the same order) on both roads.
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "engine/base/random.hpp"
#include "engine/runtime/runtime.hpp"
#include "units/spatial_index.hpp"

namespace game {
namespace {

class Dot : public eng::Component {
 public:
  int tag = 0;
};

struct Answers {
  int nearest = -1;
  float nearestDistance = 0;
  int firstIn = -1, firstEx = -1;
  std::vector<int32_t> withinIn, withinEx;
  bool operator==(const Answers&) const = default;
};

class SpatialIndexTest : public ::testing::Test {
 protected:
  void SetUp() override {
    rt_.makeCurrent();
    spatial::clearGrids();
  }
  void TearDown() override {
    SpatialIndexSettings::enabled = true;
    spatial::clearGrids();
  }

  Dot* add(eng::Vec3 at, int tag) {
    eng::Object* o = rt_.createObject("Dot");
    o->transform().setPosition(at);
    Dot* d = o->addComponent<Dot>();
    d->tag = tag;
    list_.emplace_back(d);
    return d;
  }
  eng::Vec3 randomPoint(float half) {
    return {rng_.rangeClosed(-half, half), rng_.rangeClosed(-3, 3), rng_.rangeClosed(-half, half)};
  }
  void fill(int n, float half) {
    for (int i = 0; i < n; ++i) {
      // Every fifth unit stands exactly where an earlier one does: ties must go to the earlier entry.
      const eng::Vec3 at = (i % 5 == 4 && !list_.empty()) ? list_[static_cast<size_t>(rng_.rangeBelow(0, static_cast<int>(list_.size())))]
                                                                 ->transform()
                                                                 .position()
                                                           : randomPoint(half);
      add(at, rng_.rangeIncl(0, 3));
    }
  }
  Answers ask(const eng::Vec3& origin, float radius, bool grid) {
    SpatialIndexSettings::enabled = grid;
    auto accept = [](const Dot& d) { return d.tag != 0; };
    Answers a;
    a.nearest = spatial::nearest(list_, origin, radius, accept, &a.nearestDistance);
    a.firstIn = spatial::first(list_, origin, radius, true, accept);
    a.firstEx = spatial::first(list_, origin, radius, false, accept);
    a.withinIn = spatial::within(list_, origin, radius, true);
    a.withinEx = spatial::within(list_, origin, radius, false);
    return a;
  }
  // Both roads over many random queries, radii from none to unbounded, origins inside and outside the field.
  void expectSameAnswers(int queries, float half) {
    const float radii[] = {0.0f, 1.5f, 11.0f, 35.0f, 60.0f, 300.0f, std::numeric_limits<float>::infinity()};
    for (int q = 0; q < queries; ++q) {
      const eng::Vec3 origin = q % 7 == 0 ? randomPoint(half * 3)
                               : q % 3 == 0 && !list_.empty() && list_[0]
                                   ? list_[static_cast<size_t>(rng_.rangeBelow(0, static_cast<int>(list_.size())))]
                                         ->transform()
                                         .position()  // a query from a unit's own spot
                                   : randomPoint(half);
      const float radius = radii[q % 7];
      const Answers plain = ask(origin, radius, false);
      const Answers grid = ask(origin, radius, true);
      ASSERT_EQ(plain, grid) << "query " << q << " radius " << radius << " at " << origin.x << "," << origin.z;
    }
  }

  eng::Runtime rt_;
  eng::Random rng_{17};
  std::vector<eng::Ref<Dot>> list_;
};

TEST_F(SpatialIndexTest, RandomFieldsGiveThePlainWalksAnswers) {
  for (int seed : {1, 2, 3}) {
    SCOPED_TRACE(seed);
    rng_.seed(seed);
    for (eng::Ref<Dot>& d : list_)
      if (d) rt_.destroyNow(&d->object());
    list_.clear();
    fill(300 * seed, 40.0f * static_cast<float>(seed));
    expectSameAnswers(400, 40.0f * static_cast<float>(seed));
  }
}

TEST_F(SpatialIndexTest, TiesGoToTheEarlierEntryOnBothRoads) {
  for (int i = 0; i < 20; ++i) add({100.0f + static_cast<float>(i) * 10, 0, 0}, 1);
  add({5, 0, 0}, 1);   // entry 20
  add({-5, 0, 0}, 1);  // entry 21, as near as entry 20
  for (bool grid : {false, true}) {
    SCOPED_TRACE(grid);
    const Answers a = ask({0, 0, 0}, 50, grid);
    EXPECT_EQ(a.nearest, 20);
    EXPECT_EQ(a.nearestDistance, 5.0f);
    EXPECT_EQ(a.firstIn, 20);
    EXPECT_EQ(a.withinIn, (std::vector<int32_t>{20, 21}));
    // On the boundary: inclusive takes it, exclusive does not.
    EXPECT_EQ(ask({0, 0, 0}, 5, grid).firstIn, 20);
    EXPECT_EQ(ask({0, 0, 0}, 5, grid).firstEx, -1);
  }
}

TEST_F(SpatialIndexTest, MovesRemovalsAndNewEntriesBetweenQueriesOfOneFrame) {
  rng_.seed(9);
  fill(200, 60);
  expectSameAnswers(50, 60);
  // Units run several cells, one jumps far out of the field (the grid must grow to hold it).
  for (int step = 0; step < 6; ++step) {
    for (size_t i = 0; i < list_.size(); i += 3)
      if (Dot* d = list_[i].get()) d->transform().setPosition(d->transform().position() + randomPoint(30));
    const eng::Vec3 far{500.0f * static_cast<float>(step + 1), 0, -400};
    list_[7]->transform().setPosition(far);
    expectSameAnswers(40, 60);
    EXPECT_EQ(ask(far + eng::Vec3(1, 0, 0), 5, true).withinIn, std::vector<int32_t>{7});
  }
  // A unit dies mid-frame and leaves the list; another is gone but still listed; new ones join.
  list_.erase(list_.begin() + 10);
  rt_.destroyNow(&list_[20]->object());
  expectSameAnswers(40, 60);
  for (int i = 0; i < 30; ++i) add(randomPoint(60), 1);
  expectSameAnswers(60, 60);
  // A parent that moves carries its child's world position with it.
  eng::Object* holder = rt_.createObject("Holder");
  list_[3]->object().setParent(holder);
  holder->transform().setPosition({30, 0, 30});
  expectSameAnswers(40, 60);
}

TEST_F(SpatialIndexTest, OffSwitchAndShortListsWalkTheList) {
  add({1, 0, 0}, 1);
  add({2, 0, 0}, 1);
  SpatialIndexSettings::enabled = true;
  EXPECT_EQ(spatial::nearest(list_, {0, 0, 0}, 10, [](const Dot&) { return true; }), 0);
  EXPECT_EQ(spatial::nearest(list_, {0, 0, 0}, 10, [this](const Dot& d) { return &d == list_[1].get(); }), 1);
  EXPECT_FALSE(spatial::any(list_, {0, 0, 0}, 0.5f, true, [](const Dot&) { return true; }));
  float d = 0;
  EXPECT_EQ(spatial::nearest(list_, {0, 0, 0}, 0.5f, [](const Dot&) { return true; }, &d), -1);
  EXPECT_EQ(d, std::numeric_limits<float>::infinity());
}

TEST_F(SpatialIndexTest, EmptyEntriesGoOnlyInFrontOfTheEntryAWalkStopsAt) {
  for (int i = 0; i < 6; ++i) add({static_cast<float>(i), 0, 0}, 1);
  rt_.destroyNow(&list_[1]->object());
  rt_.destroyNow(&list_[4]->object());
  const Dot* third = list_[3].get();
  std::vector<eng::Ref<Dot>> copy = list_;
  EXPECT_EQ(spatial::dropEmptyBefore(copy, 3), 2);
  EXPECT_EQ(copy.size(), 5u);
  EXPECT_EQ(copy[2].get(), third);
  EXPECT_FALSE(copy[3]) << "past the stop, the empty entry stays";
  EXPECT_EQ(spatial::dropEmptyBefore(copy, -1), -1);
  EXPECT_EQ(copy.size(), 4u);
  // The references of a blast's reach, in list order, stay valid while the list changes under them.
  const auto reach = spatial::withinRefs(copy, {0, 0, 0}, 3.5f, true);
  ASSERT_EQ(reach.size(), 3u);
  copy.erase(copy.begin());
  EXPECT_EQ(reach[2].get(), third);
}

}  // namespace
}  // namespace game
