// The undo history: scripted editing sessions undone and redone, what a re-created object is given before
// it starts, the undo and redo buttons, and the road form of the checkpoint text.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/runtime/runtime.hpp"
#include "sandbox/undo_redo_button_updater.hpp"
#include "tests/sandbox/sandbox_fixture.hpp"

namespace game {
namespace {

using testing_sandbox::Editor;
using testing_sandbox::kProp;
using testing_sandbox::kUnit;
using testing_sandbox::SandboxWorld;
using testing_sandbox::StartProbe;

// Runs tables of editing operations against a fresh sandbox world and checks the scene, the
// history list, its cursor and the two buttons after each operation. A row pairs an Op with the
// state expected after it; the script test turns the Op into calls on Editor or SandboxHistory and
// then compares. Undone records stay in the list and are counted by _BackSteps, so the two
// together say what can be undone or redone. The other tests cover what a re-created object holds
// when it starts, which buttons the history drives, and how a checkpoint text becomes road state.
enum class Op { Place, PlaceAnother, Turn, PickUp, Drop, Delete, Undo, Redo, Vanish, Foreign, LineTool };

// The state after one operation. "It" is the object of id 0, the first one placed; PlaceAnother puts down
// an object of a new id at `at`; LineTool switches a line tool on or off, which records nothing.
struct After {
  Op op;
  eng::Vec3 at{0, 0, 0};  // where Place and Drop put an object; where it is expected when alive
  float yaw = 0;          // Turn: the turn; else its expected heading when alive
  int alive = 0;          // live objects of id 0
  int objects = 0;        // live placed objects of any id
  // Length of the whole history list, undone records included: an undo leaves it alone and raises
  // backSteps instead.
  int records = 0;
  // Records at the tail that are undone at this point. With 3 records and 2 back steps both
  // buttons show; with 3 and 3 only redo does.
  int backSteps = 0;
};

struct Script {
  const char* name;
  int kind;
  std::vector<After> steps;
};

const eng::Vec3 A{5, 0, 5};
const eng::Vec3 B{-8, 0, 12};
const eng::Vec3 C{20, 0, -3};

float heading(const eng::Object& o) { return o.transform().eulerAngles().y; }
// Smallest difference between two headings in degrees, whichever side of the wrap they lie on: 350
// and 10 differ by 340, whose remainder is -20, so the gap is 20.
float angleGap(float a, float b) { return std::fabs(std::remainder(a - b, 360.0f)); }

std::vector<Script> scripts() {
  using enum Op;
  // Two records throughout: the undos raise backSteps to 1 and 2 while taking back first the turn
  // and then the object, and the redos bring it back at heading 0 and then 90.
  const std::vector<After> poseRoundTrip = {
      {Place, A, 0, 1, 1, 1, 0},  {Turn, A, 90, 1, 1, 2, 0}, {Undo, A, 0, 1, 1, 2, 1},
      {Undo, A, 0, 0, 0, 2, 2},   {Redo, A, 0, 1, 1, 2, 1},  {Redo, A, 90, 1, 1, 2, 0},
  };
  // Columns are op, at, yaw, alive, objects, records, backSteps. A pick-up and its drop are two
  // records but one step for the user, so a single undo there goes from 0 to 2 back steps. In the
  // redo tail script two undone records are cut before the new one is added, which leaves 1
  // record, not 3.
  return {
      {"place, turn, undo twice, redo twice: a prop", kProp, poseRoundTrip},
      {"the same with a unit", kUnit, poseRoundTrip},
      {"a pick-up and its drop undo and redo as one", kProp,
       {{Place, A, 0, 1, 1, 1, 0}, {PickUp, A, 0, 0, 0, 2, 0}, {Drop, B, 0, 1, 1, 3, 0},
        {Undo, A, 0, 1, 1, 3, 2}, {Redo, B, 0, 1, 1, 3, 0}, {Undo, A, 0, 1, 1, 3, 2}, {Undo, A, 0, 0, 0, 3, 3}}},
      {"recording after undos drops the redo tail", kProp,
       {{Place, A, 0, 1, 1, 1, 0}, {PlaceAnother, B, 0, 1, 2, 2, 0}, {Undo, A, 0, 1, 1, 2, 1},
        {Undo, A, 0, 0, 0, 2, 2}, {PlaceAnother, C, 0, 0, 1, 1, 0}, {Redo, C, 0, 0, 1, 1, 0}}},
      {"undo and redo with nothing to do change nothing", kUnit,
       {{Undo, A, 0, 0, 0, 0, 0}, {Redo, A, 0, 0, 0, 0, 0}, {Place, A, 0, 1, 1, 1, 0},
        {Redo, A, 0, 1, 1, 1, 0}, {Undo, A, 0, 0, 0, 1, 1}, {Undo, A, 0, 0, 0, 1, 1}}},
      {"a step whose kind is outside the catalogue moves the cursor and creates nothing", kProp,
       {{Foreign, A, 0, 0, 0, 1, 0}, {Undo, A, 0, 0, 0, 1, 1}, {Redo, A, 0, 0, 0, 1, 0}}},
      {"undoing a creation whose object is gone creates nothing", kProp,
       {{Place, A, 0, 1, 1, 1, 0}, {Vanish, A, 0, 0, 0, 1, 0}, {Undo, A, 0, 0, 0, 1, 1}, {Redo, A, 0, 1, 1, 1, 0}}},
      {"an undo or redo during a carry changes nothing and the drop leaves one object", kUnit,
       {{Place, A, 0, 1, 1, 1, 0}, {PickUp, A, 0, 0, 0, 2, 0}, {Undo, A, 0, 0, 0, 2, 0},
        {Redo, A, 0, 0, 0, 2, 0}, {Drop, B, 0, 1, 1, 3, 0}, {Undo, A, 0, 1, 1, 3, 2}}},
      {"a redo while a line tool is active changes nothing", kProp,
       {{Place, A, 0, 1, 1, 1, 0}, {Undo, A, 0, 0, 0, 1, 1}, {LineTool, A, 0, 0, 0, 1, 1},
        {Redo, A, 0, 0, 0, 1, 1}, {Undo, A, 0, 0, 0, 1, 1}, {LineTool, A, 0, 0, 0, 1, 1}, {Redo, A, 0, 1, 1, 1, 0}}},
      {"a deleted object comes back where it was and goes again on redo", kProp,
       {{Place, A, 0, 1, 1, 1, 0}, {Turn, A, 45, 1, 1, 2, 0}, {Delete, A, 0, 0, 0, 3, 0},
        {Undo, A, 45, 1, 1, 3, 1}, {Redo, A, 0, 0, 0, 3, 0}, {Undo, A, 45, 1, 1, 3, 1},
        {Undo, A, 0, 1, 1, 3, 2}}},
  };
}

TEST(SandboxHistoryScripts, EachStepLeavesTheSceneTheHistoryAndTheButtonsAsExpected) {
  for (const Script& script : scripts()) {
    SCOPED_TRACE(script.name);
    SandboxWorld w;
    Editor editor(w);
    SandboxHistory& h = w.history();
    for (size_t i = 0; i < script.steps.size(); ++i) {
      const After& s = script.steps[i];
      SCOPED_TRACE("step " + std::to_string(i + 1));
      // Looked up before the operation, because Turn, PickUp, Delete and Vanish act on the object
      // alive at that moment; at(0) throws if the table asks for one of them when none is.
      std::vector<eng::Object*> it = w.live(0);
      switch (s.op) {
        case Op::Place:
        case Op::PlaceAnother: editor.place(script.kind, s.at); break;
        case Op::Drop: editor.place(script.kind, s.at); break;
        case Op::Turn: editor.turn(it.at(0), s.yaw); break;
        case Op::PickUp: editor.remove(it.at(0), true); break;
        case Op::Delete: editor.remove(it.at(0)); break;
        // A toggle, so a script uses the same row once to switch the tool on and again to switch
        // it off.
        case Op::LineTool: w.sandbox()._MovingAnyObject = !w.sandbox()._MovingAnyObject; break;
        case Op::Undo: h.Back(); break;
        case Op::Redo: h.Redo(); break;
        case Op::Vanish:
          // Destroyed behind the history's back: no record is added, and the existing one is left
          // describing an object that is gone.
          eng::destroy(it.at(0));
          w.step();
          break;
        case Op::Foreign:
          // This record is pushed straight into the list, so undone records have to be cut first
          // and the buttons refreshed afterwards, or the checks below would not match a normal
          // recording.
          h.ClearRedo();
          h._SandboxHistoryRecords.push_back(std::make_shared<SandboxHistoryRecord>(
              77, nullptr, 9, &w.sandbox().object().transform(), nullptr, false, true,
              GlobalEnums::Faction::Neutral, ""));
          h.UpdateButtons();
          break;
      }
      // Looked up again, since an undo or redo may have made a new object and the earlier pointers
      // may be stale. No frame is stepped here after Back or Redo, so the counts must already be
      // right when the call returns.
      it = w.live(0);
      // Fatal because the checks below index it[0]; a failure ends the whole test, including the
      // scripts still to come.
      ASSERT_EQ(static_cast<int>(it.size()), s.alive);
      EXPECT_EQ(static_cast<int>(w.live().size()), s.objects);
      EXPECT_EQ(static_cast<int>(h._SandboxHistoryRecords.size()), s.records);
      EXPECT_EQ(h._BackSteps, s.backSteps);
      EXPECT_EQ(w.undoButton().activeSelf(), s.records > s.backSteps);
      EXPECT_EQ(w.redoButton().activeSelf(), s.backSteps > 0);
      // The pose is compared only where the row describes the object of id 0: in a Turn row yaw is
      // the input, and in a PlaceAnother row the position belongs to the other object.
      if (s.alive == 1 && s.op != Op::Turn && s.op != Op::PlaceAnother) {
        const eng::Vec3 p = it[0]->transform().position();
        EXPECT_NEAR(p.x, s.at.x, 1e-4f);
        EXPECT_NEAR(p.z, s.at.z, 1e-4f);
        EXPECT_LT(angleGap(heading(*it[0]), s.yaw), 1e-3f) << heading(*it[0]);
      }
      // After an undo or redo every step of id 0 points at its live object, or at nothing once it has gone.
      if ((s.op == Op::Undo || s.op == Op::Redo) && !w.sandbox()._MovingAnyObject) {
        // Several records can share one id, and a re-created object is a new one, so all of them
        // have to be linked to it again or a later undo would reach for the old object. Undo and
        // redo do nothing while _MovingAnyObject is set, so the links are not checked then.
        for (const auto& r : h._SandboxHistoryRecords) {
          if (r->_Id == 0) {
            EXPECT_EQ(r->_SandboxItemInScene.get(), it.empty() ? nullptr : it[0]);
          }
        }
      }
    }
    w.step(2);  // what was destroyed is gone, what was made has started
    EXPECT_EQ(static_cast<int>(w.live(0).size()), script.steps.back().alive);
  }
}

TEST(SandboxHistoryScripts, AReCreatedObjectHasItsIdEntryTextAndSideWhenItStarts) {
  struct Case {
    int kind;
    std::string text;
    GlobalEnums::Faction side;
  };
  for (const Case& c : {Case{kProp, "Hold the bridge", GlobalEnums::Faction::Neutral},
                        Case{kUnit, "", GlobalEnums::Faction::Enemy}}) {
    SCOPED_TRACE(c.kind);
    SandboxWorld w;
    Editor editor(w);
    // Gives the placed object id 12, a value that a re-created object would not have by default,
    // so finding it again proves that the id came from the record.
    SandboxHistory::_nextId = 12;
    eng::Object* placed = editor.place(c.kind, A, 30, c.text, c.side);
    w.step();
    // Expects one live object of id 12, then steps a frame so that it starts. StartProbe keeps
    // what it saw at its start, so values assigned any later would fail here. The fatal checks
    // leave only this lambda, not the test.
    const auto startedWithItsOwn = [&](const char* how) {
      SCOPED_TRACE(how);
      std::vector<eng::Object*> made = w.live(12);
      ASSERT_EQ(made.size(), 1u);
      w.step();
      const StartProbe* probe = made[0]->getComponent<StartProbe>();
      ASSERT_TRUE(probe && probe->started);
      EXPECT_EQ(probe->id, 12);
      EXPECT_EQ(probe->entry, &w.entry(c.kind));
      EXPECT_EQ(probe->text, c.text);
      EXPECT_EQ(probe->side, c.side);
    };
    editor.remove(placed);
    w.history().Back();
    startedWithItsOwn("made again from its deletion");
    // The first Back undid the deletion. This one undoes the creation and removes the object
    // again, so the Redo has to build it from the creation record instead of the deletion record.
    w.history().Back();
    w.history().Redo();
    startedWithItsOwn("made again from its creation");
  }
}

TEST(SandboxHistoryButtons, TheHistoryRefreshesItsButtonsAtItsFirstFrame) {
  SandboxWorld w;
  eng::Object* undo = w.object("Toolbar Undo");
  eng::Object* redo = w.object("Toolbar Redo");
  auto* h = w.object("Second History")->addComponent<SandboxHistory>();
  h->undoButton = undo;
  h->redoButton = redo;
  // Nothing was recorded and no refresh was asked for, so only the history's own first frame can
  // have hidden the two buttons.
  w.step();
  EXPECT_FALSE(undo->activeSelf());
  EXPECT_FALSE(redo->activeSelf());
}

TEST(SandboxHistoryButtons, TheFreeViewPanelShowsItsOwnPairWhileItIsOpen) {
  SandboxWorld w;
  Editor editor(w);
  editor.place(kProp, A);
  eng::Object* freeUndo = w.object("Free Undo");
  eng::Object* freeRedo = w.object("Free Redo");
  eng::Object* panel = w.object("Free View");
  // Switched off before the updater is added, so that its fields are all set by the time the panel
  // is first enabled.
  panel->setActive(false);
  auto* updater = panel->addComponent<UndoRedoButtonUpdater>();
  updater->_FreeviewUndoButton = freeUndo;
  updater->_FreeviewRedoButton = freeRedo;
  updater->_StandardUndoButton = &w.undoButton();
  updater->_StandardRedoButton = &w.redoButton();
  updater->_SandboxHistory = &w.history();

  // Opening the panel hands the history the free pair and refreshes it at once, with no frame in
  // between: one record and nothing undone shows undo only.
  panel->setActive(true);
  EXPECT_EQ(w.history().undoButton.get(), freeUndo);
  EXPECT_TRUE(freeUndo->activeSelf());
  EXPECT_FALSE(freeRedo->activeSelf());
  w.history().Back();
  EXPECT_FALSE(freeUndo->activeSelf());
  EXPECT_TRUE(freeRedo->activeSelf());

  // Closing gives the standard pair back. It must show the state reached while the panel was open,
  // one record of one undone, so redo only.
  panel->setActive(false);
  EXPECT_EQ(w.history().redoButton.get(), &w.redoButton());
  EXPECT_FALSE(w.undoButton().activeSelf());
  EXPECT_TRUE(w.redoButton().activeSelf());
}

TEST(SandboxRoadText, ParsesRoadIdIndexAndStyleByTheRoadRules) {
  struct Case {
    const char* text;
    bool ok;
    int road, index, style;
  };
  // The road id must be a whole number above 0 and the index a whole number; the style is optional
  // and falls back to 0 when absent or unreadable, and further parts are ignored. An empty part, a
  // fraction in the index or an id too large for an int rejects the text.
  const Case cases[] = {
      {"", false, 0, 0, 0},        {"3", false, 3, 0, 0},       {"3_1", true, 3, 1, 0},
      {"3_1_2", true, 3, 1, 2},    {"3_1_2_9", true, 3, 1, 2},  {"3_1_x", true, 3, 1, 0},
      {"3_1_", true, 3, 1, 0},     {"12_-4_-1", true, 12, -4, -1}, {"0_1_2", false, 0, 1, 2},
      {"-2_1_0", false, -2, 1, 0}, {"3__1", false, 3, 0, 0},    {"a_1_1", false, 0, 0, 0},
      {"3_1.5_1", false, 3, 0, 0}, {"99999999999_1_1", false, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // No row expects -7, so an output that the parser left unset shows up. For rejected texts only
    // the result is compared, not the numbers in the row.
    int road = -7, index = -7, style = -7;
    const bool ok = SandboxHistory::TryParseRoadCheckpointText(c.text, road, index, style);
    EXPECT_EQ(ok, c.ok);
    if (c.ok) {
      EXPECT_EQ(road, c.road);
      EXPECT_EQ(index, c.index);
      EXPECT_EQ(style, c.style);
    }
  }
}

TEST(SandboxRoadText, ARecordCarriesRoadStateOnlyFromAParsingText) {
  const auto record = [](const std::string& text) {
    return SandboxHistoryRecord(1, nullptr, 0, nullptr, nullptr, true, false, GlobalEnums::Faction::Neutral, text);
  };
  const SandboxHistoryRecord road = record("12_-4_-1");
  EXPECT_TRUE(road._HasRoadState);
  EXPECT_EQ(road._ActualRoadId, 12);
  // The text parses to index -4 and style -1, but the record raises negative values to 0 while
  // keeping the text itself unchanged.
  EXPECT_EQ(road._ActualRoadWaypointIndex, 0);
  EXPECT_EQ(road._ActualRoadStyleId, 0);
  EXPECT_EQ(road._CheckpointText, "12_-4_-1");
  for (const char* text : {"", "0_3_1", "Hold the bridge"}) {
    const SandboxHistoryRecord plain = record(text);
    EXPECT_FALSE(plain._HasRoadState) << text;
    EXPECT_EQ(plain._ActualRoadId + plain._ActualRoadWaypointIndex + plain._ActualRoadStyleId, 0) << text;
  }
  // No transform: the neutral pose.
  EXPECT_EQ(road._StartTransform._Position, eng::Vec3(0, 0, 0));
  EXPECT_EQ(road._StartTransform._Rotation, eng::Quat(1, 0, 0, 0));
  EXPECT_EQ(road._EndTransform._Scale, eng::Vec3(1, 1, 1));

  SandboxHistoryRecord r = record("");
  r.SetRoadState(4, 6, 2);
  EXPECT_TRUE(r._HasRoadState);
  EXPECT_EQ(r._ActualRoadWaypointIndex, 6);
  EXPECT_EQ(r._ActualRoadStyleId, 2);
  // Road id 0 means no road: the flag set by the call above is cleared again, and index and style
  // go back to 0.
  r.SetRoadState(0, -3, -1);
  EXPECT_FALSE(r._HasRoadState);
  EXPECT_EQ(r._ActualRoadWaypointIndex, 0);
  EXPECT_EQ(r._ActualRoadStyleId, 0);
}

}  // namespace
}  // namespace game
