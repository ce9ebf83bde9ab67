// The trench of a placed piece: what its stamp is made of, and the cut following the piece when a tool
// slides it and when undo and redo move it back and forth.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/render/texture.hpp"
#include "engine/terrain/terrain.hpp"
#include "engine/terrain/terrain_data.hpp"
#include "sandbox/item.hpp"
#include "terrain/craters/dig_data.hpp"
#include "terrain/legit_terrain.hpp"
#include "tests/sandbox/edit_fixture.hpp"

namespace game {
namespace {

using namespace testing_sandbox;
using GlobalEnums::EditMode;

// Checks the trench that a placed crate cuts into a flat terrain, from the stamp it computes to
// the ground height that results. DigWorld builds the terrain and the dig settings, and its
// digger() places a crate that uses them. The tests read the stamp through TrenchStampFor, remove
// its prerequisites one at a time, and then slide a crate with the scripted mouse. That last test
// needs a cut made by Dig first, because it follows the same cut through the slide, the undo and
// the redo.
std::shared_ptr<eng::Texture> uniform(float grey) {
  return std::make_shared<eng::Texture>(11, 11, eng::Color(grey, grey, grey, 1));
}

// The editing world on a flat game terrain with its ground at y 0, and a crate that digs: a uniform black
// pattern with the zero colour at mid grey lowers the ground by the height scale, 1 m, under a 4 m square.
class DigWorld : public EditWorld {
 public:
  explicit DigWorld(const eng::Vec3& terrainSize = {500, 100, 500}) {
    eng::TerrainData d;
    d.setHeightmapResolution(513);
    d.setSize(terrainSize);
    // Heights are fractions of the terrain's height: 0.5 of 100 m is 50 m, and the object is set
    // 50 m down, so the surface lies at y 0 with room below it to cut. Half the width and depth
    // are taken off as well, which centres the terrain on the origin.
    d.setHeights(0, 0, eng::HeightGrid(513, 513, 0.5f));
    d.setAlphamapResolution(64);
    // Two layers, because the stamp paints layer 1 when it cuts and layer 0 when it fills.
    d.setTerrainLayers(std::vector<eng::TerrainLayer>(2));
    eng::Object* t = eng::createTerrainObject(runtime(), d, 10, "Terrain", nullptr);
    t->transform().setPosition({-terrainSize.x / 2, -terrainSize.y / 2, -terrainSize.z / 2});
    t->addComponent<LegitTerrain>();
    terrain_ = t->getComponent<eng::Terrain>();

    stamp_.pattern = uniform(0);
    stamp_.noEditTexture = uniform(1);
    stamp_.zeroHeightColor = eng::Color(0.5f, 0.5f, 0.5f, 1);
    stamp_.boundSquare = 4;
    stamp_.heightScale = 1;
    stamp_.layer = 1;
    stamp_.substractLayer = 0;
    stamp_.ruptureRadius = 2;
    step();
  }
  Item* digger(const eng::Vec3& at) {
    // put() runs a frame before the dig settings are assigned, so the crate starts without them; a
    // test that wants a cut calls Dig itself.
    eng::Object* o = put(kProp, at);
    Item* item = o->getComponent<Item>();
    item->digData = eng::Asset<Quarrow::DigData>(&stamp_);
    // A child of the crate at the crate's own position, so it travels with a slide, while turning
    // or mirroring the crate leaves it in place.
    item->_DigOrigin = object("Dig Origin", at, o);
    return item;
  }
  float ground(const eng::Vec3& at) { return terrain_->groundHeight(at); }
  Quarrow::DigData& stamp() { return stamp_; }
  eng::Terrain* terrain() { return terrain_; }

 private:
  eng::Terrain* terrain_ = nullptr;
  Quarrow::DigData stamp_;
};

TEST(SandboxTrench, TheStampTakesTheSettingsThePieceHeadingAndPatternAndTheTerrainsShape) {
  const auto flipped = uniform(0.2f);
  const auto turned = uniform(0.3f);
  // With a bound square of 4, a crate turned to 90 degrees is expected to get 6 on the square
  // terrain but 5 on the 1000 by 500 m one. The angle stays 0 unless keepAngle is set, and is then
  // signed: 300 becomes -60.
  const struct {
    const char* name;
    eng::Vec3 terrainSize;
    float yaw;
    bool keepAngle;
    float scaleX;
    bool overrides;
    bool invert;
    int boundSquare;
    float angle;
    int pattern;  // 0 the stamp's own, 1 the override, 2 the flipped override
  } cases[] = {
      {"facing z on a square terrain", {500, 100, 500}, 0, false, 1, false, false, 4, 0, 0},
      {"facing x on a square terrain", {500, 100, 500}, 90, false, 1, false, false, 6, 0, 0},
      {"facing x on an oblong terrain", {1000, 100, 500}, 90, false, 1, false, false, 5, 0, 0},
      {"the heading kept", {500, 100, 500}, 90, true, 1, false, false, 6, 90, 0},
      {"the heading kept, turned left", {500, 100, 500}, 300, true, 1, false, false, 6, -60, 0},
      {"an override", {500, 100, 500}, 0, false, 1, true, false, 4, 0, 1},
      {"an override, mirrored", {500, 100, 500}, 0, false, -1, true, false, 4, 0, 2},
      {"filling", {500, 100, 500}, 0, false, 1, false, true, 4, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DigWorld w(c.terrainSize);
    w.stamp().keepAngle = c.keepAngle;
    Item* item = w.digger({3, 0, 2});
    item->transform().setEulerAngles({0, c.yaw, 0});
    // A negative x scale is what marks a mirrored piece and selects the flipped override.
    item->transform().setLocalScale({c.scaleX, 1, 1});
    if (c.overrides) {
      item->_PatternOverride = turned;
      item->_PatternOverrideFlipped = flipped;
    }
    const auto s = item->TrenchStampFor(c.invert);
    ASSERT_TRUE(s.has_value());
    EXPECT_EQ(s->terrain, w.terrain());
    EXPECT_NEAR(glm::length(s->origin - eng::Vec3(3, 0, 2)), 0, 1e-4f);
    EXPECT_EQ(s->boundSquare, c.boundSquare);
    EXPECT_NEAR(s->angle, c.angle, 1e-3f);
    // Textures are compared by identity, so each row proves which of the three was picked.
    EXPECT_EQ(s->pattern, c.pattern == 0 ? w.stamp().pattern : c.pattern == 1 ? turned : flipped);
    EXPECT_EQ(s->mask, w.stamp().noEditTexture) << "placed pieces paint with the no-edit mask";
    EXPECT_EQ(s->invert, c.invert);
    // Filling keeps the height scale at 1 and differs by the invert flag and by painting
    // substractLayer.
    EXPECT_EQ(s->layer, c.invert ? 0 : 1);
    EXPECT_EQ(s->heightScale, 1);
    EXPECT_EQ(s->ruptureRadius, 2);
  }
}

TEST(SandboxTrench, NothingIsStampedWithoutADigOriginSettingsOrGameTerrain) {
  for (const char* missing : {"origin", "settings", "terrain"}) {
    SCOPED_TRACE(missing);
    DigWorld w;
    Item* item = w.digger({0, 0, 0});
    const std::string m = missing;
    if (m == "origin") item->_DigOrigin.reset();
    if (m == "settings") item->digData = {};
    // Only the game component goes; the engine terrain stays, so the ground can still be measured
    // below.
    if (m == "terrain") eng::destroy(w.terrain()->getComponent<LegitTerrain>());
    // Lets the destruction take effect before the stamp is asked for.
    w.step();
    EXPECT_FALSE(item->TrenchStampFor(false).has_value());
    item->Dig(false);
    EXPECT_NEAR(w.ground({0, 0, 0}), 0, 1e-4f);
  }
}

TEST(SandboxTrench, TheCutFollowsASlideAndUndoAndRedoTakeItBackAndForth) {
  DigWorld w;
  Item* item = w.digger({0, 0, 0});
  item->Dig(false);
  ASSERT_NEAR(w.ground({0, 0, 0}), -1, 1e-3f);
  const eng::Vec3 there{8, 0, 0};  // ten units of "Mouse X" over 0.02 s slide 8 m
  EXPECT_NEAR(w.ground(there), 0, 1e-3f);

  w.sandbox()._ActualEditMode = EditMode::Move;
  // With y and z switched off, the drag can move the crate along x only.
  w.sandbox()._EditingY = w.sandbox()._EditingZ = false;
  // The pointer is brought to its starting place in a frame of its own, so this jump does not
  // count as part of the drag.
  w.mouse().mouseMove({20, 20});
  w.step();
  w.mouse().mouseDown(0, {20, 20});
  // Called directly in place of a pick through the camera, after the button goes down and before
  // the frame that handles it.
  item->Pressed();
  w.step();
  // 100 pixels to the right in one frame, which is ten units of "Mouse X".
  w.mouse().mouseMove({120, 20});
  w.step();
  w.mouse().mouseUp(0, {120, 20});
  w.step();
  // Fatal, as the ground checks rely on this distance: 4 m squares centred at x 0 and x 8 do not
  // overlap, so each place shows only its own cut or fill.
  ASSERT_NEAR(glm::length(item->transform().position() - there), 0, 1e-3f);
  EXPECT_NEAR(w.ground({0, 0, 0}), 0, 1e-3f) << "the old cut is filled";
  EXPECT_NEAR(w.ground(there), -1, 1e-3f);

  // Back has to move the crate, fill the new place and dig the old one within the call, since no
  // frame is stepped before the ground is measured.
  w.history().Back();
  EXPECT_NEAR(w.ground({0, 0, 0}), -1, 1e-3f) << "undo digs at the old place";
  EXPECT_NEAR(w.ground(there), 0, 1e-3f);
  w.history().Redo();
  EXPECT_NEAR(w.ground({0, 0, 0}), 0, 1e-3f);
  EXPECT_NEAR(w.ground(there), -1, 1e-3f);
}

}  // namespace
}  // namespace game
