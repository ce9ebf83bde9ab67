/*
 * Checks that an App sets up and tears down what the code around it reaches through globals: the
 * clock, game time, random numbers, preferences, the data folder and services. Most tests fill an
 * AppConfig, start an App on it, run a fixed number of frames and compare exact values, which
 * works because time advances by the configured frame time. Where cleanup is part of the check,
 * the App lives in an inner block and the test goes on after its destructor. The last tests change
 * one piece of the object tree at a time and watch whether the state hash follows.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/app/app.hpp"
#include "engine/app/clock.hpp"
#include "engine/io/files.hpp"
#include "support.hpp"

namespace eng {
namespace {

using apptest::AppFolderTest;

// Goes both ways for each moment. The last field is the weekday counted from Sunday as 0: 1
// January 1970 was a Thursday, so 4.
TEST(AppCalendar, BreaksDownKnownMoments) {
  struct Case {
    int64_t ms;
    UtcDateTime t;
  };
  // The edges are a moment before 1970, where dividing must round down so that -1 ms falls on the
  // last millisecond of 1969, and the century rule: 2000 has a 29 February, 2100 has none.
  const Case cases[] = {
      {0, {1970, 1, 1, 0, 0, 0, 0, 4}},
      {-1, {1969, 12, 31, 23, 59, 59, 999, 3}},
      {951782400000, {2000, 2, 29, 0, 0, 0, 0, 2}},
      {1704067200000, {2024, 1, 1, 0, 0, 0, 0, 1}},
      {4107542399999, {2100, 2, 28, 23, 59, 59, 999, 0}},
      {1719835506789, {2024, 7, 1, 12, 5, 6, 789, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ms);
    EXPECT_EQ(Clock::utcFromMs(c.ms), c.t);
    EXPECT_EQ(Clock::msFromUtc(c.t), c.ms);
  }
  // The text stops at whole seconds; the 789 ms are dropped.
  EXPECT_EQ(Clock::format(Clock::utcFromMs(1719835506789)), "2024-07-01 12:05:06");
}

TEST(AppClock, RealTimeAndUtcFollowUnscaledFrameTimeAlsoWhenPaused) {
  AppConfig cfg;
  // A quarter second is exact in binary, so the sums below carry no rounding error.
  cfg.frameDt = 0.25f;
  cfg.clockStartMs = Clock::msFromUtc(2024, 12, 31, 23, 59, 59);
  App app(cfg);
  ASSERT_TRUE(app.start());
  EXPECT_EQ(Clock::wallClockMs(), cfg.clockStartMs);

  app.run(2);
  EXPECT_EQ(Clock::wallClockMs(), cfg.clockStartMs + 500);
  EXPECT_DOUBLE_EQ(app.runtime().timeState().time, 0.5);

  Time::setTimeScale(0);
  // Two frames of 0.25 s take the clock from 23:59:59.5 to midnight. Only game time is scaled, so
  // it stays at 0.5 s while real time reaches 1.0 s.
  app.run(2);  // crosses midnight into the new year with game time stopped
  EXPECT_DOUBLE_EQ(app.runtime().timeState().time, 0.5);
  EXPECT_DOUBLE_EQ(app.runtime().timeState().realtime, 1.0);
  EXPECT_DOUBLE_EQ(Time::realtimeSinceStartup(), 1.0);
  const UtcDateTime now = Clock::utcNow();
  EXPECT_EQ(Clock::format(now), "2025-01-01 00:00:00");
  EXPECT_EQ(Clock::wallClockMs(), cfg.clockStartMs + 1000);
}

TEST(AppSetup, FrameTimeMaxDtAndSeedReachTheRun) {
  AppConfig cfg;
  cfg.frameDt = 0.1f;
  // Smaller than the frame time, so the cap takes effect: game time may advance by 0.04 s while
  // the unscaled delta still reports 0.1 s.
  cfg.maxDt = 0.04f;
  cfg.seed = 1234;
  App app(cfg);
  ASSERT_TRUE(app.start());
  Random expected(1234);
  // Compared before the first step, while the shared generator stands at the start of its
  // sequence.
  EXPECT_EQ(Random::shared().nextU32(), expected.nextU32());
  app.step();
  EXPECT_FLOAT_EQ(Time::deltaTime(), 0.04f);
  EXPECT_FLOAT_EQ(Time::unscaledDeltaTime(), 0.1f);
  EXPECT_EQ(app.runtime().timeState().frameCount, 1);
  EXPECT_EQ(Screen::width(), 1920);
  EXPECT_EQ(Screen::height(), 1080);

  // UUIDs repeat with the seed too.
  const std::string first = uuid4();
  {
    App again(cfg);
    ASSERT_TRUE(again.start());
    EXPECT_EQ(uuid4(), first);
  }
}

TEST(AppRun, RunUntilChecksBeforeAndAfterEachFrame) {
  App app;
  // The condition already holds, so no frame runs at all.
  EXPECT_TRUE(app.runUntil([&] { return true; }, 10));
  EXPECT_EQ(app.runtime().timeState().frameCount, 0);
  // The limit of 10 counts the frames of this call; the condition is met after 7 and the rest are
  // not used.
  EXPECT_TRUE(app.runUntil([&] { return app.runtime().timeState().frameCount == 7; }, 10));
  EXPECT_EQ(app.runtime().timeState().frameCount, 7);
  // Gives up after its 5 frames and returns false, but those frames have run: 7 + 5 = 12.
  EXPECT_FALSE(app.runUntil([] { return false; }, 5));
  EXPECT_EQ(app.runtime().timeState().frameCount, 12);
  EXPECT_EQ(app.run(3), 3);
  EXPECT_EQ(app.runtime().timeState().frameCount, 15);
}

TEST_F(AppFolderTest, PreferencesLiveInTheDataFolderAndSurviveTheApp) {
  const io::Path data = root / "data";
  {
    AppConfig cfg;
    cfg.dataFolder = data;
    App app(cfg);
    ASSERT_TRUE(app.start());
    EXPECT_EQ(io::dataFolder(), data);
    EXPECT_EQ(&preferences(), &app.preferences());
    preferences().setInt("Money", 250);
    // Written out explicitly, so that the second app has a file to read.
    ASSERT_TRUE(preferences().flush());
  }
  // The data folder is a global that follows the living app; once that is destroyed it must no
  // longer point here.
  EXPECT_NE(io::dataFolder(), data);
  EXPECT_TRUE(io::isFile(data / Preferences::kFileName));
  AppConfig cfg;
  cfg.dataFolder = data;
  App app(cfg);
  ASSERT_TRUE(app.start());
  EXPECT_EQ(preferences().getInt("Money"), 250);
}

TEST(AppDataFolder, TestsGetAFreshTemporaryFolderRemovedAfterwards) {
  // Declared outside the block because the path is needed after the app is gone.
  io::Path folder;
  {
    App app;
    ASSERT_TRUE(app.start());
    folder = app.dataFolder();
    EXPECT_TRUE(io::isFolder(folder));
    EXPECT_TRUE(io::listFiles(folder).empty());
    // Leaves a file behind, so the removal has to cope with a folder that is not empty.
    EXPECT_TRUE(io::writeText(folder / "x.txt", "x"));
    // Two apps alive at once must not share a temporary folder.
    App other;
    ASSERT_TRUE(other.start());
    EXPECT_NE(other.dataFolder(), folder);
  }
  EXPECT_FALSE(io::exists(folder));
}

TEST_F(AppFolderTest, StartFailsOnAMissingContentFolderOrScene) {
  LogCapture logs;
  {
    AppConfig cfg;
    cfg.contentRoot = root / "nowhere";
    App app(cfg);
    EXPECT_FALSE(app.start());
    EXPECT_FALSE(app.start());  // the first answer stays
  }
  {
    AppConfig cfg;
    cfg.firstScene = "Scene_Nowhere";
    App app(cfg);
    EXPECT_FALSE(app.start());
    EXPECT_TRUE(logs.contains(LogLevel::Error, "Cannot load the scene 'Scene_Nowhere'"));
  }
  {
    AppConfig cfg;
    // The content folder exists this time, so the refusal comes from the scene itself.
    cfg.contentRoot = apptest::kFixtures;
    cfg.firstScene = "Fixture_Broken";
    App app(cfg);
    EXPECT_FALSE(app.start());
  }
}

// --- services ---------------------------------------------------------------------------------------------

struct Beeper {
  virtual ~Beeper() = default;
  virtual const char* sound() const = 0;
  // Declaring this is what gives service<Beeper>() an object before one is provided. Counter has
  // no such function, and its lookup yields null.
  static std::unique_ptr<Beeper> makeNull();
};
struct NullBeeper : Beeper {
  const char* sound() const override { return ""; }
};
// Defined down here because it needs the complete NullBeeper.
std::unique_ptr<Beeper> Beeper::makeNull() { return std::make_unique<NullBeeper>(); }

struct Counter {
  // Virtual so that deleting through the service type reaches ~CountingSystem, which the test
  // counts.
  virtual ~Counter() = default;
  int frames = 0;
};
// Both a service and a System: it is provided as Counter, yet its onFrameBegin is called in each
// frame without a separate registration.
struct CountingSystem : Counter, System {
  explicit CountingSystem(int* deleted) : deleted_(deleted) {}
  ~CountingSystem() override { ++*deleted_; }
  void onFrameBegin() override { ++frames; }
  int* deleted_;
};

TEST(AppServices, NullStandInsByDefaultAndSystemsJoinTheFrame) {
  App app;
  ASSERT_NE(service<Beeper>(), nullptr);
  EXPECT_STREQ(service<Beeper>()->sound(), "");
  EXPECT_EQ(service<Counter>(), nullptr);  // no stand-in declared

  int deleted = 0;
  auto& counting = app.services().provide<Counter>(std::make_unique<CountingSystem>(&deleted));
  app.run(3);
  EXPECT_EQ(service<Counter>(), &counting);
  EXPECT_EQ(counting.frames, 3);

  // Replacing the service takes the old one out of the frame.
  auto& second = app.services().provide<Counter>(std::make_unique<CountingSystem>(&deleted));
  EXPECT_EQ(deleted, 1);
  app.run(2);
  EXPECT_EQ(second.frames, 2);
  // One, not two: the replacement took the place of the first system instead of joining it.
  EXPECT_EQ(app.runtime().systems().size(), 1u);
  // Done while `deleted` still exists: it is declared after `app` and so ends first, and the
  // system's destructor writes to it.
  app.services().remove<Counter>();
  EXPECT_EQ(deleted, 2);
  EXPECT_TRUE(app.runtime().systems().empty());
  // A frame after the removal must not reach the destroyed system.
  app.run(1);
}

// --- state hash --------------------------------------------------------------------------------------------

TEST(AppStateHash, CoversNamesFlagsPoseBitsAndDescribedFields) {
  apptest::registerTestTypes();
  App app;
  ASSERT_TRUE(app.start());
  Object* a = createObject("A");
  Object* b = createObject("B", a);
  auto* keep = b->addComponent<apptest::TestKeep>();
  // The reference value; asking for the hash must not itself change it.
  const uint64_t base = app.stateHash();
  EXPECT_EQ(app.stateHash(), base);

  struct Change {
    const char* what;
    std::function<void()> apply, undo;
  };
  // Each undo restores the exact starting value, so a hash that fails to return points at the
  // entry named in the trace. Negative zero compares equal to zero and differs only in its sign
  // bit, so the hash has to work on the bits.
  const Change changes[] = {
      {"name", [&] { b->setName("C"); }, [&] { b->setName("B"); }},
      {"active", [&] { b->setActive(false); }, [&] { b->setActive(true); }},
      {"negative zero", [&] { a->transform().setLocalPosition({-0.0f, 0, 0}); },
       [&] { a->transform().setLocalPosition({0, 0, 0}); }},
      {"scale", [&] { b->transform().setLocalScale({1, 1, 2}); }, [&] { b->transform().setLocalScale({1, 1, 1}); }},
      {"field", [&] { keep->_Value = 1; }, [&] { keep->_Value = 0; }},
      {"enabled", [&] { keep->setEnabled(false); }, [&] { keep->setEnabled(true); }},
      {"parent", [&] { b->setParent(nullptr); }, [&] { b->setParent(a); }},
  };
  for (const Change& c : changes) {
    SCOPED_TRACE(c.what);
    c.apply();
    EXPECT_NE(app.stateHash(), base);
    c.undo();
    EXPECT_EQ(app.stateHash(), base);
  }
  EXPECT_EQ(hashText(0x0123456789abcdefull), "0123456789abcdef");
  // Padded with zeros to 16 digits, so the text has one width for every hash.
  EXPECT_EQ(hashText(1), "0000000000000001");
}

// What only the window reads (a flag's colour) is no part of the state: a battle whose scene gains one ends
// in the same hash.
struct TestLook : Component {
  int _Shade = 0;
  static void describe(Binder<TestLook>& b) { b.base<Component>().field("_Shade", &TestLook::_Shade); }
};

TEST(AppStateHash, LeavesOutPresentationOnlyComponents) {
  apptest::registerTestTypes();
  registerType<TestLook>("TestLook").presentationOnly();
  App app;
  ASSERT_TRUE(app.start());
  Object* a = createObject("A");
  a->addComponent<apptest::TestKeep>();
  const uint64_t base = app.stateHash();
  auto* look = a->addComponent<TestLook>();
  EXPECT_EQ(app.stateHash(), base);
  look->_Shade = 3;
  look->setEnabled(false);
  EXPECT_EQ(app.stateHash(), base);
  // Added after the presentation-only component, to show that skipping one does not end the walk
  // over the rest.
  a->addComponent<apptest::TestKeep>();  // a state component after it still changes the hash
  EXPECT_NE(app.stateHash(), base);
}


}  // namespace
}  // namespace eng
