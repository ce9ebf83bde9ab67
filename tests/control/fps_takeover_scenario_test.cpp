// The shipped sample battle played from its script with a player at the desktop, who taps the opening
// cutscene away: a click takes over an own
// rifleman, whose own camera becomes the view; W walks him, the mouse turns him, the right button aims
// (the view zooms), C crouches him (the camera lowers), G asks for a grenade; a paused game frees the
// pointer; Escape hands him back with the grenade he used gone from his count.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "control/fps_controller_soldier_ww1.hpp"
#include "core/battle_script.hpp"
#include "core/game_controller.hpp"
#include "core/game_types.hpp"
#include "core/mode_manager.hpp"
#include "core/ranks.hpp"
#include "engine/anim/animator.hpp"
#include "engine/app/engine_types.hpp"
#include "engine/input/input.hpp"
#include "engine/render/camera.hpp"
#include "engine/runtime/runtime.hpp"
#include "engine/runtime/time.hpp"
#include "units/soldier_ww1_fps.hpp"
#include "units/soldier_ww1_private.hpp"
#include "units/unit_selector.hpp"
#include "tests/control/pick_rifleman.hpp"

namespace game {
namespace {

// One player action at a frame of the take-over, and what it should have done by a later frame.
struct Beat {
  std::string what;
  std::function<void(eng::ScriptedInput&)> act;
};

// Both registrations run once, before the first test of the suite, so the engine's and the game's
// types are already known when a test loads a script and runs a battle.
class FpsTakeoverScenario : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    eng::registerEngineTypes();
    registerGameTypes();
  }
};

using testing_control::pickRifleman;

// The battle runs once inside runBattleScript, and the checks are made from a callback that works
// as a state machine. Each phase waits some frames, checks what the previous phase's input did,
// then sends the next input. A failed check records its reason and goes straight to Done, so the
// list of reached labels shows the last step that worked and why the next did not.
TEST_F(FpsTakeoverScenario, AClickTakesOverARiflemanWhoWalksTurnsAimsCrouchesAsksForAGrenadeAndComesBack) {
  std::string error;
  auto script = loadBattleScript(WW_SOURCE_DIR "/content/scripts/sample_battle.json", &error);
  ASSERT_TRUE(script) << error;

  enum class Phase { Skipping, Waiting, Clicked, Walking, Turning, Aiming, Crouching, Grenade, Paused, Leaving, Done };
  Phase phase = Phase::Skipping;
  // Set to zero by next and raised before the switch, so a phase sees 1 on its first callback.
  int frames = 0;        // in the current phase
  // The -1 marks a take-over that never got this far; the check for at least 1 at the end then
  // fails.
  int grenadesAtTakeOver = -1;
  float standingHeight = 0;
  eng::Vec3 feet{0, 0, 0};
  float yaw = 0;
  std::set<uint64_t> riflemenBefore;
  std::vector<std::string> reached;
  // The test never clears these two references. It relies on them reading as empty once their
  // object is gone: the "body lost" checks and the hand-back check both depend on that.
  eng::Ref<SoldierWW1_FPS> body;
  eng::Ref<FpsController_Soldier_WW1> fps;
  int handedBackGrenades = -1;

  // Returns nothing, which lets the phases write "return next(...)" to record a label, switch
  // phase and leave the callback in one statement.
  auto next = [&](Phase p, const std::string& what) {
    reached.push_back(what);
    phase = p;
    frames = 0;
  };
  auto afterFrame = [&](double seconds) {
    eng::Input* in = eng::Input::current();
    GameController* hub = GameController::_I.get();
    ModeManager* modes = hub ? hub->ModeManager() : nullptr;
    // Callbacks that come before the input and the mode manager exist are not counted as frames.
    if (!in || !modes) return;
    eng::ScriptedInput& player = in->scripted();
    ++frames;
    switch (phase) {
      case Phase::Skipping: {
        // The level's opening cutscene covers the screen until it is tapped away.
        bool showing = false;
        for (const eng::Object* o : eng::Runtime::current()->objects())
          if (o && o->name() == "Cutscene" && o->activeInHierarchy()) showing = true;
        if (!showing) return next(Phase::Waiting, "cutscene gone");
        // Clicks on frames 6, 12, 18 and so on, leaving frames in between for a click to take
        // effect before the next is sent.
        if (frames % 6 == 0) player.click(0, {960, 100});
        return;
      }
      case Phase::Waiting: {
        if (seconds < 6) return;
        eng::Vec2 at;
        SoldierWW1_Private* target = pickRifleman(&at);
        if (!target) return;
        // The keys are taken before the click, so that after the hand-back a rifleman whose key is
        // not in this set can be recognised as the one created since.
        for (SoldierWW1_Private* s : eng::findObjectsOfType<SoldierWW1_Private>())
          riflemenBefore.insert(eng::Ref<SoldierWW1_Private>(s).key());
        player.mouseMove(at);
        player.click(0, at);
        next(Phase::Clicked, "click");
        return;
      }
      case Phase::Clicked: {
        if (modes->_GameMode != GlobalEnums::GameMode::Fps || !modes->PlayingFpsCharacter()) {
          if (frames > 300) next(Phase::Done, "no take-over");
          return;
        }
        if (!body) {
          body = modes->PlayingFpsCharacter();
          // Restarts the count when the body first appears, so the 30 frames below are measured
          // from the take-over and not from the click.
          frames = 0;
        }
        if (frames < 30) return;  // the body starts and settles on the ground
        fps = dynamic_cast<FpsController_Soldier_WW1*>(body->_FpsController.get());
        if (!fps) return next(Phase::Done, "no rifleman controller");
        // The body's own camera is the view, not the strategy camera.
        eng::Object* own = body->object().transform().find("Main Camera")
                               ? &body->object().transform().find("Main Camera")->object()
                               : nullptr;
        if (!own) return next(Phase::Done, "no own camera");
        if (fps->cameraTransform.get() != own) return next(Phase::Done, "not the controller's camera");
        if (body->_CameraTransform.get() != own) return next(Phase::Done, "not the body's camera");
        if (in->cursorLock() != eng::CursorLockMode::Locked || in->cursorVisible())
          return next(Phase::Done, "pointer not locked");
        grenadesAtTakeOver = fps->_GrenadeCount;
        feet = body->transform().position();
        // W stays down across frames until the Walking phase releases it.
        player.keyDown(eng::Key::W);
        return next(Phase::Walking, "taken over");
      }
      case Phase::Walking: {
        if (!fps) return next(Phase::Done, "body lost");
        if (frames < 60) return;
        player.keyUp(eng::Key::W);
        const eng::Vec3 moved = body->transform().position() - feet;
        // Height is left out of the distance, so a body that merely drops or rises does not pass
        // as having walked.
        if (std::hypot(moved.x, moved.z) < 1.5f) return next(Phase::Done, "no walk");
        yaw = body->transform().eulerAngles().y;
        player.mouseMotion({250, 0});
        return next(Phase::Turning, "walked");
      }
      case Phase::Turning: {
        if (!fps) return next(Phase::Done, "body lost");
        if (frames < 3) return;
        float turned = body->transform().eulerAngles().y - yaw;
        // Yaw wraps at 360: going from 350 to 20 gives -330, which becomes 30. A turn of 30 the
        // wrong way gives -30, becomes 330 and fails the check below.
        if (turned < 0) turned += 360;
        // The 250 units of mouse motion sent before must give 30 degrees, or 0.12 degrees per
        // unit, within half a degree.
        if (std::fabs(turned - 30) > 0.5f) return next(Phase::Done, "no turn");
        player.click(1, {960, 540});
        return next(Phase::Aiming, "turned");
      }
      case Phase::Aiming: {
        if (!fps) return next(Phase::Done, "body lost");
        if (frames < 90) return;
        const eng::Camera* view = fps->MainCamera();
        if (!fps->_IsAiming || !view || view->fieldOfView > 35) return next(Phase::Done, "no zoom");
        // Aiming is a toggle here: one click turned it on and it held for 90 frames, and this
        // second click must turn it off, which the Crouching phase checks.
        player.click(1, {960, 540});
        // Measured before C is tapped, as the crouch is judged by how far the camera drops from
        // this height.
        standingHeight = fps->cameraTransform->transform().localPosition().y;
        player.tapKey(eng::Key::C);
        return next(Phase::Crouching, "aimed");
      }
      case Phase::Crouching: {
        if (!fps) return next(Phase::Done, "body lost");
        if (frames < 60) return;
        const float height = fps->cameraTransform->transform().localPosition().y;
        if (fps->_IsAiming || !fps->_IsCrouching || height > standingHeight - 0.5f)
          return next(Phase::Done, "no crouch");
        player.tapKey(eng::Key::G);
        return next(Phase::Grenade, "crouched");
      }
      case Phase::Grenade: {
        if (!fps) return next(Phase::Done, "body lost");
        if (frames < 3) return;
        const eng::Animator* arms = fps->_Animator.get();
        if (fps->_GrenadeCount != grenadesAtTakeOver - 1 || !arms || !arms->getBool("grenade"))
          return next(Phase::Done, "no grenade");
        // The Paused phase counts frames, not game time, so it still advances while the time scale
        // is 0.
        eng::Time::setTimeScale(0);
        return next(Phase::Paused, "grenade asked for");
      }
      case Phase::Paused: {
        if (frames < 2) return;
        const bool free = in->cursorLock() == eng::CursorLockMode::None && in->cursorVisible();
        // The pointer state is read before time resumes, and time resumes before the result is
        // judged, so a failure here does not leave the battle frozen.
        eng::Time::setTimeScale(1);
        if (!free) return next(Phase::Done, "pointer kept at time scale 0");
        player.tapKey(eng::Key::Escape);
        return next(Phase::Leaving, "pointer free while paused");
      }
      case Phase::Leaving: {
        if (frames < 3) return;
        if (modes->_GameMode != GlobalEnums::GameMode::Strategy || body) return next(Phase::Done, "no hand-back");
        for (SoldierWW1_Private* s : eng::findObjectsOfType<SoldierWW1_Private>())
          if (!riflemenBefore.count(eng::Ref<SoldierWW1_Private>(s).key())) handedBackGrenades = s->_NumberOfGranades;
        if (in->cursorLock() != eng::CursorLockMode::None) return next(Phase::Done, "pointer kept after hand-back");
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
  // The time scale is global, so a run that stops during the Paused phase would otherwise leave it
  // at 0 for later tests.
  eng::Time::setTimeScale(1);

  const std::vector<std::string> expected = {"cutscene gone", "click",  "taken over", "walked",  "turned",
                                             "aimed",  "crouched",   "grenade asked for",
                                             "pointer free while paused", "handed back"};
  // Comparing the whole list checks the order as well as the steps, and the battle's output is
  // printed on a mismatch.
  EXPECT_EQ(reached, expected) << out.str();
  EXPECT_GE(grenadesAtTakeOver, 1);
  // One grenade was used in between, so a body taken over with 3 must hand back a rifleman with 2.
  EXPECT_EQ(handedBackGrenades, grenadesAtTakeOver - 1);
  EXPECT_TRUE(result.ended) << "the battle still comes to its end";
}

}  // namespace
}  // namespace game
