// The first-person controls overlay and its pieces: the buttons of the weapon in hand, the grenade icon
// of the player's side, the car pedals, the grenade and crouch buttons, the wound flash, the crosshair
// lines, the scope, the underwater tint, the sandbox start trigger, and taking and leaving the machine gun
// and car seats.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "control/crosshair.hpp"
#include "control/fps_canvas_update_buttons.hpp"
#include "control/fps_car.hpp"
#include "control/fps_controller_soldier_static_machinegun.hpp"
#include "control/fps_controller_soldier_ww1.hpp"
#include "control/fps_overlay_pieces.hpp"
#include "control/interactables.hpp"
#include "control/scope_sight.hpp"
#include "core/faction_controller.hpp"
#include "core/saved_values.hpp"
#include "engine/base/log.hpp"
#include "engine/content/instantiate.hpp"
#include "engine/math/math.hpp"
#include "engine/physics/rigid_body.hpp"
#include "engine/render/render_target.hpp"
#include "engine/runtime/layers.hpp"
#include "engine/ui/ui_rect.hpp"
#include "frontend/localization_text.hpp"
#include "sandbox/item.hpp"
#include "control/sandbox_fps_unit_trigger.hpp"
#include "tests/control/fps_fixture.hpp"
#include "control/realistic_car_controller.hpp"
#include "units/soldier_ww1_ai.hpp"
#include "units/soldier_ww1_fps.hpp"

namespace game {
namespace {

using testing_fps::FpsOptions;
using testing_fps::FpsWorld;
using Rifleman = FpsWorld<FpsController_Soldier_WW1>;
using Builder = std::function<void(eng::CreationBatch&, std::map<std::string, eng::Ref<eng::Object>>&)>;

// An AI unit that only takes part in hand-overs.
class StandInUnit : public SoldierWW1_AI {
 public:
  // The overrides are empty so that the unit neither fights, moves nor dies by itself; what
  // happens to it in a test comes from the hand-over code.
  void TakeDamage(int, GlobalEnums::TypeOfDamage) override {}
  void FindNearestEnemy() override {}
  void Die(GlobalEnums::TypeOfDamage) override {}
  void SetStartCommand() override {}
  void UpdateBehavior() override {}
  void UpdateShooting() override {}
  void Shoot() override {}
};

// Leaves the fixture's other options at their defaults and adds only the given objects.
FpsOptions withExtra(Builder extra) {
  FpsOptions o;
  o.extra = std::move(extra);
  return o;
}

// A placed item outside a sandbox scene, where a real one removes itself at start.
class PlacedItem : public Item {
 public:
  void onStart() override {}
};

eng::UiImage* image(eng::CreationBatch& batch, std::map<std::string, eng::Ref<eng::Object>>& objects,
                    const std::string& name) {
  // The canvas must already be in the map. The new object is stored there under its name, which is
  // how the tests find it later through the world.
  eng::Object* o = batch.createObject(name, objects["FPSCanvas"].get());
  objects[name] = o;
  return o->addComponent<eng::UiImage>();
}

// The overlay's weapon buttons and layouts, added to the fixture's canvas.
Builder overlayPieces() {
  return [](eng::CreationBatch& batch, auto& objects) {
    // The template keyword is needed because the map's type is deduced in this generic lambda,
    // which makes the call depend on it.
    auto* overlay = objects["FPSCanvas"]->template getComponent<FpsCanvasUpdateButtons>();
    overlay->_AimingButton = image(batch, objects, "Aim");
    overlay->_FireButton = image(batch, objects, "Fire");
    overlay->_FireballIcon = image(batch, objects, "Fireball");
    overlay->_AimingIcon = image(batch, objects, "Aiming Icon");
    for (const char* name : {"Default Layout", "MG Layout", "Car Layout"})
      objects[name] = batch.createObject(name, objects["FPSCanvas"].get());
    overlay->_DefaultLayout = objects["Default Layout"];
    overlay->_Mg42Layout = objects["MG Layout"];
    overlay->_CarDrivingLayout = objects["Car Layout"];
  };
}

// Runs the overlay's opening code again without stepping a frame, so what it decides can be
// checked straight away.
void reopen(FpsCanvasUpdateButtons* overlay) {
  overlay->object().setActive(false);
  overlay->object().setActive(true);
}

TEST(ControlsOverlay, TheWeaponInHandDecidesWhichButtonsShow) {
  Rifleman w(withExtra(overlayPieces()));
  FpsCanvasUpdateButtons* overlay = w.overlay();
  struct Case {
    int weapon;
    bool fire, aim, fireball, aimingIcon;
  };
  // The columns are weapon index, fire, aim, fireball and aiming icon. The last two rows lie
  // outside the known weapons and must hide everything, like 0 and 8.
  const Case cases[] = {
      {0, false, false, false, false}, {1, true, true, true, true},    {2, true, false, false, false},
      {3, true, true, true, true},     {4, true, true, false, false},  {5, true, false, false, false},
      {6, true, true, false, false},   {7, true, true, true, true},    {8, false, false, false, false},
      {-1, false, false, false, false}, {99, false, false, false, false}};
  for (const Case& c : cases) {
    // The index is read when the overlay opens, so it is set first and the overlay reopened after
    // it.
    SavedValues::_FpsWeaponIndex = c.weapon;
    reopen(overlay);
    EXPECT_EQ(overlay->_FireButton->enabled(), c.fire) << c.weapon;
    EXPECT_EQ(overlay->_AimingButton->enabled(), c.aim) << c.weapon;
    EXPECT_EQ(overlay->_FireballIcon->enabled(), c.fireball) << c.weapon;
    EXPECT_EQ(overlay->_AimingIcon->enabled(), c.aimingIcon) << c.weapon;
  }
  // Each view opens on the default layout with the crosshair shown at full alpha.
  overlay->ActivateCarDrivingLayout();
  w.crosshairGroup()->alpha = 0;
  w.object("Crosshair")->setActive(false);
  reopen(overlay);
  EXPECT_TRUE(w.shown("Default Layout"));
  EXPECT_FALSE(w.shown("Car Layout"));
  EXPECT_TRUE(w.shown("Crosshair"));
  EXPECT_EQ(w.crosshairGroup()->alpha, 1);
  // A first-person-only level keeps the crosshair object hidden.
  overlay->_IsFpsLevel = true;
  w.object("Crosshair")->setActive(false);
  reopen(overlay);
  EXPECT_FALSE(w.shown("Crosshair"));
}

TEST(ControlsOverlay, TheGrenadeIconFollowsThePlayersSide) {
  Rifleman w;
  FpsCanvasUpdateButtons* overlay = w.overlay();
  struct Case {
    bool sandbox;
    int faction, sandboxFaction;
    bool soviet;
    const char* shown;
  };
  // The two faction values differ in each row, so reading the wrong one shows the wrong icon. Side
  // 1 is GER whatever the Soviet flag says; side 0 is GB, or SOVIET with the flag set.
  const Case cases[] = {
      {false, 0, 1, false, "Grenade GB"},     {false, 0, 1, true, "Grenade SOVIET"},
      {false, 1, 0, false, "Grenade GER"},    {true, 1, 0, false, "Grenade GB"},
      {true, 0, 1, true, "Grenade GER"},      {true, 1, 0, true, "Grenade SOVIET"}};
  for (const Case& c : cases) {
    overlay->_IsSandbox = c.sandbox;
    SavedValues::_Faction = c.faction;
    SavedValues::_FactionSandbox = c.sandboxFaction;
    overlay->SetIsSovietAtTheMoment(c.soviet);
    overlay->UpdateGrenadeIcons();
    // Checks the hidden icons as well as the shown one, so an icon left on from the row before is
    // caught.
    for (const char* icon : {"Grenade GB", "Grenade SOVIET", "Grenade GER"})
      EXPECT_EQ(w.component<eng::UiImage>(icon)->enabled(), std::string(icon) == c.shown)
          << icon << " sandbox " << c.sandbox << " side " << c.faction << "/" << c.sandboxFaction;
  }
}

TEST(ControlsOverlay, PedalsBecomeTheCarsAxesOnlyWhileACarIsDriven) {
  Rifleman w(withExtra(overlayPieces()));
  FpsCanvasUpdateButtons* overlay = w.overlay();
  // Without a car the press must not be remembered, or a car taken later would start with a pedal
  // already down.
  overlay->CarControlPressLeft();
  overlay->CarControlPressUp();
  EXPECT_FALSE(overlay->_LeftPressed) << "no car: a press changes nothing";
  EXPECT_FALSE(overlay->_UpPressed);

  auto* car = w.runtime().createObject("Car")->addComponent<RealisticCarController>();
  // The car reports itself while its component is being added: no frame has been stepped yet.
  EXPECT_EQ(overlay->_RealisticCarController.get(), car) << "a car made becomes the overlay's";
  overlay->CarControlPressLeft();
  overlay->CarControlPressRight();
  overlay->CarControlPressUp();
  // Presses only set flags; the axes reach the car in the next frame. Left and right together
  // cancel to 0, while up alone gives 1.
  w.step();
  EXPECT_EQ(car->_HorAxis, 0) << "opposite pedals";
  EXPECT_EQ(car->_VertAxis, 1);
  overlay->CarControlReleaseRight();
  // Up is still held from before, so up and down cancel, and left is now alone and gives -1.
  overlay->CarControlPressDown();
  w.step();
  EXPECT_EQ(car->_HorAxis, -1);
  EXPECT_EQ(car->_VertAxis, 0);
  overlay->CarControlReleaseLeft();
  overlay->CarControlPressRight();
  overlay->CarControlReleaseUp();
  w.step();
  EXPECT_EQ(car->_HorAxis, 1);
  EXPECT_EQ(car->_VertAxis, -1);
  // Right and down are still held at this point. Switching to the car layout drops them, so the
  // following frame sends 0 on both axes.
  overlay->ActivateCarDrivingLayout();
  w.step();
  EXPECT_EQ(car->_HorAxis, 0) << "the car layout starts with no pedal held";
  EXPECT_EQ(car->_VertAxis, 0);
  EXPECT_TRUE(w.shown("Car Layout"));
  EXPECT_FALSE(w.shown("Default Layout"));
}

TEST(ControlsOverlay, TheGrenadeButtonGoesWithTheLastGrenadeAndTheCrouchIconsFollow) {
  // Adds one button for grenades, with a group whose alpha hides it, and one for crouching, with
  // an icon for each stance.
  Builder buttons = [](eng::CreationBatch& batch, auto& objects) {
    eng::Object* grenade = batch.createObject("Grenade Button", objects["FPSCanvas"].get());
    grenade->addComponent<eng::UiGroup>();
    grenade->addComponent<FpsAimingButton>()->_IsGrenadeButton = true;
    objects["Grenade Button"] = grenade;
    eng::Object* crouch = batch.createObject("Crouch", objects["FPSCanvas"].get());
    objects["Crouch"] = crouch;
    auto* c = crouch->addComponent<FpsAimingButton>();
    c->_IsCrouchButton = true;
    for (const char* icon : {"Standing", "Crouching"}) objects[icon] = batch.createObject(icon, crouch);
    c->_Icon1 = objects["Standing"];
    c->_Icon2 = objects["Crouching"];
  };
  // The buttons open before the body: they find it on their first press.
  Rifleman w(FpsOptions{.setup = [](FpsController& c) { c._GrenadeCount = 1; }, .extra = buttons});
  auto* grenade = w.component<FpsAimingButton>("Grenade Button");
  auto groupAlpha = [&] { return w.component<eng::UiGroup>("Grenade Button")->alpha; };
  grenade->PressThrowGrenadeButton();
  // The press both finds the controller and keeps it for later presses.
  EXPECT_EQ(grenade->_FpsController.get(), w.fps());
  EXPECT_EQ(w.fps()->_GrenadeCount, 0);
  EXPECT_EQ(groupAlpha(), 0) << "the last grenade hides the button";
  w.arms()->setBool("grenade", false);
  // Closing and opening the button makes it look at the grenade count again: with none left it
  // stays at alpha 0, and with two it comes back at 1.
  w.object("Grenade Button")->setActive(false);
  w.object("Grenade Button")->setActive(true);
  EXPECT_EQ(groupAlpha(), 0) << "still none left";
  w.fps()->_GrenadeCount = 2;
  w.object("Grenade Button")->setActive(false);
  w.object("Grenade Button")->setActive(true);
  EXPECT_EQ(groupAlpha(), 1);

  auto* crouch = w.component<FpsAimingButton>("Crouch");
  EXPECT_TRUE(w.shown("Standing"));
  EXPECT_FALSE(w.shown("Crouching"));
  // The button is a toggle: the first press crouches and swaps the icons, the second stands up and
  // swaps them back.
  crouch->PressCrouchButton();
  EXPECT_TRUE(w.fps()->_IsCrouching);
  EXPECT_FALSE(w.shown("Standing"));
  EXPECT_TRUE(w.shown("Crouching"));
  crouch->PressCrouchButton();
  EXPECT_TRUE(w.shown("Standing"));

  // No controller in the scene: presses do nothing.
  eng::destroy(w.object("Body"));
  w.step();
  crouch->_FpsController = nullptr;
  crouch->PressCrouchButton();
  crouch->PressAimingButton();
  EXPECT_TRUE(w.shown("Standing"));
}

TEST(ControlsOverlay, TheWoundFlashFadesAndRestartsOnAHit) {
  Builder wound = [](eng::CreationBatch& batch, auto& objects) {
    eng::Object* flash = batch.createObject("Wound", objects["FPSCanvas"].get());
    flash->addComponent<eng::UiGroup>()->alpha = 0;
    // The flash is its own effect object, so its group's alpha is the value the tests watch. It
    // starts at 0, as if no hit had been taken.
    flash->addComponent<FpsCanvasScopeController>()->_WoundEffect = flash;
    objects["Wound"] = flash;
    eng::Object* soldier = batch.createObject("Player Body");
    auto* body = soldier->addComponent<SoldierWW1_FPS>();
    // Enough health that two hits of 5 cannot kill the soldier and bring in what follows a death.
    body->_Health = 1000;
    objects["Player Body"] = soldier;
  };
  Rifleman w(withExtra(wound));
  eng::UiGroup* group = w.component<eng::UiGroup>("Wound");
  auto* body = w.component<SoldierWW1_FPS>("Player Body");
  body->TakeDamage(5, GlobalEnums::TypeOfDamage::Normal);
  EXPECT_EQ(group->alpha, 1);
  w.step(50);  // one second
  // The flash loses 0.15 of its alpha a second, so it takes about 6.7 s to vanish. The 300 further
  // frames bring the total to 7 s, just past that, and the alpha must not go below 0.
  EXPECT_NEAR(group->alpha, 0.85f, 1e-3f);
  w.step(300);
  EXPECT_EQ(group->alpha, 0) << "it stays at 0";
  body->TakeDamage(5, GlobalEnums::TypeOfDamage::Normal);
  EXPECT_EQ(group->alpha, 1);
}

TEST(ControlsOverlay, ACrosshairLineSpreadsWhileThePointerIsHeld) {
  Builder lines = [](eng::CreationBatch& batch, auto& objects) {
    const std::pair<const char*, CrosshairScript::LineDirection> kinds[] = {
        {"Up", CrosshairScript::LineDirection::Up}, {"Left", CrosshairScript::LineDirection::Left},
        {"Right", CrosshairScript::LineDirection::Right}, {"Down", CrosshairScript::LineDirection::Down}};
    // One line for each direction, all under the crosshair and alike except for the way they move.
    for (const auto& [name, direction] : kinds) {
      eng::Object* line = batch.createObject(name, objects["Crosshair"].get());
      line->addComponent<eng::UiRect>();
      line->addComponent<CrosshairScript>()->_LineDirection = direction;
      objects[name] = line;
    }
  };
  Rifleman w(withExtra(lines));
  auto at = [&](const char* name) { return w.component<eng::UiRect>(name)->anchoredPosition(); };
  // Reads the spread from one line only; the positions checked below show that the other lines
  // have the same spread.
  auto spread = [&] { return w.component<CrosshairScript>("Down")->_ActualSpread; };
  EXPECT_EQ(spread(), 4);
  w.script().mouseDown(0, {960, 540});
  w.step(5);  // 0.1 s: 4 + 5.2 over the frames it was held
  EXPECT_GT(spread(), 4);
  EXPECT_LT(spread(), 11);
  // Another 0.2 s would carry the spread past 11, so an exact 11 shows the cap.
  w.step(10);
  EXPECT_EQ(spread(), 11) << "no wider than the maximum";
  // Each line moves along its own axis only, by the full spread, away from the centre.
  EXPECT_EQ(at("Up"), eng::Vec2(0, 11));
  EXPECT_EQ(at("Down"), eng::Vec2(0, -11));
  EXPECT_EQ(at("Left"), eng::Vec2(-11, 0));
  EXPECT_EQ(at("Right"), eng::Vec2(11, 0));
  w.script().mouseUp(0, {960, 540});
  // 0.3 s after the release is enough to close from 11 back to 4, and the spread must stop there
  // instead of going on to 0.
  w.step(15);
  EXPECT_EQ(spread(), 4) << "closed after the release";
  EXPECT_EQ(at("Down"), eng::Vec2(0, -4));
}

TEST(ControlsOverlay, TheScopeSwitchesResolutionFieldOfViewAndAlpha) {
  Builder scope = [](eng::CreationBatch& batch, auto& objects) {
    eng::Object* o = batch.createObject("Scope", objects["FPSCanvas"].get());
    auto* sight = o->addComponent<ScopeSight>();
    sight->_CanvasGroup = o->addComponent<eng::UiGroup>();
    eng::Object* fade = batch.createObject("Fade", o);
    sight->_NonAimingFadeCanvasGroup = fade->addComponent<eng::UiGroup>();
    sight->_ScopeCam = batch.createObject("Scope Cam", o)->addComponent<eng::Camera>();
    sight->_ScopeCamClose = batch.createObject("Scope Cam Close", o)->addComponent<eng::Camera>();
    // Made at 128, a size the scope does not use, so 256 below can only have been set when the
    // sight started.
    sight->_ScopeRenderTexture = std::make_shared<eng::RenderTarget>(128, 128);
    objects["Scope"] = o;
  };
  Rifleman w(withExtra(scope));
  auto* sight = w.component<ScopeSight>("Scope");
  // The reference stays good through the test because the sight resizes this same target and does
  // not replace it.
  const eng::RenderTarget& target = *sight->_ScopeRenderTexture;
  EXPECT_EQ(target.width(), 256) << "set at start";
  EXPECT_TRUE(target.isCreated());
  EXPECT_EQ(sight->_CanvasGroup->alpha, 0);

  sight->SetScopeAiming(true);
  EXPECT_EQ(target.width(), 512);
  EXPECT_EQ(target.height(), 512);
  // The size changes while the target is in use, so it must be ready for drawing again straight
  // after the change.
  EXPECT_TRUE(target.isCreated());
  // Four seconds, long enough for the fades and the field of view to come within the tolerances of
  // their aimed values.
  w.step(200);
  EXPECT_NEAR(sight->_CanvasGroup->alpha, 1, 1e-3f);
  EXPECT_NEAR(sight->_NonAimingFadeCanvasGroup->alpha, 0, 1e-3f);
  EXPECT_NEAR(sight->_ScopeCam->fieldOfView, 9, 1e-2f);
  // Both scope cameras must zoom together, so they are compared exactly and not against a number.
  EXPECT_EQ(sight->_ScopeCamClose->fieldOfView, sight->_ScopeCam->fieldOfView);

  sight->SetScopeAiming(false);
  EXPECT_EQ(target.width(), 256);
  w.step();
  // One frame at speed 4 is 4 / 50, or 0.08, so the alpha drops from 1 to 0.92.
  EXPECT_NEAR(sight->_CanvasGroup->alpha, 1 - 4.0f / 50, 1e-3f) << "leaving fades at the disappearing speed";
  w.step(100);
  EXPECT_NEAR(sight->_CanvasGroup->alpha, 0, 1e-3f);
  EXPECT_NEAR(sight->_ScopeCam->fieldOfView, 145, 1e-2f);
}

TEST(ControlsOverlay, TheTintAnswersOnlyWater) {
  Builder pools = [](eng::CreationBatch& batch, auto& objects) {
    auto* overlay = objects["FPSCanvas"]->template getComponent<FpsCanvasUpdateButtons>();
    objects["Tint"] = batch.createObject("Tint", objects["FPSCanvas"].get());
    overlay->_UnderwaterScreenEffect = objects["Tint"];
    // The two volumes are the same trigger box on opposite sides and differ only in the layer
    // given to one of them below, so only the layer can decide the tint.
    for (const auto& [name, x] : {std::pair{"Water", 20.0f}, std::pair{"Wall", -20.0f}}) {
      eng::Object* o = batch.createObject(name);
      o->transform().setPosition({x, 1, 0});
      auto* box = o->addComponent<eng::BoxCollider>();
      box->setSize({4, 4, 4});
      box->setTrigger(true);
      objects[name] = o;
    }
    eng::Object* eye = batch.createObject("Eye");
    // Starts well away from both boxes, so that the first entry happens during the test.
    eye->transform().setPosition({0, 1, 30});
    auto* capsule = eye->addComponent<eng::CharacterController>();
    capsule->setRadius(0.2f);
    capsule->setHeight(0.6f);
    eye->addComponent<CamWaterActivator>();
    objects["Eye"] = eye;
  };
  Rifleman w(withExtra(pools));
  w.runtime().layers().setName(4, "Water");
  // The layer has to be named and given before the eye enters, because the tint answers to the
  // layer of what is entered.
  w.object("Water")->setLayer(4);
  EXPECT_FALSE(w.shown("Tint"));
  w.object("Eye")->transform().setPosition({-20, 1, 0});
  // After each jump the world is stepped so that physics can report the entry or the exit.
  w.step(2);
  EXPECT_FALSE(w.shown("Tint")) << "a wall is no water";
  w.object("Eye")->transform().setPosition({20, 1, 0});
  w.step(2);
  EXPECT_TRUE(w.shown("Tint"));
  // Goes from the water straight into the wall: leaving the one must clear the tint, and entering
  // the other must not bring it back.
  w.object("Eye")->transform().setPosition({-20, 1, 0});
  w.step(2);
  EXPECT_FALSE(w.shown("Tint"));
}

// --- Sandbox start trigger --------------------------------------------------------------------------

TEST(SandboxFpsUnitTriggerTest, TheLastStartedSurvivesAndOnlyTheFirstOwnUnitInTheFirstSecondIsHandedOver) {
  Builder triggers = [](eng::CreationBatch& batch, auto& objects) {
    for (const char* name : {"Trigger A", "Trigger B"}) {
      eng::Object* o = batch.createObject(name);
      // The character at index 8 is the letter that ends the name. The second trigger is built
      // switched off so that it starts after the first.
      if (name[8] == 'B') o->setActive(false);  // placed later
      o->transform().setPosition({0, 1, 30});
      Item* item = o->addComponent<PlacedItem>();
      // Kinematic, so the item stays where it was placed instead of falling.
      o->addComponent<eng::RigidBody>()->setKinematic(true);
      auto* t = o->addComponent<SandboxFpsUnitTrigger>();
      t->_MyItem = item;
      // The trigger volume is a child object, so it can be switched on and off without touching
      // the item or the component itself.
      eng::Object* zone = batch.createObject(std::string(name) + " Zone", o);
      auto* box = zone->addComponent<eng::BoxCollider>();
      box->setSize({4, 4, 4});
      box->setTrigger(true);
      t->_TriggerCollider = zone;
      objects[name] = o;
      objects[std::string(name) + " Zone"] = zone;
    }
    for (const char* name : {"Enemy", "Own 1", "Own 2"}) {
      eng::Object* o = batch.createObject(name);
      // The units wait 60 m from the triggers, so that none is inside before its turn.
      o->transform().setPosition({0, 1, -30});
      auto* cc = o->addComponent<eng::CharacterController>();
      cc->setRadius(0.3f);
      cc->setHeight(1.8f);
      o->addComponent<StandInUnit>()->_Faction =
          name[0] == 'E' ? GlobalEnums::Faction::Enemy : GlobalEnums::Faction::Ally;
      objects[name] = o;
    }
  };
  Rifleman w(withExtra(triggers));
  // Switching it on starts it, and a trigger that starts removes the one already there.
  w.object("Trigger B")->setActive(true);
  w.step();
  EXPECT_EQ(w.object("Trigger A"), nullptr) << "the one that started last removed the other";
  auto* trigger = w.component<SandboxFpsUnitTrigger>("Trigger B");
  ASSERT_NE(trigger, nullptr);
  EXPECT_FALSE(w.shown("Trigger B Zone")) << "off while the editor runs";

  // The hand-over is tried from the strategy view, so the mode is set before the trigger is armed.
  w.modes()->_GameMode = GlobalEnums::GameMode::Strategy;
  // Arming shows the zone and starts the one-second life that the end of the test measures.
  trigger->ActivateColliders(true);
  EXPECT_TRUE(trigger->_TriggerStart);
  EXPECT_TRUE(w.shown("Trigger B Zone"));
  // Puts a unit right inside the zone and gives physics two frames to report it.
  auto enter = [&](const char* name) {
    w.object(name)->transform().setPosition({0, 1, 30});
    w.step(2);
  };
  // An enemy goes first, to show that a wrong unit is passed over without using up the trigger's
  // single hand-over.
  enter("Enemy");
  EXPECT_FALSE(trigger->_Triggered) << "an enemy hands nothing over";
  EXPECT_FALSE(w.component<StandInUnit>("Enemy")->isScheduled("ChangeIntoSoldier"));
  enter("Own 1");
  EXPECT_TRUE(trigger->_Triggered);
  EXPECT_TRUE(w.component<StandInUnit>("Own 1")->isScheduled("ChangeIntoSoldier"));
  // This unit is on the right side and still within the second, so only the earlier hand-over can
  // keep it out.
  enter("Own 2");
  EXPECT_FALSE(w.component<StandInUnit>("Own 2")->isScheduled("ChangeIntoSoldier")) << "only the first";
  w.step(40);  // 46 frames, 0.92 s since arming
  EXPECT_NE(w.object("Trigger B"), nullptr) << "still there just under a second after arming";
  // Five more frames make 51, or 1.02 s since arming, just past the limit.
  w.step(5);
  EXPECT_EQ(w.object("Trigger B"), nullptr) << "the item goes a second after arming";
}

// --- Seats --------------------------------------------------------------------------------------------

// The fixture's body with a rifleman's unit record on it, an emplaced gun and a parked car beside it, and
// the overlay's layouts.
class SeatWorld : public Rifleman {
 public:
  // Without a soldier the controller gets no unit record, which is the case one of the seat tests
  // needs. The setup function fits out the fixture's body, and the other builds what stands around
  // it.
  explicit SeatWorld(bool withSoldier = true)
      : Rifleman(FpsOptions{.setup =
                                [withSoldier](FpsController& c) {
                                  if (withSoldier) {
                                    auto* unit = c.object().addComponent<SoldierWW1_FPS>();
                                    unit->_Faction = GlobalEnums::Faction::Ally;
                                    c._Soldier = unit;
                                  }
                                },
                            .extra = [](eng::CreationBatch& batch, auto& objects) {
                              overlayPieces()(batch, objects);
                              build(batch, objects);
                            }}) {
    // Set here and not in the setup function, because it uses the finished world to look the
    // template up.
    fps()->_CarDriverTemplate = object("Driver Template");
    if (SoldierWW1* unit = soldier()) {
      // The side is given first because registering enters the unit in that side's list, the one
      // registered() searches.
      unit->_FactionController = hub()->_Ally;
      unit->RegisterSoldier();
    }
    step();
  }

  SoldierWW1* soldier() const { return component<SoldierWW1_FPS>("Body"); }
  // Looks for this very unit in the side's list, so another soldier on the same side would not
  // count.
  bool registered() const {
    const FactionController* side = hub()->Ally();
    for (const auto& unit : side->_FactionSoldiersWW1)
      if (unit.get() == soldier()) return true;
    return false;
  }
  // Also finds inactive components, so a count includes the template waiting under its holder.
  // Objects already marked for destruction are left out, as they may still be listed for a while.
  template <class T>
  std::vector<T*> live() const {
    std::vector<T*> out;
    for (T* c : eng::findObjectsOfType<T>(true))
      if (!c->object().isDestroying()) out.push_back(c);
    return out;
  }

 private:
  // Static because it runs while the base class is still being constructed, before a SeatWorld
  // exists to call it on.
  static void build(eng::CreationBatch& batch, std::map<std::string, eng::Ref<eng::Object>>& objects) {
    auto make = [&](const std::string& name, eng::Object* parent = nullptr) {
      eng::Object* o = batch.createObject(name, parent);
      objects[name] = o;
      return o;
    };
    GameController* hub = objects["GameController"]->template getComponent<GameController>();
    hub->_Ally = make("Ally")->template addComponent<FactionController>();

    // Templates wait under an inactive holder; their copies are made at the root, active.
    eng::Object* templates = make("Templates");
    templates->setActive(false);
    eng::Object* gunTemplate = make("Gun Body Template", templates);
    // Keeps the gun's body from taking the place of the rifleman as the hub's current controller,
    // so that the game knows whom to bring back.
    gunTemplate->addComponent<FpsController_Soldier_StaticMachinegun>()->_SetsActualFpsInstance = false;

    eng::Object* emplacement = make("Emplacement");
    emplacement->transform().setPosition({10, 0, 0});
    eng::Object* gun = make("Static Gun", emplacement);
    eng::Object* upper = make("Gun Upper", gun);
    upper->transform().setLocalEulerAngles({0, 30, 0});
    eng::Object* rest = make("Gun Rest", emplacement);
    rest->transform().setLocalPosition({0, 1, 0});
    eng::Object* node = make("Gun Node", emplacement);
    // Set apart from the gun in position and rotation, so the test can tell that the gun's body is
    // made here and not at the gun.
    node->transform().setLocalPosition({0, 0, -1});
    node->transform().setLocalEulerAngles({0, 90, 0});
    auto* mg = make("Gun Seat", emplacement)->addComponent<Mg42interactable>();
    mg->_MgFpsToInstantiateTemplate = gunTemplate;
    mg->_TransformToInstantiate = node;
    mg->_ObjectToDeactivate = gun;
    mg->_Mg42UpperTransform = upper;
    mg->_Mg42ResetTransform = rest;

    eng::Object* parkedTemplate = make("Parked Template", templates);
    eng::Object* driverTemplate = make("Driver Template", templates);
    // The figure and the seat have different scales, 0.8 and 2, so the test can tell whether the
    // figure keeps its own when it is put under the seat.
    driverTemplate->transform().setLocalScale({0.8f, 0.8f, 0.8f});

    eng::Object* carTemplate = make("Car Template", templates);
    // Reuses the fixture's walking sound, so that walkingSounds can count the leave sound as well.
    carTemplate->addComponent<RealisticCarController>()->_LeaveCarSound = objects["Walking"];
    auto* fpsCar = carTemplate->addComponent<FpsCar>();
    eng::Object* seat = make("Seat", carTemplate);
    seat->transform().setLocalPosition({-0.5f, 1.2f, 0.3f});
    seat->transform().setLocalScale({2, 2, 2});
    fpsCar->_DriverSeatTransform = seat;
    fpsCar->_NonRidableCarTemplate = parkedTemplate;
    // The parked car is to come back where the drivable car stands, so the car's own root serves
    // as the place.
    fpsCar->_NonRidableCarInstantiateTransform = carTemplate;
    eng::Object* exit = make("Exit", carTemplate);
    exit->transform().setLocalPosition({3, 0, 0});
    // Tilted on all three axes, to show that the man who gets out takes over the heading alone and
    // stands upright.
    exit->transform().setLocalEulerAngles({20, 45, 10});
    fpsCar->leavePoints.push_back(exit);

    eng::Object* parked = make("Parked Car");
    parked->transform().setPosition({-10, 0, 5});
    auto* door = parked->addComponent<DrivableCarInteractable>();
    door->_DrivableCarInstantiateTemplate = fpsCar;
    // The parked car marks the place for the drivable one and is also the object that has to go,
    // so its position must be used before it is removed.
    door->_TransformToInstantiate = parked;
    door->_ObjectToDeactivate = parked;
  }
};

TEST(Seats, AtTheMachineGunTheRiflemanWaitsAsideWhileTheGunBodyIsMadeAtItsNode) {
  SeatWorld w;
  // A precondition: if the unit were not registered to begin with, its absence after taking the
  // seat would show nothing.
  ASSERT_TRUE(w.registered());
  auto* mg = w.component<Mg42interactable>("Gun Seat");
  EXPECT_EQ(w.object("Gun Upper")->transform().position(), w.object("Gun Rest")->transform().position())
      << "the gun rests when enabled";
  mg->SetInteractImageAndText();  // no words or pictures: nothing to show, nothing breaks
  mg->Interact();
  w.step();
  EXPECT_FALSE(w.registered());
  EXPECT_FALSE(w.object("Body")->activeSelf());
  EXPECT_FALSE(w.shown("Static Gun"));
  // The hub remembers the gun that was switched off, and leaving the seat brings it back.
  EXPECT_EQ(w.hub()->_InteractingMg42.get(), w.object("Static Gun"));
  EXPECT_EQ(w.hub()->_ActualFpsInstance.get(), w.fps()) << "the rifleman stays the one to come back";
  const auto guns = w.live<FpsController_Soldier_StaticMachinegun>();
  ASSERT_EQ(guns.size(), 2u);  // the template and its copy
  // The template was made first and is listed first, so the second entry is the copy the gunner
  // uses.
  const eng::Object* seated = &guns[1]->object();
  EXPECT_TRUE(seated->activeSelf());
  EXPECT_EQ(seated->transform().position(), w.object("Gun Node")->transform().position());
  EXPECT_TRUE(w.shown("MG Layout")) << "the gun body switches the overlay";
  EXPECT_FALSE(w.shown("Default Layout"));

  w.modes()->LeaveMG42machinegun();
  w.step();
  EXPECT_TRUE(w.registered());
  EXPECT_TRUE(w.object("Body")->activeSelf());
  EXPECT_TRUE(w.shown("Static Gun"));
  EXPECT_TRUE(w.shown("Default Layout"));
  // One is left, the template: the copy made for the seat is destroyed on leaving, not just
  // switched off.
  EXPECT_EQ(w.live<FpsController_Soldier_StaticMachinegun>().size(), 1u);
}

TEST(Seats, WithoutASoldierTheCzechLineIsLoggedAndTheSeatTakenAnyway) {
  SeatWorld w(false);
  // Begins after the world is built, so that only what Interact logs is counted.
  eng::LogCapture log;
  w.component<Mg42interactable>("Gun Seat")->Interact();
  w.step();
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_EQ(log.lines()[0].level, eng::LogLevel::Info);
  // The missing soldier is reported and nothing more: the body is still put aside and the gun
  // still taken.
  EXPECT_EQ(log.lines()[0].text, "VELKY SPATNY : Soldier se nenasel,neni koho odregistrovat");
  EXPECT_FALSE(w.object("Body")->activeSelf());
  EXPECT_FALSE(w.shown("Static Gun"));
}

TEST(Seats, InTheCarTheDriverSitsAndGetsOutAtTheFirstExit) {
  SeatWorld w;
  FpsCanvasUpdateButtons* overlay = w.overlay();
  w.component<DrivableCarInteractable>("Parked Car")->Interact();
  w.step();
  EXPECT_EQ(w.object("Parked Car"), nullptr) << "the parked car is gone";
  EXPECT_FALSE(w.registered());
  EXPECT_FALSE(w.object("Body")->activeSelf());
  RealisticCarController* car = overlay->_RealisticCarController.get();
  ASSERT_NE(car, nullptr);
  EXPECT_EQ(car->transform().position(), eng::Vec3(-10, 0, 5));
  EXPECT_TRUE(w.shown("Car Layout"));
  EXPECT_EQ(w.crosshairGroup()->alpha, 0) << "no crosshair while driving";
  // The seat is looked up inside the car in use, because the map's entry is the template's seat.
  // The search can come back empty, hence the test before it is followed.
  eng::Object* seat = car->transform().find("Seat") ? &car->transform().find("Seat")->object() : nullptr;
  ASSERT_NE(seat, nullptr);
  ASSERT_EQ(seat->childCount(), 1u);
  const eng::Object* driver = seat->child(0);
  EXPECT_EQ(driver->transform().localScale(), eng::Vec3(0.8f, 0.8f, 0.8f)) << "the figure keeps its own scale";
  EXPECT_LT(eng::math::distance(driver->transform().position(), seat->transform().position()), 1e-4f);

  // Every exit blocked (here: none left): he stays in.
  FpsCar* fpsCar = car->getComponent<FpsCar>();
  // Kept aside so that the same exits can be put back after the blocked attempt.
  auto exits = fpsCar->leavePoints;
  fpsCar->leavePoints.clear();
  overlay->LeaveCar();
  w.step();
  EXPECT_EQ(overlay->_RealisticCarController.get(), car);
  EXPECT_FALSE(w.object("Body")->activeSelf());

  fpsCar->leavePoints = exits;
  // Read before getting out, because the exit point is a child of the car and is destroyed with
  // it.
  const eng::Vec3 exitAt = exits[0]->transform().position();
  const float exitYaw = exits[0]->transform().eulerAngles().y;
  const int soundsBefore = w.walkingSounds();
  overlay->LeaveCar();
  // Checked before a frame is stepped: the sound starts within the call, while the changes checked
  // after the step may need that frame.
  EXPECT_EQ(w.walkingSounds(), soundsBefore + 1) << "the leave sound";
  w.step();
  EXPECT_EQ(overlay->_RealisticCarController.get(), nullptr);
  EXPECT_TRUE(w.object("Body")->activeSelf());
  EXPECT_TRUE(w.registered());
  const eng::Transform& body = w.object("Body")->transform();
  EXPECT_LT(eng::math::distance(body.position(), exitAt), 0.1f);
  EXPECT_NEAR(body.eulerAngles().x, 0, 1e-3f) << "upright";
  EXPECT_NEAR(body.eulerAngles().z, 0, 1e-3f);
  EXPECT_NEAR(body.eulerAngles().y, exitYaw, 1e-2f);
  EXPECT_TRUE(w.shown("Default Layout"));
  EXPECT_EQ(w.live<RealisticCarController>().size(), 1u) << "only the template: the drivable car is gone";
  int parked = 0;
  // The copy keeps the template's name. The template itself sits under the inactive holder, so
  // being active in the hierarchy tells the two apart.
  for (const eng::Object* o : w.runtime().objects())
    if (o && o->name() == "Parked Template" && o->activeInHierarchy() && !o->isDestroying()) ++parked;
  EXPECT_EQ(parked, 1) << "the parked car is back";

  // Without a body to put out, getting out still ends the drive.
  auto* again = eng::instantiate(*w.component<FpsCar>("Car Template"));
  w.step();
  ASSERT_EQ(overlay->_RealisticCarController.get(), again->getComponent<RealisticCarController>());
  // Nobody is left to put out, so LeaveCar has to end the drive without a body to move or wake.
  w.hub()->_ActualFpsInstance = nullptr;
  overlay->LeaveCar();
  w.step();
  EXPECT_EQ(overlay->_RealisticCarController.get(), nullptr);
}

}  // namespace
}  // namespace game
