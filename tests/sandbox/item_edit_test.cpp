// Editing placed objects with the pointer: the delete tool's tap, the record an edit leaves (one threshold
// table for items and units), the edit tools on a held item, the pick-up and its undo, and the picker.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "sandbox/pole_controller.hpp"
#include "engine/math/math.hpp"
#include "engine/runtime/runtime.hpp"
#include "engine/ui/ui_canvas.hpp"
#include "engine/ui/ui_graphic.hpp"
#include "engine/ui/ui_rect.hpp"
#include "sandbox/item.hpp"
#include "tests/sandbox/edit_fixture.hpp"
#include "terrain/pro_editing_height_corrector.hpp"

namespace game {
namespace {

using namespace testing_sandbox;
using GlobalEnums::EditMode;
using GlobalEnums::Faction;

// The tolerance is inclusive and measured on the length of the whole difference, not on each
// component, so three small errors add up. A NaN in either vector makes the comparison false, so a
// broken pose fails the check instead of passing it. Cases that look for differences finer than
// the default 0.001 pass their own eps.
bool near(const eng::Vec3& a, const eng::Vec3& b, float eps = 1e-3f) { return glm::length(a - b) <= eps; }

// Crosses both kinds of object with the delete tool on and off and with a short and a long hold.
// With frames of 0.02 s, 10 frames are about 0.2 s and count as a tap, while 40 frames are about
// 0.8 s and leave the object alone. With the build tool the same short tap deletes nothing.
TEST(SandboxTap, TheDeleteToolDeletesOnAQuickTapOnlyForItemsAndUnitsAlike) {
  const struct {
    int kind;
    bool deleteTool;
    int heldFrames;
    bool deleted;
  } cases[] = {
      {kProp, true, 10, true},  {kProp, true, 40, false}, {kProp, false, 10, false},
      {kUnit, true, 10, true},  {kUnit, true, 40, false}, {kUnit, false, 10, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.kind == kProp ? "item" : "unit") + (c.deleteTool ? " delete tool" : " build") +
                 " held " + std::to_string(c.heldFrames));
    EditWorld w;
    eng::Object* o = w.put(c.kind, {0, 0, 0}, c.kind == kProp ? "a sign's words" : "", Faction::Enemy);
    // The object is moved and turned after it was placed, so the deletion record must take its
    // start pose from the moment of the tap. A record that kept the placing position would show x
    // = 0 instead of 0.5.
    o->transform().setPose({0.5f, 0, 0}, eng::math::euler(0, 30, 0));
    const int id = c.kind == kProp ? o->getComponent<Item>()->_Id : o->getComponent<SoldierWW1>()->_Id;
    w.sandbox()._ActivBuild = !c.deleteTool;
    const size_t before = w.steps();
    // A marker that no placed object carries as its id. The later comparison of _ActualId with id
    // can then succeed only if the deletion itself wrote the value.
    w.history()._ActualId = -5;

    w.press(*o);
    // The press counts as the first held frame, so the loop adds one frame less than the table
    // names.
    w.step(c.heldFrames - 1);
    w.release();

    EXPECT_EQ(w.live(id).empty(), c.deleted);
    EXPECT_EQ(w.deleteSounds(), c.deleted ? 1 : 0);
    ASSERT_EQ(w.steps(), before + (c.deleted ? 1 : 0));
    // Without a deletion the newest record is still the one from the placement, so the field
    // checks below would look at the wrong step.
    if (!c.deleted) continue;
    const SandboxHistoryRecord& r = w.lastStep();
    EXPECT_TRUE(r._Destroyed);
    EXPECT_FALSE(r._NewInstation);
    EXPECT_EQ(r._Id, id);
    // The kind constants double as indices into the sandbox's item list, which is why the record's
    // index can be compared with them directly.
    EXPECT_EQ(r._IndexOfSandboxItemInSandboxItems, c.kind);
    EXPECT_TRUE(near(r._StartTransform._Position, {0.5f, 0, 0}));
    EXPECT_EQ(r._CheckpointText, c.kind == kProp ? "a sign's words" : "");
    // Both kinds were placed with Faction::Enemy, yet an item's record says Neutral: the faction
    // is recorded for units, the text for items. An undo depends on this split to bring the right
    // data back.
    EXPECT_EQ(r._Faction, c.kind == kProp ? Faction::Neutral : Faction::Enemy);
    EXPECT_EQ(w.history()._ActualId, id);
    EXPECT_TRUE(w.undoButton().activeSelf());
  }
}

// An edit with a tool chosen, the pose then changed by hand while held: what the release records.
TEST(SandboxEditRecord, ChangesAtOrUnderTheThresholdsRecordNothingClearlyOverThemOneStep) {
  // The two turns lie on either side of a limit on the dot product of the rotations, which is the
  // cosine of half the angle. For 0.15 degree it is about 1 - 0.00000086, for 0.2 degree about 1 -
  // 0.0000015. A limit expressed in degrees, such as 0.1, would treat the 0.15 row differently, so
  // these rows fix the kind of comparison as well as its size.
  const struct {
    const char* name;
    eng::Vec3 move;
    float turn;  // degrees about the vertical
    float grow;  // added to every scale component
    bool records;
  } cases[] = {
      {"still", {0, 0, 0}, 0, 0, false},
      {"moved 0.001", {0.001f, 0, 0}, 0, 0, false},
      {"moved 0.01", {0, 0.01f, 0}, 0, 0, true},
      {"turned 0.05 degree", {0, 0, 0}, 0.05f, 0, false},
      {"turned 0.15 degree, under the dot product rule", {0, 0, 0}, 0.15f, 0, false},
      {"turned 0.2 degree", {0, 0, 0}, 0.2f, 0, true},
      {"scaled by 0.0005 each", {0, 0, 0}, 0, 0.0005f, false},
      {"scaled by 0.01 each", {0, 0, 0}, 0, 0.01f, true},
  };
  for (const int kind : {kProp, kUnit}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(kind == kProp ? "item " : "unit ") + c.name);
      EditWorld w;
      eng::Object* o = w.put(kind, {0, 0, 0});
      w.sandbox()._ActualEditMode = EditMode::Rotate;
      w.press(*o);
      EXPECT_FALSE(w.cameraControl());
      eng::Transform& t = o->transform();
      // A copy of the pose as the hold begins. The transform itself is changed in the next lines,
      // so the record's start pose can't be compared with it later.
      const TransformRecord start(&t);
      t.setPosition(t.position() + c.move);
      t.rotate(eng::math::kUp, c.turn, eng::Space::World);
      t.setLocalScale(t.localScale() + eng::Vec3(c.grow));
      w.undoButton().setActive(!w.history().CanUndo());  // stale, so that a refresh shows
      const size_t before = w.steps();
      w.release();

      EXPECT_TRUE(w.cameraControl());
      EXPECT_EQ(w.undoButton().activeSelf(), w.history().CanUndo()) << "the buttons are refreshed";
      ASSERT_EQ(w.steps(), before + (c.records ? 1 : 0));
      if (!c.records) continue;
      const SandboxHistoryRecord& r = w.lastStep();
      // An edit is the record with both flags off; a deletion sets the first and a placement the
      // second. Undo and redo have to tell the three apart by these flags.
      EXPECT_FALSE(r._Destroyed || r._NewInstation);
      EXPECT_TRUE(near(r._StartTransform._Position, start._Position, 1e-6f));
      EXPECT_TRUE(near(r._EndTransform._Position, t.position(), 1e-6f));
      EXPECT_TRUE(near(r._EndTransform._Scale, t.localScale(), 1e-6f));
      // An edit record refers to the living object, since the edit neither removed nor created
      // one.
      EXPECT_EQ(r._SandboxItemInScene.get(), o);
    }
  }
}

// The same object pointer is used throughout, because undoing an edit writes the pose back to the
// existing object rather than building a new one. Both calls take effect at once, with no frame
// stepped between the call and the check.
TEST(SandboxEditRecord, AnUndoneEditOfAnItemPutsItBackAndARedoMovesItAgain) {
  EditWorld w;
  eng::Object* o = w.put(kProp, {0, 0, 0});
  w.sandbox()._ActualEditMode = EditMode::UpDown;
  w.press(*o);
  w.drag(0, 20);  // "Mouse Y" 2: up by 2 x 25 x 0.02 m
  w.release();
  ASSERT_TRUE(near(o->transform().position(), {0, 1, 0}));
  w.history().Back();
  EXPECT_TRUE(near(o->transform().position(), {0, 0, 0}));
  w.history().Redo();
  EXPECT_TRUE(near(o->transform().position(), {0, 1, 0}));
}

// The tools on a held crate, one frame of pointer movement each. The rig looks along +z, so its right is
// +x; one unit of "Mouse X" over 0.02 s slides 0.8 m.
TEST(SandboxItemTools, MoveWithSomeLocksOffSlidesAlongTheLockedAxesOnly) {
  // The drag of (10, 20) pixels is one unit of "Mouse X" and two of "Mouse Y". Locked x therefore
  // slides 0.8 m, while y and z each take the vertical movement and slide 1.6 m. The row with all
  // three locks on is absent because that combination picks the item up, which SandboxPickUp
  // covers.
  const struct {
    bool x, y, z;
    float pitch;  // of the camera rig, degrees
    eng::Vec3 expected;
  } cases[] = {
      {true, false, false, 0, {0.8f, 0, 0}},
      {false, true, false, 0, {0, 1.6f, 0}},
      {false, false, true, 0, {0, 0, 1.6f}},
      {true, true, false, 0, {0.8f, 1.6f, 0}},
      {true, false, true, 0, {0.8f, 0, 1.6f}},
      {false, true, true, 0, {0, 1.6f, 1.6f}},
      // A steep rig slides slowly along its forward, whose length on the ground is cos 60 degrees.
      {false, false, true, 60, {0, 0, 0.8f}},
      {false, false, false, 0, {0, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + std::to_string(c.y) + std::to_string(c.z) + " pitch " +
                 std::to_string(c.pitch));
    EditWorld w;
    eng::Object* o = w.put(kProp);
    w.sandbox()._ActualEditMode = EditMode::Move;
    w.sandbox()._EditingX = c.x;
    w.sandbox()._EditingY = c.y;
    w.sandbox()._EditingZ = c.z;
    w.press(*o);
    // The pitch is set after the press and before the drag, so the press happens with the rig as
    // the world set it up, and the slide alone sees the steep view.
    w.rig().transform().setEulerAngles({c.pitch, 0, 0});
    w.drag(10, 20);
    EXPECT_TRUE(near(o->transform().position(), c.expected)) << o->transform().position().x << " "
                                                             << o->transform().position().y << " "
                                                             << o->transform().position().z;
    w.release();
    EXPECT_EQ(w.live().size(), 1u) << "a slide keeps the object";
  }
}

TEST(SandboxItemTools, RotateTurnsAboutTheChosenAxisAndACoverPointRemembersItsTurn) {
  // One unit gives 280 x 0.017453292 = 4.887 degrees. The rows for axes 0 and 2 use 0.3 of that,
  // about 1.466 degrees. Axis 0 follows the vertical pointer movement, the other two the
  // horizontal one, and the horizontal ones turn the negative way.
  constexpr float kTurn = 280 * 0.017453292f;  // degrees for one unit of pointer movement
  const struct {
    int axis;
    bool localUp;
    eng::Vec2 pointer;
    eng::Vec3 axisOfTurn;  // world axis
    float degrees;
  } cases[] = {
      {1, false, {10, 0}, {0, 1, 0}, -kTurn},
      {1, true, {10, 0}, {0, 0, -1}, -kTurn},  // the crate lies on its side: its up is world -z
      {0, false, {0, 10}, {1, 0, 0}, kTurn * 0.3f},
      {2, false, {10, 0}, {0, 0, 1}, -kTurn * 0.3f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("axis " + std::to_string(c.axis) + (c.localUp ? " local" : " world"));
    EditWorld w;
    eng::Object* o = w.put(kProp);
    o->getComponent<Item>()->_IsCoverPoint = true;
    // Lying on its side, the crate has a local up that differs from the world's, so the first two
    // rows give different results. An upright crate would pass both even if the local setting were
    // ignored.
    const eng::Quat start = eng::math::euler(-90, 0, 0);
    o->transform().setRotation(start);
    SavedValues::_EditingUsingLocalRotation = c.localUp;
    w.sandbox()._ActualEditMode = EditMode::Rotate;
    w.sandbox()._EditingRotationAxis = c.axis;
    w.press(*o);
    w.drag(c.pointer.x, c.pointer.y);
    // The turn stands on the left of the start rotation, which applies it about a world axis. With
    // the order reversed it would turn about the crate's own axis and the expected value would be
    // wrong for this tilted start.
    const eng::Quat expected = glm::angleAxis(glm::radians(c.degrees), c.axisOfTurn) * start;
    // A quaternion and its negative are the same rotation, hence the absolute value. The limit
    // still catches a missing turn: for the smallest one, 1.466 degrees, the dot product with the
    // untouched rotation is about 0.99992, below 0.99999.
    EXPECT_GT(std::fabs(glm::dot(o->transform().rotation(), expected)), 0.99999f);
    EXPECT_TRUE(near(SavedValues::_LastSetSoldierSandboxRotation, o->transform().eulerAngles()));
    w.release();
    EXPECT_EQ(w.steps(), 2u) << "the placement and the turn";
  }
}

TEST(SandboxItemTools, ScaleShrinksToTheRightWithinItsBoundsAndLimits) {
  constexpr float kStep = 2 * 0.017453292f;  // per unit of "Mouse X"
  // Steps are cut to 0.1 first and the result is then held between 0.5 and 1.5. Ten units would
  // ask for 0.349: from 1 that gives 0.9, and from 0.55 it gives 0.45, raised to 0.5. The mirrored
  // row shows that each component is bounded separately: x, near -1, jumps to 0.5 while y and z
  // shrink by about 0.00035.
  const struct {
    const char* name;
    float mouseX;
    eng::Vec3 start;
    bool down, up, none;
    eng::Vec3 expected;
  } cases[] = {
      {"right shrinks", 1, {1, 1, 1}, false, false, false, eng::Vec3(1 - kStep)},
      {"left grows", -1, {1, 1, 1}, false, false, false, eng::Vec3(1 + kStep)},
      {"one frame's step is at most 0.1", 10, {1, 1, 1}, false, false, false, eng::Vec3(0.9f)},
      {"the lower bound", 10, {0.55f, 0.55f, 0.55f}, false, false, false, eng::Vec3(0.5f)},
      {"the upper bound", -10, {1.45f, 1.45f, 1.45f}, false, false, false, eng::Vec3(1.5f)},
      {"a mirrored object is no longer mirrored", 0.01f, {-1, 1, 1}, false, false, false,
       {0.5f, 1 - 0.01f * kStep, 1 - 0.01f * kStep}},
      {"_DownLimit keeps it from shrinking", 1, {1, 1, 1}, true, false, false, eng::Vec3(1)},
      {"_DownLimit lets it grow", -1, {1, 1, 1}, true, false, false, eng::Vec3(1 + kStep)},
      {"_UpLimit keeps it from growing", -1, {1, 1, 1}, false, true, false, eng::Vec3(1)},
      {"_NonScaleObject", 1, {1, 1, 1}, false, false, true, eng::Vec3(1)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EditWorld w;
    eng::Object* o = w.put(kProp);
    o->transform().setLocalScale(c.start);
    Item* item = o->getComponent<Item>();
    item->_DownLimit = c.down;
    item->_UpLimit = c.up;
    item->_NonScaleObject = c.none;
    w.sandbox()._ActualEditMode = EditMode::Scale;
    w.press(*o);
    w.drag(c.mouseX * 10, 0);
    // The tighter tolerance matters for the mirrored row, whose y and z change by about 0.00035
    // each. The default of 0.001 would accept them even if they had not moved.
    EXPECT_TRUE(near(o->transform().localScale(), c.expected, 1e-4f))
        << o->transform().localScale().x << " " << o->transform().localScale().y;
    w.release();
  }
}

TEST(SandboxItemTools, CopyStartsOneGhostAndKeepsTheOriginalUpDownLifts) {
  EditWorld w;
  eng::Object* o = w.put(kProp, {1, 0, 2}, "3_1_0");
  o->transform().setLocalScale({1.2f, 1.2f, 1.2f});
  w.sandbox()._ActualEditMode = EditMode::Copy;
  w.press(*o);
  // The ghost is there straight after the press, before any drag. It takes the original's position
  // and scale, while the text waits in the sandbox controller until the release, when the new
  // object receives it.
  eng::Object* ghost = w.sandbox()._MovingObject.get();
  ASSERT_NE(ghost, nullptr);
  EXPECT_TRUE(near(ghost->transform().position(), {1, 0, 2}));
  EXPECT_TRUE(near(ghost->transform().localScale(), eng::Vec3(1.2f)));
  EXPECT_EQ(w.sandbox()._CachedCheckpointText, "3_1_0");
  // The tool runs again in every held frame, so copying has to happen once per hold. Two drags
  // would show a second ghost or a replaced one.
  w.drag(5, 5);
  w.drag(5, 5);
  EXPECT_EQ(w.sandbox()._MovingObject.get(), ghost) << "later frames make no second ghost";
  EXPECT_EQ(w.runtime().findObjectsOfType<Item>().size(), 1u) << "a ghost carries no Item";
  w.release();
  std::vector<eng::Object*> crates = w.live();
  ASSERT_EQ(crates.size(), 2u);
  EXPECT_TRUE(std::find(crates.begin(), crates.end(), o) != crates.end()) << "the original stays";
  // The two crates are told apart by comparing with the original pointer, so the check doesn't
  // depend on the order in which live() returns them.
  const Item* copy = (crates[0] == o ? crates[1] : crates[0])->getComponent<Item>();
  EXPECT_EQ(copy->_CheckpointText, "3_1_0");
  EXPECT_NE(copy->_Id, o->getComponent<Item>()->_Id);

  w.sandbox()._ActualEditMode = EditMode::UpDown;
  w.press(*o);
  // Ten pixels down are one unit: 1 x 25 x 0.02 = 0.5 m. The crate stood at height 0, so the tool
  // may take an object below it.
  w.drag(0, -10);
  EXPECT_TRUE(near(o->transform().position(), {1, -0.5f, 2}));
  w.release();
}

TEST(SandboxItemTools, NothingHappensWhilePausedWhileTerrainEditingOrWithTwoFingers) {
  for (const char* what : {"paused", "terrain editing", "two fingers"}) {
    SCOPED_TRACE(what);
    EditWorld w;
    eng::Object* o = w.put(kProp);
    Item* item = o->getComponent<Item>();
    w.sandbox()._ActualEditMode = EditMode::UpDown;
    // The press comes before the blocking condition, so each case interrupts a hold that has
    // already begun rather than preventing a pick.
    w.press(*o);
    ASSERT_TRUE(item->_IsSelected);
    const std::string c = what;
    // A scale of 0.1 still lets time pass. A tool that merely slowed down would lift the crate by
    // 0.1 m, far over the tolerance, so the check demands a full stop.
    if (c == "paused") eng::Time::setTimeScale(0.1f);
    if (c == "terrain editing") SavedValues::_IsProEditing = true;
    if (c == "two fingers") {
      w.mouse().touchBegin(1, {100, 100});
      w.mouse().touchBegin(2, {200, 100});
      // Both touches need a frame to be noticed before the drag. Pausing and terrain editing
      // suspend the tool but keep the item selected; the second finger ends the selection.
      w.step();
    }
    w.drag(0, 20);
    EXPECT_TRUE(near(o->transform().position(), {0, 0, 0}));
    EXPECT_EQ(item->_IsSelected, c != "two fingers") << "a second finger drops the hold";
  }
}

TEST(SandboxPickUp, MoveWithAllLocksOnCarriesTheItemAndUndoRedoTakeItBothWays) {
  EditWorld w;
  eng::Object* o = w.put(kProp, {2, 0, 0}, "sign");
  o->transform().setLocalScale({1.3f, 1.3f, 1.3f});
  const int id = o->getComponent<Item>()->_Id;
  // No lock is set here, so the test relies on all three being on by default. Switching one off
  // would turn the carry into a slide.
  w.sandbox()._ActualEditMode = EditMode::Move;
  w.press(*o);
  // A held frame without movement: the pick-up must not wait for the pointer to travel. After it
  // the pointer o is no longer usable, which is why the rest looks the object up by id.
  w.drag(0, 0);
  EXPECT_TRUE(w.live(id).empty()) << "the object went";
  ASSERT_EQ(w.steps(), 2u);
  EXPECT_TRUE(w.lastStep()._Destroyed);
  EXPECT_EQ(w.lastStep()._CheckpointText, "sign");
  // The drop reads this id back, so the object set down is the same one to the history, although
  // the instance is new. Checks further down see the old id on the object and on the placement
  // record.
  EXPECT_EQ(w.history()._ActualId, id);
  eng::Object* ghost = w.sandbox()._MovingObject.get();
  ASSERT_NE(ghost, nullptr);
  EXPECT_TRUE(near(ghost->transform().position(), {2, 0, 0}));
  EXPECT_TRUE(near(ghost->transform().localScale(), eng::Vec3(1.3f)));
  ghost->transform().setPosition({-4, 0, 1});  // the finger carried it
  w.release();

  ASSERT_EQ(w.live(id).size(), 1u);
  EXPECT_TRUE(near(w.live(id)[0]->transform().position(), {-4, 0, 1}));
  EXPECT_EQ(w.live(id)[0]->getComponent<Item>()->_CheckpointText, "sign");
  ASSERT_EQ(w.steps(), 3u);
  EXPECT_TRUE(w.lastStep()._NewInstation);
  EXPECT_EQ(w.lastStep()._Id, id);

  // The carry left two records, a deletion and a placement. One Back has to undo both: the dropped
  // object goes and the old one returns at x = 2. Undoing the placement alone would leave no
  // object with this id.
  w.history().Back();
  w.step();
  ASSERT_EQ(w.live(id).size(), 1u) << "one undo takes back the whole carry";
  EXPECT_TRUE(near(w.live(id)[0]->transform().position(), {2, 0, 0}));
  w.history().Redo();
  w.step();
  ASSERT_EQ(w.live(id).size(), 1u);
  EXPECT_TRUE(near(w.live(id)[0]->transform().position(), {-4, 0, 1}));
}

TEST(SandboxPickUp, AUnitIsPickedUpAtOnceInMoveWhateverTheLocksAndCopiedInCopy) {
  for (const EditMode tool : {EditMode::Move, EditMode::Copy}) {
    SCOPED_TRACE(tool == EditMode::Move ? "move" : "copy");
    EditWorld w;
    eng::Object* o = w.put(kUnit, {1, 0, 0}, "", Faction::Enemy);
    const int id = o->getComponent<SoldierWW1>()->_Id;
    w.sandbox()._ActualEditMode = tool;
    // With one lock off an item would slide, so a unit that is still picked up shows that the
    // locks play no part for units.
    w.sandbox()._EditingY = false;
    w.press(*o);
    // Checked with no frame in between, so the unit has to go in the press itself. In Copy the
    // original stays, and the drop brings the total to two.
    EXPECT_EQ(w.live(id).empty(), tool == EditMode::Move);
    ASSERT_NE(w.sandbox()._MovingObject.get(), nullptr);
    EXPECT_TRUE(near(w.sandbox()._MovingObject->transform().position(), {1, 0, 0}));
    w.release();
    ASSERT_EQ(w.live().size(), tool == EditMode::Move ? 1u : 2u);
    for (eng::Object* u : w.live()) EXPECT_EQ(u->getComponent<SoldierWW1>()->_Faction, Faction::Enemy);
    if (tool == EditMode::Move) {
      EXPECT_EQ(w.live(id).size(), 1u) << "the drop keeps the id";
      ASSERT_EQ(w.steps(), 3u);
      // Record 0 is the placement, 1 the deletion made by the pick-up and 2 the drop. The faction
      // has to be in record 1, or an undo couldn't restore the unit on its side.
      EXPECT_EQ(w.history()._SandboxHistoryRecords[1]->_Faction, Faction::Enemy);
    }
  }
}

TEST(SandboxUnitTools, RotateTurnsAUnitAboutItsUpAndUpDownLiftsIt) {
  EditWorld w;
  eng::Object* o = w.put(kUnit);
  w.sandbox()._ActualEditMode = EditMode::Rotate;
  w.press(*o);
  w.step(6);  // the unit picker's drag starts after 0.1 s
  // Taken after the waiting frames, so the measured angle covers the drag alone. The signed angle
  // about the vertical also fixes the direction: moving the pointer right turns the unit by -4.887
  // degrees.
  const eng::Quat before = o->transform().rotation();
  w.drag(10, 0);
  EXPECT_NEAR(eng::math::signedAngle(before * eng::math::kForward, o->transform().forward(), eng::math::kUp),
              -280 * 0.017453292f, 1e-3f);
  w.release();
  ASSERT_EQ(w.steps(), 2u) << "the turn is recorded";
  EXPECT_FALSE(w.lastStep()._Destroyed || w.lastStep()._NewInstation);

  w.sandbox()._ActualEditMode = EditMode::UpDown;
  w.press(*o);
  w.step(6);
  w.drag(0, 20);
  EXPECT_NEAR(o->transform().position().y, 1.0f, 1e-4f);
  w.release();
  EXPECT_EQ(w.steps(), 3u);
}

TEST(SandboxSelector, PicksNothingWhileTheUnitPickerHoldsAUnitAndAUnitPickDropsTheItem) {
  EditWorld w;
  eng::Object* crate = w.put(kProp, {-3, 0, 0});
  eng::Object* unit = w.put(kUnit, {3, 0, 0});
  Item* item = crate->getComponent<Item>();
  w.sandbox()._ActualEditMode = EditMode::UpDown;
  w.press(*crate);
  EXPECT_TRUE(item->_IsSelected);
  EXPECT_EQ(w.selector()._LastSelectedItem.get(), item);
  w.release();

  // The unit picker's flag is set by hand, so the rule is tested without a unit press. It works
  // because the release above has already cleared the item's selection; otherwise the flag would
  // still be on here.
  w.units()._IsSelected = true;
  w.press(*crate);
  EXPECT_FALSE(item->_IsSelected) << "the unit picker holds a unit";
  w.release();
  w.units().Deselect();

  // Selected by hand so that the press on the unit has something to drop. The unit picker was
  // deselected first, as its earlier state would otherwise carry over into this part.
  item->_IsSelected = true;
  w.press(*unit);
  EXPECT_FALSE(item->_IsSelected);
}

TEST(SandboxSelector, TheFreeViewPanelLetsPicksThroughOtherWidgetsDoNot) {
  for (const bool button : {false, true}) {
    SCOPED_TRACE(button ? "a button over the crate" : "the panel alone");
    EditWorld w;
    eng::Object* crate = w.put(kProp);
    eng::Object* canvas = w.object("Canvas");
    canvas->addComponent<eng::UiRect>();
    canvas->addComponent<eng::UiCanvas>();
    eng::Object* panel = w.object("Free View", {0, 0, 0}, canvas);
    // Anchors from (0, 0) to (1, 1) with no offsets stretch the panel over its whole parent, so it
    // lies above the crate wherever that appears. The button below fills the panel in the same way
    // and is its child, which shows that ignoring the panel doesn't extend to its children.
    panel->addComponent<eng::UiRect>()->place({0, 0}, {1, 1}, {0, 0}, {0, 0});
    panel->addComponent<eng::UiImage>();
    w.sandbox()._FreeiewUiToIgnore = panel;
    if (button) {
      eng::Object* b = w.object("Button", {0, 0, 0}, panel);
      b->addComponent<eng::UiRect>()->place({0, 0}, {1, 1}, {0, 0}, {0, 0});
      b->addComponent<eng::UiImage>();
    }
    w.step();
    w.sandbox()._ActualEditMode = EditMode::UpDown;
    w.press(*crate);
    EXPECT_EQ(crate->getComponent<Item>()->_IsSelected, !button);
  }
}

TEST(SandboxItemCreation, OutsideTheEditorAnItemLeavesItsObjectAsSceneryInTheEditorItStands) {
  for (const char* where : {"editor", "menu preview", "campaign"}) {
    SCOPED_TRACE(where);
    EditWorld w;
    const std::string c = where;
    if (c == "menu preview") w.sandbox()._IsMenu = true;
    if (c == "campaign") w.hub()._SandboxController.reset();
    // Held through a Ref, which turns empty when the object is destroyed, so the test can ask
    // whether the aid is gone without touching freed memory.
    const eng::Ref<eng::Object> aid = w.object("Aid");
    eng::Object* o = w.object("Crate");
    Item* item = o->addComponent<Item>();
    item->_EditingObjectPrefab = aid;
    // Set after the component was added but before the first frame. The expected _StartScale of 2
    // means the item reads its scale when it starts, not when it is attached.
    o->transform().setLocalScale({2, 2, 2});
    w.step(2);
    EXPECT_EQ(o->getComponent<Item>() != nullptr, c == "editor");
    EXPECT_EQ(!aid, c == "campaign") << "only outside the editor does the aid go too";
    // In the other two cases the component has removed itself, so item may be used only inside
    // this branch.
    if (c == "editor") {
      EXPECT_EQ(item->_StartScale, eng::Vec3(2, 2, 2));
      EXPECT_NE(o->getComponent<ProEditingHeightCorrector>(), nullptr);
      EXPECT_FALSE(aid->activeSelf()) << "the aid shows only while the object is held";
    }
  }
}

// A pole rebuilds the cables when the delete tool touches it, when it is turned or lifted and when it goes;
// a slide leaves them until the next rebuild. A cable made by hand shows each rebuild by going.
TEST(SandboxPole, TouchingTurningLiftingAndDeletingAPoleRebuildTheCablesASlideDoesNot) {
  const struct {
    const char* name;
    EditMode tool;
    bool deleteTool;
    bool rebuilt;
  } cases[] = {
      {"delete tool press", EditMode::None, true, true},
      {"rotate", EditMode::Rotate, false, true},
      {"up-down", EditMode::UpDown, false, true},
      {"slide along x", EditMode::Move, false, false},
      {"scale", EditMode::Scale, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EditWorld w;
    eng::Object* o = w.object("Pole");
    o->addComponent<eng::BoxCollider>()->setSize({1, 3, 1});
    o->addComponent<PoleController>();
    Item* pole = o->addComponent<Item>();
    // The item looks for the pole component when it starts, so both must be attached before this
    // frame.
    w.step();
    ASSERT_TRUE(pole->_HavePoleController);
    w.sandbox()._ActualEditMode = c.tool;
    w.sandbox()._ActivBuild = !c.deleteTool;
    // With y and z off, the Move row slides along x. With all locks on it would pick the pole up,
    // and that removal would rebuild the cables.
    w.sandbox()._EditingY = w.sandbox()._EditingZ = false;
    const eng::Ref<eng::Object> cable = w.object("Cable");
    w.hub()._CableInstances.push_back(cable);
    w.press(*o);
    // Movement on both axes gives each tool something to act on: turning and scaling read the
    // horizontal part, lifting the vertical one. The check comes before the release, so in the
    // first row it is the touch that rebuilds the cables, not the deletion by tap.
    w.drag(10, 10);
    EXPECT_EQ(!cable, c.rebuilt);
    w.release();
  }
}

TEST(SandboxDig, TheBoundSquareGrowsAlongXOnSquareTerrainsLessOnOblongOnes) {
  const eng::Vec3 alongX{1, 0, 0}, alongZ{0, 0, 1};
  // The expected values fit size x (1 + 0.7 x d x r), cut to a whole number, where d is the
  // direction's x component and r the shorter terrain side over the longer. Along x on a square
  // terrain this gives 17; with r = 0.5 it gives 13.5, so 13, whichever side is the longer. Along
  // z the added part vanishes and 10 remains.
  EXPECT_EQ(Item::DigBoundSquare(10, alongX, 500, 500), 17);
  EXPECT_EQ(Item::DigBoundSquare(10, alongZ, 500, 500), 10);
  EXPECT_EQ(Item::DigBoundSquare(10, alongX, 1000, 500), 13);  // r = 0.5
  EXPECT_EQ(Item::DigBoundSquare(10, alongX, 500, 1000), 13);
  EXPECT_EQ(Item::DigBoundSquare(10, glm::normalize(eng::Vec3(1, 0, 1)), 500, 500), 14);  // 14.95 truncated
}

}  // namespace
}  // namespace game
