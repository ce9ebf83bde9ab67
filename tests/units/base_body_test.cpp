// The player's body: wounds over time from wire and gas, damage, the one death and its hand-back to the
// strategy view, and a plane body's crash.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "control/fps_controller_tank.hpp"
#include "control/fps_controller.hpp"
#include "control/fps_car.hpp"
#include "core/ranks.hpp"
#include "core/saved_values.hpp"
#include "tests/core/sides_fixture.hpp"
#include "units/soldier_ww1_fps.hpp"
#include "units/soldier_ww1_plane.hpp"
#include "units/soldier_ww1_tank.hpp"

namespace game {
namespace {

using namespace testing_sides;
using GlobalEnums::GameMode;
using GlobalEnums::TypeOfDamage;

// A first-person battle with the player's body "Body" at (0, 10, 0), played by the mode manager, whose unit
// type leaves a dead plane stand-in ("Dead") behind.
struct BodyWorld {
  // Declared before the world so that it is destroyed after it: members go in reverse order, and
  // the body in the world still refers to this type.
  std::unique_ptr<Ranks> type = std::make_unique<Ranks>();
  std::unique_ptr<SidesWorld> w;

  using Objects = std::map<std::string, eng::Ref<eng::Object>>;
  using Setup = std::function<void(eng::CreationBatch&, Objects&, Ranks&, SoldierWW1_FPS&)>;

  // Building runs in a fixed order: the units are created, the hook wires the body, the battle
  // begins, and then the mode manager takes the body over. The setup runs last inside the hook, so
  // a test can replace a default made there, such as the controller or the dead unit's template.
  explicit BodyWorld(bool plane = false, Setup setup = {}) {
    SidesOptions o;
    o.units = {unit<SoldierWW1_FPS>("Body")};
    o.extra = [t = type.get(), plane, setup](eng::CreationBatch& batch, Objects& objects) {
      // Registers each object under its own name. copiesOf relies on this to tell the original
      // from the copies made of it.
      auto make = [&](const std::string& name, bool active = true) {
        eng::Object* obj = batch.createObject(name);
        obj->setActive(active);
        objects[name] = obj;
        return obj;
      };
      // The dead unit, the blast and the wreck are inactive originals. What a death leaves behind
      // is a copy of one of them, so the tests count copies and not the originals.
      t->_TemplateSoldiersRank = make("Dead", false)->addComponent<SoldierWW1_Plane>();
      auto* body = objects["Body"]->getComponent<SoldierWW1_FPS>();
      body->transform().setPosition({0, 10, 0});
      body->_Rank = eng::Asset<Ranks>(t);
      body->_IsFpsPlane = plane;
      body->_PlaneDestroyExplosion = make("Blast", false);
      body->_PlaneWreck = make("Wreck", false);
      body->_FpsController = make("Controller")->addComponent<FpsController>();
      objects["GameController"]->getComponent<GameController>()->_InteractingMg42 = make("Mg42", false);
      if (setup) setup(batch, objects, *t, *body);
    };
    w = std::make_unique<SidesWorld>(o);
    w->begin();
    w->modes()->_GameMode = GameMode::Fps;
    w->modes()->SetFpsCharacter(body());
  }
  SoldierWW1_FPS* body() const { return w->unit<SoldierWW1_FPS>("Body"); }
  // Counts the objects that share a name with a registered one but are not that one. With the
  // original and one copy of Dead in the runtime the result is 1. Empty slots in the object list
  // are skipped.
  int copiesOf(const std::string& name) const {
    int n = 0;
    for (const eng::Object* o : w->runtime().objects())
      if (o && o->name() == name && o != w->object(name)) ++n;
    return n;
  }
};

TEST(SoldierWW1_FPS, WireWoundsCome0Point1SecondAfterContactThenEverySecond) {
  BodyWorld b;
  b.body()->_ContinuousDamageDuration = true;
  // Frames of 1/64 s: the timer starts at 0.9 s, so the 7th frame passes 1 s; then 64 frames make 1 s.
  b.w->step(6);
  // Six frames bring the timer to 0.9 + 6/64 = 0.994 s, still short; the seventh brings it to
  // 1.009 s and costs 10 of the 50 health.
  EXPECT_EQ(b.body()->_Health, 50);
  b.w->step(1);
  EXPECT_EQ(b.body()->_Health, 40);
  b.w->step(63);
  EXPECT_EQ(b.body()->_Health, 40);
  b.w->step(1);
  EXPECT_EQ(b.body()->_Health, 30);
  b.body()->_ContinuousDamageDuration = false;
  // 200 frames are 3.125 s, long enough for three more wounds if the timer still ran without
  // contact.
  b.w->step(200);
  EXPECT_EQ(b.body()->_Health, 30);
}

TEST(SoldierWW1_FPS, GasWoundsTheBodyWithoutAMaskEvery1Point5Seconds) {
  for (bool mask : {false, true}) {
    SCOPED_TRACE(mask);
    BodyWorld b;
    b.body()->_IsInGas = true;
    b.body()->_GasMaskEquipped = mask;
    b.w->step(95);  // 1.484 s
    EXPECT_EQ(b.body()->_Health, 50);
    // The 96th frame makes exactly 1.5 s, since 1/64 adds up without rounding in binary, so the
    // wound of 20 is due on this very frame.
    b.w->step(1);
    EXPECT_EQ(b.body()->_Health, mask ? 50 : 30);
  }
}

TEST(SoldierWW1_FPS, TheBodyDiesOnceBackToTheStrategyViewLeavingItsDeadUnit3MetresUpAnd5Down) {
  BodyWorld b;
  // The count is static and outlives a test's world, so it is set to a known value first.
  SavedValues::_FpsDeaths = 0;
  b.body()->TakeDamage(30, TypeOfDamage::Normal);
  EXPECT_TRUE(b.body()->_IsAlive);
  // 50 - 30 leaves 20, and this second hit leaves -10: health is not clamped at 0.
  b.body()->TakeDamage(30, TypeOfDamage::Normal);
  EXPECT_FALSE(b.body()->_IsAlive);
  EXPECT_TRUE(b.body()->_Died);
  EXPECT_EQ(b.body()->_Health, -10);
  // Damage to the dead body and a second death change nothing.
  b.body()->TakeDamage(30, TypeOfDamage::Normal);
  b.body()->Die(TypeOfDamage::Normal);
  EXPECT_EQ(b.body()->_Health, -10);
  EXPECT_EQ(SavedValues::_FpsDeaths, 1);
  EXPECT_EQ(b.w->modes()->_GameMode, GameMode::Strategy);
  EXPECT_TRUE(b.w->shown("Mg42"));
  EXPECT_FALSE(b.w->hub()->_InteractingMg42);
  ASSERT_EQ(b.copiesOf("Dead"), 1);
  for (const eng::Object* o : b.w->runtime().objects())
    if (o && o->name() == "Dead" && o != b.w->object("Dead")) {
      // The body stood at height 10: 10 + 3 - 5 = 8.
      EXPECT_FLOAT_EQ(o->transform().position().y, 8);
    }
  EXPECT_EQ(b.copiesOf("Blast") + b.copiesOf("Wreck"), 0);

  // The mode change and the dead unit were there without a frame having run; the removal of the
  // body is looked for only after one.
  b.w->step();
  EXPECT_EQ(b.w->object("Body"), nullptr);
  EXPECT_TRUE(b.w->ally()->_FactionSoldiersWW1.empty());
  EXPECT_NE(b.w->object("Controller"), nullptr);  // only kept when the body is not told to take it along
}

// Both runs die at the override. They differ in the flag that lets the controller and the car's
// things go with the body, so the checks on those read the flag.
TEST(SoldierWW1_FPS, ADeathOverrideTakesTheBodysPlaceAndTheActiveControllerAndCarCanGoWithTheBody) {
  for (bool takeController : {false, true}) {
    SCOPED_TRACE(takeController);
    BodyWorld b(false, [takeController](eng::CreationBatch& batch, BodyWorld::Objects& objects, Ranks&,
                                        SoldierWW1_FPS& body) {
      eng::Object* spot = batch.createObject("Death Spot");
      spot->transform().setPosition({7, 1, 0});
      body._DeathOverrideTransform = spot;
      body._AutoDestroyActualFpsInstanceOnDeath = takeController;
      objects["GameController"]->getComponent<GameController>()->_ActualFpsInstance = body._FpsController;
      // The car the body drives: its parked twin comes back and its chase camera goes.
      eng::Object* parked = batch.createObject("Parked");
      parked->setActive(false);
      objects["Parked"] = parked;
      eng::Object* carObject = batch.createObject("Car");
      auto* car = carObject->addComponent<FpsCar>();
      car->_NonRidableCarTemplate = parked;
      car->_OrbitChaseCamera = batch.createObject("Chase Camera");
      objects["Chase Camera"] = car->_OrbitChaseCamera;
      body._FpsCar = car;
    });
    b.body()->Die(TypeOfDamage::Normal);
    ASSERT_EQ(b.copiesOf("Dead"), 1);
    for (const eng::Object* o : b.w->runtime().objects())
      if (o && o->name() == "Dead" && o != b.w->object("Dead")) {
        EXPECT_FLOAT_EQ(o->transform().position().x, 7);
        // The spot's height counts, not the body's: 1 + 3 - 5 = -1, where the body's 10 would give
        // 8.
        EXPECT_FLOAT_EQ(o->transform().position().y, -1);
      }
    // The hub's reference already reads empty before a frame has run, while the objects themselves
    // are looked up after the step.
    EXPECT_EQ(static_cast<bool>(b.w->hub()->_ActualFpsInstance), !takeController);
    EXPECT_EQ(b.copiesOf("Parked"), takeController ? 1 : 0);
    b.w->step();
    EXPECT_EQ(b.w->object("Controller") != nullptr, !takeController);
    EXPECT_EQ(b.w->object("Chase Camera") != nullptr, !takeController);
  }
}

TEST(SoldierWW1_FPS, ATankBodyTakesItsCameraAlongAndLeavesADeadTankWithTheTurretsAngles) {
  BodyWorld b(false, [](eng::CreationBatch& batch, BodyWorld::Objects& objects, Ranks& type, SoldierWW1_FPS& body) {
    eng::Object* deadTank = batch.createObject("Dead Tank");
    deadTank->setActive(false);
    objects["Dead Tank"] = deadTank;
    auto* tank = deadTank->addComponent<SoldierWW1_Tank>();
    tank->_TankTurret = batch.createObject("Dead Turret", deadTank);
    // Replaces the Dead plane set up by BodyWorld, so the copy left at death is a tank.
    type._TemplateSoldiersRank = tank;
    eng::Object* controllerObject = batch.createObject("Tank Controller");
    auto* controller = controllerObject->addComponent<FpsController_Tank>();
    eng::Object* turret = batch.createObject("Turret", controllerObject);
    // The yaw of 30 degrees is the value to be carried over. The dead tank's own turret is left
    // unturned, so a match below cannot come from the original.
    turret->transform().setLocalEulerAngles({0, 30, 0});
    controller->_TankTurret = turret;
    eng::Object* camera = batch.createObject("Tank Camera", controllerObject);
    objects["Tank Camera"] = camera;
    controller->cameraTransform = camera;
    body._FpsController = controller;
    body._IsFpsTank = true;
  });
  b.body()->Die(TypeOfDamage::Normal);
  b.w->step();
  // The camera goes although this setup never sets the flag that takes the controller along.
  EXPECT_EQ(b.w->object("Tank Camera"), nullptr);
  // The dead tank is a wreck: its tank component went at its death, its turret stays as it was turned.
  int deadTanks = 0;
  for (const eng::Object* o : b.w->runtime().objects())
    if (o && o->name() == "Dead Tank" && o != b.w->object("Dead Tank")) {
      ++deadTanks;
      EXPECT_EQ(o->getComponent<SoldierWW1_Tank>(), nullptr);
      ASSERT_EQ(o->childCount(), 1u);
      EXPECT_NEAR(o->child(0)->transform().localEulerAngles().y, 30, 1e-3f);
    }
  EXPECT_EQ(deadTanks, 1);
}

TEST(SoldierWW1_FPS, APlaneBodyCrashesOnAnythingButItsOwnLayerWithoutADeadUnit) {
  BodyWorld b(/*plane=*/true);
  SavedValues::_FpsDeaths = 0;
  eng::LayerRegistry& layers = b.w->runtime().layers();
  // Layer 9 is given its name before the first contact; the own part then sits on it and Ground
  // keeps its default layer.
  layers.setName(9, "PlayerFpsPlane");
  eng::Object* own = b.w->runtime().createObject("Own part");
  own->setLayer(9);
  eng::Object* ground = b.w->runtime().createObject("Ground");

  eng::Contact contact;
  contact.node = own;
  b.body()->onContact(contact);
  EXPECT_TRUE(b.body()->_IsAlive);
  contact.node = ground;
  b.body()->onContact(contact);
  EXPECT_FALSE(b.body()->_IsAlive);
  EXPECT_EQ(b.copiesOf("Blast"), 1);
  EXPECT_EQ(b.copiesOf("Wreck"), 1);
  EXPECT_EQ(b.copiesOf("Dead"), 0);
  // A crash ends the life and hands the view back as a death by damage does, but it adds nothing
  // to the count of first-person deaths.
  EXPECT_EQ(SavedValues::_FpsDeaths, 0);
  EXPECT_EQ(b.w->modes()->_GameMode, GameMode::Strategy);
}

}  // namespace
}  // namespace game
