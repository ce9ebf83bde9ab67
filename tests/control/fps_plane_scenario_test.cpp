// The sample battle's second level, which holds an own fighter and bomber, played with a player at the desktop:
// a click on the fighter's hand-over button puts the player in it a second later; the mouse and W, A, S, D
// turn and climb it, the right button zooms, the left button fires the wing guns in turn, and Escape hands
// it back to an AI plane that flies on from where the body was. The bomber, taken the same way, drops three
// bombs with B and then no more; left mid-cooldown and taken again, it resumes the count where it stood, and
// flown nose down it crashes into the ground.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "battlefield/falling_bomb.hpp"
#include "control/bombarding_button.hpp"
#include "control/fps_canvas_update_buttons.hpp"
#include "control/fps_controller_plane.hpp"
#include "control/switch_to_plane_control_button.hpp"
#include "core/battle_commands_ally.hpp"
#include "core/battle_script.hpp"
#include "core/faction_controller.hpp"
#include "core/game_controller.hpp"
#include "core/game_types.hpp"
#include "core/mode_manager.hpp"
#include "core/saved_values.hpp"
#include "engine/app/engine_types.hpp"
#include "engine/input/input.hpp"
#include "engine/render/camera.hpp"
#include "engine/runtime/runtime.hpp"
#include "engine/ui/ui_rect.hpp"
#include "units/soldier_ww1_bomber.hpp"
#include "units/soldier_ww1_fps.hpp"
#include "units/soldier_ww1_plane.hpp"

namespace game {
namespace {

// Plays a whole battle run with scripted input and checks it from a callback that runs after each
// frame. The callback is a chain of phases: each waits for the game to reach a state, checks it,
// sends the next mouse or key input and moves on through next, which logs a milestone. A failed
// check logs its reason instead and jumps to Done, which ends the run. The log is compared with
// the expected milestones at the end, so a failure shows as the entry that differs.
class FpsPlaneScenario : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    eng::registerEngineTypes();
    registerGameTypes();
  }
};

// These steps just prepare and start the battle; the player's own input comes from afterFrame. The
// start at 1.0 lies before the 3 seconds after which the Waiting phase looks for the fighter's
// button.
constexpr const char* kScript = R"({
  "scene": "Scene_SampleBattle",
  "seed": 5,
  "time_limit": 90,
  "saved_values": {"_Faction": 0, "_Difficulty": 0, "_LevelToLoad": "Sample_2", "_UkSlotUnits": [1, 2, 3, 4, 5, 11],
                   "_IsTutorialEnded": 1, "_LevelUnlockedAllies": 2, "_DifficultyMultiplier": 0.6, "_Gold": 40},
  "steps": [
    {"at": 0.3, "select": 0},
    {"at": 0.3, "tap": "Infantry Flag Mass", "times": 10},
    {"at": 1.0, "start": true},
    {"at": 4.0, "order": "SetCommandTakeCover"}
  ]
})";

// The hand-over button of the own fighter (bomber false) or bomber, where it is on the screen.
SwitchToPlaneControlButton* handOverButton(bool bomber, eng::Vec2* screen) {
  // Each link from the hub to the button list may be null, and then there is no button yet. The
  // screen point is written on success alone, so callers must look at the result first.
  const GameController* hub = GameController::_I.get();
  const FactionController* ally = hub ? hub->Ally() : nullptr;
  const auto* commands = ally ? dynamic_cast<const BattleCommands_Ally*>(ally->BattleCommands()) : nullptr;
  if (!commands) return nullptr;
  for (const eng::Ref<SwitchToPlaneControlButton>& ref : commands->_ListOfSwitchToPlaneButton) {
    SwitchToPlaneControlButton* button = ref.get();
    const SoldierWW1_Plane* plane = button ? button->_Plane.get() : nullptr;
    if (!plane || !button->object().activeInHierarchy()) continue;
    // A bomber is a subclass of the plane, so the cast tells the kinds apart: when a fighter is
    // wanted, a bomber gives true against false and is skipped.
    if ((dynamic_cast<const SoldierWW1_Bomber*>(plane) != nullptr) != bomber) continue;
    const eng::UiRect* rect = button->getComponent<eng::UiRect>();
    if (!rect) continue;
    // The click goes to the middle of the rectangle: x 100 with width 40 gives 120.
    const eng::Rect r = rect->screenRect();
    *screen = {r.x + r.width / 2, r.y + r.height / 2};
    return button;
  }
  return nullptr;
}

// Counts the bombs that exist now, not those dropped so far; both flags must be set, so bombs of
// AI planes stay out.
int playersBombs() {
  int n = 0;
  for (const FallingBomb* b : eng::findObjectsOfType<FallingBomb>())
    if (b->_CreatedByFpsPlayer && b->_OwnedByFpsPlayer) ++n;
  return n;
}

TEST_F(FpsPlaneScenario, TheHandOverButtonsPutThePlayerInTheFighterAndTheBomberWhichFlyFireBombAndComeBack) {
  std::string error;
  auto script = parseBattleScript(kScript, &error);
  ASSERT_TRUE(script) << error;

  enum class Phase {
    Waiting, ClickedFighter, Turning, Zooming, Firing, LeavingFighter, FlyingOn,
    ClickedBomber, Bombing, Cooling, LeavingBomber, ClickedAgain, Resumed, Diving, Done
  };
  Phase phase = Phase::Waiting;
  // Frames since the phase began: next sets it to 0 and afterFrame adds one before the switch, so
  // a phase first sees 1.
  int frames = 0;
  double clickedAt = 0;
  std::vector<std::string> reached;
  // The reference turns null when the controller is destroyed. The phases read that as a lost
  // plane, as a finished hand-back or, in the dive, as the crash.
  eng::Ref<FpsController_Plane> plane;
  eng::Ref<SoldierWW1_Plane> back;
  // handBackAt serves twice: first as the place where the player's body was, then as the place
  // where the AI plane was found.
  eng::Vec3 start{0, 0, 0}, handBackAt{0, 0, 0};
  // Despite its name startYaw holds the yaw of the previous frame while turning; turned adds up
  // the changes.
  float startYaw = 0, turned = 0;
  int shotsBefore = 0;
  std::set<int> gunsSeen;
  float carried = 0;

  // The text is a milestone on success and a reason on failure. Both land in the same list, so a
  // failure explains itself in the final comparison.
  auto next = [&](Phase p, const std::string& what) {
    reached.push_back(what);
    phase = p;
    frames = 0;
  };
  auto bombButton = [&]() -> BombardingButton* {
    const FpsCanvasUpdateButtons* overlay = FpsCanvasUpdateButtons::_I.get();
    const eng::Object* o = overlay ? overlay->_BombardingButton.get() : nullptr;
    return o ? o->getComponent<BombardingButton>() : nullptr;
  };
  // A click on a hand-over button; the take-over comes a second later.
  auto clickButton = [&](bool bomber, Phase then, const char* what, double seconds) {
    // Without a button no input is sent and the phase stays, so the caller may try again on the
    // next frame.
    eng::Vec2 at;
    if (!handOverButton(bomber, &at)) return false;
    eng::ScriptedInput& player = eng::Input::current()->scripted();
    player.mouseMove(at);
    player.click(0, at);
    // Kept for takenOver, which accepts a take-over between 0.9 and 1.1 seconds after this moment.
    clickedAt = seconds;
    next(then, what);
    return true;
  };
  // Waits for the body of the take-over; true once it is there.
  auto takenOver = [&](ModeManager& modes, double seconds, bool bomber) {
    // False means either not yet or failed. Callers return in both cases, because after a failure
    // the phase is already Done.
    if (modes._GameMode != GlobalEnums::GameMode::Fps || !modes.PlayingFpsCharacter()) {
      if (frames > 200) next(Phase::Done, "no take-over");
      return false;
    }
    plane = dynamic_cast<FpsController_Plane*>(modes.PlayingFpsCharacter()->_FpsController.get());
    if (!plane) {
      next(Phase::Done, "not a plane controller");
      return false;
    }
    if (plane->_IsBombardeur != bomber) {
      next(Phase::Done, "the wrong plane");
      return false;
    }
    if (std::abs(seconds - clickedAt - 1) > 0.1) {
      next(Phase::Done, "not a second after the click");
      return false;
    }
    if (eng::Camera::primary() != plane->MainCamera()) {
      next(Phase::Done, "the plane's view is not the main camera");
      return false;
    }
    return true;
  };

  auto afterFrame = [&](double seconds) {
    eng::Input* in = eng::Input::current();
    GameController* hub = GameController::_I.get();
    ModeManager* modes = hub ? hub->ModeManager() : nullptr;
    // Done also stops the input, so nothing more is sent in frames that still follow.
    if (!in || !modes || phase == Phase::Done) return;
    eng::ScriptedInput& player = in->scripted();
    ++frames;
    switch (phase) {
      case Phase::Waiting:
        if (seconds < 3) return;
        // Tried on each frame from 3 seconds on; a button that has not shown up by 10 seconds is a
        // failure.
        if (!clickButton(false, Phase::ClickedFighter, "fighter's button", seconds) && seconds > 10)
          next(Phase::Done, "no fighter button");
        return;
      case Phase::ClickedFighter: {
        if (!takenOver(*modes, seconds, false)) return;
        start = plane->transform().position();
        startYaw = plane->transform().eulerAngles().y;
        // Both keys stay down through the Turning phase, which lets them go after 60 frames.
        player.keyDown(eng::Key::W);
        player.keyDown(eng::Key::D);
        // next returns nothing, so returning its call changes the phase and leaves the callback in
        // one statement.
        return next(Phase::Turning, "in the fighter");
      }
      case Phase::Turning: {
        if (!plane) return next(Phase::Done, "fighter lost");
        player.mouseMotion({12, 4});
        // Small changes are added up because one difference over the whole turn would fold at half
        // a circle: a right turn of 200 degrees would read as -160.
        turned += eng::math::deltaAngle(startYaw, plane->transform().eulerAngles().y);
        startYaw = plane->transform().eulerAngles().y;
        if (frames < 60) return;
        player.keyUp(eng::Key::W);
        player.keyUp(eng::Key::D);
        if (turned < 60) return next(Phase::Done, "no right turn " + std::to_string(turned));
        // A positive rotation is nose up, so together with the height check below this shows a
        // real climb.
        if (plane->rotation < 20) return next(Phase::Done, "no climb " + std::to_string(plane->rotation));
        if (plane->transform().position().y < start.y + 5) return next(Phase::Done, "no height gained");
        if (eng::math::distance(plane->transform().position(), start) < 20) return next(Phase::Done, "not flying");
        player.click(1, {960, 540});
        return next(Phase::Zooming, "turned and climbed");
      }
      case Phase::Zooming: {
        if (!plane) return next(Phase::Done, "fighter lost");
        if (frames < 60) return;
        // The zoom eases in rather than jumping, hence the 60 frames of waiting before the view
        // must be narrower than 45 degrees.
        if (!plane->_IsAiming || plane->MainCamera()->fieldOfView > 45) return next(Phase::Done, "no zoom");
        // The counter may already hold earlier shots, so just the difference over this phase is
        // judged.
        shotsBefore = SavedValues::_FpsShotsFired;
        player.mouseDown(0, {960, 540});
        return next(Phase::Firing, "zoomed");
      }
      case Phase::Firing: {
        if (!plane) return next(Phase::Done, "fighter lost");
        // Sampled on each frame while the button is held; two different indices in the set show
        // that the guns took turns.
        gunsSeen.insert(plane->_ActualPlaneShootingParticle);
        if (frames < 40) return;
        player.mouseUp(0, {960, 540});
        if (SavedValues::_FpsShotsFired - shotsBefore < 4) return next(Phase::Done, "the guns did not fire on");
        if (gunsSeen.size() != 2) return next(Phase::Done, "the guns did not take turns");
        // Must be read before Escape, since the controller is gone once the hand-back has
        // happened.
        handBackAt = plane->transform().position();
        player.tapKey(eng::Key::Escape);
        return next(Phase::LeavingFighter, "fired");
      }
      case Phase::LeavingFighter: {
        if (frames < 3) return;
        if (modes->_GameMode != GlobalEnums::GameMode::Strategy || plane) return next(Phase::Done, "no hand-back");
        // The AI plane is a new object, so it is recognised by side, kind and a distance under 3
        // from where the body was.
        for (SoldierWW1_Plane* p : eng::findObjectsOfType<SoldierWW1_Plane>())
          if (p->_Faction == GlobalEnums::Faction::Ally && !dynamic_cast<SoldierWW1_Bomber*>(p) &&
              eng::math::distance(p->transform().position(), handBackAt) < 3)
            back = p;
        if (!back) return next(Phase::Done, "no AI plane where the body was");
        // From here the flight is measured: the AI plane must be at least 10 away from this point
        // after 30 frames.
        handBackAt = back->transform().position();
        return next(Phase::FlyingOn, "handed back");
      }
      case Phase::FlyingOn: {
        if (frames < 30) return;
        if (!back || eng::math::distance(back->transform().position(), handBackAt) < 10)
          return next(Phase::Done, "the AI plane does not fly on");
        if (!clickButton(true, Phase::ClickedBomber, "bomber's button", seconds))
          next(Phase::Done, "no bomber button");
        return;
      }
      case Phase::ClickedBomber: {
        if (!takenOver(*modes, seconds, true)) return;
        BombardingButton* bombs = bombButton();
        if (!bombs || !bombs->object().activeInHierarchy()) return next(Phase::Done, "no bomb button");
        return next(Phase::Bombing, "in the bomber");
      }
      case Phase::Bombing: {
        if (!plane) return next(Phase::Done, "bomber lost");
        // B every 0.6 s: three bombs, and a fourth press that finds the long cooldown.
        if (frames % 36 == 1 && frames < 36 * 4) player.tapKey(eng::Key::B);
        // The presses fall on frames 1, 37, 73 and 109. The result is read at frame 149, well
        // after the last one.
        if (frames < 36 * 4 + 5) return;
        if (playersBombs() != 3) return next(Phase::Done, "not three bombs");
        BombardingButton* bombs = bombButton();
        if (!bombs || bombs->_State != BombardingButton::CooldownState::Big) return next(Phase::Done, "no cooldown");
        return next(Phase::Cooling, "three bombs");
      }
      case Phase::Cooling: {
        // The long cooldown runs for 120 frames first, so the value carried over differs clearly
        // from a freshly started one.
        if (frames < 120) return;
        carried = bombButton()->_CooldownRemaining;
        player.tapKey(eng::Key::Escape);
        return next(Phase::LeavingBomber, "cooling");
      }
      case Phase::LeavingBomber: {
        if (frames < 3) return;
        if (modes->_GameMode != GlobalEnums::GameMode::Strategy) return next(Phase::Done, "no hand-back");
        // Checked on each frame from the 3rd to the 30th, so the saved value must also stand still
        // while the player is out. The tolerance allows for the button counting a little further
        // after carried was read.
        if (std::abs(SavedValues::_BombardingCooldown - carried) > 0.05f) return next(Phase::Done, "nothing carried");
        if (frames < 30) return;
        if (!clickButton(true, Phase::ClickedAgain, "bomber's button again", seconds)) {
          // The list of planes with their state and height tells a bomber that was shot down from
          // a button that was not made.
          std::string planes;
          for (SoldierWW1_Plane* p : eng::findObjectsOfType<SoldierWW1_Plane>())
            planes += p->name() + (p->_IsAlive ? " alive " : " dead ") + std::to_string(p->transform().position().y) + "; ";
          next(Phase::Done, "no bomber button: " + planes);
        }
        return;
      }
      case Phase::ClickedAgain: {
        if (!takenOver(*modes, seconds, true)) return;
        const BombardingButton* bombs = bombButton();
        // At least 30 frames and the second of the take-over have passed since leaving, so an
        // equal count shows that this time was not taken off.
        if (!bombs || bombs->_State != BombardingButton::CooldownState::Big ||
            std::abs(bombs->_CooldownRemaining - carried) > 0.05f)
          return next(Phase::Done, "the cooldown did not resume");
        player.tapKey(eng::Key::B);
        return next(Phase::Resumed, "resumed");
      }
      case Phase::Resumed: {
        if (frames < 5) return;
        // Earlier bombs may have gone by now, so fewer than three is fine; just a larger number
        // would show a new drop.
        if (playersBombs() > 3) return next(Phase::Done, "a bomb during the cooldown");
        return next(Phase::Diving, "no bomb until the cooldown ends");
      }
      case Phase::Diving: {
        // Back over the map, then nose down into the ground: the body dies on the contact and its controller
        // goes with it.
        if (!plane) return next(Phase::Done, "crashed");
        // A limit for a plane that keeps flying, so that the log names its height instead of the
        // run going on.
        if (frames > 1200) return next(Phase::Done, "no crash at " + std::to_string(plane->transform().position().y));
        const eng::Vec3 p = plane->transform().position();
        const eng::Vec3 f = plane->transform().forward();
        // Both headings are measured from +z towards +x, and off is the turn still needed to face
        // the middle of the map. At x 200, z 0 and flying along +z the wanted heading is -90, so
        // off is -90 and the mouse moves left.
        const float off = eng::math::deltaAngle(std::atan2(f.x, f.z) * eng::math::kRad2Deg,
                                                std::atan2(-p.x, -p.z) * eng::math::kRad2Deg);
        // Farther out than 100 the plane steers towards the middle, and within 10 degrees of that
        // heading it flies straight so as not to swing around it.
        if (std::hypot(p.x, p.z) > 100) return player.mouseMotion({std::abs(off) < 10 ? 0.0f : (off > 0 ? 12.0f : -12.0f), 0});
        // Upward mouse motion climbed in the Turning phase, so the negative value pushes the nose
        // down.
        player.mouseMotion({0, -8});
        return;
      }
      case Phase::Done: return;
    }
  };

  BattleRunOptions options;
  options.contentDir = WW_SOURCE_DIR "/content";
  // The callback works on this function's locals by reference, which holds because the run is over
  // before they go out of scope.
  options.afterFrame = afterFrame;
  options.stop = [&] { return phase == Phase::Done; };
  std::ostringstream out;
  runBattleScript(*script, options, out);

  const std::vector<std::string> expected = {
      "fighter's button", "in the fighter", "turned and climbed", "zoomed", "fired", "handed back",
      "bomber's button",  "in the bomber",  "three bombs",        "cooling", "bomber's button again",
      "resumed",          "no bomb until the cooldown ends", "crashed"};
  // Order and completeness both count: a run that ends before the crash leaves a shorter list and
  // fails too. The run's output is printed with the difference.
  EXPECT_EQ(reached, expected) << out.str();
}

}  // namespace
}  // namespace game
