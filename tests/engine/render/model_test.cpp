/*
 * Loads the game's own GLB models and checks the names, shapes and winding that other code can
 * rely on. For figures, a clip is sampled into a pose, the pose becomes node matrices, those
 * become joint matrices, and the skinned vertices are measured as a box. Comparing such boxes
 * shows whether a pose stands or lies without storing reference pictures. Vehicles are checked
 * through their nodes and raw triangles, and damaged bytes must be refused with a reason.
 */
#include "engine/render/model.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/io/files.hpp"

namespace eng {
namespace {

// Built from the source directory, so the tests find the models whatever directory they are
// started in.
const std::string kModels = std::string(WW_SOURCE_DIR) + "/content/models/";

// A failed load is recorded and an empty model returned. ASSERT_TRUE cannot be used here, since it
// needs a function returning void.
Model loadModel(const std::string& name) {
  std::string error;
  auto m = Model::load(kModels + name, &error);
  EXPECT_TRUE(m) << name << ": " << error;
  return m ? std::move(*m) : Model();
}

// The skinned body of a figure in model space after `clip` at `time`, with up to `bones` influences.
std::vector<Vec3> posedBody(const Model& m, const std::string& clip, float time, int bones) {
  // Sampling writes over the rest pose. A name that matches no clip leaves it unchanged, which the
  // rest pose test relies on, so a misspelt clip shows up just in the callers' measurements.
  ModelPose pose = m.restPose();
  if (const ModelClip* c = m.findClip(clip)) m.sample(*c, time, false, pose);
  const std::vector<Mat4> nodes = m.nodeMatrices(pose);
  std::vector<Vec3> all;
  for (const ModelNode& n : m.nodes()) {
    if (n.skin < 0) continue;
    const std::vector<Mat4> joints = m.skinMatrices(n.skin, nodes);
    for (const ModelPart& p : m.meshes()[static_cast<std::size_t>(n.mesh)].parts) {
      std::vector<Vec3> v;
      skinVertices(*p.mesh, joints, bones, v);
      // Vertices are appended in node and part order, whatever the pose or bone count, so index i
      // is the same vertex in two results from one model.
      all.insert(all.end(), v.begin(), v.end());
    }
  }
  return all;
}

// The limits start inside out, so the first point replaces both. An empty list gives -2e9 on each
// axis, which fails the checks for a minimum size but passes those for a maximum.
Vec3 extent(const std::vector<Vec3>& v, Vec3* lowOut = nullptr) {
  Vec3 lo(1e9f), hi(-1e9f);
  for (const Vec3& p : v) {
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
  }
  if (lowOut) *lowOut = lo;
  return hi - lo;
}

TEST(Model, FiguresCarryTheSkeletonAndTheClipsTheAnimatorsName) {
  for (const char* file : {"infantry.glb", "officer.glb", "general.glb"}) {
    const Model m = loadModel(file);
    for (const char* joint : {"Hips", "Spine", "Head", "ArmL", "ArmR", "LegL", "LegR"})
      EXPECT_GE(m.findNode(joint), 0) << file << " " << joint;
    for (const char* clip : {"Idle", "Walk", "Run", "CrouchIdle", "CrouchWalk", "Prone", "ProneForward", "Aim",
                             "Shoot", "Reload", "Grenade", "Victory", "DeathBackward", "DeathForward"})
      EXPECT_NE(m.findClip(clip), nullptr) << file << " " << clip;
    ASSERT_EQ(m.skins().size(), 1u);
    EXPECT_NEAR(m.findClip("Reload")->length, 2.2f, 1e-4f);
  }
}

TEST(Model, TheRestPoseStandsUprightOnItsFeet) {
  const Model m = loadModel("infantry.glb");
  Vec3 lo;
  const Vec3 size = extent(posedBody(m, "", 0, 4), &lo);
  EXPECT_NEAR(lo.y, 0.0f, 0.02f);
  EXPECT_GT(size.y, 1.7f);
  EXPECT_LT(size.x, 0.8f);
}

TEST(Model, WalkAndDeathGiveDifferentSilhouettes) {
  const Model m = loadModel("infantry.glb");
  const Vec3 walk = extent(posedBody(m, "Walk", 0.25f, 4));
  const Vec3 dead = extent(posedBody(m, "DeathBackward", 10.0f, 4));
  EXPECT_GT(walk.y, 1.6f);
  EXPECT_LT(dead.y, 0.8f);  // lying on the ground
  EXPECT_GT(dead.z, 1.4f);  // along it
}

TEST(Model, FewerBoneInfluencesChangeTheWeightsNotTheOutline) {
  const Model m = loadModel("infantry.glb");
  const std::vector<Vec3> four = posedBody(m, "Run", 0.2f, 4);
  const std::vector<Vec3> one = posedBody(m, "Run", 0.2f, 1);
  ASSERT_EQ(four.size(), one.size());
  float moved = 0;
  // The largest shift of a single vertex proves that the bone limit has an effect: were it
  // ignored, both lists would be equal and this would stay 0.
  for (std::size_t i = 0; i < four.size(); ++i) moved = std::max(moved, glm::length(four[i] - one[i]));
  EXPECT_GT(moved, 0.005f);  // the blended waist and shoulders follow fewer bones
  const Vec3 d = glm::abs(extent(four) - extent(one));
  EXPECT_LT(std::max({d.x, d.y, d.z}), 0.06f);
}

TEST(Model, VehiclesKeepTheirMovingPartsAsNodes) {
  const Model tank = loadModel("tank.glb");
  for (const char* n : {"Hull", "Turret", "Barrel", "TrackL", "TrackR"}) EXPECT_GE(tank.findNode(n), 0) << n;
  const Model plane = loadModel("plane.glb");
  const int prop = plane.findNode("Propeller");
  ASSERT_GE(prop, 0);
  EXPECT_GE(plane.nodes()[static_cast<std::size_t>(prop)].mesh, 0);
  // Triangles face outwards after the mirror: the hull's top face normal points up.
  const Mesh& hull = *tank.meshes()[static_cast<std::size_t>(tank.nodes()[static_cast<std::size_t>(tank.findNode("Hull"))].mesh)].parts[0].mesh;
  const auto& v = hull.vertices();
  const auto& t = hull.triangles();
  // Extents are half sizes, so centre plus extent is the highest y.
  const float top = hull.bounds().center.y + hull.bounds().extents.y;
  bool sawTop = false;
  for (std::size_t i = 0; i < t.size(); i += 3) {
    // The cross product follows the winding: (0,0,0), (0,0,1), (1,0,0) gives (0,1,0), upwards, and
    // swapping the last two points gives (0,-1,0).
    const Vec3 n = glm::cross(v[t[i + 1]] - v[t[i]], v[t[i + 2]] - v[t[i]]);
    const Vec3 c = (v[t[i]] + v[t[i + 1]] + v[t[i + 2]]) / 3.0f;
    // Takes triangles at the top whose normal is within 60 degrees of vertical, as cos 60 = 0.5.
    // The abs() lets those facing down through as well, otherwise the check below could not fail.
    // Triangles without area drop out, since 0 > 0 is false.
    if (c.y > top - 1e-3f && std::abs(n.y) > 0.5f * glm::length(n)) {
      EXPECT_GT(n.y, 0) << "a top face wound inwards";
      sawTop = true;
    }
  }
  // Without this the test would pass when no triangle qualified.
  EXPECT_TRUE(sawTop);
}

TEST(Model, DamagedFilesAreRefusedWithAReason) {
  auto bytes = io::readBytes(kModels + "crate.glb");
  ASSERT_TRUE(bytes);
  struct Case {
    const char* what;
    std::vector<std::uint8_t> data;
  };
  std::vector<std::uint8_t> truncated(bytes->begin(), bytes->begin() + static_cast<long>(bytes->size() / 2));
  std::vector<std::uint8_t> badChunk = *bytes;
  // The chunk length follows the 12-byte header in little-endian order, so these two bytes raise
  // it to at least 0xFFFF = 65535.
  badChunk[12] = 0xFF;  // the JSON chunk's length runs past the file
  badChunk[13] = 0xFF;
  const std::vector<Case> cases = {{"empty", {}},
                                   {"not glTF", {'P', 'K', 3, 4, 0, 0, 0, 0, 0, 0, 0, 0}},
                                   {"truncated", truncated},
                                   {"bad chunk", badChunk}};
  for (const Case& c : cases) {
    // Fresh for each case, so that a reason left by the previous one cannot satisfy the check.
    std::string error;
    EXPECT_FALSE(Model::fromGlb(c.data, &error)) << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
  }
}

}  // namespace
}  // namespace eng
