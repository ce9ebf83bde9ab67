/*
 * Builds small scenes in a runtime with the null renderer and checks what drawable components
 * show, share and copy. A renderer takes its mesh from a holder on the same object and its
 * material from a shared pointer, until material() or mesh() gives the component a copy of its
 * own. A runtime step advances particle effects, carries out pending destroys and, while headless
 * views are on, gathers the view that the null renderer counts as a frame. Checks on those results
 * need a step first, while mesh and material changes show at once.
 */
#include <gtest/gtest.h>

#include "engine/content/instantiate.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/line_renderer.hpp"
#include "engine/render/mesh_holder.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/particle_system.hpp"
#include "engine/render/register.hpp"
#include "engine/render/render_system.hpp"
#include "engine/runtime/runtime.hpp"

using namespace eng;

namespace {

// gtest builds a new fixture for each test, so the tests share no objects, while
// registerRenderTypes() is called again by each test in a process.
struct DrawTest : ::testing::Test {
  Runtime runtime;
  DrawTest() { registerRenderTypes(); }
  // Callers pass a null material where the test does not depend on one. Passing the same pointer
  // to several boxes makes them share it.
  MeshRenderer* box(const char* name, std::shared_ptr<Material> shared) {
    Object* o = runtime.createObject(name);
    o->addComponent<MeshHolder>()->setSharedMesh(MeshHolder::builtIn("box"));
    auto* r = o->addComponent<MeshRenderer>();
    r->setSharedMaterial(std::move(shared));
    return r;
  }
};

}  // namespace

TEST_F(DrawTest, OwnMaterialCopyChangesOnlyItsRendererAndTheSharedOneChangesAll) {
  auto water = std::make_shared<Material>("Water");
  water->setColor(Color(0, 0, 1, 1));
  water->setTextureScale("_MainTex", {4, 4});
  MeshRenderer* a = box("A", water);
  MeshRenderer* b = box("B", water);
  MeshRenderer* c = box("C", water);

  // The first material() call copies water for this renderer alone, with the values of that
  // moment: blue and a texture scale of 4. From here on, changes to one side do not reach the
  // other.
  Material* own = a->material();
  EXPECT_TRUE(a->hasOwnMaterial());
  EXPECT_EQ(a->material(), own);  // made once
  EXPECT_EQ(own->color(), Color(0, 0, 1, 1));
  own->setColor(Color(1, 0, 0, 1));
  own->setTextureOffset("_MainTex", {0.5f, 0});
  EXPECT_EQ(b->sharedMaterial()->color(), Color(0, 0, 1, 1));
  EXPECT_EQ(b->sharedMaterial()->textureOffset("_MainTex"), Vec2(0, 0));

  // The named form sets the value that color() reads without a name. The renderers b and c hold
  // water itself and turn green, while the copy made earlier stays red.
  water->setColor("_Color", Color(0, 1, 0, 1));
  EXPECT_EQ(b->sharedMaterial()->color(), Color(0, 1, 0, 1));
  EXPECT_EQ(c->sharedMaterial()->color(), Color(0, 1, 0, 1));
  EXPECT_EQ(a->material()->color(), Color(1, 0, 0, 1));
  EXPECT_EQ(a->material()->textureScale("_MainTex"), Vec2(4, 4));

  // _MainTex counts as present although just its scale was set. Reading an absent property is
  // allowed and gives defaults: transparent black and a scale of 1.
  EXPECT_TRUE(water->hasProperty("_Color"));
  EXPECT_TRUE(water->hasProperty("_MainTex"));
  EXPECT_FALSE(water->hasProperty("_SpecTex"));
  EXPECT_EQ(water->color("_SpecTex"), Color(0, 0, 0, 0));
  EXPECT_EQ(water->textureScale("_SpecTex"), Vec2(1, 1));

  a->setSharedMaterial(water);  // back to sharing
  EXPECT_FALSE(a->hasOwnMaterial());
  EXPECT_EQ(a->sharedMaterial()->color(), Color(0, 1, 0, 1));
}

TEST_F(DrawTest, OwnMeshAndMaterialCopiesStayOwnInACopiedObject) {
  MeshRenderer* a = box("A", std::make_shared<Material>());
  auto* holder = a->getComponent<MeshHolder>();
  // mesh() clones the built-in box before handing it out, so the rename cannot reach other holders
  // of that shape.
  holder->mesh()->setName("dented box");
  EXPECT_TRUE(holder->hasOwnMesh());
  EXPECT_EQ(MeshHolder::builtIn("box")->name(), "box");  // the shared shape is untouched
  a->material()->setFloat("_Glossiness", 0.25f);

  // Copying an object (as templates are) clones what was own and shares the rest.
  Object* b = instantiate(a->object());
  ASSERT_NE(b, nullptr);
  auto* h2 = b->getComponent<MeshHolder>();
  auto* r2 = b->getComponent<MeshRenderer>();
  ASSERT_TRUE(h2 && r2);
  ASSERT_TRUE(h2->sharedMesh());
  // sharedMesh() returns the own copy where there is one. Asking through mesh() could itself make
  // a copy for the new object, and the pointers would then differ even if instantiate() had shared
  // the mesh.
  EXPECT_NE(h2->sharedMesh(), holder->sharedMesh());
  EXPECT_EQ(h2->sharedMesh()->name(), "dented box");
  EXPECT_NE(r2->sharedMaterial(), a->sharedMaterial());
  EXPECT_FLOAT_EQ(r2->sharedMaterial()->getFloat("_Glossiness"), 0.25f);
}

TEST_F(DrawTest, TheViewHoldsWhatIsLiveAndTheNullRendererCountsFrames) {
  MeshRenderer* a = box("A", nullptr);
  a->transform().setPosition({5, 0, 0});
  MeshRenderer* hidden = box("Hidden", nullptr);
  hidden->setEnabled(false);
  Object* camObj = runtime.createObject("Cam");
  camObj->addComponent<Camera>()->depth = 2;
  runtime.createObject("Cam0")->addComponent<Camera>()->depth = -1;
  auto* line = runtime.createObject("Path")->addComponent<LineRenderer>();
  line->setPositions({{0, 0, 0}, {10, 0, 0}});
  line->startWidth = 0.5f;

  RenderSystem& rs = RenderSystem::of(runtime);
  runtime.step(1.0f / 60.0f);
  runtime.step(1.0f / 60.0f);
  EXPECT_EQ(rs.nullRenderer().frames(), 2);
  const RenderView& v = rs.lastView();
  // Both boxes have a mesh and a null material, so being disabled is what keeps Hidden out of the
  // view.
  ASSERT_EQ(v.meshes.size(), 1u);
  EXPECT_EQ(v.meshes[0].mesh, MeshHolder::builtIn("box").get());
  EXPECT_EQ(Vec3(v.meshes[0].world[3]), Vec3(5, 0, 0));
  // Cam is created first with depth 2 and Cam0 second with depth -1, so creation order would give
  // the opposite result.
  ASSERT_EQ(v.cameras.size(), 2u);
  EXPECT_EQ(v.cameras[0].camera->name(), "Cam0");  // rising depth
  ASSERT_EQ(v.lines.size(), 1u);
  const Bounds lb = line->worldBounds();
  // The path lies on the x axis, and its bounds grow by half the width, 0.5 / 2 = 0.25, on each
  // axis, also past the end points.
  EXPECT_EQ(lb.min(), Vec3(-0.25f, -0.25f, -0.25f));
  const Bounds mb = a->worldBounds();
  EXPECT_EQ(mb.center, Vec3(5, 0, 0));
  EXPECT_EQ(mb.size(), Vec3(1, 1, 1));

  // Without headless views the null renderer still counts frames but nothing is gathered for it.
  rs.setHeadlessViews(false);
  runtime.step(1.0f / 60.0f);
  EXPECT_EQ(rs.nullRenderer().frames(), 3);
  EXPECT_EQ(rs.nullRenderer().lastMeshCount(), 0u);
}

TEST_F(DrawTest, ParticleSystemPlaysForItsDurationUnlessLooping) {
  auto* burst = runtime.createObject("Burst")->addComponent<ParticleSystem>();
  burst->loop = false;
  burst->duration = 0.5f;
  burst->startLifetime = 0.5f;
  // Declared outside the block because the batch ends with the block, while the child is needed
  // until the end of the test.
  ParticleSystem* child = nullptr;
  {
    CreationBatch batch(runtime);  // fields set before its callbacks, as content does
    child = batch.createObject("Sparks", &burst->object())->addComponent<ParticleSystem>();
    child->playOnCreate = false;
  }
  EXPECT_TRUE(burst->isPlaying());  // plays when it becomes enabled
  EXPECT_FALSE(child->isPlaying());
  burst->play();  // with the effects below it
  EXPECT_TRUE(child->isPlaying());
  // 36 steps make 0.6 s: emission ended at 0.5 s, but particles born just before that live 0.5 s
  // more, so the effect still counts as playing. The next 30 steps reach 1.1 s, past 0.5 + 0.5 =
  // 1.0 s, when the last one is gone.
  for (int i = 0; i < 36; ++i) runtime.step(1.0f / 60.0f);
  EXPECT_TRUE(burst->isPlaying());
  EXPECT_FALSE(burst->isEmitting());
  for (int i = 0; i < 30; ++i) runtime.step(1.0f / 60.0f);
  EXPECT_FALSE(burst->isPlaying());
  EXPECT_TRUE(child->isPlaying());  // loops
  burst->stop();
  EXPECT_FALSE(child->isPlaying());
  // A finished effect plays again from 0; a playing one that goes leaves the late phase with it.
  burst->play(false);
  child->play(false);
  runtime.step(1.0f / 60.0f);
  EXPECT_NEAR(burst->time(), 1.0f / 60.0f, 1e-5f);
  EXPECT_NEAR(child->time(), 1.0f / 60.0f, 1e-5f);
  runtime.destroy(&child->object());
  runtime.step(1.0f / 60.0f);
  runtime.step(1.0f / 60.0f);
  // One step before the destroy and two after it: the effect that stays misses no update while the
  // other one leaves.
  EXPECT_NEAR(burst->time(), 3.0f / 60.0f, 1e-5f);
}

TEST_F(DrawTest, ARendererFindsItsObjectsHolderAsTheHoldersComeAndGo) {
  Object* o = runtime.createObject("Thing");
  auto* r = o->addComponent<MeshRenderer>();
  // The renderer is added before a holder exists, so it must cope with none and pick up one that
  // arrives later.
  EXPECT_EQ(r->mesh(), nullptr);
  auto* first = o->addComponent<MeshHolder>();
  first->setSharedMesh(MeshHolder::builtIn("box"));
  EXPECT_EQ(r->mesh(), MeshHolder::builtIn("box").get());
  // A second holder changes nothing while the first stays; the first going (at the end of the frame of its
  // destroy) hands over to the second.
  o->addComponent<MeshHolder>()->setSharedMesh(MeshHolder::builtIn("sphere"));
  EXPECT_EQ(r->mesh(), MeshHolder::builtIn("box").get());
  runtime.destroy(first);
  EXPECT_EQ(r->mesh(), MeshHolder::builtIn("box").get());
  runtime.step(0.02f);
  EXPECT_EQ(r->mesh(), MeshHolder::builtIn("sphere").get());
  // The holder's mesh is read at each call.
  o->getComponent<MeshHolder>()->setSharedMesh(MeshHolder::builtIn("capsule"));
  EXPECT_EQ(r->mesh(), MeshHolder::builtIn("capsule").get());
}
