/*
 * Checks how animator controllers get from disk into the engine: through an Animator's controller
 * field, and through the content check of a whole project folder. Each test writes small files
 * into a TempContent folder and points the library or the content at it. The library is one
 * instance for the whole process, so its root is set before any field is read and cleared at the
 * end.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/anim/anim_library.hpp"
#include "engine/content/content.hpp"
#include "engine/content/records.hpp"
#include "support.hpp"

using namespace eng;
using namespace eng::anim_test;

namespace {

// A scratch folder that lives as long as the test.
struct TempContent {
  std::filesystem::path root;
  TempContent() {
    // One folder per test and process: ctest runs the tests of this file side by side.
    root = std::filesystem::temp_directory_path() /
           ("ww_anim_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
            std::to_string(::getpid()));
    // The error_code overloads keep a missing or locked folder from throwing; removing first
    // clears leftovers of an earlier run with the same name.
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
    std::filesystem::create_directories(root / "animators");
  }
  ~TempContent() {
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }
  void write(const std::string& rel, const std::string& text) const {
    std::ofstream(root / rel) << text;
  }
};

}  // namespace

TEST(AnimContent, AnimatorFieldNamesAControllerLoadedOncePerRun) {
  registerTestTypes();
  TempContent dir;
  dir.write("animators/infantry.anim.json", kInfantry);
  AnimGraphLibrary::instance().setRoot(dir.root);

  Runtime runtime;
  Object* a = runtime.createObject("A");
  Object* b = runtime.createObject("B");
  Animator* first = a->addComponent<Animator>();
  Animator* second = b->addComponent<Animator>();
  Diagnostics diag(true);
  diag.setQuiet(true);
  ReadContext ctx(diag);
  const Json fields = *json::parse(R"({"controller": {"asset": "animators/infantry.anim.json"}, "applyRootMotion": true})");
  EXPECT_TRUE(readFields(describeType<Animator>(), first, fields, ctx));
  EXPECT_TRUE(readFields(describeType<Animator>(), second, fields, ctx));
  EXPECT_EQ(diag.count(), 0);
  ASSERT_NE(first->controller(), nullptr);
  // The same pointer for both animators: the second read reuses the loaded controller.
  EXPECT_EQ(first->controller(), second->controller());
  EXPECT_TRUE(first->applyRootMotion);
  // The default state is entered as soon as the controller is set, before any frame.
  EXPECT_TRUE(first->currentState(0).isFullPath("Base.Idle"));
  // Writing gives back the asset path, not the loaded graph.
  WriteContext wctx;
  EXPECT_EQ(json::dump(writeFields(describeType<Animator>(), first, wctx)["controller"]),
            R"({"asset":"animators/infantry.anim.json"})");

  EXPECT_FALSE(readFields(describeType<Animator>(), first, *json::parse(R"({"controller": {"asset": "animators/none.anim.json"}})"), ctx));
  EXPECT_GT(diag.count(), 0);
  AnimGraphLibrary::instance().setRoot({});
}

TEST(AnimContent, TheContentCheckReadsEveryControllerStrictly) {
  registerTestTypes();
  TempContent dir;
  dir.write("project.json", "{}");
  dir.write("animators/good.anim.json", kInfantry);
  dir.write("animators/bad.anim.json", R"({"layers": [{"name": "L", "states": [{"name": "S", "loop": 1}]}]})");
  Runtime runtime;
  Content content(runtime, dir.root, ContentOptions{true, true});
  // Only the bad file counts: its "loop" is the number 1 where a boolean belongs.
  EXPECT_EQ(content.checkAll(), 1);
  ASSERT_EQ(content.diagnostics().lines().size(), 1u);
  EXPECT_NE(content.diagnostics().lines()[0].find("animators/bad.anim.json: layer 0, 'L', state 0, 'S': \"loop\""),
            std::string::npos)
      << content.diagnostics().lines()[0];
}
