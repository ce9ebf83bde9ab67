// Object snapping: which snap points fit, the angle test, the search for the best joint, the preview pose
// and the joint itself, on small hand-built pieces; then the shipped sandbox map, where a wall ghost dragged
// beside a placed wall joins it, and the toolbar switch that turns snapping off.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/game_controller.hpp"
#include "core/game_types.hpp"
#include "core/save_game.hpp"
#include "core/saved_values.hpp"
#include "engine/app/app.hpp"
#include "engine/input/input.hpp"
#include "engine/io/preferences.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/render/camera.hpp"
#include "engine/runtime/runtime.hpp"
#include "sandbox/item.hpp"
#include "sandbox/sandbox_controller.hpp"
#include "sandbox/sandbox_item.hpp"
#include "sandbox/snap_point.hpp"
#include "sandbox/snap_target_registry.hpp"
#include "sandbox/snappable.hpp"
#include "sandbox/snapping_button.hpp"
#include "tests/support/shared_data_folder.hpp"

namespace game {
namespace {

using eng::Vec3;

bool near(const Vec3& a, const Vec3& b, float tolerance = 1e-4f) { return eng::math::distance(a, b) < tolerance; }

// One snap point of a piece: where it sits on the piece and which way (yaw) it faces.
struct PointSpec {
  Vec3 at{0, 0, 0};
  float yaw = 0;
  std::string type = "Wall";
  SnapGender gender = SnapGender::Any;
  bool lock = false;
};

class SnapWorld : public ::testing::Test {
 protected:
  void SetUp() override {
    SavedValues::restoreStartValues();
    ASSERT_TRUE(SnapTargetRegistry::AllPoints().empty()) << "points of an earlier world are still registered";
    eng::AppConfig cfg;
    cfg.frameDt = 0.02f;
    app_ = std::make_unique<eng::App>(cfg);
    app_->start();
  }
  void TearDown() override {
    app_.reset();
    EXPECT_TRUE(SnapTargetRegistry::AllPoints().empty()) << "a destroyed world leaves no point behind";
    SavedValues::restoreStartValues();
  }
  void step(int frames = 1) { app_->run(frames); }

  // A piece at `pos` turned by `yaw`, each point on a child of its own; with `snappable`, the piece moves.
  eng::Object* piece(const std::string& name, const Vec3& pos, float yaw, const std::vector<PointSpec>& points,
                     bool snappable = false, const std::function<void(Snappable&)>& setup = {}) {
    eng::CreationBatch batch(app_->runtime());
    eng::Object* o = batch.createObject(name);
    o->transform().setPose(pos, eng::math::euler(0, yaw, 0));
    if (snappable) {
      Snappable* s = o->addComponent<Snappable>();
      if (setup) setup(*s);
    }
    for (size_t i = 0; i < points.size(); ++i) {
      eng::Object* child = batch.createObject(name + " point " + std::to_string(i), o);
      child->transform().setLocalPose(points[i].at, eng::math::euler(0, points[i].yaw, 0));
      SnapPoint* p = child->addComponent<SnapPoint>();
      p->snapType = points[i].type;
      p->gender = points[i].gender;
      p->lockWhenSnapped = points[i].lock;
    }
    batch.commit();
    return o;
  }
  static SnapPoint* pointOf(const eng::Object* o, size_t i = 0) {
    return o->getComponentsInChildren<SnapPoint>(true).at(i);
  }
  static Snappable* snappable(const eng::Object* o) { return o->getComponent<Snappable>(); }

  std::unique_ptr<eng::App> app_;
};

// --- SnapPoint.IsCompatibleWith ------------------------------------------------------------------------

TEST_F(SnapWorld, CompatibilityComparesKindsExactlyGendersInPairsAndRefusesTakenOrOwnPoints) {
  using G = SnapGender;
  struct Case {
    const char* what;
    std::string typeA, typeB;
    G genderA, genderB;
    bool expected;
  };
  const Case cases[] = {
      {"same kind, any", "Wall", "Wall", G::Any, G::Any, true},
      {"kind differs in case", "Wall", "wall", G::Any, G::Any, false},
      {"kind differs", "Wall", "Fence", G::Any, G::Any, false},
      {"male, any", "Wall", "Wall", G::Male, G::Any, true},
      {"any, female", "Wall", "Wall", G::Any, G::Female, true},
      {"male, female", "Wall", "Wall", G::Male, G::Female, true},
      {"female, male", "Wall", "Wall", G::Female, G::Male, true},
      {"male, male", "Wall", "Wall", G::Male, G::Male, false},
      {"female, female", "Wall", "Wall", G::Female, G::Female, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    eng::Object* a = piece("A", {0, 0, 0}, 0, {{.type = c.typeA, .gender = c.genderA}}, true);
    eng::Object* b = piece("B", {1, 0, 0}, 0, {{.type = c.typeB, .gender = c.genderB}}, true);
    EXPECT_EQ(pointOf(a)->IsCompatibleWith(pointOf(b)), c.expected);
    EXPECT_EQ(pointOf(b)->IsCompatibleWith(pointOf(a)), c.expected) << "the table is symmetric";
  }

  eng::Object* a = piece("A", {0, 0, 0}, 0, {{}, {.at = {1, 0, 0}}}, true);
  eng::Object* b = piece("B", {1, 0, 0}, 0, {{}}, true);
  eng::Object* loose = piece("Loose", {2, 0, 0}, 0, {{}});  // no snappable: a point without an owner
  SnapPoint* mine = pointOf(a);
  EXPECT_EQ(mine->Owner(), snappable(a));
  EXPECT_EQ(pointOf(loose)->Owner(), nullptr);
  EXPECT_FALSE(mine->IsCompatibleWith(nullptr)) << "a missing point";
  EXPECT_TRUE(mine->IsCompatibleWith(pointOf(loose)));

  EXPECT_FALSE(mine->IsCompatibleWith(pointOf(a, 1))) << "same owner";
  mine->allowSameOwner = true;
  EXPECT_TRUE(mine->IsCompatibleWith(pointOf(a, 1)));
  EXPECT_FALSE(pointOf(a, 1)->IsCompatibleWith(mine)) << "the rule is the asking point's";

  pointOf(b)->occupied = true;
  EXPECT_FALSE(mine->IsCompatibleWith(pointOf(b))) << "the other point is taken";
  pointOf(b)->occupied = false;
  mine->occupied = true;
  EXPECT_FALSE(mine->IsCompatibleWith(pointOf(b))) << "the asking point is taken";
}

// --- SnapPoint.PassesAngleCheck --------------------------------------------------------------------------

TEST_F(SnapWorld, AngleTestHoldsAtItsLimit) {
  // A faces +z; B faces back at it turned 30 degrees off: 30 degrees between A and B reversed.
  eng::Object* a = piece("A", {0, 0, 0}, 0, {{}});
  eng::Object* b = piece("B", {0, 0, 2}, 210, {{}});
  SnapPoint* pa = pointOf(a);
  SnapPoint* pb = pointOf(b);
  const float between = eng::math::angle(pa->transform().forward(), -pb->transform().forward());
  ASSERT_NEAR(between, 30, 1e-3f);
  pa->maxAngleDiff = between;
  EXPECT_TRUE(pa->PassesAngleCheck(pb)) << "at the limit";
  pa->maxAngleDiff = std::nextafter(between, 0.0f);
  EXPECT_FALSE(pa->PassesAngleCheck(pb)) << "just inside the limit is too little";
  pa->maxAngleDiff = 45;
  EXPECT_TRUE(pa->PassesAngleCheck(pb));
  EXPECT_FALSE(pa->PassesAngleCheck(nullptr));
}

TEST_F(SnapWorld, WithAngleMatchPointsFacingEachOtherJoinAndPointsFacingTheSameWayDoNot) {
  auto ghost = [&](float yaw) {
    return piece("Ghost", {0, 0, 0}, 0, {{.yaw = yaw}}, true, [](Snappable& s) { s.requireAngleMatch = true; });
  };
  eng::Object* target = piece("Target", {0, 0, 1}, 180, {{}});  // faces -z, towards the ghost's point
  eng::Object* facing = ghost(0);
  EXPECT_EQ(snappable(facing)->FindBestMatch().target, pointOf(target));
  eng::destroy(facing);
  step();
  eng::Object* sameWay = ghost(180);  // 180 degrees apart once reversed, a metre away
  EXPECT_EQ(snappable(sameWay)->FindBestMatch().target, nullptr);
  snappable(sameWay)->requireAngleMatch = false;
  EXPECT_EQ(snappable(sameWay)->FindBestMatch().target, pointOf(target)) << "without the flag the angle is not asked";
}

// --- Snappable.FindBestMatch -----------------------------------------------------------------------------

TEST_F(SnapWorld, BestMatchTakesTheRadiusInclusiveKeepsTheFirstOfATieAndNeverItsOwnPoints) {
  // Two own points a metre apart that would fit each other: a ghost never joins itself.
  eng::Object* ghost = piece("Ghost", {0, 0, 0}, 0, {{}, {.at = {0, 0, 1}}}, true);
  for (SnapPoint* p : ghost->getComponentsInChildren<SnapPoint>(true)) p->allowSameOwner = true;
  Snappable* s = snappable(ghost);
  EXPECT_EQ(s->FindBestMatch().my, nullptr);
  EXPECT_EQ(s->FindBestMatch().target, nullptr);

  piece("Beyond", {-3.5001f, 0, 0}, 0, {{}});  // just beyond the radius from the first own point
  EXPECT_EQ(s->FindBestMatch().target, nullptr);
  eng::Object* atRadius = piece("At radius", {3.5f, 0, 0}, 0, {{}});
  Snappable::Match m = s->FindBestMatch();
  EXPECT_EQ(m.my, pointOf(ghost, 0));
  EXPECT_EQ(m.target, pointOf(atRadius));
  EXPECT_EQ(m.distance, 3.5f) << "exactly at the radius";
  s->snapRadius = 3.4999f;
  EXPECT_EQ(s->FindBestMatch().target, nullptr);
  s->snapRadius = 3.5f;

  // A tie: the point registered first wins; a strictly nearer one replaces it, whichever own point it fits.
  eng::Object* tie = piece("Tie", {0, 0, -3.5f}, 0, {{}});
  EXPECT_EQ(s->FindBestMatch().target, pointOf(atRadius));
  eng::Object* nearer = piece("Nearer", {0, 0, 4.4f}, 0, {{}});  // 3.4 m from the second own point
  m = s->FindBestMatch();
  EXPECT_EQ(m.target, pointOf(nearer));
  EXPECT_EQ(m.my, pointOf(ghost, 1));
  EXPECT_NEAR(m.distance, 3.4f, 1e-5f);

  // Enabled again, the first point goes behind the tie in the registry: now the other is met first.
  nearer->setActive(false);
  atRadius->setActive(false);
  atRadius->setActive(true);
  EXPECT_EQ(s->FindBestMatch().target, pointOf(tie));
}

// --- Snappable.TryGetSnapPose, TrySnap and the break check ----------------------------------------------

TEST_F(SnapWorld, PreviewPoseLandsOrTurnsTheOwnPointOntoTheTargetWithoutMovingTheObject) {
  struct Case {
    const char* what;
    bool position, rotation;
  };
  const Case cases[] = {{"position", true, false}, {"rotation", false, true}, {"both", true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The target point faces +x at (10, 0, 0); the ghost's point sits 2 m to its right, facing +z.
    eng::Object* target = piece("Target", {8, 0, 0}, 0, {{.at = {2, 0, 0}, .yaw = 90}});
    const Vec3 start{9, 0.5f, 1};
    const eng::Quat startRot = eng::math::euler(0, 20, 0);
    eng::Object* ghost = piece("Ghost", start, 20, {{.at = {2, 0, 0}}}, true, [&](Snappable& s) {
      s.snapPosition = c.position;
      s.snapRotation = c.rotation;
    });
    SnapPoint* mine = pointOf(ghost);
    SnapPoint* theirs = pointOf(target);
    Snappable* s = snappable(ghost);

    Vec3 pos;
    eng::Quat rot;
    ASSERT_TRUE(s->TryGetSnapPose(pos, rot));
    EXPECT_TRUE(near(ghost->transform().position(), start)) << "the preview leaves the object where it was";
    EXPECT_LT(eng::math::angle(ghost->transform().rotation(), startRot), 1e-3f);

    // Where the own point would be and which way it would face in the preview pose.
    const Vec3 local = mine->transform().localPosition();
    const Vec3 pointAt = pos + eng::math::rotate(rot, local);
    const Vec3 facing = eng::math::rotate(rot, eng::math::kForward);
    if (c.position) EXPECT_TRUE(near(pointAt, theirs->transform().position())) << "lands on the target point";
    else EXPECT_TRUE(near(pos, start)) << "position kept";
    if (c.rotation) EXPECT_TRUE(near(facing, -theirs->transform().forward())) << "faces the target point";
    else EXPECT_LT(eng::math::angle(rot, startRot), 1e-3f) << "rotation kept";

    s->TrySnap();
    EXPECT_TRUE(near(ghost->transform().position(), pos)) << "the joint takes the preview pose";
    EXPECT_LT(eng::math::angle(ghost->transform().rotation(), rot), 1e-2f);
    EXPECT_EQ(s->snappedMyPoint.get(), mine);
    EXPECT_EQ(s->snappedToPoint.get(), theirs);
    eng::destroy(target);
    eng::destroy(ghost);
    step();
  }

  // Nothing in reach: false, with the current pose.
  eng::Object* alone = piece("Alone", {1, 2, 3}, 45, {{}}, true);
  Vec3 pos;
  eng::Quat rot;
  EXPECT_FALSE(snappable(alone)->TryGetSnapPose(pos, rot));
  EXPECT_TRUE(near(pos, {1, 2, 3}));
  EXPECT_LT(eng::math::angle(rot, eng::math::euler(0, 45, 0)), 1e-3f);
}

TEST_F(SnapWorld, LockingPointsStayTakenWhileJoinedAndADriftBeyondTheBreakDistanceUndoesTheJoint) {
  eng::Object* target = piece("Target", {3, 0, 0}, 0, {{.lock = true}});
  eng::Object* ghost = piece("Ghost", {0, 0, 0}, 0, {{.lock = false}}, true);
  Snappable* s = snappable(ghost);
  s->TrySnap();
  EXPECT_TRUE(near(ghost->transform().position(), {3, 0, 0}));
  EXPECT_TRUE(pointOf(target)->occupied);
  EXPECT_EQ(pointOf(target)->occupiedBy.get(), s);
  EXPECT_FALSE(pointOf(ghost)->occupied) << "only a locking point is taken";

  // A second snap first frees the joint it had, so the same pair joins again.
  s->TrySnap();
  EXPECT_EQ(s->snappedToPoint.get(), pointOf(target));

  // The ghost's point is now taken elsewhere: a second ghost finds nothing on the locked point.
  eng::Object* other = piece("Other", {2, 0, 0}, 0, {{}}, true);
  EXPECT_EQ(snappable(other)->FindBestMatch().target, pointOf(ghost)) << "the unlocked ghost point is still free";

  // Drift: the joint holds up to the break distance and comes undone beyond it.
  ghost->transform().setPosition({3 + 6, 0, 0});
  step();
  EXPECT_EQ(s->snappedToPoint.get(), pointOf(target)) << "exactly at the break distance";
  SavedValues::_ObjectSnapping = 0;
  ghost->transform().setPosition({3 + 6.5f, 0, 0});
  step();
  EXPECT_EQ(s->snappedToPoint.get(), pointOf(target)) << "with snapping off no joint is checked";
  SavedValues::_ObjectSnapping = 1;
  step();
  EXPECT_EQ(s->snappedToPoint.get(), nullptr);
  EXPECT_EQ(s->snappedMyPoint.get(), nullptr);
  EXPECT_FALSE(pointOf(target)->occupied);
  EXPECT_EQ(pointOf(target)->occupiedBy.get(), nullptr);

  // A dropped ghost goes with its joint still held: the locked point stays taken for the rest of the scene.
  ghost->transform().setPosition({3.5f, 0, 0});
  s->TrySnap();
  ASSERT_EQ(s->snappedToPoint.get(), pointOf(target));
  eng::destroy(ghost);
  eng::destroy(other);
  step();
  EXPECT_TRUE(pointOf(target)->occupied);
  eng::Object* later = piece("Later", {2.5f, 0, 0}, 0, {{}}, true);
  EXPECT_EQ(snappable(later)->FindBestMatch().target, nullptr);
}

TEST_F(SnapWorld, DragCallsFollowTheSwitchAndTheReleaseOnlyFlag) {
  struct Case {
    int snapping;
    bool releaseOnly;
    bool joinsOnDrag, joinsOnRelease;
  };
  const Case cases[] = {
      {1, false, true, true}, {1, true, false, true}, {0, false, false, false}, {2, false, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "snapping " << c.snapping << " release only " << c.releaseOnly);
    SavedValues::_ObjectSnapping = c.snapping;
    eng::Object* target = piece("Target", {2, 0, 0}, 0, {{}});
    eng::Object* ghost = piece("Ghost", {0, 0, 0}, 0, {{}}, true,
                               [&](Snappable& s) { s.snapOnReleaseOnly = c.releaseOnly; });
    snappable(ghost)->OnDragUpdate();
    EXPECT_EQ(near(ghost->transform().position(), {2, 0, 0}), c.joinsOnDrag);
    snappable(ghost)->OnDragRelease();
    EXPECT_EQ(near(ghost->transform().position(), {2, 0, 0}), c.joinsOnRelease);
    eng::destroy(target);
    eng::destroy(ghost);
    step();
  }
}

TEST_F(SnapWorld, OwnPointsAreTakenInHierarchyOrderInactiveOnesIncluded) {
  eng::CreationBatch batch(app_->runtime());
  eng::Object* o = batch.createObject("Piece");
  Snappable* s = o->addComponent<Snappable>();
  eng::Object* arm = batch.createObject("Arm", o);
  arm->setActive(false);
  SnapPoint* deep = batch.createObject("Deep", arm)->addComponent<SnapPoint>();
  SnapPoint* second = batch.createObject("Second", o)->addComponent<SnapPoint>();
  SnapPoint* self = o->addComponent<SnapPoint>();
  batch.commit();
  ASSERT_EQ(s->myPoints.size(), 3u);
  EXPECT_EQ(s->myPoints[0].get(), self);
  EXPECT_EQ(s->myPoints[1].get(), deep);
  EXPECT_EQ(s->myPoints[2].get(), second);
  const auto& all = SnapTargetRegistry::AllPoints();
  EXPECT_EQ(std::count(all.begin(), all.end(), deep), 0) << "an inactive point is not offered to others";
  EXPECT_EQ(std::count(all.begin(), all.end(), second), 1);
  SnapTargetRegistry::Register(second);
  SnapTargetRegistry::Register(nullptr);
  SnapTargetRegistry::Unregister(nullptr);
  EXPECT_EQ(std::count(all.begin(), all.end(), second), 1) << "held once";
}

// --- The shipped sandbox map --------------------------------------------------------------------------

constexpr int kWall = 11;  // catalogue place of the wall piece
constexpr float kBelowBar = 400;

class SnapScene : public ::testing::Test {
 protected:
  void SetUp() override {
    SavedValues::restoreStartValues();
    registerGameTypes();
    eng::AppConfig cfg = testing::sandboxSceneConfig();
    app_ = std::make_unique<eng::App>(cfg);
    ASSERT_TRUE(app_->start());
    fingers_ = &eng::Input::current()->scripted();
    step(2);
  }
  void TearDown() override {
    app_.reset();
    SavedValues::restoreStartValues();
  }
  void step(int frames = 1) { app_->run(frames); }
  SandboxController& sandbox() const { return *GameController::_I->SandboxController(); }
  eng::Vec2 screenOf(const Vec3& world) const {
    const Vec3 s = sandbox()._RtsCamera.get()->worldToScreenPoint(world);
    return {s.x, s.y};
  }
  Vec3 groundUnder(const Vec3& world) const {
    const eng::Ray ray = sandbox()._RtsCamera.get()->screenPointToRay(screenOf(world));
    return eng::physics().raycast(ray.origin, ray.direction, 600, sandbox()._PlacementLayerMask)->point;
  }
  // Palette press of the wall, the finger over each point in turn; the ghost's pose is noted before the lift.
  void dragWall(const std::vector<Vec3>& over) {
    sandbox().PressCreateSandboxItem(sandbox()._ListOfSandboxItem[kWall]);
    fingers_->touchBegin(3, {960, 100});
    step();
    eng::Vec2 last{960, 100};
    for (const Vec3& p : over) {
      last = screenOf(p);
      fingers_->touchMove(3, last);
      step();
    }
    ghostBeforeLift = sandbox()._MovingObject ? sandbox()._MovingObject->transform().position() : Vec3{};
    fingers_->touchEnd(3, {last.x, kBelowBar});
    step();
  }
  std::vector<eng::Object*> walls() const {
    std::vector<eng::Object*> out;
    for (Item* i : app_->runtime().findObjectsOfType<Item>())
      if (!i->isDestroying() && i->_ThisItem.get() == sandbox()._ListOfSandboxItem[kWall].get())
        out.push_back(&i->object());
    return out;
  }

  std::unique_ptr<eng::App> app_;
  eng::ScriptedInput* fingers_ = nullptr;
  Vec3 ghostBeforeLift{};
};

TEST_F(SnapScene, AWallGhostBesideAPlacedWallPreviewsTheJointAndLandsJoined) {
  ASSERT_EQ(sandbox()._ListOfSandboxItem[kWall]->_NameOfItem, "Wall");
  const Vec3 first = groundUnder({0, 5, 0});
  dragWall({{0, 5, 0}});
  ASSERT_EQ(walls().size(), 1u);
  EXPECT_TRUE(near(walls()[0]->transform().position(), first, 1e-3f));

  // 1.5 m short of the right end's joint: the ghost shows, and is dropped, exactly one wall further on.
  const Vec3 joint = first + Vec3{4, 0, 0};
  dragWall({{2.5f, 5, 0.5f}, {2.5f, 5, 0.2f}});
  EXPECT_TRUE(near(ghostBeforeLift, joint, 1e-3f)) << "the preview";
  ASSERT_EQ(walls().size(), 2u);
  EXPECT_TRUE(near(walls()[1]->transform().position(), joint, 1e-3f));

  // From the left, the right end of the ghost meets the first wall's left end.
  dragWall({{-3.0f, 5, 0.5f}});
  ASSERT_EQ(walls().size(), 3u);
  EXPECT_TRUE(near(walls()[2]->transform().position(), first - Vec3{4, 0, 0}, 1e-3f));
}

TEST_F(SnapScene, WithSnappingSwitchedOffTheGhostNeitherPreviewsNorJoins) {
  eng::Object* switchObject = nullptr;
  for (eng::Object* o : app_->runtime().objects())
    if (o && o->name() == "Snapping Button") switchObject = o;
  ASSERT_NE(switchObject, nullptr);
  SnappingButton* button = switchObject->getComponent<SnappingButton>();
  ASSERT_NE(button, nullptr);
  EXPECT_TRUE(button->_SnappingOnObject->activeSelf());
  EXPECT_FALSE(button->_SnappingOffObject->activeSelf());

  button->ChangeSnapping();
  EXPECT_EQ(SavedValues::_ObjectSnapping, 0);
  EXPECT_FALSE(button->_SnappingOnObject->activeSelf());
  EXPECT_TRUE(button->_SnappingOffObject->activeSelf());

  const Vec3 first = groundUnder({0, 5, 0});
  dragWall({{0, 5, 0}});
  const Vec3 finger = groundUnder({2.5f, 5, 0.2f});
  dragWall({{2.5f, 5, 0.5f}, {2.5f, 5, 0.2f}});
  EXPECT_TRUE(near(ghostBeforeLift, finger, 1e-3f)) << "no preview";
  ASSERT_EQ(walls().size(), 2u);
  EXPECT_TRUE(near(walls()[1]->transform().position(), finger, 1e-3f)) << "no joint at the drop";
  EXPECT_FALSE(near(walls()[1]->transform().position(), first + Vec3{4, 0, 0}, 0.1f));

  // The value reaches the preferences with the next save, and a second press turns snapping on again.
  eng::Preferences prefs(std::make_shared<eng::MemoryPreferencesBackend>());
  {
    eng::PreferencesScope scope(prefs);
    SaveGame::Save();
  }
  EXPECT_EQ(prefs.getInt("_ObjectSnapping", -1), 0);
  switchObject->setActive(false);
  SavedValues::_ObjectSnapping = 1;
  switchObject->setActive(true);
  EXPECT_TRUE(button->_SnappingOnObject->activeSelf()) << "the switch shows the value whenever it is enabled";
  button->ChangeSnapping();
  button->ChangeSnapping();
  EXPECT_EQ(SavedValues::_ObjectSnapping, 1);
}

}  // namespace
}  // namespace game
