/*
 * Tests the command-line simulation in two stages: parseSimArgs turns arguments into SimOptions or
 * an error text, and runSim plays a scene and writes its log, a summary and a state hash to a
 * stream. The AppSimRun fixture joins both stages and splits the output into lines, so tests can
 * compare it by position. Expected frame numbers follow from 1/60 s a frame and from the moments
 * at which the fixture scenes log. One test drives an App directly first, to look at objects that
 * the text output cannot show.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/app/sim_run.hpp"
#include "support.hpp"

namespace eng {
namespace {

using apptest::AppFolderTest;

// --- arguments -----------------------------------------------------------------------------------------

TEST(AppSimArgs, ReadsEveryOptionOverTheDefaults) {
  SimOptions defaults;
  // Set in the defaults and on no option below, so it must come through unchanged.
  defaults.contentDir = "/shipped";
  std::string error;
  auto o = parseSimArgs({"--scene", "Scene_Menu", "--seconds", "2.5", "--until-log", "battle won", "--seed", "-7",
                         "--dt", "0.02", "--data", "/tmp/d"},
                        defaults, &error);
  ASSERT_TRUE(o) << error;
  EXPECT_EQ(o->scene, "Scene_Menu");
  EXPECT_EQ(o->seconds, 2.5);
  EXPECT_EQ(o->untilLog, "battle won");
  EXPECT_EQ(o->seed, -7);
  EXPECT_EQ(o->dt, 0.02);
  EXPECT_EQ(o->dataDir, "/tmp/d");
  EXPECT_EQ(o->contentDir, "/shipped");
  // The limit is derived from time: 2.5 s / 0.02 s = 125 frames.
  EXPECT_EQ(o->frameLimit(), 125);

  auto none = parseSimArgs({}, &error);
  ASSERT_TRUE(none);
  EXPECT_EQ(none->scene, "Scene_Lobby");
  EXPECT_EQ(none->frameLimit(), 300);  // the default five seconds at 1/60
  EXPECT_EQ(parseSimArgs({"--frames", "12"}, &error)->frameLimit(), 12);
  // Waiting for a log line without a length of its own gets a separate limit, not the five
  // seconds.
  EXPECT_EQ(parseSimArgs({"--until-log", "x"}, &error)->frameLimit(), SimOptions::kUntilLogFrameLimit);
  EXPECT_EQ(parseSimArgs({"--seconds", "1", "--dt", "0.1"}, &error)->frameLimit(), 10);
}

TEST(AppSimArgs, RefusesMalformedCommandLines) {
  // Besides missing, unreadable and unknown arguments, these hold values that parse as numbers but
  // make no sense: a time step of zero, "nan" seconds, and a seed of 2^32, one past the largest
  // 32-bit value. Frames and seconds together are refused because both set the length.
  const std::vector<std::vector<std::string>> bad = {
      {"--frames"},
      {"--frames", "ten"},
      {"--frames", "-1"},
      {"--frames", "5", "--seconds", "1"},
      {"--seconds", "nan"},
      {"--dt", "0"},
      {"--seed", "4294967296"},
      {"--scene", ""},
      {"--bogus"},
      {"Scene_Lobby"},
  };
  for (const auto& args : bad) {
    std::string error;
    SCOPED_TRACE(args.front());
    EXPECT_FALSE(parseSimArgs(args, &error));
    EXPECT_FALSE(error.empty());
  }
}

// --- runs ------------------------------------------------------------------------------------------------

class AppSimRun : public AppFolderTest {
 protected:
  struct Result {
    int code;
    std::string out;
    std::vector<std::string> lines;
  };
  Result run(std::vector<std::string> args) {
    // Adds the test's own data folder and the fixture scenes, so callers pass only what they are
    // about.
    args.insert(args.end(), {"--data", (root / "data").string(), "--content", apptest::kFixtures.string()});
    std::string error;
    auto o = parseSimArgs(args, &error);
    EXPECT_TRUE(o) << error;
    std::ostringstream out;
    // Members in braces are initialized from left to right, so runSim has filled `out` before
    // out.str() reads it. A code of -1 marks arguments that did not parse.
    Result r{o ? runSim(*o, out) : -1, out.str(), {}};
    std::istringstream in(r.out);
    for (std::string line; std::getline(in, line);) r.lines.push_back(line);
    return r;
  }
};

TEST_F(AppSimRun, OneSeedRepeatsTheCourseAndHashAnotherChangesIt) {
  const Result a = run({"--scene", "Fixture_Seeded", "--frames", "60", "--seed", "42"});
  const Result b = run({"--scene", "Fixture_Seeded", "--frames", "60", "--seed", "42"});
  const Result c = run({"--scene", "Fixture_Seeded", "--frames", "60", "--seed", "43"});
  ASSERT_EQ(a.code, kSimOk) << a.out;
  EXPECT_EQ(a.out, b.out);
  // Guards the indexing from the end below.
  ASSERT_GE(a.lines.size(), 4u);
  EXPECT_EQ(a.lines[0].rfind("[1] INFO Roller A rolled ", 0), 0u) << a.out;
  // The output closes in a fixed order: the last log line, the summary, the hash.
  EXPECT_EQ(a.lines[a.lines.size() - 3], "[60] INFO tick 60");
  EXPECT_EQ(a.lines[a.lines.size() - 2], "summary: frames 60, game time 1.000 s, scene Fixture_Seeded");
  EXPECT_EQ(a.lines.back().rfind("state hash: ", 0), 0u);
  // The hash is 16 digits after its label.
  EXPECT_EQ(a.lines.back().size(), std::string("state hash: ").size() + 16);
  // Both the first roll and the final hash must differ, so the seed reaches the log as well as the
  // end state.
  EXPECT_NE(a.lines.back(), c.lines.back());
  EXPECT_NE(a.lines[0], c.lines[0]);
}

TEST_F(AppSimRun, ADelayedLoadEndsInTheOtherSceneWithTheKeptObjectUnchanged) {
  {
    // Keeps this app's log apart; the block also ends the app before runSim creates its own.
    LogCapture quiet;
    AppConfig cfg;
    cfg.contentRoot = apptest::kFixtures;
    cfg.firstScene = "Fixture_Switch";
    App app(cfg);
    ASSERT_TRUE(app.start());
    // Lets the scene run a little before taking the values to compare, still well ahead of the
    // switch.
    app.run(5);
    Object* keeper = findByName("Keeper");
    ASSERT_NE(keeper, nullptr);
    // Taken before the switch, to show that a reference held across the load still leads to the
    // same object.
    Ref<Object> held = keeper;
    const Vec3 pos = keeper->transform().position();
    const Quat rot = keeper->transform().rotation();
    ASSERT_TRUE(app.runUntil([&] { return app.runtime().scenes().activeName() == "Fixture_Target"; }, 120));
    // 0.5 s after the first frame's start: the load happens at the end of frame 31.
    EXPECT_EQ(app.runtime().timeState().frameCount, 31);
    EXPECT_EQ(held.get(), keeper);
    EXPECT_EQ(findByName("Keeper"), keeper);
    EXPECT_EQ(findByName("Left Behind"), nullptr);
    EXPECT_NE(findByName("Target"), nullptr);
    EXPECT_EQ(keeper->transform().position(), pos);
    EXPECT_EQ(keeper->transform().rotation(), rot);
    ASSERT_NE(keeper->getComponent<apptest::TestKeep>(), nullptr);
    // The component's field survives along with the object and its pose.
    EXPECT_EQ(keeper->getComponent<apptest::TestKeep>()->_Value, 7);
  }

  const Result r = run({"--scene", "Fixture_Switch", "--seconds", "1"});
  ASSERT_EQ(r.code, kSimOk) << r.out;
  // The new scene is loaded at the end of frame 31, so its start message belongs to frame 32.
  EXPECT_NE(r.out.find("[31] INFO switching to Fixture_Target\n[32] INFO target scene started\n"), std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("summary: frames 60, game time 1.000 s, scene Fixture_Target\n"), std::string::npos) << r.out;
}

TEST_F(AppSimRun, UntilLogStopsAtTheFirstMatchingLine) {
  const Result r = run({"--scene", "Fixture_Seeded", "--until-log", "tick", "--seed", "1"});
  ASSERT_EQ(r.code, kSimOk) << r.out;
  // Two lines from the rollers, the first tick, the summary and the hash. A run that went on past
  // the match would have more.
  ASSERT_EQ(r.lines.size(), 5u) << r.out;
  EXPECT_EQ(r.lines[2], "[10] INFO tick 10");
  // The first tick comes in frame 10, and 10 / 60 s prints as 0.167.
  EXPECT_EQ(r.lines[3], "summary: frames 10, game time 0.167 s, scene Fixture_Seeded");

  // A line from the first frame's start phase ends the run after that frame.
  const Result early = run({"--scene", "Fixture_Seeded", "--until-log", "Roller B rolled"});
  EXPECT_EQ(early.code, kSimOk) << early.out;
  EXPECT_NE(early.out.find("summary: frames 1"), std::string::npos) << early.out;
}

TEST_F(AppSimRun, ExitCodesForLimitsAndScenesThatCannotLoad) {
  // The line would come in frame 30, one frame past the limit.
  const Result limited = run({"--scene", "Fixture_Seeded", "--until-log", "tick 30", "--frames", "29"});
  EXPECT_EQ(limited.code, kSimLimitReached) << limited.out;
  EXPECT_NE(limited.out.find("summary: frames 29"), std::string::npos);
  // 0.5 s is exactly 30 frames, so a match in the last allowed frame still counts as success.
  EXPECT_EQ(run({"--scene", "Fixture_Seeded", "--until-log", "tick 30", "--seconds", "0.5"}).code, kSimOk);

  const Result unknown = run({"--scene", "Fixture_Nowhere", "--frames", "1"});
  EXPECT_EQ(unknown.code, kSimCannotStart);
  // Frame number 0 shows that the error came before the first frame; with no state to describe, no
  // hash is printed.
  EXPECT_NE(unknown.out.find("[0] ERROR Cannot load the scene 'Fixture_Nowhere'"), std::string::npos) << unknown.out;
  EXPECT_EQ(unknown.out.find("state hash"), std::string::npos);
  EXPECT_EQ(run({"--scene", "Fixture_Broken", "--frames", "1"}).code, kSimCannotStart);
}

TEST_F(AppSimRun, AQuitTheGameAsksForEndsTheRunAfterThatFrame) {
  // Asks in its tenth frame.
  struct Quitter : Component {
    void onFrame() override {
      // Frames count from 1, and the one that asks is still completed: the summary reports 10.
      if (Time::frameCount() == 10) runtime().requestQuit();
    }
  };
  SimHooks hooks;
  // The scene is built in code and must be registered before the app starts, because the start
  // loads it by name.
  hooks.beforeStart = [](App& app) {
    app.runtime().scenes().add("Code_Quit", [](Runtime& r) { r.createObject("Quitter")->addComponent<Quitter>(); });
  };
  // Runs once with no line to wait for and once with a line that never comes. Quitting counts as
  // success both times, unlike reaching the frame limit without the line.
  for (const char* until : {"", "never logged"}) {
    SimOptions o;
    o.scene = "Code_Quit";
    // Far above 10, so only the quit can explain the short run.
    o.frames = 100;
    if (*until) o.untilLog = until;
    o.dataDir = (root / "data").string();
    std::ostringstream out;
    EXPECT_EQ(runSim(o, out, hooks), kSimOk) << out.str();
    EXPECT_NE(out.str().find("summary: frames 10, "), std::string::npos) << out.str();
  }
}

}  // namespace
}  // namespace eng
