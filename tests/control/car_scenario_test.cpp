// The shipped infantry battle played from its script with a player at the desktop, in the car: a taken-over
// rifleman walks to the parked car and F seats him; W drives off, A and D steer, S brakes and then reverses,
// Space holds the car, the mouse orbits and the wheel zooms the chase camera; Q gets him out at a free exit
// with the parked car back and the chase camera gone; seated again, Escape gets him out first and hands a
// rebuilt AI rifleman back.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "control/fps_canvas_update_buttons.hpp"
#include "control/orbit_chase_camera.hpp"
#include "control/realistic_car_controller.hpp"
#include "core/battle_script.hpp"
#include "core/game_controller.hpp"
#include "core/game_types.hpp"
#include "core/mode_manager.hpp"
#include "engine/app/engine_types.hpp"
#include "engine/input/input.hpp"
#include "engine/physics/rigid_body.hpp"
#include "engine/render/camera.hpp"
#include "engine/runtime/runtime.hpp"
#include "engine/ui/ui_graphic.hpp"
#include "tests/control/pick_rifleman.hpp"
#include "units/soldier_ww1_fps.hpp"
#include "units/soldier_ww1_private.hpp"

namespace game {
namespace {

using testing_control::named;
using testing_control::WalkTo;
using testing_control::awaitTakeOver;
using testing_control::clickRifleman;
using testing_control::TakeOver;

// The fixture holds no state of its own. Engine and game types are registered once for the suite,
// ahead of the script load and battle run in the test body.
class CarScenario : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    eng::registerEngineTypes();
    registerGameTypes();
  }
};

// Projects the velocity on the car's own forward axis, so the result is signed and sideways
// sliding does not count: 5 m/s straight back gives -18 km/h.
float forwardKmh(const RealisticCarController& car) {
  return glm::dot(car.rb->velocity(), car.transform().forward()) * 3.6f;
}

TEST_F(CarScenario, TheRiflemanDrivesTheParkedCarAndGetsOutWithQAndWithEscape) {
  std::string error;
  auto script = loadBattleScript(WW_SOURCE_DIR "/content/scripts/sample_battle.json", &error);
  ASSERT_TRUE(script) << error;

  // The order of the values matters: afterFrame compares phases with < and > to know when a body
  // and a car must exist, so a new phase has to go in at its place in the sequence.
  enum class Phase { Skipping, Waiting, Clicked, ToCar, Seated, Accelerating, Left, Right, Braking, Reversing,
                     Holding, Orbiting, Zooming, Out, Again, SeatedAgain, Escaped, Done };
  Phase phase = Phase::Skipping;
  int frames = 0;
  std::vector<std::string> reached;
  // Handed to clickRifleman at the click and compared at the end: a rifleman whose key is not in
  // it counts as rebuilt.
  std::set<uint64_t> riflemenBefore;
  // These references are not cleared by the test. They are expected to read as empty once their
  // objects are destroyed, which is what the Out and Escaped phases check.
  eng::Ref<SoldierWW1_FPS> body;
  eng::Ref<RealisticCarController> car;
  eng::Ref<OrbitChaseCamera> chase;
  WalkTo walkTo;
  int rebuilt = 0;
  // Readings carried from one phase to the next: the heading or camera yaw before a turn, and the
  // camera distance before the zoom.
  float yaw = 0, value = 0;
  eng::Vec3 exitAt;

  // Failures are recorded in the same list as successes, so the comparison at the end shows where
  // the run stopped. Resetting frames makes each limit below count from the start of its own
  // phase, whose first frame sees 1.
  auto next = [&](Phase p, const std::string& what) {
    reached.push_back(what);
    phase = p;
    frames = 0;
  };
  // Besides answering, this refreshes car and chase, so it must run before a phase that reads
  // them. It dereferences body, which the needsBody check in afterFrame has already proved
  // present.
  auto seated = [&](const FpsCanvasUpdateButtons& overlay) {
    car = overlay._RealisticCarController.get();
    chase = eng::findObjectOfType<OrbitChaseCamera>();
    const eng::Camera* camera = chase ? chase->getComponent<eng::Camera>() : nullptr;
    return car && chase && camera && camera->isMain && !body->object().activeSelf() && !named("Door Trigger") &&
           overlay.inCarLayout();
  };

  auto afterFrame = [&](double seconds) {
    eng::Input* in = eng::Input::current();
    GameController* hub = GameController::_I.get();
    ModeManager* modes = hub ? hub->ModeManager() : nullptr;
    FpsCanvasUpdateButtons* overlay = hub ? hub->_FpsCanvasUpdateButtons.get() : nullptr;
    // Frames before the hub, its mode manager and its overlay exist are not counted, because the
    // return comes ahead of the increment.
    if (!in || !modes || !overlay) return;
    eng::ScriptedInput& player = in->scripted();
    ++frames;
    // The body is filled in during Clicked and must live until Escape is handled; in Escaped its
    // absence is the expected result.
    const bool needsBody = phase > Phase::Clicked && phase < Phase::Escaped;
    if (needsBody && !body) return next(Phase::Done, "body lost");
    // Covers Accelerating to Zooming. In Seated the car is not yet fetched, and in Out it should
    // be gone.
    const bool driving = phase > Phase::Seated && phase < Phase::Out;
    if (driving && !car) return next(Phase::Done, "car lost");
    switch (phase) {
      case Phase::Skipping: {
        if (!named("Cutscene")) return next(Phase::Waiting, "cutscene gone");
        if (frames % 6 == 0) player.click(0, {960, 100});
        return;
      }
      case Phase::Waiting: {
        // No click is made in the first five seconds; after that a click that finds no rifleman is
        // tried again on the next frame.
        if (seconds < 5 || !clickRifleman(player, &riflemenBefore)) return;
        return next(Phase::Clicked, "click");
      }
      case Phase::Clicked: {
        const TakeOver t = awaitTakeOver(*modes, body, frames);
        if (t == TakeOver::Failed) return next(Phase::Done, "no take-over");
        if (t == TakeOver::Waiting) return;
        return next(Phase::ToCar, "taken over");
      }
      case Phase::ToCar: {
        if (frames > 1500) return next(Phase::Done, "car not reached");
        eng::Object* door = named("Door Trigger");
        if (!door) return next(Phase::Done, "no parked car");
        // Called each frame until it reports arrival; only then is F tapped, once, and the result
        // is judged in the next phase.
        if (!walkTo(player, *overlay, *body, *door, "Drive")) return;
        player.tapKey(eng::Key::F);
        return next(Phase::Seated, "at the car");
      }
      case Phase::Seated: {
        if (frames < 30) return;  // the car settles on its springs
        if (!seated(*overlay)) return next(Phase::Done, "not in the car");
        // The car must stand before W goes down, so that the speed measured in Accelerating comes
        // from the pedal.
        if (std::fabs(forwardKmh(*car)) > 1) return next(Phase::Done, "the car does not stand");
        // W stays down through both turns and is released only at the end of Right, so the car
        // steers under power.
        player.keyDown(eng::Key::W);
        return next(Phase::Accelerating, "in the car");
      }
      case Phase::Accelerating: {
        if (frames < 90) return;
        if (forwardKmh(*car) < 5 || car->throttle != 1) return next(Phase::Done, "no drive");
        yaw = car->transform().eulerAngles().y;
        player.keyDown(eng::Key::A);
        return next(Phase::Left, "driving");
      }
      case Phase::Left: {
        if (frames < 40) return;
        // Left is negative for both the steer angle and the heading. The difference is taken as an
        // angle so that a turn across 0 still counts: from 2 to 357 degrees is -5, which passes.
        if (car->currentSteerAngle >= 0 || eng::math::deltaAngle(yaw, car->transform().eulerAngles().y) > -1)
          return next(Phase::Done, "no left turn");
        player.keyUp(eng::Key::A);
        player.keyDown(eng::Key::D);
        // The heading is read again so that the right turn is measured from where the left one
        // ended, not from the straight run.
        yaw = car->transform().eulerAngles().y;
        return next(Phase::Right, "turned left");
      }
      case Phase::Right: {
        // Longer than the left turn, since the steer angle moves at a limited rate and has to come
        // back through zero before the car turns right.
        if (frames < 60) return;
        if (car->currentSteerAngle <= 0 || eng::math::deltaAngle(yaw, car->transform().eulerAngles().y) < 1)
          return next(Phase::Done, "no right turn");
        player.keyUp(eng::Key::D);
        player.keyUp(eng::Key::W);
        player.keyDown(eng::Key::S);
        return next(Phase::Braking, "turned right");
      }
      case Phase::Braking: {
        // Checked early, while the car still rolls forward: S must mean full brake here and may
        // become reverse only once the car has slowed.
        if (frames == 2 && (car->brake != 1 || car->isReversing)) return next(Phase::Done, "no brake");
        if (frames > 400) return next(Phase::Done, "no reverse");
        if (!car->isReversing) return;
        return next(Phase::Reversing, "braked");
      }
      case Phase::Reversing: {
        if (frames < 90) return;
        if (forwardKmh(*car) > -2) return next(Phase::Done, "not backing");
        player.keyUp(eng::Key::S);
        player.keyDown(eng::Key::Space);
        return next(Phase::Holding, "reversed");
      }
      case Phase::Holding: {
        if (frames < 120) return;
        if (!car->handbrake || std::fabs(forwardKmh(*car)) > 0.5f) return next(Phase::Done, "not held");
        player.keyUp(eng::Key::Space);
        // From here yaw holds the camera's angle instead of the car's heading.
        yaw = chase->yaw;
        player.mouseMotion({150, 0});
        return next(Phase::Orbiting, "held");
      }
      case Phase::Orbiting: {
        if (frames < 3) return;
        if (eng::math::deltaAngle(yaw, chase->yaw) < 5) return next(Phase::Done, "no orbit");
        value = chase->distance;
        player.scroll({0, -2});
        return next(Phase::Zooming, "orbited");
      }
      case Phase::Zooming: {
        if (frames < 3) return;
        // Scrolling by a negative amount must move the camera farther out.
        if (!(chase->distance > value)) return next(Phase::Done, "no zoom");
        player.tapKey(eng::Key::Q);
        return next(Phase::Out, "zoomed");
      }
      case Phase::Out: {
        if (frames < 3) return;
        if (car || overlay->_RealisticCarController || chase || eng::findObjectOfType<OrbitChaseCamera>() ||
            !body->object().activeSelf() || !named("Door Trigger"))
          return next(Phase::Done, "not out");
        // Clears the walking state left by the first walk, so the second one to the car starts
        // afresh.
        walkTo.walking = false;
        return next(Phase::Again, "out of the car");
      }
      case Phase::Again: {
        if (frames > 1500) return next(Phase::Done, "car not reached again");
        eng::Object* door = named("Door Trigger");
        if (!door) return next(Phase::Done, "no parked car again");
        if (!walkTo(player, *overlay, *body, *door, "Drive")) return;
        player.tapKey(eng::Key::F);
        return next(Phase::SeatedAgain, "back at the car");
      }
      case Phase::SeatedAgain: {
        // Three frames are enough this time: the car is not driven, so it need not settle first.
        if (frames < 3) return;
        if (!seated(*overlay)) return next(Phase::Done, "not in the car again");
        player.tapKey(eng::Key::Escape);
        return next(Phase::Escaped, "seated again");
      }
      case Phase::Escaped: {
        if (frames < 3) return;
        // Escape has to undo both steps in one go: the drive and the take-over. The body is
        // therefore gone here, where after Q it was active again.
        if (modes->_GameMode != GlobalEnums::GameMode::Strategy || body || car || overlay->_RealisticCarController ||
            !named("Door Trigger"))
          return next(Phase::Done, "escape left something behind");
        for (SoldierWW1_Private* s : eng::findObjectsOfType<SoldierWW1_Private>())
          if (!riflemenBefore.count(eng::Ref<SoldierWW1_Private>(s).key())) ++rebuilt;
        return next(Phase::Done, "handed back");
      }
      // Later frames are ignored while the script plays on to its end.
      case Phase::Done: return;
    }
  };

  BattleRunOptions options;
  options.contentDir = WW_SOURCE_DIR "/content";
  // The callback works on this function's locals by reference, so it may run only during the
  // runBattleScript call below.
  options.afterFrame = afterFrame;
  std::ostringstream out;
  BattleRunResult result;
  runBattleScript(*script, options, out, &result);

  const std::vector<std::string> expected = {
      "cutscene gone", "click",   "taken over", "at the car", "in the car", "driving",         "turned left",
      "turned right",  "braked",  "reversed",   "held",       "orbited",    "zoomed",          "out of the car",
      "back at the car", "seated again", "handed back"};
  EXPECT_EQ(reached, expected) << out.str();
  EXPECT_EQ(rebuilt, 1) << "the AI rifleman is rebuilt once";
}

}  // namespace
}  // namespace game
