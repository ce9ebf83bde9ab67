// Animation level of detail: buffers that grow to a power of two, distance bands with their edges, the
// out-of-view ticks, band edits, the one manager of a scene, skin quality changes, characters that wait for
// a manager, and the same outputs for any number of worker threads.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/anim/anim_graph.hpp"
#include "engine/anim/animator.hpp"
#include "engine/app/app.hpp"
#include "engine/base/random.hpp"
#include "engine/content/context.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/mesh_holder.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/runtime/runtime.hpp"
#include "units/animator_lod.hpp"
#include "units/animator_lod_manager.hpp"
#include "units/animator_lod_settings.hpp"

namespace game {
namespace {

using eng::SkinQuality;
using eng::Vec3;

// One looping clip long enough that its clock shows every second the animator was stepped by.
const char* kGraph = R"({"parameters": {}, "layers": [{"name": "Base", "default": "Idle",
  "states": [{"name": "Idle", "length": 1000.0, "loop": true}], "transitions": []}]})";

// One scene per test. The destructor body runs before the members go, so the static Instance is
// cleared while app still holds the manager's object. The settings stand here by value and the
// manager refers to them, which lets a test edit a band in place.
struct LodWorld {
  eng::App app;
  AnimatorLODSettings settings;
  std::shared_ptr<const eng::AnimGraph> graph;
  AnimatorLODManager* manager = nullptr;
  eng::Camera* camera = nullptr;

  static eng::AppConfig config(int workers) {
    eng::AppConfig c;
    c.jobWorkers = workers;
    return c;
  }

  // The app has to be started before the first object is made. Without a manager the pointer stays
  // null, and indexOf may not be used until a test sets it.
  explicit LodWorld(int workers = 0, bool withManager = true) : app(config(workers)) {
    app.start();
    eng::Diagnostics diag(true);
    graph = std::make_shared<const eng::AnimGraph>(*eng::AnimGraph::parseText(kGraph, diag, "lod.anim.json"));
    // Each band is distance, update rate, skin quality. A character at 12 m is past the first
    // limit of 10 and so takes the second band: rate 2 and Bone2.
    settings.lodSettings = {{10, 1, SkinQuality::Bone4}, {20, 2, SkinQuality::Bone2}, {30, 4, SkinQuality::Bone1}};
    settings.RebuildCache(false);
    eng::Object* cam = app.runtime().createObject("Camera");  // at the origin, looking along +z
    camera = cam->addComponent<eng::Camera>();
    if (withManager) manager = addManager();
  }
  // Instance is static and outlives the scene. Left set, it would make the next test's manager
  // count as a second one, which removes itself.
  ~LodWorld() { AnimatorLODManager::Instance.reset(); }

  // Returns the new manager without storing it in the manager field, so a test can add a second
  // one and still compare against the first.
  AnimatorLODManager* addManager() {
    auto* m = app.runtime().createObject("LOD")->addComponent<AnimatorLODManager>();
    m->settings = eng::Asset<AnimatorLODSettings>(&settings);
    m->targetCamera = camera;
    return m;
  }

  // A character standing at `at`, drawn by a 1 m box (no skinned mesh unless asked).
  AnimatorLOD* character(Vec3 at, int frameOffset = 1, bool skinned = false) {
    eng::Object* o = app.runtime().createObject("Character");
    o->transform().setPosition(at);
    o->addComponent<eng::Animator>()->setController(graph);
    eng::Object* visual = app.runtime().createObject("Visual", o);
    // Raised by half its height, the 1 m box spans 0 to 1 m and stands on the character's ground
    // point.
    visual->transform().setLocalPosition(Vec3(0, 0.5f, 0));
    visual->addComponent<eng::MeshHolder>()->setSharedMesh(eng::MeshHolder::builtIn("box"));
    visual->addComponent<eng::MeshRenderer>();
    if (skinned) {
      auto* s = app.runtime().createObject("Skin", o)->addComponent<eng::SkinnedMesh>();
      s->mesh = eng::MeshHolder::builtIn("box");
    }
    // The component comes last, when the animator, the box and the optional skin already exist.
    // The skin test reads skinnedMeshRenderers straight after this call, before a frame has run.
    auto* lod = o->addComponent<AnimatorLOD>();
    lod->frameOffset = frameOffset;
    return lod;
  }

  // Playback position in seconds: a normalised time of 0.0005 in the 1000 s clip gives 0.5. The
  // clock moves only when the animator is stepped, so tests detect a tick by comparing two
  // readings.
  static float clock(const AnimatorLOD* lod) {
    const eng::AnimStateInfo s = lod->animator.get()->currentState(0);
    return s.normalizedTime * s.length();
  }
  // The manager's output arrays run parallel to _components, so this index reads a character's
  // results from them. It is -1 for a character that is not registered; callers cast it straight
  // to an unsigned index and so must ask only for registered ones.
  int indexOf(const AnimatorLOD* lod) const {
    for (std::size_t i = 0; i < manager->_components.size(); ++i)
      if (manager->_components[i].get() == lod) return static_cast<int>(i);
    return -1;
  }
  void step(int frames = 1) { app.run(frames); }
};

TEST(AnimatorLOD, BuffersGrowToThePowerOfTwoOfAtLeastSixteen) {
  LodWorld w;
  // Sixteen characters fill the smallest buffer exactly; the seventeenth, added below, forces the
  // step to 32.
  for (int i = 0; i < 16; ++i) w.character(Vec3(static_cast<float>(i), 0, 5));
  w.step();
  ASSERT_EQ(w.manager->_components.size(), 16u);
  EXPECT_EQ(w.manager->_capacity, 16);
  EXPECT_EQ(w.manager->_centers.size(), 16u);
  w.character(Vec3(0, 0, 7));
  w.step();
  EXPECT_EQ(w.manager->_capacity, 32);
  // The arrays are sized by capacity and not by count: 32 entries for 17 characters, so entries
  // past the count belong to nobody.
  EXPECT_EQ(w.manager->_outUpdateRate.size(), 32u);
}

TEST(AnimatorLOD, ACharacterAtABandsDistanceLiesInThatBandAndOneBeyondTheLastTakesTheLast) {
  LodWorld w;
  const struct {
    float z;
    int band, rate;
  } cases[] = {{5, 0, 1}, {10, 0, 1}, {10.5f, 1, 2}, {20, 1, 2}, {30, 2, 4}, {31, 2, 4}, {500, 2, 4}};
  std::vector<AnimatorLOD*> lods;
  // All stand straight ahead of the camera, so z is the distance and every one of them is in view.
  for (const auto& c : cases) lods.push_back(w.character(Vec3(0, 0, c.z)));
  w.step();
  for (std::size_t k = 0; k < lods.size(); ++k) {
    SCOPED_TRACE(cases[k].z);
    const auto i = static_cast<std::size_t>(w.indexOf(lods[k]));
    EXPECT_EQ(w.manager->_outLodIndex[i], cases[k].band);
    EXPECT_EQ(w.manager->_outUpdateRate[i], cases[k].rate);
    EXPECT_EQ(w.manager->_outVisible[i], 1);
  }
  // The record's own look-up agrees, and its cache clamps the bands in the record itself.
  EXPECT_EQ(w.settings.GetLodIndex(10), 0);
  EXPECT_EQ(w.settings.GetLodIndex(31), 2);
  AnimatorLODSettings odd;
  EXPECT_EQ(odd.GetLodIndex(3), 0);
  // Out-of-range values on purpose: the rebuild lifts distance -4 to 0 and the rates 0 and -3 to
  // 1. It keeps the order, so the distances 0, 2, 1 still count as unsorted.
  odd.lodSettings = {{-4, 0, SkinQuality::Auto}, {2, -3, SkinQuality::Bone2}, {1, 5, SkinQuality::Bone1}};
  odd.RebuildCache(false);
  EXPECT_EQ(odd.lodSettings[0].distance, 0);
  EXPECT_EQ(odd.lodSettings[0].updateRate, 1);
  EXPECT_EQ(odd.lodSettings[1].updateRate, 1);
  EXPECT_EQ(odd.LodCount(), 3);
  EXPECT_FALSE(odd.IsSortedAscending());
  EXPECT_TRUE(w.settings.IsSortedAscending());
}

TEST(AnimatorLOD, OutOfViewASlowBandStepsOnlyWhenBothPeriodsAllowWithAtMostTheCap) {
  LodWorld w;
  // Behind the camera, 25 m away: the rate-4 band, out of view.
  AnimatorLOD* lod = w.character(Vec3(0, 0, -25), /*frameOffset=*/3);
  // The control: in view and in the rate-1 band, with the same frame offset, so only band and
  // visibility set the two apart.
  AnimatorLOD* near = w.character(Vec3(0, 0, 5), 3);
  std::vector<int> tickFrames;
  std::vector<float> steps;
  float before = LodWorld::clock(lod);
  float nearBefore = LodWorld::clock(near);
  int nearTicks = 0;
  for (int n = 0; n < 90; ++n) {
    w.step();
    const float now = LodWorld::clock(lod);
    // The comma keeps both pushes under the one if, so tickFrames and steps stay the same length
    // and share an index.
    if (now != before) tickFrames.push_back(eng::Time::frameCount()), steps.push_back(now - before);
    before = now;
    if (LodWorld::clock(near) != nearBefore) ++nearTicks;
    nearBefore = LodWorld::clock(near);
  }
  EXPECT_EQ(w.manager->_outVisible[static_cast<std::size_t>(w.indexOf(lod))], 0);
  ASSERT_EQ(tickFrames.size(), 4u);
  for (std::size_t k = 0; k < tickFrames.size(); ++k) {
    // The offset shifts the phase: with 3, ticks fall on frames such as 17 and 37, since 17 + 3 =
    // 20. Twenty frames is the spacing at which both periods agree.
    EXPECT_EQ((tickFrames[k] + 3) % 20, 0) << tickFrames[k];
    EXPECT_LE(steps[k], 0.12f + 1e-4f);
  }
  // A full wait lies behind the second tick: 20 frames of 1/60 s are 0.333 s, of which the cap
  // lets through 0.12 s.
  EXPECT_NEAR(steps[1], 0.12f, 1e-4f);
  EXPECT_EQ(nearTicks, 90) << "the near band steps every frame";
  // The manager steps the animator itself; were it still enabled, it would also advance on its
  // own.
  EXPECT_FALSE(lod->animator.get()->enabled());
}

TEST(AnimatorLOD, ABandEditTakesEffectOnTheNextFrame) {
  LodWorld w;
  AnimatorLOD* lod = w.character(Vec3(0, 0, 5));
  w.step();
  const int hash = w.manager->_settingsHash;
  EXPECT_EQ(w.manager->_outUpdateRate[0], 1);
  // Edited in place with no RebuildCache call: the manager has to notice the change by itself,
  // which shows in its check value.
  w.settings.lodSettings[0].updateRate = 3;
  w.step();
  EXPECT_EQ(w.manager->_outUpdateRate[static_cast<std::size_t>(w.indexOf(lod))], 3);
  EXPECT_NE(w.manager->_settingsHash, hash);
  w.settings.lodSettings[0].updateRate = 1;
  w.step();
  EXPECT_EQ(w.manager->_settingsHash, hash) << "the same bands give the same check value";
  // Another record with the same bands is another record.
  AnimatorLODSettings copy;
  copy.lodSettings = w.settings.lodSettings;
  EXPECT_NE(AnimatorLODManager::SettingsHash(&copy), hash);
}

TEST(AnimatorLOD, ASecondManagerRemovesItselfAndCharactersKeepTheFirst) {
  LodWorld w;
  AnimatorLOD* lod = w.character(Vec3(0, 0, 5));
  w.step();
  // Held by a Ref because the component destroys itself during the next step; a plain pointer
  // would dangle, while the Ref turns false.
  eng::Ref<AnimatorLODManager> second = w.addManager();
  EXPECT_EQ(AnimatorLODManager::Instance.get(), w.manager);
  const float before = LodWorld::clock(lod);
  w.step();
  EXPECT_FALSE(second);
  EXPECT_EQ(AnimatorLODManager::Instance.get(), w.manager);
  EXPECT_GT(LodWorld::clock(lod), before);
  // The character is still listed once, so the second manager's short life neither dropped nor
  // doubled it.
  EXPECT_EQ(w.manager->_components.size(), 1u);
}

TEST(AnimatorLOD, SkinQualityIsSetOnlyWhenItsBandChanges) {
  LodWorld w;
  AnimatorLOD* lod = w.character(Vec3(0, 0, 5), 1, /*skinned=*/true);
  eng::SkinnedMesh* skin = lod->skinnedMeshRenderers.at(0).get();
  w.step();
  EXPECT_EQ(skin->quality, SkinQuality::Bone4);
  skin->quality = SkinQuality::Auto;  // someone else's change stays while the band stays
  // The manager compares the band's quality with the one it last applied, not with the mesh's
  // present value, so Auto survives three frames.
  w.step(3);
  EXPECT_EQ(skin->quality, SkinQuality::Auto);
  // 15 m lies past the 10 m limit and within 20 m: the band changes, and the new quality
  // overwrites the foreign one.
  lod->transform().setPosition(Vec3(0, 0, 15));
  w.step();
  EXPECT_EQ(skin->quality, SkinQuality::Bone2);
  EXPECT_EQ(lod->_lastSkinQuality, 2);
}

TEST(AnimatorLOD, WithoutAManagerTheAnimatorRunsByItselfUntilOneAppears) {
  LodWorld w(0, /*withManager=*/false);
  AnimatorLOD* lod = w.character(Vec3(0, 0, 5));
  w.step(10);
  EXPECT_TRUE(lod->animator.get()->enabled());
  EXPECT_FALSE(lod->_registered);
  // Ten frames of 1/60 s, all played by the animator itself at full rate.
  EXPECT_NEAR(LodWorld::clock(lod), 10.0f / 60.0f, 1e-4f);
  w.manager = w.addManager();
  w.step();
  EXPECT_TRUE(lod->_registered);
  EXPECT_FALSE(lod->animator.get()->enabled());
  // Without a camera nothing is stepped, as without bands.
  w.manager->targetCamera.reset();
  const float before = LodWorld::clock(lod);
  w.step(5);
  // Exact equality holds because the animator is disabled and the manager skips it, so nobody adds
  // to the clock.
  EXPECT_EQ(LodWorld::clock(lod), before);
  // A character switched off leaves the manager's list.
  lod->setEnabled(false);
  // Checked without a step in between: leaving the list happens at once, not on the next frame.
  EXPECT_TRUE(w.manager->_components.empty());
}

TEST(AnimatorLOD, OutputsAreTheSameWithoutAndWithWorkerThreads) {
  struct Run {
    std::vector<int> rates, skins, clocksMs;
    std::vector<unsigned> visible, bands;
  };
  auto play = [](int workers) {
    LodWorld w(workers);
    w.settings.lodSettings = {{15, 1, SkinQuality::Bone4}, {40, 2, SkinQuality::Bone2}, {80, 3, SkinQuality::Bone1},
                              {120, 4, SkinQuality::Bone1}};
    // Both runs seed the generator alike and draw in the same order, so they get identical
    // characters.
    eng::Random r(7);
    std::vector<AnimatorLOD*> lods;
    for (int i = 0; i < 700; ++i)
      lods.push_back(w.character(Vec3(r.rangeClosed(-150, 150), r.rangeClosed(-5, 20), r.rangeClosed(-150, 150)),
                                 r.rangeIncl(1, 1023)));
    w.camera->transform().setRotation(eng::math::euler(10, 30, 0));
    // 45 frames give every rate several turns, so differences between the runs could add up in the
    // clocks.
    w.step(45);
    Run out;
    for (int i = 0; i < 700; ++i) {
      // Results are gathered in creation order through indexOf, so the comparison does not depend
      // on the order of the manager's list.
      const auto at = static_cast<std::size_t>(w.indexOf(lods[static_cast<std::size_t>(i)]));
      out.rates.push_back(w.manager->_outUpdateRate[at]);
      out.skins.push_back(w.manager->_outSkinQuality[at]);
      out.visible.push_back(w.manager->_outVisible[at]);
      out.bands.push_back(w.manager->_outLodIndex[at]);
      // Scaled by a million and cut to an integer: a clock of 0.75 s becomes about 750000.
      out.clocksMs.push_back(static_cast<int>(LodWorld::clock(lods[static_cast<std::size_t>(i)]) * 1e6f));
    }
    return out;
  };
  // The first world is destroyed when play returns, which clears Instance before the second world
  // adds its manager.
  const Run one = play(0);
  const Run many = play(3);
  EXPECT_EQ(one.rates, many.rates);
  EXPECT_EQ(one.skins, many.skins);
  EXPECT_EQ(one.visible, many.visible);
  EXPECT_EQ(one.bands, many.bands);
  EXPECT_EQ(one.clocksMs, many.clocksMs);
  // Guards against a hollow pass: of 700 characters a fair share must be hidden and a fair share
  // visible, or the visibility comparison would prove little.
  int hidden = 0;
  for (unsigned v : one.visible) hidden += v == 0;
  EXPECT_GT(hidden, 100) << "some of them lie outside the view";
  EXPECT_LT(hidden, 650);
}

}  // namespace
}  // namespace game
