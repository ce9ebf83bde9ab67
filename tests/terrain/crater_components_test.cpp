// The two stamp components: a carrier that stamps where it lands (the shipped crater template among them),
// and the cutter that stamps under itself once when it starts.
#include <gtest/gtest.h>

#include "engine/base/log.hpp"
#include "engine/content/content.hpp"
#include "engine/content/instantiate.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/rigid_body.hpp"
#include "sandbox/sandbox_controller.hpp"
#include "tests/terrain/crater_world.hpp"
#include "terrain/craters/dig_data.hpp"
#include "terrain/craters/dig_under.hpp"
#include "terrain/craters/explosion_on_terrain.hpp"

namespace game {
namespace {

using Quarrow::DigData;
using Quarrow::DigUnder;
using Quarrow::ExplosionOnTerrain;
using testing_craters::CraterWorld;
using testing_craters::uniformTexture;

// A 10 m stamp that digs with layer 1 and fills with layer 3. The pattern is measured against the
// half grey of zeroHeightColor, which leaves the ground alone; darker pixels dig.
DigData craterData() {
  DigData d;
  d.pattern = testing_craters::rampPattern();
  d.splatMask = uniformTexture(1);
  d.zeroHeightColor = eng::Color(0.5f, 0.5f, 0.5f);
  d.layer = 1;
  d.substractLayer = 3;
  d.boundSquare = 10;
  d.heightScale = 2;
  d.ruptureRadius = 5;
  return d;
}

// A falling sphere carrying the stamp, its centre `height` m above the flat ground at (x, z).
eng::Object* dropCarrier(CraterWorld& w, DigData& data, float x, float z, float height = 2) {
  eng::Object* o = w.runtime().createObject("Shell");
  o->transform().setPosition({x, 50 + height, z});
  o->addComponent<eng::RigidBody>();
  o->addComponent<eng::SphereCollider>()->setRadius(0.25f);
  // The asset refers to the caller's data and does not copy it, so `data` has to outlive the
  // carrier, and changes made to it afterwards still count.
  o->addComponent<ExplosionOnTerrain>()->digData = eng::Asset<DigData>(&data);
  return o;
}

// Normalised heights under the stamp centred at world (x, z) on the 500 m terrain at the origin.
float heightAt(const eng::Terrain& t, float x, float z) {
  // Rows follow z and columns follow x. A sample is 500 / 512, about 0.98 m, wide: 250 m gives
  // 256, and 262 m gives 268.29, so 268.
  return t.terrainData().heights().at(eng::math::roundHalfEven(z / 500 * 512), eng::math::roundHalfEven(x / 500 * 512));
}

// Contact and digging are told apart by the delay of 1 second: at contact the component goes and
// the trees fall, and the heights change later. Tree positions are fractions of the terrain, so
// the two stand 3 m and 8 m from its centre, either side of the 5 m rupture radius.
TEST(ExplosionOnTerrain, ACarrierStampsOnceAtItsContactTakingTreesAtOnce) {
  CraterWorld w(true);
  eng::Terrain* t = w.addTerrain();
  t->terrainData().setTreeInstances({{{0.5f + 3.0f / 500, 0.5f, 0.5f}}, {{0.5f + 8.0f / 500, 0.5f, 0.5f}}});
  DigData data = craterData();
  data.delay = 1;
  eng::Object* shell = dropCarrier(w, data, 250, 250);
  int frames = 0;
  // The stamp removes itself on contact, so its absence marks the landing. It is looked up anew
  // each frame because a kept pointer would dangle; the cap of 200 frames ends the loop if the
  // carrier does not land.
  while (shell->getComponent<ExplosionOnTerrain>() && frames < 200) {
    w.step();
    ++frames;
  }
  ASSERT_LT(frames, 200);
  // Trees at contact; the ground a real second later.
  ASSERT_EQ(t->terrainData().treeInstances().size(), 1u);
  EXPECT_FLOAT_EQ(t->terrainData().treeInstances()[0].position.x, 0.5f + 8.0f / 500);
  EXPECT_EQ(heightAt(*t, 250, 250), 0.5f);
  EXPECT_FALSE(shell->isDestroying());  // only the stamp goes
  w.step(60);
  EXPECT_LT(heightAt(*t, 250, 250), 0.5f);
  EXPECT_EQ(heightAt(*t, 250, 262), 0.5f);
  const eng::HeightGrid once = t->terrainData().heights();
  w.step(100);  // the carrier rests on the crater floor without stamping again
  EXPECT_TRUE(t->terrainData().heights() == once);
}

// StampAngle is read straight from the transform, with no terrain or frames. A pitch of 20 degrees
// leaves the heading at 90, a left turn stays -45 and is not wrapped to 315, and without keepAngle
// the heading is ignored.
TEST(ExplosionOnTerrain, KeepAngleTurnsTheStampWithTheHeading) {
  CraterWorld w;
  DigData data = craterData();
  data.keepAngle = true;
  eng::Object* o = w.runtime().createObject("Shell");
  auto* stamp = o->addComponent<ExplosionOnTerrain>();
  stamp->digData = eng::Asset<DigData>(&data);
  o->transform().setRotation(eng::math::euler(20, 90, 0));
  EXPECT_NEAR(stamp->StampAngle(), 90, 1e-3f);
  o->transform().setRotation(eng::math::euler(0, -45, 0));
  EXPECT_NEAR(stamp->StampAngle(), -45, 1e-3f);
  data.keepAngle = false;
  EXPECT_EQ(stamp->StampAngle(), 0);
}

TEST(ExplosionOnTerrain, TheShippedCraterTemplateDigsWhereItLands) {
  CraterWorld w;
  eng::Content content(w.runtime(), WW_SOURCE_DIR "/content");
  ASSERT_TRUE(content.loadProject());
  eng::Object* root = content.templateRoot("templates/terrain/crater_stamp.tpl.json");
  ASSERT_NE(root, nullptr);
  eng::Terrain* t = w.addTerrain();
  eng::Object* shell = eng::instantiate(*root);
  ASSERT_NE(shell, nullptr);
  auto* stamp = shell->getComponent<ExplosionOnTerrain>();
  ASSERT_TRUE(stamp && stamp->digData && stamp->digData->pattern && stamp->digData->splatMask);
  shell->transform().setPosition({250, 52, 250});
  eng::LogCapture log;
  w.step(120);
  EXPECT_EQ(shell->getComponent<ExplosionOnTerrain>(), nullptr);
  EXPECT_TRUE(log.lines().empty());
  EXPECT_LT(heightAt(*t, 250, 250), 0.5f);  // a bowl ...
  // Searches a block of samples around the centre at 256, from 11 below it to 12 above, since
  // where the rim peaks depends on the template's pattern.
  float highest = 0;
  for (int r = 245; r <= 268; ++r)
    for (int c = 245; c <= 268; ++c) highest = std::max(highest, t->terrainData().heights().at(r, c));
  EXPECT_GT(highest, 0.5f);                          // ... with a rim
  EXPECT_EQ(heightAt(*t, 250, 258), 0.5f);           // and the ground beyond it as it was
  EXPECT_GT(t->terrainData().alphamaps().at(256, 256, 2), 0.9f);
}

struct CutterCase {
  const char* name;
  float levelTime;
  eng::Vec3 facing;
  bool invert;
  bool isRoad;
  bool stamps;
  int paintedLayer;
  int side;  // stamped samples along each axis
};

// Level times 1.0 and 1.2 lie on either side of the settling time. The painted layer tells which
// branch ran: 1 is the data's layer, 2 the sandbox's road layer and 3 the data's substractLayer,
// used for a fill. Facing along x turns the 10 m square into 17 m, which covers 19 samples a side
// where 10 m covers 11.
TEST(DigUnder, StampsOnceUnderItselfAfterTheLevelSettlesAndIsGone) {
  const CutterCase cases[] = {
      {"too early", 1.0f, {0, 0, 1}, false, false, false, 0, 0},
      {"settled", 1.2f, {0, 0, 1}, false, false, true, 1, 11},
      {"facing along x is 1.7 times larger", 1.2f, {1, 0, 0}, false, false, true, 1, 19},
      {"road", 1.2f, {0, 0, 1}, false, true, true, 2, 11},
      {"fill", 1.2f, {0, 0, 1}, true, false, true, 3, 11},
  };
  for (const CutterCase& k : cases) {
    SCOPED_TRACE(k.name);
    CraterWorld w;
    eng::Terrain* t = w.addTerrain();
    auto* sandbox = w.hub().object().addComponent<SandboxController>();
    sandbox->_RoadTextureLayer = 2;
    w.hub()._SandboxController = sandbox;
    w.step();
    w.hub()._LevelTime = k.levelTime;
    const eng::HeightGrid before = t->terrainData().heights();
    DigData data = craterData();
    eng::Object* cutter = w.runtime().createObject("Cutter");
    cutter->transform().setPosition({250, 50, 250});
    cutter->transform().setRotation(eng::math::lookRotation(k.facing));
    auto* dig = cutter->addComponent<DigUnder>();
    dig->digData = eng::Asset<DigData>(&data);
    dig->Invert = k.invert;
    dig->_IsRoad = k.isRoad;
    const eng::Ref<eng::Object> held(cutter);
    w.step();
    EXPECT_EQ(held.get(), nullptr);  // removed in every case
    const auto changed = testing_craters::changedSamples(before, t->terrainData().heights());
    EXPECT_EQ(static_cast<int>(changed.size()), k.side * k.side);
    if (!k.stamps) continue;
    EXPECT_EQ(heightAt(*t, 250, 250) > 0.5f, k.invert);
    EXPECT_FLOAT_EQ(t->terrainData().alphamaps().at(256, 256, k.paintedLayer), 1);
  }
}

TEST(DigUnder, TheSquareStretchesLessOnOblongTerrainsAndPatternsFollowTheMirror) {
  struct Case {
    eng::Vec3 forward;
    float sizeX, sizeZ;
    int expected;
  };
  // The forward's x part counts by size, not sign: on a square terrain 0 keeps 10, -0.6 gives 14
  // and 1 gives 17. With one side twice the other, either way round, 1 gives 13.
  const Case cases[] = {{{1, 0, 0}, 500, 500, 17}, {{0, 0, 1}, 500, 500, 10}, {{1, 0, 0}, 250, 500, 13},
                        {{1, 0, 0}, 500, 250, 13}, {{1, 0, 0}, 500, 499, 10}, {{-0.6f, 0, 0.8f}, 500, 500, 14}};
  for (const Case& k : cases)
    EXPECT_EQ(DigUnder::BoundSquareFor(k.forward, k.sizeX, k.sizeZ, 10), k.expected)
        << k.forward.x << " " << k.sizeX << "x" << k.sizeZ;

  // The mirrored pattern, chosen by the checked object's negative x scale, digs the other half.
  CraterWorld w;
  eng::Terrain* t = w.addTerrain();
  w.step();
  w.hub()._LevelTime = 5;
  DigData data = craterData();
  eng::Object* piece = w.runtime().createObject("Piece");
  piece->transform().setLocalScale({-1, 1, 1});
  eng::Object* cutter = w.runtime().createObject("Cutter");
  cutter->transform().setPosition({250, 50, 250});
  auto* dig = cutter->addComponent<DigUnder>();
  dig->digData = eng::Asset<DigData>(&data);
  // Grey 0.2 lies below the zero height of 0.5 and digs, while 0.5 changes nothing. The plain
  // pattern digs its columns 0 to 4, the flipped one 6 to 10.
  dig->_PatternOverride = testing_craters::greyTexture(11, [](int x, int) { return x < 5 ? 0.2f : 0.5f; });
  dig->_PatternOverrideFlipped = testing_craters::greyTexture(11, [](int x, int) { return x > 5 ? 0.2f : 0.5f; });
  dig->_ObjectToCheckOverrideScale = piece;
  w.step();
  // Four samples left of the centre column 256 the ground stays as it was, and four to the right
  // it is dug, which is the flipped pattern's half.
  EXPECT_EQ(t->terrainData().heights().at(256, 252), 0.5f);
  EXPECT_LT(t->terrainData().heights().at(256, 260), 0.5f);
}

}  // namespace
}  // namespace game
