// The shipped infantry battle played from its script with a player at the desktop: a taken-over rifleman
// walks to the emplaced machine gun behind the Allied line (the interact button shows its label), F seats
// him, the mouse traverses the gun, the right button zooms and the left fires, and Q stands him up; at the
// parked car F seats him, the pedal keys write the car's axes and Q gets him out; seated at the gun again, Escape brings the emplacement back and hands a rebuilt AI rifleman back.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "control/fps_canvas_update_buttons.hpp"
#include "control/fps_controller_soldier_static_machinegun.hpp"
#include "control/fps_controller_soldier_ww1.hpp"
#include "core/battle_script.hpp"
#include "core/game_controller.hpp"
#include "core/game_types.hpp"
#include "core/mode_manager.hpp"
#include "core/saved_values.hpp"
#include "engine/app/engine_types.hpp"
#include "engine/input/input.hpp"
#include "engine/runtime/runtime.hpp"
#include "engine/ui/ui_graphic.hpp"
#include "tests/control/pick_rifleman.hpp"
#include "control/realistic_car_controller.hpp"
#include "units/soldier_ww1_fps.hpp"
#include "units/soldier_ww1_private.hpp"

namespace game {
namespace {

using testing_control::named;
using testing_control::WalkTo;
using testing_control::awaitTakeOver;
using testing_control::clickRifleman;
using testing_control::TakeOver;

// Type registration runs once, ahead of the test body, since the battle's content is loaded inside
// it.
class SeatScenario : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    eng::registerEngineTypes();
    registerGameTypes();
  }
};

// Each phase waits a few frames for the last input to take effect, checks the outcome and sends
// the next input. The first failed check adds its reason to the reached texts and ends the play,
// so the comparison at the end names the step that broke.
TEST_F(SeatScenario, TheRiflemanMansTheGunDrivesTheCarAndEscapeGetsHimUpFirst) {
  std::string error;
  auto script = loadBattleScript(WW_SOURCE_DIR "/content/scripts/sample_battle.json", &error);
  ASSERT_TRUE(script) << error;

  // The order matters: needsBody takes everything strictly between Clicked and Escaped as a phase
  // with a living body.
  enum class Phase { Skipping, Waiting, Clicked, ToGun, Seated, Traversing, Aiming, Firing, Standing, ToCar, Driving, Pedals, Out, BackToGun,
                     SeatedAgain, Escaped, Done };
  Phase phase = Phase::Skipping;
  int frames = 0;
  std::vector<std::string> reached;
  std::set<uint64_t> riflemenBefore;
  // Stays set while he is seated, because his object is then switched off and not destroyed; the
  // phases tell the two apart with activeSelf.
  eng::Ref<SoldierWW1_FPS> body;
  eng::Ref<RealisticCarController> car;
  // Lives outside the frame lambda because it remembers from one frame to the next whether W is
  // held.
  WalkTo walkTo;
  int rebuilt = 0;
  float gunYaw = 0;
  int shotsBefore = 0;

  auto next = [&](Phase p, const std::string& what) {
    reached.push_back(what);
    phase = p;
    frames = 0;
  };

  auto afterFrame = [&](double seconds) {
    eng::Input* in = eng::Input::current();
    GameController* hub = GameController::_I.get();
    ModeManager* modes = hub ? hub->ModeManager() : nullptr;
    FpsCanvasUpdateButtons* overlay = hub ? hub->_FpsCanvasUpdateButtons.get() : nullptr;
    if (!in || !modes || !overlay) return;
    eng::ScriptedInput& player = in->scripted();
    ++frames;
    // Looked up anew each frame, since the gun's body exists while he is seated and is gone once
    // he stands up.
    const auto gunBodies = eng::findObjectsOfType<FpsController_Soldier_StaticMachinegun>();
    const bool needsBody = phase > Phase::Clicked && phase < Phase::Escaped;
    if (needsBody && !body) return next(Phase::Done, "body lost");
    switch (phase) {
      case Phase::Skipping: {
        if (!named("Cutscene")) return next(Phase::Waiting, "cutscene gone");
        if (frames % 6 == 0) player.click(0, {960, 100});
        return;
      }
      case Phase::Waiting: {
        // The time is tested first, so no click is tried in the first five seconds; after that it
        // repeats until a rifleman is in view.
        if (seconds < 5 || !clickRifleman(player, &riflemenBefore)) return;
        return next(Phase::Clicked, "click");
      }
      case Phase::Clicked: {
        // Takes the frame count by reference and restarts it when the body appears, so Ready comes
        // 30 frames after that.
        const TakeOver t = awaitTakeOver(*modes, body, frames);
        if (t == TakeOver::Failed) return next(Phase::Done, "no take-over");
        if (t == TakeOver::Waiting) return;
        return next(Phase::ToGun, "taken over");
      }
      case Phase::ToGun: {
        if (frames > 1500) return next(Phase::Done, "gun not reached");
        if (!walkTo(player, *overlay, *body, *named("MG42 Seat Trigger"), "Man the gun")) return;
        player.tapKey(eng::Key::F);
        return next(Phase::Seated, "at the gun");
      }
      case Phase::Seated: {
        if (frames < 3) return;
        // Sitting down swaps things over: one gun body appears, the rifleman's object goes
        // inactive, no active "MG42" is left and the overlay changes layout. Standing checks the
        // exact reverse.
        if (gunBodies.size() != 1 || body->object().activeSelf() || named("MG42") || !overlay->inMg42Layout())
          return next(Phase::Done, "not seated");
        gunYaw = gunBodies.front()->rotationTransform->transform().localEulerAngles().y;
        player.mouseMotion({150, 0});
        return next(Phase::Traversing, "seated");
      }
      case Phase::Traversing: {
        if (frames < 3) return;
        FpsController_Soldier_StaticMachinegun* gun = gunBodies.front();
        const float yaw = gun->rotationTransform->transform().localEulerAngles().y;
        // The yaw must have changed from the value noted on sitting down, yet not passed 45
        // degrees; the extra 0.001 allows for rounding.
        if (yaw == gunYaw || yaw > 45.001f) return next(Phase::Done, "no traverse");
        player.click(1, {960, 540});
        return next(Phase::Aiming, "traversed");
      }
      case Phase::Aiming: {
        if (frames < 60) return;
        FpsController_Soldier_StaticMachinegun* gun = gunBodies.front();
        if (!gun->_IsAiming || gun->MainCamera()->fieldOfView > 50) return next(Phase::Done, "no zoom");
        // The counter is a running total, so the shots of this burst are the difference from here.
        shotsBefore = SavedValues::_FpsShotsFired;
        // Held down rather than clicked, so that the gun goes on firing; Firing wants at least 3
        // shots after 30 frames.
        player.mouseDown(0, {960, 540});
        return next(Phase::Firing, "aimed");
      }
      case Phase::Firing: {
        if (frames < 30) return;
        // Released before the check, so the button is up whether or not the burst passes.
        player.mouseUp(0, {960, 540});
        if (SavedValues::_FpsShotsFired - shotsBefore < 3) return next(Phase::Done, "no fire");
        player.tapKey(eng::Key::Q);
        return next(Phase::Standing, "fired");
      }
      case Phase::Standing: {
        if (frames < 3) return;
        if (!gunBodies.empty() || !body->object().activeSelf() || !named("MG42") || overlay->inMg42Layout())
          return next(Phase::Done, "not standing");
        return next(Phase::ToCar, "stood up");
      }
      case Phase::ToCar: {
        if (frames > 1500) return next(Phase::Done, "car not reached");
        eng::Object* door = named("Door Trigger");
        if (!door) return next(Phase::Done, "no parked car");
        // True once the interact button shows "Drive"; W has been let go by then, and F acts on
        // the door.
        if (!walkTo(player, *overlay, *body, *door, "Drive")) return;
        player.tapKey(eng::Key::F);
        return next(Phase::Driving, "at the car");
      }
      case Phase::Driving: {
        if (frames < 3) return;
        // Kept so that Out can check that the reference itself is cleared, along with the
        // overlay's.
        car = overlay->_RealisticCarController.get();
        if (!car || body->object().activeSelf() || named("Door Trigger") || !overlay->inCarLayout())
          return next(Phase::Done, "not in the car");
        player.keyDown(eng::Key::W);
        player.keyDown(eng::Key::A);
        return next(Phase::Pedals, "in the car");
      }
      case Phase::Pedals: {
        // An exact match makes the key change happen once. W and A must read as 1 and -1 here;
        // frames 4 and 5 then pass without a check, and from frame 6 S alone must read as -1 and
        // 0.
        if (frames == 3) {
          if (!car || car->_VertAxis != 1 || car->_HorAxis != -1) return next(Phase::Done, "no pedals");
          player.keyUp(eng::Key::W);
          player.keyUp(eng::Key::A);
          player.keyDown(eng::Key::S);
          return;
        }
        if (frames < 6) return;
        if (!car || car->_VertAxis != -1 || car->_HorAxis != 0) return next(Phase::Done, "no release");
        player.keyUp(eng::Key::S);
        player.tapKey(eng::Key::Q);
        return next(Phase::Out, "pedals held");
      }
      case Phase::Out: {
        if (frames < 3) return;
        if (car || overlay->_RealisticCarController || !body->object().activeSelf() || !named("Door Trigger"))
          return next(Phase::Done, "not out");
        // W was last pressed and released directly for the pedals, not through walkTo. Starting
        // from false makes it press W again as soon as he faces the gun.
        walkTo.walking = false;
        return next(Phase::BackToGun, "out of the car");
      }
      case Phase::BackToGun: {
        if (frames > 1500) return next(Phase::Done, "gun not reached again");
        if (!walkTo(player, *overlay, *body, *named("MG42 Seat Trigger"), "Man the gun")) return;
        player.tapKey(eng::Key::F);
        return next(Phase::SeatedAgain, "back at the gun");
      }
      case Phase::SeatedAgain: {
        if (frames < 3) return;
        if (gunBodies.size() != 1) return next(Phase::Done, "not seated again");
        // Sent while he is still seated, so one press has to undo both the seat and the take-over.
        player.tapKey(eng::Key::Escape);
        return next(Phase::Escaped, "seated again");
      }
      case Phase::Escaped: {
        if (frames < 3) return;
        // A single leftover fails the run: another game mode, a living body, a gun body, no active
        // "MG42", or the hub still holding the gun he used.
        if (modes->_GameMode != GlobalEnums::GameMode::Strategy || body || !gunBodies.empty() || !named("MG42") ||
            hub->_InteractingMg42)
          return next(Phase::Done, "escape left something behind");
        // Riflemen whose key was not noted at the click are new. The phase then turns to Done, so
        // they are counted once.
        for (SoldierWW1_Private* s : eng::findObjectsOfType<SoldierWW1_Private>())
          if (!riflemenBefore.count(eng::Ref<SoldierWW1_Private>(s).key())) ++rebuilt;
        return next(Phase::Done, "handed back");
      }
      case Phase::Done: return;
    }
  };

  BattleRunOptions options;
  options.contentDir = WW_SOURCE_DIR "/content";
  options.afterFrame = afterFrame;
  std::ostringstream out;
  BattleRunResult result;
  runBattleScript(*script, options, out, &result);

  const std::vector<std::string> expected = {
      "cutscene gone", "click",    "taken over",     "at the gun",   "seated", "traversed", "aimed", "fired", "stood up",    "at the car",
      "in the car",    "pedals held", "out of the car", "back at the gun", "seated again", "handed back"};
  // The whole list is compared, so a missing step, a wrong order or a failure text shows up, with
  // the battle's own output printed beside it.
  EXPECT_EQ(reached, expected) << out.str();
  EXPECT_EQ(rebuilt, 1) << "the AI rifleman is rebuilt once";
}

}  // namespace
}  // namespace game
