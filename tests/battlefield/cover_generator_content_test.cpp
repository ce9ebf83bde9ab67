// The shipped generator template: its six cover templates are wired side by side and level by pose, and its
// layers are the ground's and the default obstacles'.
#include <gtest/gtest.h>

#include "battlefield/cover_position.hpp"
#include "battlefield/path_cover_generator.hpp"
#include "core/game_types.hpp"
#include "engine/base/log.hpp"
#include "engine/content/content.hpp"
#include "engine/content/instantiate.hpp"
#include "engine/runtime/layers.hpp"
#include "tests/battlefield/cover_generator_fixture.hpp"

namespace game {
namespace {

using GlobalEnums::CoverPose;
using GlobalEnums::Faction;
using GlobalEnums::TypeOfCoverPosition;
using testing_cover::candidate;
using testing_cover::CoverWorld;

TEST(ShippedCoverGenerator, MakesEachSidesPointsInThePoseOfTheirLevel) {
  registerGameTypes();  // the templates name the shared enumerations
  CoverWorld w({.play = false});  // as a tool opens a scene
  eng::Content content(w.runtime(), WW_SOURCE_DIR "/content");
  ASSERT_TRUE(content.loadProject());
  eng::Object* root = content.templateRoot("templates/battlefield/path_cover_generator.tpl.json");
  ASSERT_NE(root, nullptr);
  eng::Object* copy = eng::instantiate(*root);
  auto* gen = copy ? copy->getComponent<PathCoverGenerator>() : nullptr;
  ASSERT_NE(gen, nullptr);
  EXPECT_EQ(gen->_ObstacleLayerMask, 1u << eng::Layers::layer("Default"));
  EXPECT_EQ(gen->_TerrainLayerMask, 1u << eng::Layers::layer("Terrain"));

  struct Case {
    Faction side;
    CoverLevel level;
    CoverPose pose;
  };
  const Case cases[] = {{Faction::Ally, CoverLevel::Standing, CoverPose::Standing},
                        {Faction::Ally, CoverLevel::Crouch, CoverPose::Crouched},
                        {Faction::Ally, CoverLevel::Prone, CoverPose::Prone},
                        {Faction::Enemy, CoverLevel::Standing, CoverPose::Standing},
                        {Faction::Enemy, CoverLevel::Crouch, CoverPose::Crouched},
                        {Faction::Enemy, CoverLevel::Prone, CoverPose::Prone}};
  std::vector<PathCoverGenerator::CoverCandidate> list;
  float x = 0;
  for (const Case& c : cases) list.push_back(candidate({x += 10, 0, 0}, 1, c.level, c.side));
  std::vector<eng::Vec3> known;
  std::vector<eng::Ref<eng::Collider>> disabled;
  eng::LogCapture log;
  ASSERT_EQ(gen->SpawnBestCandidates(list, 6, known, disabled), 6);
  EXPECT_TRUE(log.lines().empty());  // every template is set
  ASSERT_EQ(gen->_NewlySpawnedCovers.size(), 6u);
  for (size_t i = 0; i < 6; ++i) {
    const CoverPosition* made = gen->_NewlySpawnedCovers[i].get();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->_Faction, cases[i].side);
    EXPECT_EQ(made->_CoverPose, cases[i].pose);
    EXPECT_EQ(made->_Type, TypeOfCoverPosition::Battlefield);
    EXPECT_NE(made->_Visual.get(), nullptr);  // the editor marker stays until the point starts in a battle
  }
}

}  // namespace
}  // namespace game
