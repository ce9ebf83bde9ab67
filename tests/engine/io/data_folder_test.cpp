/*
 * Checks how the data folder and the application's folder are chosen, and what happens when the
 * data folder is created on disk. Most choices read their settings through a lookup over a map, so
 * the variables of the machine running the tests do not affect them. The folders currently in
 * force are state shared by the whole program, so the tests that set them clear them again before
 * they end.
 */
#include <gtest/gtest.h>

#include <map>

#include "engine/base/log.hpp"
#include "engine/io/application_folder.hpp"
#include "engine/io/data_folder.hpp"
#include "tests/engine/io/support.hpp"

using namespace eng;
using namespace eng::io;

namespace {

using Env = std::map<std::string, std::string>;

// The map is captured by copy, so the returned lookup stays valid after a temporary map passed to
// it is gone. A name that is not in the map gives nullopt, which stands for an unset variable.
EnvLookup lookupIn(const Env& env) {
  return [env](const char* name) -> std::optional<std::string> {
    const auto it = env.find(name);
    if (it == env.end()) return std::nullopt;
    return it->second;
  };
}

TEST(DataFolder, ChosenByFlagThenEnvironmentThenXdgThenHome) {
  const Env all{{"WW_DATA_DIR", "/srv/ww"}, {"XDG_DATA_HOME", "/xdg"}, {"HOME", "/home/p"}};
  struct Case {
    const char* what;
    std::string flag;
    Env env;
    std::optional<Path> expected;
  };
  // The flag and WW_DATA_DIR are used as they are, while the XDG and HOME choices get a "wwbattle"
  // subfolder. The trailing slash of "/xdg/" does not change the result.
  const Case cases[] = {
      {"flag first", "/tmp/d", all, Path("/tmp/d")},
      {"then WW_DATA_DIR", "", all, Path("/srv/ww")},
      {"then XDG_DATA_HOME", "", {{"XDG_DATA_HOME", "/xdg/"}, {"HOME", "/home/p"}}, Path("/xdg/wwbattle")},
      {"then HOME", "", {{"HOME", "/home/p"}}, Path("/home/p/.local/share/wwbattle")},
      {"empty values count as unset", "", {{"WW_DATA_DIR", ""}, {"XDG_DATA_HOME", ""}, {"HOME", "/h"}},
       Path("/h/.local/share/wwbattle")},
      {"relative XDG_DATA_HOME is ignored", "", {{"XDG_DATA_HOME", "rel"}, {"HOME", "/h"}},
       Path("/h/.local/share/wwbattle")},
      {"nothing to go by", "", {}, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(chooseDataFolder(c.flag, lookupIn(c.env)), c.expected);
  }
  // Relative choices are pinned to the folder the program started in.
  const Path cwd = std::filesystem::current_path();
  EXPECT_EQ(chooseDataFolder("data/x", lookupIn({})), cwd / "data" / "x");
  EXPECT_EQ(chooseDataFolder("", lookupIn({{"WW_DATA_DIR", "d"}})), cwd / "d");
}

// The application's folder is the program's own unless the setting names another; never the data folder.
TEST(ApplicationFolder, TheSettingElseTheProgramsOwnFolder) {
  EXPECT_EQ(chooseApplicationFolder(lookupIn({{"WW_APP_FOLDER", "/opt/shots"}})), Path("/opt/shots"));
  EXPECT_EQ(chooseApplicationFolder(lookupIn({{"WW_APP_FOLDER", "shots"}})), std::filesystem::current_path() / "shots");
  const auto own = chooseApplicationFolder(lookupIn({{"WW_APP_FOLDER", ""}, {"WW_DATA_DIR", "/srv/ww"}}));
  ASSERT_TRUE(own);
  // On Linux this link names the running executable, which here is the test program itself.
  EXPECT_EQ(*own, std::filesystem::read_symlink("/proc/self/exe").parent_path());

  setApplicationFolder("/tmp/elsewhere");
  EXPECT_EQ(applicationFolder(), Path("/tmp/elsewhere"));
  // An empty path removes the override, so the folder falls back to the normal choice.
  setApplicationFolder({});
  EXPECT_EQ(applicationFolder(), chooseApplicationFolder().value_or(Path()));
}

class DataFolderOnDisk : public test::TempFolder {};

TEST_F(DataFolderOnDisk, ResolvingCreatesTheFolderOrLogsWhyNot) {
  const Path xdg = root / "xdg";
  const auto made = resolveDataFolder("", lookupIn({{"XDG_DATA_HOME", xdg.string()}}));
  ASSERT_EQ(made, xdg / "wwbattle");
  EXPECT_TRUE(isFolder(*made));

  // A path that runs through a regular file cannot become a folder, whatever the user's
  // permissions are.
  ASSERT_TRUE(writeText(root / "file", "x"));
  LogCapture cap;
  EXPECT_EQ(resolveDataFolder((root / "file" / "data").string(), lookupIn({})), std::nullopt);
  EXPECT_TRUE(cap.contains(LogLevel::Error, "Cannot create the data folder '" + (root / "file" / "data").string() + "'"));
  EXPECT_EQ(resolveDataFolder("", lookupIn({})), std::nullopt);
  // One line for each of the two failures. The capture starts after the successful call, so that
  // call is not counted here.
  EXPECT_EQ(cap.lines().size(), 2u);
}

TEST(DataFolder, ScopeSetsAndRestoresTheCurrentFolder) {
  setDataFolder("/a");
  {
    // The scope's end puts back "/a", the folder that was set before it, rather than clearing the
    // setting.
    DataFolderScope scope("/b");
    EXPECT_EQ(dataFolder(), Path("/b"));
  }
  EXPECT_EQ(dataFolder(), Path("/a"));
  setDataFolder({});
}

}  // namespace
