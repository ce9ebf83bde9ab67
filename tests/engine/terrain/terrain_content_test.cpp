// Terrains from content: scene objects naming terrain files, reloads, and the content check.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/content/content.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/terrain/register.hpp"
#include "engine/terrain/terrain.hpp"
#include "engine/terrain/terrain_collider.hpp"
#include "engine/terrain/terrain_file.hpp"

namespace eng {
namespace {

namespace fs = std::filesystem;

// A scratch content root on disk for one test, with the subfolders the tests write into. It lives
// in the system temp directory under the running test's name, so the tests here don't share files,
// and it is deleted with the object.
struct Folder {
  fs::path root;
  Folder() {
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    root = fs::temp_directory_path() / (std::string("ww_terrain_content_") + info->name());
    // Leftovers of a run that ended before its destructor would otherwise be read as content.
    fs::remove_all(root);
    fs::create_directories(root / "scenes");
    fs::create_directories(root / "terrain");
  }
  ~Folder() { fs::remove_all(root); }
  // The stream is a temporary, so the file is flushed and closed before put returns. It does not
  // create folders: the parent of rel must already exist.
  void put(const std::string& rel, const std::string& text) const { std::ofstream(root / rel) << text; }
};

// Rows rise along z: 0, 2.5 and 5 m.
constexpr const char* kHill = R"({"heightmapResolution": 3, "size": [20, 10, 20],
    "heights": [[0, 0, 0], [0.25, 0.25, 0.25], [0.5, 0.5, 0.5]]})";

// The object stands 1 m up, which adds to each ground height read below. The collider names no
// data and is expected to use its terrain's.
constexpr const char* kScene = R"({"name": "Scene_T", "objects": [
    {"id": 1, "name": "Ground", "pos": [0, 1, 0], "components": {
        "Terrain": {"terrainData": {"asset": "terrain/hill.terrain.json"}, "detailObjectDistance": 120,
                    "detailObjectDensity": 0.4, "heightmapPixelError": 8, "allowAutoConnect": true},
        "TerrainCollider": {}}}]})";

TEST(TerrainContent, EveryLoadStartsFromTheFileAndEditsLastUntilTheSceneGoes) {
  registerTerrainTypes();
  Folder f;
  f.put("terrain/hill.terrain.json", kHill);
  f.put("scenes/Scene_T.scene.json", kScene);
  Runtime rt;
  Content content(rt, f.root, ContentOptions{true, true});
  ASSERT_TRUE(content.registerScene("scenes/Scene_T.scene.json"));
  // Reading the file directly gives a reference that does not depend on scene loading.
  TerrainData file;
  ASSERT_EQ(loadTerrainFile(terrainFilePath(f.root, "hill"), file), "");

  // A miss gives -1000, so the height checks fail with a plain number instead of reading an empty
  // hit.
  auto groundAt = [&](float x, float z) {
    auto hit = PhysicsWorld::of(rt).raycast({x, 50, z}, {0, -1, 0});
    return hit ? hit->point.y : -1000.0f;
  };
  // The second pass loads the scene after the first has dug its crater, so an edit that leaked
  // into the shared data would fail the comparison with the file.
  for (int load = 0; load < 2; ++load) {
    ASSERT_TRUE(rt.scenes().loadNow("Scene_T"));
    for (const std::string& line : content.diagnostics().lines()) ADD_FAILURE() << line;
    Terrain* terrain = Terrain::active(rt);
    ASSERT_TRUE(terrain);
    EXPECT_EQ(terrain->terrainData(), file) << "load " << load;
    EXPECT_EQ(terrain->detailObjectDistance(), 120);
    EXPECT_FLOAT_EQ(terrain->detailObjectDensity(), 0.4f);
    EXPECT_EQ(terrain->heightmapPixelError, 8);
    EXPECT_TRUE(terrain->allowAutoConnect);
    EXPECT_EQ(terrain->object().getComponent<TerrainCollider>()->terrainData(), &terrain->terrainData());
    // z = 20 is the last row: 0.5 * 10 m plus the object's 1 m gives 6.
    EXPECT_NEAR(groundAt(10, 20), 6, 1e-4f) << "load " << load;

    // A crater: it lasts while the scene does, and the shared file data stay as they were.
    terrain->terrainData().setHeightsDelayLOD(0, 2, HeightGrid(1, 3, 0.0f));
    rt.step(0.02f);
    EXPECT_NEAR(groundAt(10, 20), 1, 1e-4f);
    EXPECT_NE(terrain->terrainData(), file);
    EXPECT_EQ(*terrain->source(), file);
  }
}

TEST(TerrainContent, TheContentCheckReadsEveryTerrainFile) {
  registerTerrainTypes();
  Folder f;
  f.put("project.json", "{}");
  f.put("terrain/hill.terrain.json", kHill);
  f.put("terrain/broken.terrain.json", R"({"heightmapResolution": 3, "size": [20, 10, 20], "heigths": []})");
  f.put("scenes/Scene_T.scene.json", kScene);
  Runtime rt;
  Content content(rt, f.root, ContentOptions{true, true});
  // No scene is loaded here. The misspelt key must be the sole complaint, so the good terrain and
  // the scene using it add none.
  EXPECT_EQ(content.checkAll(), 1);
  ASSERT_EQ(content.diagnostics().lines().size(), 1u);
  const std::string& line = content.diagnostics().lines()[0];
  EXPECT_NE(line.find("terrain/broken.terrain.json"), std::string::npos) << line;
  EXPECT_NE(line.find("heigths"), std::string::npos) << line;
}

}  // namespace
}  // namespace eng
