// Bombs, rockets and grenades: when and how often they blow up, how they fly, and the grenade's warning.
#include <gtest/gtest.h>

#include "battlefield/explosion.hpp"
#include "battlefield/explosive.hpp"
#include "battlefield/falling_bomb.hpp"
#include "battlefield/flying_rocket.hpp"
#include "battlefield/throwed_grenade.hpp"
#include "core/faction_controller.hpp"
#include "core/voiceover_manager.hpp"
#include "engine/base/log.hpp"
#include "tests/battlefield/field_fixture.hpp"
#include "units/soldier_ww1_tank.hpp"

namespace game {
namespace {

using testing_field::FieldWorld;

// Layer numbers are bit positions in a mask: layer 10 is matched by 1u << 10, layer 9 by 1u << 9.
constexpr int kGroundLayer = 10;
constexpr int kPlaneLayer = 9;

// Plain pointers into the world. A bomb that blows up is removed, so they must not be followed
// afterwards; tests that look past the blast keep an eng::Ref or read w.blasts() instead.
struct Bomb {
  FallingBomb* bomb;
  eng::RigidBody* body;
  eng::CapsuleCollider* collider;
};
// Wires the bomb by hand, before its first frame. The mask picks the layers that set it off; with
// a mask of 0 nothing it touches does, and just the 15 s timer is left.
Bomb bombAt(FieldWorld& w, Explosion& blastTemplate, const eng::Vec3& at, eng::LayerMask mask) {
  eng::Object* o = w.object("Bomb", at);
  auto* collider = o->addComponent<eng::CapsuleCollider>();
  collider->setEnabled(false);  // as in content, until it wakes
  auto* body = o->addComponent<eng::RigidBody>();
  auto* bomb = o->addComponent<FallingBomb>();
  bomb->_Rb = body;
  bomb->_CapsuleCollider = collider;
  bomb->_ExplosionEffectTemplate = &blastTemplate;
  bomb->_ExplodeOnHitLayermask = mask;
  return {bomb, body, collider};
}

// The first step replaces the velocity set beforehand by 1 m/s straight down. The collider is then
// checked on both sides of half a second: after 0.46 s it is still off, and another 0.06 s brings
// the wait to 0.52 s and switches it on.
TEST(FallingBomb, StartsStraightDownAt1msAndStaysInertForHalfASecond) {
  FieldWorld w;
  Explosion* blastTemplate = w.blastTemplate(2);
  Bomb b = bombAt(w, *blastTemplate, {0, 100, 0}, 1u << kGroundLayer);
  b.body->setVelocity({30, 5, 0});  // the plane's speed is discarded
  w.step();
  EXPECT_FLOAT_EQ(b.body->velocity().x, 0);
  // The step that sets the speed also applies one step of gravity, so the expected value is -1
  // minus 9.81 times the step length.
  EXPECT_NEAR(b.body->velocity().y, -1 - 9.81f * FieldWorld::kDt, 0.05f);
  w.stepFor(0.46f);
  EXPECT_FALSE(b.collider->enabled());
  w.stepFor(0.06f);
  EXPECT_TRUE(b.collider->enabled());
}

TEST(FallingBomb, BlowsUpOnItsMaskOnlyAndThePlayersBombNeverOnThePlayersPlane) {
  struct Case {
    bool player;
    int layer;
    bool blast;
  };
  // The mask holds layers 10 and 9, so layer 3 never sets a bomb off. On layer 9 the outcome
  // depends on whose bomb it is: another's blows up, the player's passes.
  const Case cases[] = {{false, kGroundLayer, true}, {false, kPlaneLayer, true}, {true, kPlaneLayer, false},
                        {true, kGroundLayer, true},  {false, 3, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.player << " layer " << c.layer);
    FieldWorld w;
    // The name belongs to this world's runtime, so each case has to set it again.
    w.runtime().layers().setName(kPlaneLayer, "PlayerFpsPlane");
    w.ground(0, c.layer);
    Explosion* blastTemplate = w.blastTemplate(2);
    // A bomb that sleeps for half a second falls about 1 x 0.5 + 4.905 x 0.25 = 1.73 m in that
    // time, more than its 1.5 m starting height. Its collider therefore comes on when it is
    // already down at the ground, and that must still count as a hit.
    Bomb b = bombAt(w, *blastTemplate, {0, 1.5f, 0}, (1u << kGroundLayer) | (1u << kPlaneLayer));
    if (c.player) {
      b.bomb->_CreatedByFpsPlayer = b.bomb->_OwnedByFpsPlayer = true;
      b.bomb->ActivateCollider();  // the player's drop wakes it at once
    }
    // Taken before the steps because b.bomb may dangle after them; the reference turns false once
    // the object is gone.
    eng::Ref<eng::Object> bombObject = &b.bomb->object();
    w.stepFor(1.5f);
    // An ASSERT, since the checks below index blasts()[0], which does not exist when the count is
    // wrong.
    ASSERT_EQ(w.blasts().size(), c.blast ? 1u : 0u);
    EXPECT_EQ(static_cast<bool>(bombObject), !c.blast);
    if (c.blast) {
      EXPECT_EQ(w.blasts()[0]->_IsOwnedByFpsPlayer, c.player);
      EXPECT_EQ(w.blasts()[0]->_ExplosionDamage, 100);  // the template's own damage
    }
  }
}

TEST(FallingBomb, MakesOneBlastFromTwoContactsInAStepAndBlowsUpByItselfAt15s) {
  {
    // Two contacts and the 15 s call in one frame, before the end of the frame removes the bomb.
    FieldWorld w;
    eng::Object* ground = w.ground(0, kGroundLayer);
    Explosion* blastTemplate = w.blastTemplate(2);
    // From 5 m up the bomb cannot reach the ground within two steps, so the contacts made by hand
    // below are the ones that count.
    Bomb b = bombAt(w, *blastTemplate, {0, 5, 0}, 1u << kGroundLayer);
    w.step();
    eng::Contact contact;
    // The node alone is filled in; the contact's other fields keep their defaults.
    contact.node = ground;
    b.bomb->onContact(contact);
    b.bomb->onContact(contact);
    // Three requests for a blast have now been made in one frame while the bomb still exists.
    // Without a guard inside the bomb each could spawn its own, and the count below would be above
    // 1.
    b.bomb->AutoDestroy();
    w.step();
    EXPECT_EQ(w.blasts().size(), 1u);
  }
  {
    FieldWorld w;
    Explosion* blastTemplate = w.blastTemplate(2);
    Bomb b = bombAt(w, *blastTemplate, {0, 100, 0}, 0);
    // Without gravity the bomb keeps its starting 1 m/s, so after 15 s it has sunk from 100 to 85,
    // which the last check reads from the blast's position.
    b.body->setUseGravity(false);
    w.stepFor(14.9f);
    EXPECT_TRUE(w.blasts().empty());
    w.stepFor(0.2f);
    ASSERT_EQ(w.blasts().size(), 1u);
    EXPECT_NEAR(w.blasts()[0]->transform().position().y, 100 - 15, 0.1f);  // where the bomb had got to
  }
}

// The rocket is two objects: the root carries FlyingRocket, and its child carries the collider,
// the body and the explosive. A contact on the child goes through ExplosiveOnCollision and its
// mask to Explosive, which makes the blast with its own _Damage.
TEST(FlyingRocket, FliesNoseFirstAndBlowsUpWithItsOwnDamageWhateverTheShooters) {
  FieldWorld w;
  w.ground(0, kGroundLayer);
  Explosion* blastTemplate = w.blastTemplate(2);
  eng::Object* rocket = w.object("Rocket", {0, 2, 0});
  auto* flying = rocket->addComponent<FlyingRocket>();
  eng::Object* child = w.object("Body", {0, 2, 0}, rocket);
  child->addComponent<eng::SphereCollider>()->setRadius(0.1f);
  auto* body = child->addComponent<eng::RigidBody>();
  auto* explosive = child->addComponent<Explosive>();
  explosive->_Explosion = blastTemplate;
  auto* onHit = child->addComponent<ExplosiveOnCollision>();
  onHit->_Explosive = explosive;
  onHit->_ExplodeOnHitLayermask = 1u << kGroundLayer;
  flying->_RocketChild = body;
  flying->_Explosive = explosive;
  // Gives the components their first frame before the launch.
  w.step();
  // A yaw of 90 degrees turns the forward axis from +Z to +X. The 60 handed over here does not end
  // up as damage: _Damage reads 1000 straight after the call, and so does the blast at the end.
  flying->InitRocket(60, eng::math::euler(0, 90, 0));  // along +X
  EXPECT_EQ(explosive->_Damage, 1000);
  EXPECT_NEAR(body->velocity().x, 10, 1e-4f);
  w.stepFor(0.3f);
  // Noses over as it falls: its forward follows the velocity.
  const eng::Vec3 v = body->velocity();
  // Gravity alone gives about -9.81 x 0.3 = -2.9 m/s by now, so -1 leaves ample room.
  EXPECT_LT(v.y, -1);
  // Both vectors have length 1, so the dot product is the cosine of the angle between them; above
  // 0.999 means less than about 2.6 degrees apart.
  EXPECT_GT(glm::dot(child->transform().forward(), v / eng::math::magnitude(v)), 0.999f);
  // A fall from 2 m takes about 0.64 s, so 1.3 s in all is enough to reach the ground.
  w.stepFor(1.0f);
  ASSERT_EQ(w.blasts().size(), 1u);
  EXPECT_EQ(w.blasts()[0]->_ExplosionDamage, 1000);
}

// A body at rest has no velocity to point along. The rotation given below must then be replaced by
// the identity, not kept and not turned into an invalid one.
TEST(FlyingRocket, AStillBodyFacesTheIdentity) {
  FieldWorld w;
  eng::Object* rocket = w.object("Rocket");
  auto* flying = rocket->addComponent<FlyingRocket>();
  eng::Object* child = w.object("Body", {0, 0, 0}, rocket);
  child->addComponent<eng::SphereCollider>();
  auto* body = child->addComponent<eng::RigidBody>();
  // Kinematic, so gravity cannot give it a velocity and with it a direction.
  body->setKinematic(true);
  child->transform().setRotation(eng::math::euler(30, 40, 0));
  flying->_RocketChild = body;
  w.step(2);
  const eng::Quat q = child->transform().rotation();
  // q and -q are the same rotation, so the identity may show up with w at 1 or at -1.
  EXPECT_NEAR(std::abs(q.w), 1, 1e-5f);
}

// The body is null when the grenade was built without one.
struct Grenade {
  ThrowedGrenade* grenade;
  eng::RigidBody* body;
};
// Gravity is off so that the velocity read after a throw comes from the throw alone. With withBody
// false, _Rb stays unset, which is the state the missing-body test needs.
Grenade grenadeAt(FieldWorld& w, Explosion& blastTemplate, const eng::Vec3& at, bool withBody = true) {
  eng::Object* o = w.object("Grenade", at);
  o->addComponent<eng::SphereCollider>()->setRadius(0.05f);
  auto* grenade = o->addComponent<ThrowedGrenade>();
  grenade->_ExplosionEffectTemplate = &blastTemplate;
  eng::RigidBody* body = nullptr;
  if (withBody) {
    body = o->addComponent<eng::RigidBody>();
    body->setUseGravity(false);
    grenade->_Rb = body;
  }
  return {grenade, body};
}

TEST(ThrowedGrenade, AnAiThrowLobsTowardThePointDAboveTheTargetWithAClampedImpulse) {
  struct Case {
    float range;     // to the target, along +Z
    float strength;  // _ThrowStrength
    float lob;       // d
    float minSpeed, maxSpeed;
  };
  // The lob d is the range held between 1 and 20. At 30 m it is 20, and 20 x 100 is far over the
  // cap of 500. At 0.5 m it is 1, and strength 0 falls to the floor of 40. At 5 m the factor
  // varies around the strength, so a window from 75 to 115 is checked instead of one speed.
  const Case cases[] = {
      {30, 100, 20, 500, 500},  // thrown as at 20 m, capped at 500
      {0.5f, 0, 1, 40, 40},     // d at least 1, and at least 40
      {5, 20, 5, 75, 115},      // 5 x [15, 23]
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.range);
    FieldWorld w;
    Explosion* blastTemplate = w.blastTemplate(1);
    Grenade g = grenadeAt(w, *blastTemplate, {0, 0, 0});
    g.grenade->_ThrowStrength = c.strength;
    eng::Object* target = w.object("Target", {0, 0, c.range});
    w.step();
    g.body->setAngularVelocity({0, 0, 0});
    g.grenade->Throw(target);
    const eng::Vec3 v = g.body->velocity();
    const float speed = eng::math::magnitude(v);
    EXPECT_GE(speed, c.minSpeed - 1e-3f);
    EXPECT_LE(speed, c.maxSpeed + 1e-3f);
    // The grenade stands at the origin, so the aim is simply the point d above the target: for the
    // 5 m row (0, 5, 5), a 45 degree throw.
    const eng::Vec3 aim = eng::math::normalize(eng::Vec3(0, c.lob, c.range));
    // Above 0.9999 the direction is less than one degree off the aim.
    EXPECT_GT(glm::dot(v / speed, aim), 0.9999f);
  }
}

TEST(ThrowedGrenade, WithoutATargetItRemovesItselfAndWithoutABodyItIsNotThrownButStillGoesOff) {
  {
    FieldWorld w;
    eng::LogCapture log;
    Grenade g = grenadeAt(w, *w.blastTemplate(1), {0, 0, 0});
    eng::Ref<eng::Object> grenadeObject = &g.grenade->object();
    w.step();
    // A missing target is not fatal: the grenade logs a warning and is gone by the next step,
    // without a blast.
    g.grenade->Throw(nullptr);
    w.step();
    EXPECT_FALSE(grenadeObject);
    // The text is compared as it stands, so its accents and the encoding of this source must agree
    // with the message that is logged.
    EXPECT_TRUE(log.contains(eng::LogLevel::Warning, "Není target, autodestrukce zahájena."));
    EXPECT_TRUE(w.blasts().empty());
  }
  // Both ways of throwing meet the missing body. The error must not stop the fuse, and the
  // first-person throw must still mark its blast as the player's.
  for (const bool fps : {false, true}) {
    SCOPED_TRACE(fps);
    FieldWorld w;
    eng::LogCapture log;
    Grenade g = grenadeAt(w, *w.blastTemplate(1), {0, 0, 0}, false);
    g.grenade->_TimeToExplode = 1;
    eng::Object* target = w.object("Target", {0, 0, 10});
    w.step();
    if (fps)
      g.grenade->ThrowFPSgrenade(target);
    else
      g.grenade->Throw(target);
    EXPECT_TRUE(log.contains(eng::LogLevel::Error, "Rigidbody není přiřazen!"));
    w.stepFor(1.1f);
    ASSERT_EQ(w.blasts().size(), 1u);
    EXPECT_EQ(w.blasts()[0]->_IsOwnedByFpsPlayer, fps);
  }
}

// Times add up from the throw: at 0.12 s the grenade is still in the hand, at 0.16 s it has left
// it, at 1.86 s it has not gone off, and at 2.06 s it has.
TEST(ThrowedGrenade, TheFirstPersonThrowLeavesTheHandAfter140msAndBlowsUpAtItsTimeAsThePlayers) {
  FieldWorld w;
  Explosion* blastTemplate = w.blastTemplate(1);
  eng::Object* hand = w.object("Hand", {0, 1, 0});
  Grenade g = grenadeAt(w, *blastTemplate, {0, 1, 0});
  g.grenade->object().setParent(hand);
  g.grenade->_TimeToExplode = 2;
  eng::Object* view = w.object("View");
  view->transform().setRotation(eng::math::euler(0, 90, 0));
  w.step();
  g.body->setAngularVelocity({0, 0, 0});
  g.grenade->ThrowFPSgrenade(view);
  // Read before any step, so this is the speed the throw itself sets, along the view's forward,
  // which the yaw of 90 degrees has turned to +X.
  EXPECT_NEAR(g.body->velocity().x, 405, 1e-2f);
  EXPECT_TRUE(g.grenade->_IsFpsGrenade);
  w.stepFor(0.12f);
  EXPECT_EQ(g.grenade->object().parent(), hand);
  w.stepFor(0.04f);
  EXPECT_EQ(g.grenade->object().parent(), nullptr);
  EXPECT_FALSE(g.grenade->_IsFpsGrenade);
  w.stepFor(1.7f);
  EXPECT_TRUE(w.blasts().empty());
  w.stepFor(0.2f);
  ASSERT_EQ(w.blasts().size(), 1u);
  // _IsFpsGrenade was already false from the release on, so the grenade has to remember its owner
  // apart from that flag until it blows up.
  EXPECT_TRUE(w.blasts()[0]->_IsOwnedByFpsPlayer);
}

// Two sides with their unit lists as the test lays them out, and the hub's voices.
struct Sides {
  FactionController* ally;
  FactionController* enemy;
  VoiceoverManager* voices;
};
// Puts both sides and the voices on one object and hooks them into the hub. Each voice template
// has its own name, because line() tells the languages apart by the name of the copy that plays.
Sides sides(FieldWorld& w) {
  eng::Object* o = w.object("Sides");
  Sides s{o->addComponent<FactionController>(), o->addComponent<FactionController>(),
          o->addComponent<VoiceoverManager>()};
  w.hub()._Ally = s.ally;
  w.hub()._Enemy = s.enemy;
  w.hub()._VoiceoverManager = s.voices;
  s.voices->_UsGrenadeIncomingVoiceover = w.templateObject("US incoming");
  s.voices->_SovietGrenadeIncomingVoiceover = w.templateObject("Soviet incoming");
  s.voices->_GerGrenadeIncomingVoiceover = w.templateObject("German incoming");
  return s;
}
// The soldier's call-out now playing: the voice copy's name, or "" when it is silent.
std::string line(const SoldierWW1_Soldier& soldier) {
  // Clearing _TalkingReplica therefore makes a soldier count as silent, which the tests use
  // between two call-outs.
  return soldier._TalkingReplica ? soldier._TalkingReplica->name() : "";
}
// Appends to the side's list, so the order of calls is the order in which the call-out meets the
// units. It does not set _Faction; a unit for the enemy side needs that done separately.
template <class T>
T* unitAt(FieldWorld& w, FactionController& side, const std::string& name, const eng::Vec3& at) {
  auto* unit = w.object(name, at)->addComponent<T>();
  side._FactionSoldiersWW1.emplace_back(unit);
  return unit;
}

// Despite the name of the method under test, list order wins over distance: "First" at 16 m is
// chosen although "Second" stands at 2 m, because it comes earlier in the list. "Far" at 18 m is
// passed over.
TEST(ThrowedGrenade, TheCallOutReachesTheFirstInfantryOfEachSideWithin17mInListOrder) {
  FieldWorld w;
  Sides s = sides(w);
  unitAt<SoldierWW1_Tank>(w, *s.ally, "Tank", {1, 0, 0});              // not infantry
  unitAt<SoldierWW1_Soldier>(w, *s.ally, "Far", {0, 0, 18});            // out of reach
  auto* first = unitAt<SoldierWW1_Soldier>(w, *s.ally, "First", {0, 0, 16});
  first->_Head = w.object("Head", {0, 1.7f, 16}, &first->object());
  unitAt<SoldierWW1_Soldier>(w, *s.ally, "Second", {0, 0, 2});
  auto* foe = unitAt<SoldierWW1_Soldier>(w, *s.enemy, "Foe", {-3, 0, 0});
  foe->_Head = w.object("Foe head", {-3, 1.7f, 0}, &foe->object());
  foe->_Faction = GlobalEnums::Faction::Enemy;  // the language follows the soldier's side
  foe->_Registered = true;                      // already listed above
  Grenade g = grenadeAt(w, *w.blastTemplate(1), {0, 0, 0});
  w.step();
  g.grenade->FindNearestSoldierToCallOutGrenadeVoiceover();
  // Each in its army's language (the player's Allied army against the German one), on its head.
  EXPECT_EQ(line(*first), "US incoming");
  EXPECT_EQ(first->_TalkingReplica->parent(), first->_Head.get());
  EXPECT_EQ(line(*foe), "German incoming");
  // Nobody else on the side may speak. The cast gives null for the tank, which has no call-out
  // line to check.
  for (const auto& unit : s.ally->_FactionSoldiersWW1) {
    auto* other = dynamic_cast<SoldierWW1_Soldier*>(unit.get());
    if (other && other != first) {
      EXPECT_EQ(line(*other), "") << other->name();
    }
  }

  // Nobody of either side in reach: no call-out.
  first->_TalkingReplica = nullptr;
  // The old voice copies are cleared, or they would read as an answer to the second call.
  foe->_TalkingReplica = nullptr;
  for (const auto& unit : s.ally->_FactionSoldiersWW1) unit->transform().setPosition({0, 0, 40});
  foe->transform().setPosition({0, 0, -40});
  g.grenade->FindNearestSoldierToCallOutGrenadeVoiceover();
  EXPECT_EQ(line(*first), "");
  EXPECT_EQ(line(*foe), "");
}

TEST(ThrowedGrenade, CallsOutAfter2Point5sOnlyWhenItsFirstFrameDrawAllows) {
  // Over the 20 seeds both outcomes have to turn up; otherwise one half of the checks would never
  // have run and the test would pass without proving it.
  bool sawCallOut = false, sawSilence = false;
  for (int32_t seed = 1; seed <= 20; ++seed) {
    SCOPED_TRACE(seed);
    FieldWorld w(GlobalEnums::GameMode::Strategy, seed);
    Sides s = sides(w);
    auto* near = unitAt<SoldierWW1_Soldier>(w, *s.ally, "Near", {0, 0, 3});
    near->_Head = w.object("Head", {0, 1.7f, 3}, &near->object());
    Grenade g = grenadeAt(w, *w.blastTemplate(1), {0, 0, 0});
    w.step();
    // Right after the first frame a flag that is already set means the draw refused the call-out.
    // Later the same flag could also mean that the call-out has happened, so it has to be read
    // here.
    const bool allowed = !g.grenade->_GrenadeVoiceoverCalledOut;
    (allowed ? sawCallOut : sawSilence) = true;
    // 2.48 s is just short of the delay, and the 0.06 s that follows goes just past it.
    w.stepFor(2.48f);
    EXPECT_EQ(line(*near), "");
    w.stepFor(0.06f);
    EXPECT_EQ(line(*near), allowed ? "US incoming" : "");
    near->_TalkingReplica = nullptr;  // silent again: a second call-out would show
    w.stepFor(1);
    EXPECT_EQ(line(*near), "");
  }
  EXPECT_TRUE(sawCallOut);
  EXPECT_TRUE(sawSilence);
}

}  // namespace
}  // namespace game
