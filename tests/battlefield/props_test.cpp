// Props: health from blasts and rifle hits, breaking, destruction by blasts and tanks, run-over kills and
// barbed wire.
#include <gtest/gtest.h>

#include "battlefield/breakable_object.hpp"
#include "battlefield/damageable_object.hpp"
#include "battlefield/destroyable_by_explosion.hpp"
#include "battlefield/kill_trigger.hpp"
#include "battlefield/tank_damageable_object.hpp"
#include "battlefield/wire_damage.hpp"
#include "engine/base/log.hpp"
#include "engine/content/instantiate.hpp"
#include "engine/nav/nav_obstacle.hpp"
#include "tests/battlefield/field_fixture.hpp"
#include "control/realistic_car_controller.hpp"
#include "units/soldier_ww1_fps.hpp"

namespace game {
namespace {

using GlobalEnums::Faction;
using GlobalEnums::TypeOfDamage;
using testing_field::FieldWorld;
using testing_field::HitRecorder;
using testing_field::standingUnit;

// Blasts seen by static props too: in content the blast carries a kinematic body, as it does here.
Explosion* movingBlastTemplate(FieldWorld& w, float radius) {
  Explosion* blast = w.blastTemplate(radius);
  // The body goes on the template, so each blast that blastAt copies from it carries one too.
  blast->object().addComponent<eng::RigidBody>()->setKinematic(true);
  return blast;
}

// Sets the damage on the new copy before any step runs, so props hit in the next step see this
// value while the template keeps its own.
void blastAt(Explosion& blastTemplate, const eng::Vec3& at, int damage) {
  eng::instantiate(blastTemplate, at, eng::Quat(1, 0, 0, 0))->_ExplosionDamage = damage;
}

// Copies of a template (active, unlike the template itself) named `name`, all expected at `at`.
int liveCopies(FieldWorld& w, const std::string& name, const eng::Vec3& at) {
  int n = 0;
  for (eng::Object* o : w.runtime().objects()) {
    // The template bears the same name but is inactive, so without this test it would be counted
    // as a copy.
    if (o->name() != name || !o->activeInHierarchy()) continue;
    ++n;
    // A copy in the wrong place is still counted, but it fails the test here.
    EXPECT_LT(eng::math::magnitude(o->transform().position() - at), 1e-4f) << name;
  }
  return n;
}

// A prop whose hit zone is a child with its own collider, as props are built.
struct Prop {
  DamageableObject* prop;
  DamagableCollider* zone;
};
// Hits land on the zone, which passes them on to the prop. The zone's body is kinematic, so
// nothing pushes it away from its prop during the test.
Prop propAt(FieldWorld& w, const eng::Vec3& at, int health, int multiplier = 1) {
  eng::Object* o = w.object("Prop", at);
  auto* prop = o->addComponent<DamageableObject>();
  prop->_Health = health;
  eng::Object* zoneObject = w.object("Zone", at, o);
  zoneObject->addComponent<eng::BoxCollider>();
  zoneObject->addComponent<eng::RigidBody>()->setKinematic(true);
  auto* zone = zoneObject->addComponent<DamagableCollider>();
  zone->_DamageableObject = prop;
  zone->_Multiplier = multiplier;
  return {prop, zone};
}

TEST(DamageableObject, ABlastTakesTenTimesItsDamageWhileARifleHitTakesItOnceTimesTheMultiplier) {
  struct Case {
    int health;
    int multiplier;
    int hit;  // 0: a blast of damage 100 instead of a rifle hit
    bool dies;
  };
  // A blast of 100 takes 1000: health 900 and 1000 are used up, while 1001 survives with 1 left. A
  // rifle hit of 100 takes 100 from 900, or 900 when the multiplier is 9. Health that reaches
  // exactly 0 counts as dead.
  const Case cases[] = {{900, 1, 0, true}, {1000, 1, 0, true}, {1001, 1, 0, false},
                        {900, 1, 100, false}, {900, 9, 100, true}, {100, 1, 100, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.health << " x" << c.multiplier << " hit " << c.hit);
    FieldWorld w;
    Explosion* blastTemplate = w.blastTemplate(5);
    eng::Object* blastEffect = w.templateObject("Effect");
    eng::Object* wreck = w.templateObject("Wreck");
    // 2 m from the blast's centre, well inside its radius of 5.
    Prop p = propAt(w, {2, 0, 0}, c.health, c.multiplier);
    p.prop->_ExplosionTemplate = blastEffect;
    p.prop->_DeadTemplate = wreck;
    eng::Ref<eng::Object> propObject = &p.prop->object();
    w.step();
    if (c.hit == 0)
      blastAt(*blastTemplate, {0, 0, 0}, 100);
    else
      p.zone->OnHit(c.hit);
    // Leaves time for the blast to touch the prop and for the dead prop to be removed.
    w.step(2);
    EXPECT_EQ(static_cast<bool>(propObject), !c.dies);
    // The effect and the wreck each appear once and at the prop's place; a prop that survives
    // leaves neither.
    EXPECT_EQ(liveCopies(w, "Effect", {2, 0, 0}), c.dies ? 1 : 0);
    EXPECT_EQ(liveCopies(w, "Wreck", {2, 0, 0}), c.dies ? 1 : 0);
  }
}

TEST(BreakableObject, ABlastBreaksItOnceIntoAPushedBodyAndClearsItsObstaclesAndItselfTenSecondsLater) {
  FieldWorld w;
  Explosion* blastTemplate = movingBlastTemplate(w, 5);
  eng::Object* fence = w.object("Fence", {2, 0, 0});
  fence->addComponent<eng::BoxCollider>();
  auto* breakable = fence->addComponent<BreakableObject>();
  breakable->_ObjectToAddRigidbody = fence;
  // The two obstacles go in different ways: this one is a whole child object, while the nav
  // obstacle is a component on the fence, which itself has to stay.
  eng::Ref<eng::Object> tankObstacle = w.object("Tank obstacle", {2, 0, 0}, fence);
  eng::Ref<eng::NavObstacle> navObstacle = fence->addComponent<eng::NavObstacle>();
  breakable->_TankObstacle = tankObstacle;
  breakable->_NavMeshObstacle = navObstacle;
  // The BreakableObject goes before the test ends, so its end is watched through a reference and
  // not through the raw pointer.
  eng::Ref<BreakableObject> breakableRef = breakable;
  w.step();
  blastAt(*blastTemplate, {0, 0, 0}, 100);
  w.step(2);

  EXPECT_TRUE(breakable->_AlreadyBroken);
  // The fence was built without a body; this one was added by the break.
  eng::RigidBody* body = breakable->_Rigidbody.get();
  ASSERT_NE(body, nullptr);
  EXPECT_EQ(fence->getComponents<eng::RigidBody>().size(), 1u);
  EXPECT_FLOAT_EQ(body->mass(), 10);
  EXPECT_FLOAT_EQ(body->drag(), 0.4f);
  EXPECT_FLOAT_EQ(body->angularDrag(), 0.4f);
  EXPECT_FALSE(body->isKinematic());
  // The fence is 2 m from the centre along +X, which makes the push 5 x 2 = 10 in that direction.
  // The bound is loose because drag has already begun to slow the body.
  EXPECT_GT(body->velocity().x, 0.5f);  // pushed away from the centre by 5 x the offset
  EXPECT_FALSE(tankObstacle);
  EXPECT_FALSE(navObstacle);

  breakable->Break();  // once only: no second body
  EXPECT_EQ(fence->getComponents<eng::RigidBody>().size(), 1u);
  // 9.8 s is short of the ten seconds and the next 0.3 s goes past them. From then on the raw
  // pointer breakable may no longer be used.
  w.stepFor(9.8f);
  EXPECT_TRUE(breakableRef);
  w.stepFor(0.3f);
  EXPECT_FALSE(breakableRef);
  EXPECT_TRUE(fence->getComponent<eng::RigidBody>());  // the pieces stay
}

// Here Break() finds a body in place. It has to reuse that one, because code holding a pointer to
// it would otherwise follow a body that no longer matters; mass and the kinematic state are
// overwritten as for a new one.
TEST(BreakableObject, PiecesThatAlreadyHaveABodyKeepItMadeLoose) {
  FieldWorld w;
  eng::Object* pieces = w.object("Pieces");
  pieces->addComponent<eng::BoxCollider>();
  auto* own = pieces->addComponent<eng::RigidBody>();
  // Starts fixed, so the later check shows that Break() is what set it loose.
  own->setKinematic(true);
  auto* breakable = pieces->addComponent<BreakableObject>();
  breakable->_ObjectToAddRigidbody = pieces;
  w.step();
  breakable->Break();
  EXPECT_EQ(breakable->_Rigidbody.get(), own);
  EXPECT_EQ(pieces->getComponents<eng::RigidBody>().size(), 1u);
  EXPECT_FALSE(own->isKinematic());
  EXPECT_FLOAT_EQ(own->mass(), 10);
}

// The blast meets the wall in both rounds. With no explicit object the wall alone goes and the
// house stands; with one the house goes, and the wall goes with it as its child.
TEST(DestroyableByExplosion, ABlastReplacesItByItsTemplateAndRemovesItsExplicitObjectOrItself) {
  for (const bool explicitObject : {false, true}) {
    SCOPED_TRACE(explicitObject);
    FieldWorld w;
    Explosion* blastTemplate = w.blastTemplate(5);
    eng::Object* ruin = w.templateObject("Ruin");
    eng::Ref<eng::Object> house = w.object("House", {0, 0, 3});
    // The wall is at the same place as the house, so the ruin is expected at that point whichever
    // object is removed.
    eng::Ref<eng::Object> wall = w.object("Wall", {0, 0, 3}, house.get());
    wall->addComponent<eng::BoxCollider>();
    wall->addComponent<eng::RigidBody>()->setKinematic(true);
    auto* destroyable = wall->addComponent<DestroyableByExplosion>();
    destroyable->_DestroyedTemplate = ruin;
    if (explicitObject) destroyable->_ExplicitObjectToDestroy = house;
    w.step();
    blastAt(*blastTemplate, {0, 0, 0}, 100);
    w.step(2);
    // True in both rounds, for different reasons: removed directly in the first, along with its
    // parent in the second.
    EXPECT_FALSE(wall);
    EXPECT_EQ(static_cast<bool>(house), !explicitObject);
    EXPECT_EQ(liveCopies(w, "Ruin", {0, 0, 3}), 1);
  }
}

// A tank's hull: a kinematic body that the test drives into triggers.
eng::Object* hull(FieldWorld& w, const std::string& tag, const eng::Vec3& at) {
  eng::Object* o = w.object("Hull", at);
  // The tag is what the tests vary to tell a tank or the player from a stranger; the shape and
  // body are the same for each hull.
  o->setTag(tag);
  o->addComponent<eng::BoxCollider>();
  o->addComponent<eng::RigidBody>()->setKinematic(true);
  return o;
}

// Runs the four pairs of body and tag. A tank sets a prop with a body loose and leaves it in the
// world, whereas a prop without one is removed and a stump put in its place. An untagged hull
// changes nothing in either case.
TEST(TankDamageableObject, ATankTopplesAPropWithABodyOrReplacesItOnceByItsTemplate) {
  for (const bool withBody : {false, true}) {
    for (const std::string tag : {"Tank", "Untagged"}) {
      SCOPED_TRACE(testing::Message() << withBody << " " << tag);
      FieldWorld w;
      eng::Object* stump = w.templateObject("Stump");
      eng::Ref<eng::Object> tree = w.object("Tree", {0, 0, 0});
      tree->addComponent<eng::BoxCollider>()->setTrigger(true);
      eng::RigidBody* body = nullptr;
      if (withBody) {
        body = tree->addComponent<eng::RigidBody>();
        // Kinematic while it stands; toppling means that this is switched off and physics takes
        // over.
        body->setKinematic(true);
      }
      tree->addComponent<TankDamageableObject>()->_DestroyedTemplate = stump;
      // Starts 10 m away so that the first step sees no overlap. The jump to 0.5 m afterwards is
      // then a fresh entry into the trigger.
      eng::Object* tank = hull(w, tag, {10, 0, 0});
      w.step();
      tank->transform().setPosition({0.5f, 0, 0});
      w.step(2);
      const bool tank_ = tag == "Tank";
      if (withBody) {
        ASSERT_TRUE(tree);
        EXPECT_EQ(body->isKinematic(), !tank_);
        EXPECT_EQ(liveCopies(w, "Stump", {0, 0, 0}), 0);
      } else {
        EXPECT_EQ(static_cast<bool>(tree), !tank_);
        // Two steps have passed with the tank inside the trigger, so a count of 1 also shows that
        // the prop was not replaced twice.
        EXPECT_EQ(liveCopies(w, "Stump", {0, 0, 0}), tank_ ? 1 : 0);
      }
    }
  }
}

TEST(KillTrigger, RunsOverFoesAlwaysAndFriendsOnlyWhenAskedAndTheCarSoundsEitherWay) {
  struct Case {
    bool killAlly;
    bool killEnemy;
    Faction victim;  // the vehicle's own unit is Ally
    bool hurt;
  };
  // Sides are compared with the driver's. _KillAlly decides for a victim of his side and
  // _KillEnemy for one of the other, so in the last two rows an enemy is spared because _KillEnemy
  // is off.
  const Case cases[] = {{false, true, Faction::Enemy, true},  {false, true, Faction::Ally, false},
                        {true, true, Faction::Ally, true},    {true, false, Faction::Enemy, false},
                        {false, false, Faction::Enemy, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.killAlly << c.killEnemy << static_cast<int>(c.victim));
    FieldWorld w;
    eng::Object* car = w.object("Car", {10, 0, 0});
    car->addComponent<eng::BoxCollider>()->setTrigger(true);
    car->addComponent<eng::RigidBody>()->setKinematic(true);
    auto* driver = car->addComponent<HitRecorder>();
    driver->_Faction = Faction::Ally;
    auto* sound = car->addComponent<RealisticCarController>();
    sound->_CarHitSound = w.templateObject("Car Hit");
    auto* kill = car->addComponent<KillTrigger>();
    kill->_KillAlly = c.killAlly;
    kill->_KillEnemy = c.killEnemy;
    // The driver supplies the side that victims are compared with; the next test shows what
    // happens without him.
    kill->_MySoldier = driver;
    kill->_RealisticCarController = sound;
    HitRecorder* victim = standingUnit(w, "Victim", {0, 0, 0});
    victim->_Faction = c.victim;
    w.step();
    car->transform().setPosition({0.5f, 0, 0});
    w.step(2);
    ASSERT_EQ(victim->hits.size(), c.hurt ? 1u : 0u);
    if (c.hurt) {
      // The damage is a fixed 500, whatever the speed: the car is placed here, not driven.
      EXPECT_EQ(victim->hits[0].damage, 500);
      EXPECT_EQ(victim->hits[0].type, TypeOfDamage::Normal);
    }
    // The driver sits on the object that carries the trigger and must not be run over by it.
    EXPECT_TRUE(driver->hits.empty());
    std::vector<eng::Vec3> played;
    for (eng::Object* o : w.runtime().objects())
      if (o && o->name() == "Car Hit" && o->activeInHierarchy()) played.push_back(o->transform().position());
    // Exactly one sound in each row, also in those where the victim is spared.
    ASSERT_EQ(played.size(), 1u);
    // The sound is placed at the victim, 1 m above its origin, and not at the car's x of 0.5.
    EXPECT_EQ(played[0], eng::Vec3(0, 1, 0));
  }
}

// With no unit of its own the trigger has no side to compare the victim with, so it spares even an
// enemy in its path. The warning names the object, here "Tank", so that the faulty set-up can be
// found.
TEST(KillTrigger, WithoutItsOwnUnitHurtsNobodyAndWarns) {
  FieldWorld w;
  eng::LogCapture log;
  eng::Object* tank = w.object("Tank", {10, 0, 0});
  tank->addComponent<eng::BoxCollider>()->setTrigger(true);
  tank->addComponent<eng::RigidBody>()->setKinematic(true);
  tank->addComponent<KillTrigger>();
  HitRecorder* victim = standingUnit(w, "Victim", {0, 0, 0});
  victim->_Faction = Faction::Enemy;
  w.step();
  tank->transform().setPosition({0.5f, 0, 0});
  w.step(2);
  EXPECT_TRUE(victim->hits.empty());
  EXPECT_TRUE(log.contains(eng::LogLevel::Warning, "KillTrigger on Tank has no _MySoldier; nobody is run over"));
}

// Being hurt takes both the "Player" tag and a first-person body. The stranger has the body but
// not the tag, and the third hull the tag but not the body.
TEST(WireDamage, TheFirstPersonBodyIsHurtWhileInTheWireOnly) {
  FieldWorld w;
  eng::Object* wire = w.object("Wire", {0, 0, 0});
  wire->addComponent<eng::BoxCollider>()->setTrigger(true);
  wire->addComponent<WireDamage>();
  eng::Object* player = hull(w, "Player", {10, 0, 0});
  auto* fps = player->addComponent<SoldierWW1_FPS>();
  eng::Object* stranger = hull(w, "Untagged", {-10, 0, 0});
  auto* strangerBody = stranger->addComponent<SoldierWW1_FPS>();
  eng::Object* bodiless = hull(w, "Player", {0, 0, 10});  // a "Player" collider without a body is ignored
  w.step();
  player->transform().setPosition({0.5f, 0, 0});
  stranger->transform().setPosition({-0.5f, 0, 0});
  // Nothing is checked for this hull afterwards; the point is that the wire copes with a tagged
  // collider that has no soldier on it.
  bodiless->transform().setPosition({0, 0, 0.5f});
  w.step(2);
  // Set while the player is in the wire. The damage goes on from this state, so it has to be
  // cleared when he leaves, as the last check demands.
  EXPECT_TRUE(fps->_ContinuousDamageDuration);
  EXPECT_FALSE(strangerBody->_ContinuousDamageDuration);
  player->transform().setPosition({10, 0, 0});
  w.step(2);
  EXPECT_FALSE(fps->_ContinuousDamageDuration);
}

}  // namespace
}  // namespace game
