// battle_app's command line.
#include <gtest/gtest.h>

#include "engine/present/window_run.hpp"

using namespace eng;

// Feeds argument lists to parseWindowArgs and checks both outcomes: options laid over the caller's
// defaults, or an empty result with a reason in the error string. One test covers accepted lists,
// the other a table of refused ones.
TEST(WindowArgs, ReadsEveryOptionOverTheDefaults) {
  WindowOptions defaults;
  defaults.contentDir = "/shipped";
  std::string error;
  auto o = parseWindowArgs({"--scene", "Fixture_Window", "--seed", "-7", "--size", "320x240", "--frames", "4",
                            "--screenshot", "out.png", "--data", "/tmp/d"},
                           defaults, &error);
  ASSERT_TRUE(o) << error;
  EXPECT_EQ(o->scene, "Fixture_Window");
  EXPECT_EQ(o->seed, -7);
  EXPECT_EQ(o->width, 320);
  EXPECT_EQ(o->height, 240);
  EXPECT_EQ(o->frameLimit(), 4);
  EXPECT_EQ(o->screenshot, "out.png");
  EXPECT_EQ(o->dataDir, "/tmp/d");
  // No argument in the list sets contentDir, so the caller's value has to come through the parse
  // unchanged.
  EXPECT_EQ(o->contentDir, "/shipped");

  auto plain = parseWindowArgs({}, defaults, &error);
  ASSERT_TRUE(plain);
  EXPECT_FALSE(plain->frameLimit()) << "without --frames the window stays until closed";
  EXPECT_EQ(plain->width, 1280);
  // A screenshot request without --frames still gets a frame limit, unlike the empty list above,
  // which gets none.
  auto shot = parseWindowArgs({"--screenshot", "a.png"}, defaults, &error);
  ASSERT_TRUE(shot);
  EXPECT_EQ(shot->frameLimit(), WindowOptions::kDefaultScreenshotFrames);
}

TEST(WindowArgs, RefusesMalformedValuesWithTheReason) {
  struct Case {
    std::vector<std::string> args;
    const char* reason;
  };
  // "20x20x" starts as a good size, so trailing text must be refused too; 99999999999 is all
  // digits but does not fit in 32 bits.
  const Case cases[] = {
      {{"--size", "320"}, "--size"},        {{"--size", "0x10"}, "--size"},
      {{"--size", "20x20x"}, "--size"},     {{"--frames", "0"}, "--frames"},
      {{"--frames", "two"}, "--frames"},    {{"--seed", "99999999999"}, "--seed"},
      {{"--scene"}, "needs a value"},       {{"--window"}, "unknown option"},
      {{"--screenshot", ""}, "--screenshot"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(parseWindowArgs(c.args, WindowOptions{}, &error)) << c.args[0];
    // The reason is matched as a fragment, so the message may be reworded as long as it still
    // names the option or problem.
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
}
