// The shipped crew templates of both armies serve a gun as built: the ground component on the ground's
// layers only, the rifle put away, the serving animations, and the infantry's for defending.
#include <gtest/gtest.h>

#include "core/ranks.hpp"
#include "engine/content/content.hpp"
#include "engine/content/instantiate.hpp"
#include "tests/units/crew_fixture.hpp"

namespace game {
namespace {

using namespace testing_crew;

TEST(ShippedArtilleryCrew, EachArmysCrewmanWalksToItsPostCrouchesThereAndDefendsWithTheInfantrysAnimations) {
  for (const char* army : {"allied", "german"}) {
    SCOPED_TRACE(army);
    CrewWorld w({});
    w.begin();
    eng::Content content(w.runtime(), WW_SOURCE_DIR "/content");
    ASSERT_TRUE(content.loadProject());
    const std::string path = std::string("templates/units/") + army + "/artillery_crew.tpl.json";
    eng::Object* root = content.templateRoot(path);
    ASSERT_NE(root, nullptr);
    eng::Object* o = eng::instantiate(*root, eng::Vec3(-1, 0, 6), eng::math::euler(0, 180, 0));
    auto* m = o ? o->getComponent<SoldierWW1_ArtilleryCrew>() : nullptr;
    ASSERT_NE(m, nullptr);
    m->_Faction = Faction::Ally;
    m->SetArtillery(w.gun());
    m->SetCrewIndex(0);

    const Ranks* rank = m->_Rank.get();
    ASSERT_NE(rank, nullptr);
    EXPECT_GT(rank->_Health, 30);
    EXPECT_EQ(m->_Bones.size(), 2u);
    const CrewGroundStick* stick = m->_CrewGroundSticking.get();
    ASSERT_NE(stick, nullptr);
    EXPECT_EQ(&stick->object(), o);
    // The ground only: neither the member's own body nor its hit zones are ground to stand on.
    EXPECT_EQ(stick->groundMask, eng::layerMask({"Terrain"}));
    EXPECT_EQ(stick->groundMask & (1u << o->layer()), 0u);
    for (const eng::Ref<Bone>& bone : m->_Bones) EXPECT_EQ(stick->groundMask & (1u << bone->object().layer()), 0u);
    ASSERT_NE(m->_Gun.get(), nullptr);
    EXPECT_FALSE(m->_Gun->activeSelf());
    ASSERT_TRUE(m->artilleryController && m->combatController);
    EXPECT_EQ(m->_Animator->controller(), m->artilleryController.get());
    for (const char* b : {"walking", "crouching", "crouchingwalk", "crouchingwalkback"})
      EXPECT_TRUE(m->_Animator->hasParameter(b, eng::AnimParamKind::Bool)) << b;

    w.stepFor(0.5f);
    m->SetCrewState(CrewState::MovingToAim);
    ASSERT_TRUE(w.stepUntil([&] { return m->crewState() == CrewState::AtPosition; }, 64 * 5));
    w.stepFor(1);
    EXPECT_TRUE(m->_IsAlive);
    EXPECT_TRUE(m->_Animator->getBool("crouching"));
    EXPECT_NEAR(m->transform().position().y, 0, 0.05f);  // on the ground, not on its own colliders

    m->SetCrewState(CrewState::Defending);
    EXPECT_EQ(m->_Animator->controller(), m->combatController.get());
    EXPECT_TRUE(m->_Animator->hasParameter("Shooting", eng::AnimParamKind::Bool));
    EXPECT_TRUE(m->_Gun->activeSelf());
    w.stepFor(1);
    EXPECT_TRUE(m->_IsAlive);
    m->SetCrewState(CrewState::AtPosition);
    EXPECT_EQ(m->_Animator->controller(), m->artilleryController.get());
    EXPECT_FALSE(m->_Gun->activeSelf());
  }
}

}  // namespace
}  // namespace game
