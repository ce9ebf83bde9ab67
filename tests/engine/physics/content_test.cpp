// Physics components and settings from content files.
#include <filesystem>
#include <fstream>

#include "engine/content/content.hpp"
#include "engine/physics/register.hpp"
#include "tests/engine/physics/support.hpp"

namespace eng::test {
namespace {

// A scratch content tree on disk. The constructor wipes the folder first, so files left by a run
// that never reached the destructor cannot leak into this one.
struct Folder {
  std::filesystem::path root = std::filesystem::temp_directory_path() / "ww_physics_content_test";
  Folder() {
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root / "scenes");
  }
  ~Folder() { std::filesystem::remove_all(root); }
  // The stream is a temporary, so the text is flushed and closed when the statement ends, before
  // anything reads it. The target directory must already exist; only the root and scenes are
  // created.
  void put(const std::string& rel, const std::string& text) const { std::ofstream(root / rel) << text; }
};

TEST(PhysicsContent, ComponentsAndProjectSettingsLoad) {
  registerPhysicsTypes();
  Folder f;
  f.put("project.json", R"({"physics": {"gravity": [0, -20, 0], "queriesHitTriggers": false}})");
  f.put("scenes/Scene_P.scene.json", R"({"name": "Scene_P", "objects": [
      {"id": 1, "name": "Bone", "pos": [0, 0, 5], "components": {
          "RigidBody": {"mass": 3, "isKinematic": true, "centerOfMass": [0, 0.5, 0]},
          "CapsuleCollider": {"isTrigger": true, "radius": 0.25, "height": 1, "direction": 2, "center": [0, 1, 0]}}},
      {"id": 2, "name": "Ground", "components": {"MeshCollider": {"mesh": "plane", "convex": false}}},
      {"id": 3, "name": "Walker", "pos": [0, 5, 0], "components": {
          "CharacterController": {"radius": 0.4, "height": 1.8, "slopeLimit": 50, "stepOffset": 0.2}}}]})");
  // Declared after the folder, so content and runtime are destroyed before the files are removed.
  Runtime runtime;
  Content content(runtime, f.root, ContentOptions{true, true});
  ASSERT_TRUE(content.loadProject());
  // Loading the project only makes its settings available; this call carries them to the physics
  // world checked below.
  applyPhysicsSettings(runtime, content.project());
  ASSERT_TRUE(content.registerScene("scenes/Scene_P.scene.json"));
  ASSERT_TRUE(runtime.scenes().loadNow("Scene_P"));
  // Each diagnostic line becomes a failure of its own without ending the test, so the log shows
  // all of them.
  for (const std::string& line : content.diagnostics().lines()) ADD_FAILURE() << line;

  PhysicsWorld& world = PhysicsWorld::of(runtime);
  EXPECT_EQ(world.gravity(), Vec3(0, -20, 0));
  EXPECT_FALSE(world.queriesHitTriggers());

  auto* rb = findByName("Bone")->getComponent<RigidBody>();
  auto* cap = findByName("Bone")->getComponent<CapsuleCollider>();
  ASSERT_TRUE(rb && cap);
  EXPECT_EQ(rb->mass(), 3);
  EXPECT_TRUE(rb->isKinematic());
  EXPECT_EQ(rb->centerOfMass(), Vec3(0, 0.5f, 0));
  EXPECT_TRUE(cap->isTrigger());
  EXPECT_EQ(cap->direction(), 2);
  EXPECT_EQ(cap->center(), Vec3(0, 1, 0));
  // The project says queries skip triggers unless they ask.
  EXPECT_FALSE(world.raycast({0, 1, 0}, {0, 0, 1}));
  // Asking for Collide overrides the project's setting for this one query.
  auto hit = world.raycast({0, 1, 0}, {0, 0, 1}, 100, kAllLayers, QueryTriggers::Collide);
  ASSERT_TRUE(hit);
  // Direction 2 lays the capsule along z. Its centre is at z = 5 and half its height is 0.5, so a
  // ray from z = 0 meets the near cap at 4.5. The ray runs at y = 1 because the collider's centre
  // is raised by 1.
  EXPECT_NEAR(hit->distance, 4.5f, 1e-4f);
  EXPECT_EQ(hit->node, &rb->object());

  auto* ground = findByName("Ground")->getComponent<MeshCollider>();
  ASSERT_TRUE(ground && ground->mesh());
  EXPECT_EQ(ground->mesh()->name(), "plane");
  // The ground has no pos and is hit at y = 0, 3 below the start. Starting at x = 1, z = 1 keeps
  // the ray clear of the walker and the bone.
  EXPECT_NEAR(world.raycast({1, 3, 1}, {0, -1, 0})->distance, 3, 1e-4f);

  auto* cc = findByName("Walker")->getComponent<CharacterController>();
  ASSERT_TRUE(cc);
  EXPECT_EQ(cc->radius(), 0.4f);
  EXPECT_EQ(cc->slopeLimit(), 50);
  EXPECT_EQ(cc->stepOffset(), 0.2f);
}

}  // namespace
}  // namespace eng::test
