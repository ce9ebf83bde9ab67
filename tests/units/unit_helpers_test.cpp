// The small helpers beside the units: the two followers, the slot highlight, the pose board, the skinned
// mesh merger and the free walker.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "engine/anim/anim_graph.hpp"
#include "engine/anim/animator.hpp"
#include "engine/base/log.hpp"
#include "engine/base/random.hpp"
#include "engine/content/context.hpp"
#include "engine/input/input.hpp"
#include "engine/physics/character_controller.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/runtime/runtime.hpp"
#include "engine/ui/register.hpp"
#include "engine/ui/ui_graphic.hpp"
#include "tests/core/sides_fixture.hpp"
#include "units/player_manager.hpp"
#include "units/selected_unit_manager.hpp"
#include "units/skinned_mesh_merger.hpp"
#include "units/soldier_animations.hpp"
#include "units/soldier_ww1_soldier.hpp"
#include "units/unit_followers.hpp"

namespace game {
namespace {

using namespace testing_sides;
using GlobalEnums::Faction;
using eng::Vec3;

// Own units at the given spots, an enemy far off, and the two followers at the origin.
struct FollowWorld : SidesWorld {
  // The base is built from options(own) before this object exists, which is why options is static.
  // Seeding comes after start, so draws made while the scene starts cannot shift the followers'
  // choice, and one seed gives one repeatable choice.
  explicit FollowWorld(std::vector<Vec3> own, uint32_t seed = 1) : SidesWorld(options(own)) {
    start("Scene_Battle");
    eng::Random::shared().seed(static_cast<int32_t>(seed));  // the followers choose on their first frame
  }
  // Names the own units "Own 0", "Own 1" and so on in the order of the list; the tests compare
  // these names. The enemy comes last and is there in every world, even when the list is empty.
  static SidesOptions options(const std::vector<Vec3>& own) {
    SidesOptions o;
    for (std::size_t i = 0; i < own.size(); ++i) o.units.push_back(testing_sides::unit<SoldierWW1_Soldier>("Own " + std::to_string(i), Faction::Ally));
    o.units.push_back(testing_sides::unit<SoldierWW1_Soldier>("Theirs", Faction::Enemy));
    // The positions are captured by value, so the callback does not depend on the caller's list.
    // It looks the units up by name and uses them unchecked, so they have to be in the map before
    // it runs.
    o.extra = [own](eng::CreationBatch& batch, std::map<std::string, eng::Ref<eng::Object>>& objects) {
      for (std::size_t i = 0; i < own.size(); ++i) objects["Own " + std::to_string(i)]->transform().setPosition(own[i]);
      objects["Theirs"]->transform().setPosition(Vec3(0, 0, 300));
      eng::Object* a = batch.createObject("Hover");
      objects["Hover"] = a;
      a->addComponent<GoToSoldier>();
      eng::Object* b = batch.createObject("Lerp");
      objects["Lerp"] = b;
      // Three different components, so swapped axes would show: a unit at (10, 0, 20) puts this
      // follower at (11, 2, 23).
      b->addComponent<LerpToRandomSoldier>()->_Offset = Vec3(1, 2, 3);
    };
    return o;
  }
  Vec3 at(const std::string& name) const { return object(name)->transform().position(); }
};

TEST(UnitFollowers, EachClosesOnItsPointAboveOrBesideAnOwnUnit) {
  FollowWorld w({{10, 0, 20}, {-10, 0, 40}});
  // Long enough for both followers to settle within the 0.01 that the checks below allow.
  w.step(600);
  const GoToSoldier* hover = w.component<GoToSoldier>("Hover");
  ASSERT_TRUE(hover->_Target);
  const Vec3 target = hover->_Target->transform().position();
  // The target is a random choice, so the goal is worked out from whichever unit was taken: 8 up
  // and 8 back along z. For the unit at (10, 0, 20) that is (10, 8, 12).
  EXPECT_LT(glm::length(w.at("Hover") - (target + Vec3(0, 8, -8))), 0.01f);
  // The first own unit, not a random one.
  EXPECT_LT(glm::length(w.at("Lerp") - Vec3(11, 2, 23)), 0.01f);
}

TEST(UnitFollowers, GoToSoldierCanChooseEveryOwnUnitAndWithNoneBothStayWhereTheyAre) {
  std::set<std::string> chosen;
  // Each seed gets a fresh world, because the choice is made once at the start. The loop ends as
  // soon as all three names have turned up; the seeds are fixed, so a run is repeatable.
  for (uint32_t seed = 1; seed <= 40 && chosen.size() < 3; ++seed) {
    FollowWorld w({{10, 0, 20}, {-10, 0, 40}, {0, 0, 60}}, seed);
    w.step(2);
    chosen.insert(w.component<GoToSoldier>("Hover")->_Target->object().name());
  }
  EXPECT_EQ(chosen, (std::set<std::string>{"Own 0", "Own 1", "Own 2"}));

  // Only the enemy is left here, so this also shows that neither follower falls back on a unit of
  // the other side.
  FollowWorld none({});
  none.step(30);
  // Compared exactly, not within a tolerance: without a target the followers must not drift at
  // all.
  EXPECT_EQ(none.at("Hover"), Vec3(0, 0, 0));
  EXPECT_EQ(none.at("Lerp"), Vec3(0, 0, 0));
  EXPECT_FALSE(none.component<LerpToRandomSoldier>("Lerp")->_TargetTransform);
}

TEST(SelectedUnitManager, ShowsOnlyTheSelectedSlotsImage) {
  eng::Runtime rt;
  rt.makeCurrent();
  auto* m = rt.createObject("Slots")->addComponent<SelectedUnitManager>();
  for (int i = 0; i < 3; ++i) m->_SelectedSlotImages.emplace_back(rt.createObject("Image")->addComponent<eng::UiImage>());
  // The middle slot, so that an image on either side of it has to be switched off.
  m->_ActualSelectedSlot = 1;
  m->UpdateSelectedImage();
  EXPECT_FALSE(m->_SelectedSlotImages[0]->object().activeSelf());
  EXPECT_TRUE(m->_SelectedSlotImages[1]->object().activeSelf());
  EXPECT_FALSE(m->_SelectedSlotImages[2]->object().activeSelf());
}

TEST(SoldierAnimations, PosesClearTheOtherFlagsButTheDeathsKeepThem) {
  eng::Runtime rt;
  rt.makeCurrent();
  eng::Diagnostics diag(true);
  // One state and no transitions: the graph serves only as a place for the parameters that the
  // poses write and the test reads back.
  auto graph = std::make_shared<const eng::AnimGraph>(*eng::AnimGraph::parseText(
      R"({"parameters": {"Walking": "bool", "Shooting": "bool", "Crouching": "bool", "Loading": "bool",
                         "Dead": "bool", "DeathIndex": "int"},
          "layers": [{"name": "Base", "default": "Idle", "states": [{"name": "Idle", "length": 1}]}]})",
      diag, "board.anim.json"));
  eng::Object* o = rt.createObject("Board");
  auto* animator = o->addComponent<eng::Animator>();
  animator->setController(graph);
  // Present so that the death below has a controller to remove.
  o->addComponent<eng::CharacterController>();
  auto* board = o->addComponent<SoldierAnimations>();
  board->_SoldierAnimator = animator;

  // Raises two flags at once, so that the crouch after it has both to clear.
  board->WalkShoot();
  EXPECT_TRUE(animator->getBool("Walking"));
  EXPECT_TRUE(animator->getBool("Shooting"));
  board->Crouch();
  EXPECT_FALSE(animator->getBool("Walking"));
  EXPECT_FALSE(animator->getBool("Shooting"));
  EXPECT_TRUE(animator->getBool("Crouching"));
  board->Loading();
  board->SetReloadingFalse();
  EXPECT_FALSE(animator->getBool("Loading"));

  // Raises a flag before the death, since otherwise there would be nothing for the death to keep.
  board->Walk();
  board->DiedAnimation();
  EXPECT_TRUE(animator->getBool("Walking")) << "a death keeps the other flags";
  EXPECT_TRUE(animator->getBool("Dead"));
  // An ordinary death may give any index from 0 to 5, so only the range is checked; 6 belongs to
  // the explosion below.
  EXPECT_GE(animator->getInt("DeathIndex"), 0);
  EXPECT_LE(animator->getInt("DeathIndex"), 5);
  // The controller is looked for only after a frame, which leaves room for a removal that is
  // carried out at the end of the frame.
  rt.step(1.0f / 60);
  EXPECT_EQ(o->getComponent<eng::CharacterController>(), nullptr);
  // Runs when the controller is already gone, so it has to cope with its absence.
  board->ExplosionAnimation();
  EXPECT_EQ(animator->getInt("DeathIndex"), 6);
  EXPECT_TRUE(animator->getBool("Walking"));
}

TEST(SkinnedMeshMerger, RemapsBonesByNameCarriesWeightsAndWarnsOnAMissingBone) {
  eng::Runtime rt;
  rt.makeCurrent();
  // Here Spine hangs under Hip, while in the old rig both hang directly under the root, so only
  // the name can match them. This skeleton has no Hand, which makes the missing-bone case.
  eng::Object* skeleton = rt.createObject("Skeleton");
  eng::Object* hip = rt.createObject("Hip", skeleton);
  eng::Object* spine = rt.createObject("Spine", hip);
  eng::Object* oldRig = rt.createObject("Old Rig");
  eng::Object* oldHip = rt.createObject("Hip", oldRig);
  eng::Object* oldSpine = rt.createObject("Spine", oldRig);
  eng::Object* oldHand = rt.createObject("Hand", oldRig);

  // Builds a one-triangle mesh skinned to two bones. In each weight entry the four weights come
  // first, then the four bone indices: vertex 0 follows bone 0, vertex 1 is split evenly between
  // both, vertex 2 follows bone 1.
  auto piece = [&](const std::string& name, Vec3 at, std::vector<eng::Object*> bones) {
    eng::Object* o = rt.createObject(name);
    o->transform().setPosition(at);
    auto* s = o->addComponent<eng::SkinnedMesh>();
    auto mesh = std::make_shared<eng::Mesh>();
    mesh->setVertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    mesh->setTriangles(std::vector<std::uint32_t>{0, 2, 1});
    mesh->setBoneWeights({{1, 0, 0, 0, 0, 0, 0, 0}, {0.5f, 0.5f, 0, 0, 0, 1, 0, 0}, {1, 0, 0, 0, 1, 0, 0, 0}});
    std::vector<eng::Mat4> poses(bones.size(), eng::Mat4(1.0f));
    mesh->setBindPoses(poses);
    s->mesh = mesh;
    // The order matters, as the weights refer to bones by their place in this list.
    for (eng::Object* b : bones) s->bones.emplace_back(b);
    return s;
  };
  eng::SkinnedMesh* body = piece("Body", {0, 0, 0}, {oldHip, oldSpine});
  // Shares the old Spine with the body, so the result shows whether a bone used by two pieces is
  // listed twice.
  eng::SkinnedMesh* arm = piece("Arm", {5, 0, 0}, {oldSpine, oldHand});

  auto* merger = rt.createObject("Merged")->addComponent<SkinnedMeshMerger>();
  merger->newSkeletonRoot = skeleton;
  // The empty entry sits between the pieces on purpose: it has to be skipped without shifting the
  // vertex or bone offsets of the arm.
  merger->meshesToMerge = {body, nullptr, arm};
  eng::LogCapture log;
  merger->MergeMeshes();
  EXPECT_TRUE(log.contains(eng::LogLevel::Warning, "Bone Hand not found in new skeleton!"));

  const eng::SkinnedMesh* out = merger->getComponent<eng::SkinnedMesh>();
  ASSERT_NE(out, nullptr);
  ASSERT_TRUE(out->mesh);
  EXPECT_EQ(out->rootBone.get(), skeleton);
  // Two bones from each piece, one after the other; Spine is not folded into one entry, so an arm
  // index only needs the body's bone count added.
  ASSERT_EQ(out->bones.size(), 4u);
  EXPECT_EQ(out->bones[0].get(), hip);
  EXPECT_EQ(out->bones[1].get(), spine);
  EXPECT_EQ(out->bones[2].get(), spine);
  EXPECT_EQ(out->bones[3].get(), oldHand) << "a missing bone keeps the renderer's own";
  const eng::Mesh& m = *out->mesh;
  ASSERT_EQ(m.vertexCount(), 6u);
  // Vertex 4 is the arm's second: (1, 0, 0) moved by the arm's position (5, 0, 0).
  EXPECT_EQ(m.vertices()[4], Vec3(6, 0, 0)) << "pieces land under their world matrices";
  // The arm's 0, 2, 1 are raised by the body's three vertices to 3, 5, 4, with the winding kept.
  EXPECT_EQ(m.triangles(), (std::vector<std::uint32_t>{0, 2, 1, 3, 5, 4}));
  ASSERT_EQ(m.boneWeights().size(), 6u);
  // The arm's own bones 0 and 1 become 2 and 3 behind the body's two.
  EXPECT_EQ(m.boneWeights()[4].boneIndex0, 2);
  EXPECT_EQ(m.boneWeights()[4].boneIndex1, 3);
  EXPECT_EQ(m.boneWeights()[4].weight1, 0.5f);
  EXPECT_EQ(m.bindPoses().size(), 4u);
  EXPECT_EQ(m.bounds().max(), Vec3(6, 1, 0));
}

TEST(PlayerManager, WalksByKeysLooksByTheMouseAndLocksTheCursor) {
  eng::Runtime rt;
  rt.makeCurrent();
  eng::UiServices ui = eng::addUiServices(rt);
  eng::Object* walker = rt.createObject("Walker");
  walker->addComponent<eng::CharacterController>();
  eng::Camera* cam = rt.createObject("Eyes", walker)->addComponent<eng::Camera>();
  auto* p = walker->addComponent<PlayerManager>();
  // A power of two, so 64 frames add up to exactly one second.
  const float dt = 1.0f / 64;
  // The first frame lets the walker find the camera on its child, which the test never assigns,
  // and take the cursor.
  rt.step(dt);
  EXPECT_EQ(p->_camera.get(), cam);
  EXPECT_EQ(ui.input.cursorLock(), eng::CursorLockMode::Locked);
  EXPECT_FALSE(ui.input.cursorVisible());

  ui.input.scripted().keyDown(eng::Key::W);
  // One second of walking, expected to cover about 7 units; the tolerance leaves room for the
  // input to build up.
  for (int i = 0; i < 64; ++i) rt.step(dt);
  const Vec3 walked = walker->transform().position();
  EXPECT_NEAR(walked.z, 7.0f, 0.2f);
  EXPECT_NEAR(walked.x, 0.0f, 1e-4f);
  EXPECT_LT(walked.y, -5.0f) << "gravity pulls all the while";
  EXPECT_NEAR(p->inputVector.z, 1.0f, 1e-5f);

  // Let go: the last input fades instead of stopping at once.
  ui.input.scripted().keyUp(eng::Key::W);
  rt.step(dt);
  rt.step(dt);
  EXPECT_GT(p->inputVector.z, 0.5f);
  EXPECT_LT(p->inputVector.z, 1.0f);

  // The mouse: up pitches the camera up (negative), clamped; sideways turns the walker about the vertical.
  ui.input.scripted().mouseMove({0, 0});
  // A frame with the pointer at the origin gives the next move a known starting point: 300 across
  // and 5000 up.
  rt.step(dt);
  ui.input.scripted().mouseMove({300, 5000});
  rt.step(dt);
  // 5000 is far past the limit, so the pitch ends exactly on it.
  EXPECT_EQ(p->rotationX, -80.0f);
  // The walker's forward direction. It must stay level, because the pitch goes to the camera and
  // only the turn to the body.
  const Vec3 heading = walker->transform().rotation() * Vec3(0, 0, 1);
  EXPECT_GT(heading.x, 0.1f) << "turned to the right";
  EXPECT_NEAR(heading.y, 0.0f, 1e-5f);
}

}  // namespace
}  // namespace game
