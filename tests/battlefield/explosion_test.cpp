// Blasts: who is hurt and how much, the push of loose bodies, chains of explosives, and explosives that go
// off once.
#include <gtest/gtest.h>

#include "battlefield/explosion.hpp"
#include "battlefield/explosive.hpp"
#include "engine/content/instantiate.hpp"
#include "tests/battlefield/field_fixture.hpp"

namespace game {
namespace {

using GlobalEnums::TypeOfDamage;
using testing_field::FieldWorld;
using testing_field::HitRecorder;
using testing_field::standingUnit;

// Runs blasts and explosives in a small world of fixed 0.02 s frames and checks what they do to
// units, loose bodies and each other. The blast template sits under an inactive holder and never
// runs; blastAt copies it and sets damage and owner on the copy before the next frame, so the
// blast runs with those values. Explosives copy such a template themselves, on a direct call, a
// delayed order or a contact. The tests place their objects, step so that these start, set off the
// blast, then read recorded hits, velocities, or references that turn empty once their object is
// destroyed.
Explosion* blastAt(FieldWorld& w, Explosion& blastTemplate, const eng::Vec3& at, int damage, bool owned) {
  Explosion* blast = eng::instantiate(blastTemplate, at, eng::Quat(1, 0, 0, 0));
  blast->_ExplosionDamage = damage;
  blast->_IsOwnedByFpsPlayer = owned;
  (void)w;
  return blast;
}

TEST(Explosion, EveryUnitInsideWhileTheTriggerLivesTakesTheFullDamageOnceAndLaterArrivalsNone) {
  for (const bool owned : {false, true}) {
    SCOPED_TRACE(owned);
    FieldWorld w;
    // The radius is 10, so Edge at 9.5 is just inside. It must still get the full 250, which would
    // show any loss of damage towards the rim.
    Explosion* blastTemplate = w.blastTemplate(10);
    HitRecorder* near = standingUnit(w, "Near", {1, 0, 0});
    HitRecorder* edge = standingUnit(w, "Edge", {0, 0, 9.5f});
    HitRecorder* early = standingUnit(w, "Early", {40, 0, 0});
    HitRecorder* late = standingUnit(w, "Late", {-40, 0, 0});
    HitRecorder* outside = standingUnit(w, "Outside", {0, 0, 14});
    // A hit zone whose unit sits on its parent only.
    eng::Object* parentUnit = w.object("Parent unit", {0, 30, 0});
    // The recorder sits 30 m up on an object without a collider, while its child zone lies about
    // 2.8 m from the centre. A hit here would mean the blast searches the parents of what it
    // touches.
    auto* onParent = parentUnit->addComponent<HitRecorder>();
    eng::Object* zone = w.object("Hit zone", {2, 0, 2}, parentUnit);
    zone->addComponent<eng::SphereCollider>();
    zone->addComponent<eng::RigidBody>()->setKinematic(true);
    w.step();

    Explosion* blast = blastAt(w, *blastTemplate, {0, 0, 0}, 250, owned);
    eng::Ref<eng::Object> blastObject = &blast->object();
    w.stepFor(0.2f);
    // Moved in after 0.2 s, while the trigger still lives: a unit need not be there at the start
    // to be hurt.
    early->transform().setPosition({3, 0, 0});
    w.stepFor(0.2f);
    EXPECT_TRUE(blast->_Disabled);
    // By now 0.4 s have passed and the blast is disabled, so standing 3 m from the centre costs
    // this unit nothing.
    late->transform().setPosition({-3, 0, 0});
    w.stepFor(1.0f);

    const TypeOfDamage type = owned ? TypeOfDamage::FromFps : TypeOfDamage::FromBomb;
    for (HitRecorder* unit : {near, edge, early}) {
      SCOPED_TRACE(unit->name());
      ASSERT_EQ(unit->hits.size(), 1u);
      EXPECT_EQ(unit->hits[0].damage, 250);  // no fall-off with distance
      EXPECT_EQ(unit->hits[0].type, type);
    }
    EXPECT_TRUE(late->hits.empty());
    EXPECT_TRUE(outside->hits.empty());
    EXPECT_TRUE(onParent->hits.empty());
    EXPECT_TRUE(blastObject);  // effects outlive the trigger
    // So far 0.2 + 0.2 + 1.0 = 1.4 s have run; 0.7 s more gives 2.1 s, just past the blast's life
    // of 2 s.
    w.stepFor(0.7f);
    EXPECT_FALSE(blastObject);  // gone 2 s after it started
  }
}

TEST(Explosion, PushesLooseBodiesByTheUnnormalisedOffset) {
  struct Case {
    float distance;
    float speed;  // of a body of mass 1
  };
  // The speeds follow distance * (12 - distance / 2), held at zero from 24 on: 6 * 9 = 54, 12 * 6
  // = 72, 20 * 2 = 40. The push therefore peaks at 12 and not at the centre, and a body at 30 gets
  // none although the trigger reaches 40.
  const Case cases[] = {{2, 22}, {6, 54}, {12, 72}, {20, 40}, {24, 0}, {30, 0}};
  FieldWorld w;
  Explosion* blastTemplate = w.blastTemplate(40);
  std::vector<eng::RigidBody*> bodies;
  for (size_t i = 0; i < std::size(cases); ++i) {
    // Spread around the centre so the bodies never touch each other.
    const float angle = static_cast<float>(i) * 60.0f * eng::math::kDeg2Rad;
    bodies.push_back(w.floatingBody("Body", {cases[i].distance * std::cos(angle), 0, cases[i].distance * std::sin(angle)}));
  }
  w.step();
  blastAt(w, *blastTemplate, {0, 0, 0}, 100, false);
  w.step(3);
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].distance);
    const eng::Vec3 v = bodies[i]->velocity();
    EXPECT_NEAR(eng::math::magnitude(v), cases[i].speed, 1e-3f);
    if (cases[i].speed > 0) {
      EXPECT_GT(glm::dot(v, bodies[i]->transform().position()), 0.0f);  // outwards
    }
  }
}

// An explosive with a collider the blasts can find, whose own blast is a copy of `blastTemplate`.
Explosive* explosiveAt(FieldWorld& w, const std::string& name, const eng::Vec3& at, Explosion& blastTemplate) {
  eng::Object* o = w.object(name, at);
  o->addComponent<eng::BoxCollider>();
  o->addComponent<eng::RigidBody>()->setKinematic(true);
  auto* explosive = o->addComponent<Explosive>();
  explosive->_Explosion = &blastTemplate;
  return explosive;
}

TEST(Explosive, ANeighbourGoesOffBetween40And600msLaterAndInheritsTheOwner) {
  for (const int32_t seed : {1, 2, 3}) {
    SCOPED_TRACE(seed);
    FieldWorld w(GlobalEnums::GameMode::Strategy, seed);
    // The template's damage of 40 differs from the explosive's 750, so the checks below can tell
    // which one the blast carries.
    Explosion* blastTemplate = w.blastTemplate(5, 40);
    Explosive* first = explosiveAt(w, "First", {0, 0, 0}, *blastTemplate);
    // Held as the game holds components: an explosive that went off is gone at the end of that frame.
    const eng::Ref<Explosive> second = explosiveAt(w, "Second", {3, 0, 0}, *blastTemplate);
    // Stands 2.5 m from both explosives, well within the radius of 5, so both blasts reach it.
    HitRecorder* bystander = standingUnit(w, "Bystander", {1.5f, 0, 2});
    w.step();
    // Set before Explode, because the blast is made inside that call and takes the owner over
    // there; the checks below run without a step in between.
    first->_IsOwnedByFpsPlayer = true;
    first->Explode();
    ASSERT_EQ(w.blasts().size(), 1u);
    EXPECT_EQ(w.blasts()[0]->_ExplosionDamage, 750);  // the explosive's damage, not the template's
    EXPECT_TRUE(w.blasts()[0]->_IsOwnedByFpsPlayer);
    int orderedAt = -1, explodedAt = -1;
    for (int frame = 0; frame < 60 && explodedAt < 0; ++frame) {
      w.step();
      // The first blast does not set off its neighbour at once but leaves it with a scheduled
      // Explode. The reference is tested first, as it empties when the neighbour is gone.
      if (orderedAt < 0 && second && second->isScheduled("Explode")) orderedAt = frame;
      if (!second) explodedAt = frame;
    }
    ASSERT_GE(orderedAt, 0);
    ASSERT_GE(explodedAt, 0);
    // The neighbour's blast is the player's too.
    ASSERT_EQ(w.blasts().size(), 2u);
    for (const Explosion* blast : w.blasts()) EXPECT_TRUE(blast->_IsOwnedByFpsPlayer);
    // Both moments are known to a whole frame, hence the slack of one frame on either bound: 0.02
    // s to 0.62 s.
    const float delay = static_cast<float>(explodedAt - orderedAt) * FieldWorld::kDt;
    EXPECT_GE(delay, 0.04f - FieldWorld::kDt);
    EXPECT_LE(delay, 0.6f + FieldWorld::kDt);
    w.step(5);
    // Both blasts reached the bystander, both as the player's.
    ASSERT_EQ(bystander->hits.size(), 2u);
    for (const auto& hit : bystander->hits) {
      EXPECT_EQ(hit.type, TypeOfDamage::FromFps);
      EXPECT_EQ(hit.damage, 750);
    }
  }
}

TEST(Explosive, MakesOneBlastWhateverTheNumberOfOrdersInAFrameAndRemovesItsLinkOrItself) {
  for (const bool withLink : {false, true}) {
    SCOPED_TRACE(withLink);
    FieldWorld w;
    Explosion* blastTemplate = w.blastTemplate(2);
    eng::Ref<eng::Object> holder = w.object("Holder");
    Explosive* explosive = explosiveAt(w, "Crate", {0, 0, 0}, *blastTemplate);
    // As a child of the holder the crate goes when the holder is destroyed, so it disappears in
    // both cases; whether the holder survives tells them apart.
    explosive->object().setParent(holder.get());
    if (withLink) explosive->_ParentDestroyLink = holder;
    eng::Ref<eng::Object> crate = &explosive->object();
    w.step();
    explosive->OrderExplosion(0.1f);
    explosive->OrderExplosion(0.1f);
    explosive->Explode();
    explosive->Explode();
    // Runs past the 0.1 s of both orders, so a pending order that still fired would show as a
    // second blast.
    w.stepFor(0.2f);
    EXPECT_EQ(w.blasts().size(), 1u);
    EXPECT_FALSE(crate);
    EXPECT_EQ(static_cast<bool>(holder), !withLink);
  }
}

TEST(ExplosiveOnCollision, GoesOffAtTheFirstContactWithALayerOfItsMaskOnly) {
  constexpr int kGroundLayer = 9;
  for (const bool groundInMask : {true, false}) {
    SCOPED_TRACE(groundInMask);
    FieldWorld w;
    w.ground(0, kGroundLayer);
    Explosion* blastTemplate = w.blastTemplate(1);
    eng::Object* shell = w.object("Shell", {0, 1, 0});
    shell->addComponent<eng::SphereCollider>()->setRadius(0.2f);
    shell->addComponent<eng::RigidBody>();
    auto* explosive = shell->addComponent<Explosive>();
    explosive->_Explosion = blastTemplate;
    auto* onCollision = shell->addComponent<ExplosiveOnCollision>();
    onCollision->_Explosive = explosive;
    // The shell falls on the ground in both runs. With bit 3 set instead of bit 9 the contact
    // still happens, but the mask does not match and the shell stays.
    onCollision->_ExplodeOnHitLayermask = groundInMask ? (1u << kGroundLayer) : (1u << 3);
    eng::Ref<eng::Object> shellRef = shell;
    w.stepFor(1.5f);
    EXPECT_EQ(static_cast<bool>(shellRef), !groundInMask);  // an explosive removes its object
    EXPECT_EQ(w.blasts().size(), groundInMask ? 1u : 0u);
  }
}

}  // namespace
}  // namespace game
