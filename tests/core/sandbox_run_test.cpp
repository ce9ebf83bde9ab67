// The shipped sandbox run, as `./run.sh --script content/scripts/sample_sandbox.json` plays it: a battle
// built in the editor through its own paths, started, fought and returned from, the same twice with one
// seed; what the battle start leaves, what the reloaded editor holds; and malformed editor steps refused.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "core/battle_script.hpp"
#include "core/game_controller.hpp"
#include "core/game_types.hpp"
#include "core/mode_manager.hpp"
#include "engine/app/engine_types.hpp"
#include "engine/io/data_folder.hpp"
#include "engine/runtime/runtime.hpp"
#include "sandbox/sandbox_controller.hpp"
#include "sandbox/sandbox_text_trigger.hpp"

namespace game {
namespace {

// Gathers what one run yields; code stays -1 until runBattleScript's return value replaces it.
struct Played {
  int code = -1;
  std::string out;
  BattleRunResult result;
};

// Types are registered once for the whole suite, while the script is parsed again for each test,
// so no test sees a script another has changed.
class SandboxRun : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    eng::registerEngineTypes();
    registerGameTypes();
  }
  void SetUp() override {
    std::string error;
    auto s = loadBattleScript(WW_SOURCE_DIR "/content/scripts/sample_sandbox.json", &error);
    // A fatal failure in SetUp makes gtest skip the test body, so script_ is not played when
    // parsing failed.
    ASSERT_TRUE(s) << error;
    script_ = *s;
  }
  // Options, output stream and result are new on each call, so of the fixture's state two runs
  // share just script_. An empty afterFrame means nobody watches the frames.
  Played play(std::function<void(double)> afterFrame = {}) {
    BattleRunOptions options;
    options.contentDir = WW_SOURCE_DIR "/content";
    options.afterFrame = std::move(afterFrame);
    std::ostringstream out;
    Played run;
    run.code = runBattleScript(script_, options, out, &run.result);
    run.out = out.str();
    return run;
  }
  BattleScript script_;
};

TEST_F(SandboxRun, OneSeedPlaysTheSameRunTwiceAndTheReturnedEditorHoldsTheSavedScene) {
  // What the battle start leaves, seen in the first frame of the fight.
  bool sawStart = false;
  bool autoSave = false, editToolNone = false, triggersArmed = true, markersHidden = true;
  // The callback looks at the game from inside the run, because the editor has come back by the
  // time play() returns. It writes its findings into the flags captured by reference.
  const Played first = play([&](double) {
    const GameController* hub = GameController::_I.get();
    const ModeManager* modes = hub ? hub->ModeManager() : nullptr;
    const SandboxController* sandbox = hub ? hub->SandboxController() : nullptr;
    // The controllers may not exist in the early frames, hence the null checks. sawStart then
    // latches, so later frames of the fight cannot overwrite what the first one showed.
    if (sawStart || !modes || !sandbox || modes->_GameMode != GlobalEnums::GameMode::Strategy) return;
    sawStart = true;
    autoSave = std::filesystem::exists(eng::io::dataFolder() / "AutoSaves" / "AutoSave.txt");
    editToolNone = sandbox->_ActualEditMode == GlobalEnums::EditMode::None;
    for (SandboxTextTrigger* t : eng::findObjectsOfType<SandboxTextTrigger>()) {
      // triggersArmed and markersHidden start true, and a single counterexample clears them for
      // good.
      for (const auto& c : t->_TriggerColliders)
        if (c && !c->activeSelf()) triggersArmed = false;
      // A marker counts as hidden when it is gone, switched off itself or below a switched-off
      // parent, which is why this asks activeInHierarchy and not activeSelf.
      if (const eng::Object* marker = t->_EditorVisual.get(); marker && marker->activeInHierarchy())
        markersHidden = false;
    }
  });
  ASSERT_EQ(first.code, kBattleDecided) << first.out;
  EXPECT_TRUE(sawStart);
  EXPECT_TRUE(autoSave);
  EXPECT_TRUE(editToolNone);
  EXPECT_TRUE(triggersArmed);
  EXPECT_TRUE(markersHidden);

  // This run has no callback, so equal text and hash also show that watching the first run did not
  // change it.
  const Played second = play();
  EXPECT_EQ(first.out, second.out);
  EXPECT_EQ(first.result.hash, second.result.hash);

  // A sandbox battle pays nothing and has no campaign lines.
  EXPECT_TRUE(first.result.victory);
  EXPECT_EQ(first.result.stars, 0);
  EXPECT_EQ(first.out.find("stored:"), std::string::npos);

  // The editor after the return: the saved objects with ids 0 to n-1 in file order (the map's two content
  // objects once, from the save), the weather set before the battle and an empty history.
  const std::string& out = first.out;
  const size_t report = out.find("editor after the return: ");
  // Stops here if the report is missing, since substr with npos would throw.
  ASSERT_NE(report, std::string::npos) << out;
  std::istringstream lines(out.substr(report));
  std::string line;
  std::getline(lines, line);
  // stoi reads the digits after the prefix and ignores whatever follows them on the line.
  const int n = std::stoi(line.substr(std::string("editor after the return: ").size()));
  int placedInEditor = 0;
  // Counts the placements printed before the report. When no further match exists, find returns
  // npos, the largest size_t, so the same "at < report" test ends the loop.
  for (size_t at = out.find("  step made "); at < report; at = out.find("  step made ", at + 1)) ++placedInEditor;
  // The two extra objects are the map's own: five placements, for instance, must give n = 7.
  EXPECT_EQ(n, placedInEditor + 2);
  for (int id = 0; id < n; ++id) {
    std::getline(lines, line);
    // rfind with position 0 can match only at the start of the line, so this is a prefix test. The
    // colon keeps id 1 from matching a line for id 10.
    EXPECT_EQ(line.rfind("  object " + std::to_string(id) + ": ", 0), 0u) << line;
  }
  std::getline(lines, line);
  // Ids 0 to n-1 are taken, so the next free one is n.
  EXPECT_EQ(line, "  history 0 steps, next id " + std::to_string(n));
  std::getline(lines, line);
  EXPECT_EQ(line, "  weather: day time 1, rain 1, fog 0, snow 0");
  // Time, losses and hash may take any value of the right shape, but the victory and the zero
  // stars and gold are fixed, and these two lines must end the output.
  EXPECT_TRUE(std::regex_search(out, std::regex("\nresult: Victory at [0-9.]+ s, own losses [0-9]+, stars 0, gold 0\n"
                                                "state hash: [0-9a-f]{16}\n$")));
}

// Refusals come first, one fragment at a time; a script with five valid steps then shows the
// defaults and where each number lands.
TEST(BattleScriptText, MalformedEditorStepsAreRefusedWithTheirReason) {
  // Each row is the part of a step after its time, with the exact reason expected. 1e300 is a
  // valid finite double, so that row tests the range limit and not number parsing.
  const struct {
    const char* step;
    const char* reason;
  } cases[] = {
      {R"("drop": "Crate Button")", "\"drop\" goes with \"ground\""},
      {R"("drop": "", "ground": [1, 2])", "\"drop\" takes a palette button's object name"},
      {R"("drop": "Crate Button", "ground": [1])", "\"ground\" takes [x, z], two numbers within a million of 0"},
      {R"("drop": "Crate Button", "ground": [1, 1e300])", "\"ground\" takes [x, z], two numbers within a million of 0"},
      {R"("start": true, "ground": [1, 2])", "\"drop\" goes with \"ground\""},
      {R"("press": -1)", "\"press\" takes a placed object's id, a whole number >= 0"},
      {R"("press": 2, "drag": [1, "a"])", "\"drag\" takes [dx, dy], pixels up to 10000 each way"},
      {R"("press": 2, "drag": [20000, 0])", "\"drag\" takes [dx, dy], pixels up to 10000 each way"},
      {R"("button": "Back", "drag": [1, 0])", "\"drag\" goes with \"press\""},
      {R"("press": 2, "frames": 0)", "\"frames\" takes a whole number from 1 to 600"},
      {R"("button": "Back", "frames": 3)", "\"frames\" goes with \"press\" or \"drop\""},
      {R"("button": "Explode")", "\"button\" takes an editor button's method name"},
      {R"("button": "SetEditMode")", "button 'SetEditMode' needs \"value\""},
      {R"("button": "Back", "value": 1)", "\"value\" goes with a button that takes one"},
      {R"("order": "SetCommandOffensive", "value": 1)", "\"value\" goes with \"button\""},
      {R"("sign_text": 5)", "\"sign_text\" takes a text"},
      {R"("save_as": "")", "\"save_as\" takes a save name"},
      {R"("press": 1, "save_as": "x")",
       "give one of \"select\", \"tap\", \"start\", \"order\", \"drop\", \"press\", \"button\", \"sign_text\", "
       "\"save_as\""},
  };
  for (const auto& c : cases) {
    std::string error;
    // Splices the fragment behind a valid time, giving for example {"steps": [{"at": 1,
    // "sign_text": 5}]}, so the fragment is the one thing that can be refused.
    const std::string text = std::string(R"({"steps": [{"at": 1, )") + c.step + "}]}";
    EXPECT_FALSE(parseBattleScript(text, &error)) << text;
    // The message counts steps from 1, so the first and only step is "step 1".
    EXPECT_EQ(error, std::string("step 1: ") + c.reason) << text;
  }
  std::string error;
  // An empty sign_text is accepted here, while an empty save_as is refused above.
  const auto s = parseBattleScript(
      R"({"saved_values": {"_FactionSandbox": 1}, "steps": [{"at": 1, "drop": "Crate Button", "ground": [4, -2]},
          {"at": 2, "press": 3, "drag": [40, -5]}, {"at": 3, "button": "SetEditMode", "value": 2},
          {"at": 4, "sign_text": ""}, {"at": 5, "save_as": "Mine"}]})",
      &error);
  ASSERT_TRUE(s) << error;
  ASSERT_EQ(s->steps.size(), 5u);
  EXPECT_EQ(s->steps[0].kind, BattleScript::Kind::Drop);
  // With no "frames" given, a drop gets 6 and a press gets 1.
  EXPECT_EQ(s->steps[0].frames, 6);
  // The second number of "ground" is z, not y: [4, -2] puts -2 here.
  EXPECT_EQ(s->steps[0].z, -2);
  EXPECT_EQ(s->steps[1].kind, BattleScript::Kind::Press);
  EXPECT_EQ(s->steps[1].frames, 1);
  EXPECT_EQ(s->steps[1].dx, 40);
  EXPECT_EQ(s->steps[2].value, 2);
  EXPECT_EQ(s->steps[3].kind, BattleScript::Kind::SignText);
  EXPECT_EQ(s->steps[4].target, "Mine");
}

}  // namespace
}  // namespace game
