// Unit picking by pointer: the guards (pause, several fingers, the interface), press and release going to
// the units under the pointer, the drag delay, the sandbox's free-view panel and item picker; and the tap
// take-over of an own unit with its other two entry points.
#include <gtest/gtest.h>

#include <string>

#include "control/camera_controls.hpp"
#include "control/fps_controller.hpp"
#include "core/ranks.hpp"
#include "sandbox/sandbox_controller.hpp"
#include "core/scenes_controller.hpp"
#include "engine/input/input.hpp"
#include "engine/physics/collider.hpp"
#include "engine/render/camera.hpp"
#include "engine/ui/register.hpp"
#include "engine/ui/ui_canvas.hpp"
#include "engine/ui/ui_graphic.hpp"
#include "engine/ui/ui_rect.hpp"
#include "sandbox/item.hpp"
#include "sandbox/sandbox_selector.hpp"
#include "tests/units/combat_fixture.hpp"
#include "units/soldier_ww1_fps.hpp"
#include "units/unit_selector.hpp"

namespace game {
namespace {

using namespace testing_combat;

// An AI unit that only notes what the picker hands it.
struct ProbeUnit : SoldierWW1_AI {
  // Counted per call, so a test can tell a single release from a drag that is reported again while
  // the button is held.
  int drags = 0, releases = 0;
  void Dragging() override { ++drags; }
  void OnRelease() override { ++releases; }
  // From here on the overrides are empty, so the probe neither loses health nor seeks, moves or
  // shoots by its own behaviour while the pointer is tested.
  void TakeDamage(int, GlobalEnums::TypeOfDamage) override {}
  void FindNearestEnemy() override {}
  void Die(GlobalEnums::TypeOfDamage) override {}
  void SetStartCommand() override {}
  void UpdateBehavior() override {}
  void UpdateShooting() override {}
  void Shoot() override {}
};

// The panel is built inside the sandbox branch, so asking for it without the sandbox has no
// effect.
struct PickOptions {
  bool sandbox = false;
  bool panel = false;   // a full-screen free-view panel in the sandbox
  bool button = false;  // an ordinary widget over unit A
};

// Probe units A, B (own) and the player's body in a row 10 m in front of a picking camera, in the strategy
// mode with the fight going for 5 s.
class PickWorld : public CombatWorld {
 public:
  // The interface services need the runtime that the base has built, and are added before play
  // begins. The timer is set after begin so that the start cannot overwrite it; 5 s is well past
  // the early moments in which a tap takes nobody over.
  explicit PickWorld(PickOptions p = {}) : CombatWorld(options(p)) {
    services_ = std::make_unique<eng::UiServices>(eng::addUiServices(runtime()));
    begin();
    hub()->_GameStartedTimer = 5;
  }
  eng::ScriptedInput& script() { return services_->input.scripted(); }
  UnitSelector* picker() const { return component<UnitSelector>("RTS Camera"); }
  ProbeUnit* probe(const std::string& name) const { return component<ProbeUnit>(name); }
  CameraControls* camera() const { return component<CameraControls>("RTS Camera"); }
  Item* item() const { return component<Item>("Item"); }
  // Aims 1 m above the unit's origin, the middle of its hit zone, and projects that point to the
  // screen. The position is read at the call, so a unit that has moved is still hit.
  eng::Vec2 at(const std::string& name) const {
    const eng::Vec3 p = object(name)->transform().position() + eng::Vec3(0, 1, 0);
    const eng::Vec3 s = component<eng::Camera>("RTS Camera")->worldToScreenPoint(p);
    return {s.x, s.y};
  }
  // Gives no name or one. A "?" means the camera says it has a target while the target's transform
  // is empty, which would fail a comparison with a real name.
  std::vector<std::string> followed() const {
    std::vector<std::string> names;
    if (const CameraControls* c = camera(); c->_HasTarget)
      names.push_back(c->_TargetTransform ? c->_TargetTransform->name() : "?");
    return names;
  }

 private:
  // Static, because it runs before the base class is built; the callback therefore takes the
  // options by value and reaches objects through its arguments alone.
  static CombatOptions options(PickOptions p) {
    CombatOptions o;
    o.extra = [p](eng::CreationBatch& batch, std::map<std::string, eng::Ref<eng::Object>>& objects) {
      GameController* hub = objects["GameController"]->getComponent<GameController>();
      eng::Object* cam = batch.createObject("RTS Camera");
      objects[cam->name()] = cam;
      cam->transform().setPosition(eng::Vec3(0, 1, 0));
      auto* camera = cam->addComponent<eng::Camera>();
      hub->_CameraControls = cam->addComponent<CameraControls>();
      auto* picker = cam->addComponent<UnitSelector>();
      picker->_RTScamera = camera;
      picker->_SelectingLayerMask = eng::kAllLayers;
      const struct {
        const char* name;
        float x;
        bool body;
      } units[] = {{"A", -3, false}, {"B", 3, false}, {"Body", 0, true}};
      for (const auto& u : units) {
        eng::Object* o = batch.createObject(u.name);
        objects[u.name] = o;
        o->transform().setPosition(eng::Vec3(u.x, 0, 10));
        // Both branches are cast to the common base, since a conditional expression needs one
        // type.
        SoldierWW1* s = u.body ? static_cast<SoldierWW1*>(o->addComponent<SoldierWW1_FPS>())
                               : static_cast<SoldierWW1*>(o->addComponent<ProbeUnit>());
        s->_Faction = Faction::Ally;
        // The hit zone is a child, as on the shipped units.
        eng::Object* zone = batch.createObject(std::string(u.name) + " Zone", o);
        // With its centre 1 m up and a height of 2, the zone reaches from the ground to 2 m. The
        // collider is not on the unit's own object, so the picker has to get from the child to the
        // unit.
        zone->transform().setLocalPosition(eng::Vec3(0, 1, 0));
        zone->addComponent<eng::BoxCollider>()->setSize(eng::Vec3(1, 2, 1));
      }
      if (p.sandbox) {
        auto* sandbox = batch.createObject("Sandbox")->addComponent<SandboxController>();
        hub->_SandboxController = sandbox;
        auto* selector = sandbox->object().addComponent<SandboxSelector>();
        picker->_SandboxSelector = selector;
        eng::Object* itemObject = batch.createObject("Item");
        objects["Item"] = itemObject;
        Item* item = itemObject->addComponent<Item>();
        // Starts out selected, so that a unit pick which drops the item can be seen.
        item->_IsSelected = true;
        selector->_LastSelectedItem = item;
        if (p.panel) {
          eng::Object* canvas = batch.createObject("Canvas");
          canvas->addComponent<eng::UiRect>();
          canvas->addComponent<eng::UiCanvas>();
          eng::Object* panel = batch.createObject("FreeView", canvas);
          auto* rect = panel->addComponent<eng::UiRect>();
          // Anchored to opposite corners with no offsets, so the panel covers the whole canvas and
          // every unit behind it.
          rect->place({0, 0}, {1, 1}, {0, 0}, {0, 0});
          panel->addComponent<eng::UiImage>();
          // This link is what sets the panel apart from the plain button below, which does block
          // picking.
          sandbox->_FreeiewUiToIgnore = panel;
          objects["FreeView"] = panel;
          objects["Canvas"] = canvas;
        }
      }
      if (p.button) {
        eng::Object* canvas = batch.createObject("Buttons");
        canvas->addComponent<eng::UiRect>();
        canvas->addComponent<eng::UiCanvas>();
        eng::Object* button = batch.createObject("Button", canvas);
        auto* rect = button->addComponent<eng::UiRect>();
        // A fixed 1920 by 1080 rectangle; with the pivot in the same corner as the anchor it
        // spreads inward over the units.
        rect->place({0, 0}, {0, 0}, {0, 0}, {1920, 1080});
        rect->setPivot({0, 0});
        button->addComponent<eng::UiImage>();
        objects["Button"] = button;
      }
    };
    return o;
  }
  // Held by pointer because it can only be made once the base has its runtime. As a member of the
  // derived class it is destroyed before that runtime.
  std::unique_ptr<eng::UiServices> services_;
};

TEST(UnitSelector, APressOnOneUnitAndAReleaseOnAnotherReachTheFirstsPressAndTheSecondsRelease) {
  PickWorld w;
  w.script().mouseDown(0, w.at("A"));
  w.step();
  EXPECT_TRUE(w.picker()->_IsSelected);
  EXPECT_EQ(w.picker()->_SelectedSoldier.get(), w.probe("A"));
  EXPECT_EQ(w.followed(), std::vector<std::string>{"A"}) << "A's press took it over";
  w.script().mouseMove(w.at("B"));
  w.step(5);  // held for 5/64 s: not yet a drag
  EXPECT_EQ(w.probe("A")->drags, 0);
  // Three more frames make 8/64 = 0.125 s, past the drag delay. The drag goes to A, which was
  // pressed, although the pointer is now over B.
  w.step(3);
  EXPECT_GT(w.probe("A")->drags, 0);
  // The release is handed to the unit under the pointer at that moment, not to the one that was
  // pressed.
  w.script().mouseUp(0, w.at("B"));
  w.step();
  EXPECT_EQ(w.probe("B")->releases, 1);
  EXPECT_EQ(w.probe("A")->releases, 0);
  // The release must clear the whole pick, timer included, or the next press would start with part
  // of its drag delay already used up.
  EXPECT_FALSE(w.picker()->_IsSelected);
  EXPECT_FALSE(w.picker()->_SelectedSoldier);
  EXPECT_EQ(w.picker()->_DragTimer, 0);
}

TEST(UnitSelector, PausedSeveralFingersOrTheInterfaceUnderThePointerPickNothing) {
  // Each case runs in a world of its own, so a pick in one cannot hide in the next.
  const char* cases[] = {"paused", "two fingers", "over a button", "ground"};
  for (const char* c : cases) {
    SCOPED_TRACE(c);
    PickOptions p;
    p.button = std::string(c) == "over a button";
    PickWorld w(p);
    const std::string what = c;
    if (what == "paused") {
      eng::Time::setTimeScale(0);
      w.script().click(0, w.at("A"));
    } else if (what == "two fingers") {
      w.script().touchBegin(0, w.at("A"));
      // Both fingers are on units that could be picked, so only their number can be what stops the
      // pick.
      w.script().touchBegin(1, w.at("B"));
    } else if (what == "ground") {
      w.script().click(0, eng::Vec2(960, 1070));
    } else {
      w.script().click(0, w.at("A"));
    }
    w.step(2);
    EXPECT_FALSE(w.picker()->_IsSelected);
    EXPECT_TRUE(w.followed().empty());
    // The time scale is shared by all worlds, so a paused case would otherwise freeze the ones
    // after it.
    eng::Time::setTimeScale(1);
  }
}

TEST(UnitSelector, APressOnThePlayersBodySelectsNobodyAndClearsAfterTheDragDelay) {
  PickWorld w;
  w.script().mouseDown(0, w.at("Body"));
  w.step();
  // The press counts as a hit, yet no soldier is stored: the player's own body is not a unit to
  // take over.
  EXPECT_TRUE(w.picker()->_IsSelected);
  EXPECT_FALSE(w.picker()->_SelectedSoldier);
  // The button is still down. With nobody to drag, the picker gives up the press once the delay
  // has run out.
  w.step(8);
  EXPECT_FALSE(w.picker()->_IsSelected);
}

TEST(UnitSelector, TheFreeViewPanelDoesNotBlockPickingAndAUnitPickDropsTheItemPick) {
  // The outcome has to be the same with and without the panel, so one body of checks serves both.
  for (bool panel : {false, true}) {
    SCOPED_TRACE(panel ? "free-view panel up" : "no panel");
    PickOptions p;
    p.sandbox = true;
    p.panel = panel;
    PickWorld w(p);
    EXPECT_EQ(w.picker()->IsMouseOverUI(), false);
    w.script().click(0, w.at("A"));
    w.step(2);
    EXPECT_EQ(w.followed(), std::vector<std::string>{"A"});
    EXPECT_FALSE(w.item()->_IsSelected);
  }
}

// A real rifleman with a first-person template for its rank, tapped through the picker.
struct TakeOverWorld {
  // Declared before the world so that it is destroyed after it; the rifleman points at this record
  // and does not own it.
  Ranks rank;
  std::unique_ptr<CombatWorld> w;
  std::unique_ptr<eng::UiServices> ui;

  explicit TakeOverWorld(GlobalEnums::GameMode mode, Faction side = Faction::Ally) {
    CombatOptions o;
    o.mode = mode;
    o.soldiers = {{"Rifleman", side, {0, 0, 10}, 0, false,
                   [this](SoldierWW1_Soldier& s) { s._Rank = eng::Asset<Ranks>(&rank); }}};
    o.extra = [this](eng::CreationBatch& batch, std::map<std::string, eng::Ref<eng::Object>>& objects) {
      GameController* hub = objects["GameController"]->getComponent<GameController>();
      eng::Object* templates = batch.createObject("Templates");
      // Under an inactive parent the template stays out of play until a copy is made for a
      // take-over.
      templates->setActive(false);
      eng::Object* b = batch.createObject("Body Template", templates);
      auto* body = b->addComponent<SoldierWW1_FPS>();
      body->_FpsController = b->addComponent<FpsController>();
      // The rifleman holds the rank by its address, so the template filled in here reaches him
      // whichever of the two callbacks runs first.
      rank._TemplateForFPS = body;
      eng::Object* cam = batch.createObject("RTS Camera");
      objects[cam->name()] = cam;
      cam->transform().setPosition(eng::Vec3(0, 1, 0));
      hub->_CameraControls = cam->addComponent<CameraControls>();
      auto* picker = cam->addComponent<UnitSelector>();
      picker->_RTScamera = cam->addComponent<eng::Camera>();
      picker->_SelectingLayerMask = eng::kAllLayers;
    };
    // The services need the world's runtime, and both have to exist before play begins.
    w = std::make_unique<CombatWorld>(o);
    ui = std::make_unique<eng::UiServices>(eng::addUiServices(w->runtime()));
    w->begin();
  }
  void tap() {
    // A fixed point on the spot where the rifleman was placed, so a tap relies on his not having
    // moved away.
    const eng::Vec3 s = w->component<eng::Camera>("RTS Camera")->worldToScreenPoint(eng::Vec3(0, 1.1f, 10));
    ui->input.scripted().click(0, eng::Vec2(s.x, s.y));
    w->step(2);
  }
  std::size_t followed() const { return w->component<CameraControls>("RTS Camera")->_HasTarget ? 1 : 0; }
  // Empty until the hand-over has taken place, which the tests use to tell waiting from done.
  SoldierWW1_FPS* body() const { return w->modes()->_PlayingFpsCharacter.get(); }
};

TEST(UnitTakeOver, ATapAfterTheFirstTenthOfASecondOfFightFlashesFollowsAndHandsOverASecondLater) {
  TakeOverWorld t(GlobalEnums::GameMode::Strategy);
  // Even with the tap's two frames this stays under a tenth of a second: 0.05 + 2/64 is about
  // 0.081.
  t.w->hub()->_GameStartedTimer = 0.05f;
  t.tap();
  EXPECT_EQ(t.followed(), 0u) << "too early";
  // A finished cycle means that no flash is running; a take-over turns it false.
  EXPECT_TRUE(t.w->scenes()->_CycleFinished);
  t.w->hub()->_GameStartedTimer = 0.2f;
  t.tap();
  EXPECT_EQ(t.followed(), 1u);
  EXPECT_FALSE(t.w->scenes()->_CycleFinished);
  EXPECT_TRUE(t.w->rifleman("Rifleman")->isScheduled("ChangeIntoSoldier"));
  // Together 58/64, about 0.91 s: the change is still waiting and the rifleman is still there.
  t.w->step(56);  // 0.875 s + the tap's 2 frames
  EXPECT_EQ(t.body(), nullptr);
  EXPECT_NE(t.w->rifleman("Rifleman"), nullptr);
  // Now 70/64, about 1.09 s, just past the second.
  t.w->step(12);
  ASSERT_NE(t.body(), nullptr);
  EXPECT_EQ(t.w->modes()->_GameMode, GlobalEnums::GameMode::Fps);
  // The rifleman's object is gone: the body replaces him and does not stand beside him.
  EXPECT_EQ(t.w->object("Rifleman"), nullptr);
}

TEST(UnitTakeOver, TheOtherEntryPointsAndTheirConditions) {
  // Fade asks for a living own unit in any of the three modes. SetStartingFpsUnit also asks for
  // the strategy mode, so the two columns differ only in the first-person and sandbox rows.
  const struct {
    const char* name;
    GlobalEnums::GameMode mode;
    Faction side;
    bool alive;
    bool fade, starting;  // whether Fade and SetStartingFpsUnit start a take-over
  } cases[] = {
      {"own, strategy", GlobalEnums::GameMode::Strategy, Faction::Ally, true, true, true},
      {"own, first person", GlobalEnums::GameMode::Fps, Faction::Ally, true, true, false},
      {"own, sandbox", GlobalEnums::GameMode::Sandbox, Faction::Ally, true, true, false},
      {"enemy", GlobalEnums::GameMode::Strategy, Faction::Enemy, true, false, false},
      {"dead", GlobalEnums::GameMode::Strategy, Faction::Ally, false, false, false},
  };
  for (const auto& c : cases) {
    for (bool fade : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (fade ? ", Fade" : ", SetStartingFpsUnit"));
      // A new world for each entry point, since a take-over started by one would still be pending
      // when the other is tried.
      TakeOverWorld t(c.mode, c.side);
      SoldierWW1_Private* p = t.w->rifleman("Rifleman");
      // Written straight to the flag, so a dead unit differs from the first row in nothing else.
      p->_IsAlive = c.alive;
      if (fade)
        p->Fade();
      else
        p->SetStartingFpsUnit();
      const bool expected = fade ? c.fade : c.starting;
      EXPECT_EQ(t.followed(), expected ? 1u : 0u);
      // The flash, the camera's target and the scheduled change go together: a take-over has to
      // start all three, and a refusal none.
      EXPECT_EQ(t.w->scenes()->_CycleFinished, !expected);
      EXPECT_EQ(p->isScheduled("ChangeIntoSoldier"), expected);
    }
  }
}

}  // namespace
}  // namespace game
