// The shipped mixed battle played from its script with a player at the desktop: a click takes over the own
// tank bought on the tank pad; W and D drive and turn it with the tracks running, the mouse swings the
// world-held turret, the right button enters the gun sight, the left button fires at an enemy with the
// player's own explosion, the gun reloads, and Escape hands the tank back to the AI as it stood.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "battlefield/explosion.hpp"
#include "control/fps_controller_tank.hpp"
#include "core/battle_script.hpp"
#include "core/game_controller.hpp"
#include "core/game_types.hpp"
#include "core/mode_manager.hpp"
#include "engine/app/engine_types.hpp"
#include "engine/input/input.hpp"
#include "engine/render/camera.hpp"
#include "engine/runtime/runtime.hpp"
#include "units/soldier_ww1_fps.hpp"
#include "units/soldier_ww1_tank.hpp"
#include "units/unit_selector.hpp"
#include "units/vehicle_track.hpp"

namespace game {
namespace {

// Plays a whole scripted battle and steers it from a callback that runs after every frame. The
// callback is a state machine: each phase waits a number of frames, checks what the previous input
// did, sends the next input and moves on, so the phases depend on their order. Each step reached,
// or the reason for stopping, is appended to one list, and the test compares that list with the
// expected sequence once the battle has run to its end.
class FpsTankScenario : public ::testing::Test {
 protected:
  // Runs once before the suite's first test, so both sets of types are registered before the
  // script is loaded and played.
  static void SetUpTestSuite() {
    eng::registerEngineTypes();
    registerGameTypes();
  }
};

// Heading in degrees from 0 up to 360, measured from +z towards +x. A forward of (-1, 0, 0) gives
// -90 from atan2 and comes back as 270.
float worldYaw(const eng::Object& o) {
  const eng::Vec3 f = o.transform().forward();
  float yaw = std::atan2(f.x, f.z) * eng::math::kRad2Deg;
  return yaw < 0 ? yaw + 360 : yaw;
}

// The own tank the strategy camera sees, and where on the screen to click it.
SoldierWW1_Tank* pickOwnTank(eng::Vec2* screen) {
  const UnitSelector* picker = eng::findObjectOfType<UnitSelector>();
  const eng::Camera* camera = picker ? picker->_RTScamera.get() : nullptr;
  if (!camera) return nullptr;
  // The first living allied tank that passes the screen test wins, not the nearest one. The output
  // point is written only when a tank is returned.
  for (SoldierWW1_Tank* t : eng::findObjectsOfType<SoldierWW1_Tank>()) {
    if (!t->_IsAlive || t->_Faction != GlobalEnums::Faction::Ally) continue;
    // The tank pad lies at the foot of the opening view: the click goes to the top of the tank's front.
    const eng::Transform& at = t->transform();
    const eng::Vec3 p = camera->worldToScreenPoint(at.position() + at.up() * 2.0f + at.forward() * 2.5f);
    // A point with z of zero or less is not in front of the camera, although its x and y may still
    // look valid. The limits keep the click 20 pixels inside the borders of a 1920 by 1080 screen.
    if (p.z <= 0 || p.x < 20 || p.x > 1900 || p.y < 20 || p.y > 1060) continue;
    *screen = {p.x, p.y};
    return t;
  }
  return nullptr;
}

TEST_F(FpsTankScenario, AClickTakesOverTheOwnTankWhichDrivesTurnsAimsFiresReloadsAndComesBack) {
  std::string error;
  auto script = loadBattleScript(WW_SOURCE_DIR "/content/scripts/mixed_battle.json", &error);
  ASSERT_TRUE(script) << error;

  enum class Phase { Skipping, Waiting, Clicked, Driving, Swinging, Aiming, Firing, Reloading, Leaving, Done };
  Phase phase = Phase::Skipping;
  int frames = 0;
  std::vector<std::string> reached;
  // These handles read as empty once their object is gone. The tank check ahead of the switch and
  // the hand-back check in Leaving both rely on that.
  eng::Ref<SoldierWW1_FPS> body;
  eng::Ref<FpsController_Tank> tank;
  eng::Vec3 start{0, 0, 0};
  float hullYaw = 0, turretYaw = 0, cameraYaw = 0;
  bool tracksRan = false;
  eng::Vec3 handBackAt{0, 0, 0};
  eng::Vec3 turretAngles{0, 0, 0};

  // Restarting the frame count here lets every phase measure its waits from its own beginning.
  // Failures pass through here too, so the reason shows up in the final comparison.
  auto next = [&](Phase p, const std::string& what) {
    reached.push_back(what);
    phase = p;
    frames = 0;
  };
  auto afterFrame = [&](double seconds) {
    eng::Input* in = eng::Input::current();
    GameController* hub = GameController::_I.get();
    ModeManager* modes = hub ? hub->ModeManager() : nullptr;
    if (!in || !modes) return;
    eng::ScriptedInput& player = in->scripted();
    // Counted before the phase runs, so a phase sees 1 on its first call.
    ++frames;
    // The exempt phases are those before the controller is known and those after it may rightly
    // have gone. In the others, a tank lost in battle ends the run with a clear reason instead of
    // a null access below.
    if (phase != Phase::Skipping && phase != Phase::Waiting && phase != Phase::Clicked && phase != Phase::Leaving &&
        phase != Phase::Done && !tank)
      return next(Phase::Done, "tank lost");
    switch (phase) {
      case Phase::Skipping: {
        bool showing = false;
        for (const eng::Object* o : eng::Runtime::current()->objects())
          if (o && o->name() == "Cutscene" && o->activeInHierarchy()) showing = true;
        if (!showing) return next(Phase::Waiting, "cutscene gone");
        // One click in six frames, repeated until no active Cutscene object is left.
        if (frames % 6 == 0) player.click(0, {960, 100});
        return;
      }
      case Phase::Waiting: {
        // The search starts at six seconds and is repeated each frame until a tank is in view,
        // giving up after thirty.
        if (seconds < 6) return;
        eng::Vec2 at;
        if (!pickOwnTank(&at)) {
          if (seconds > 30) next(Phase::Done, "no own tank in view");
          return;
        }
        player.mouseMove(at);
        player.click(0, at);
        return next(Phase::Clicked, "click");
      }
      case Phase::Clicked: {
        // The take-over need not happen in the frame of the click, so up to 300 frames are allowed
        // for it.
        if (modes->_GameMode != GlobalEnums::GameMode::Fps || !modes->PlayingFpsCharacter()) {
          if (frames > 300) next(Phase::Done, "no take-over");
          return;
        }
        // Done once. Resetting the count makes the 30 frames of settling below start at the
        // take-over and not at the click.
        if (!body) {
          body = modes->PlayingFpsCharacter();
          tank = dynamic_cast<FpsController_Tank*>(body->_FpsController.get());
          frames = 0;
        }
        if (!tank) return next(Phase::Done, "no tank controller");
        if (frames < 30) return;
        const eng::Camera* view = tank->MainCamera();
        if (!view || !view->object().transform().isChildOf(tank->cameraTransform->transform()))
          return next(Phase::Done, "not the tank's own view");
        if (eng::Camera::primary() != view) return next(Phase::Done, "the tank's view is not the main camera");
        // The reference values are read before the keys go down, so the drive is measured from
        // rest.
        start = body->transform().position();
        hullYaw = body->transform().eulerAngles().y;
        turretYaw = worldYaw(*tank->_TankTurret);
        player.keyDown(eng::Key::W);
        player.keyDown(eng::Key::D);
        return next(Phase::Driving, "taken over");
      }
      case Phase::Driving: {
        // Remembered over the whole drive, because the scroll speed only tells about the current
        // frame.
        if (tank->_Tread_L && std::abs(tank->_Tread_L->scrollSpeed) > 0.01f) tracksRan = true;
        if (frames < 100) return;
        player.keyUp(eng::Key::W);
        player.keyUp(eng::Key::D);
        const eng::Vec3 moved = body->transform().position() - start;
        if (std::hypot(moved.x, moved.z) < 2) return next(Phase::Done, "no drive");
        // deltaAngle takes the short way round, so a turn from 350 to 15 counts as 25 degrees and
        // not as 335.
        if (std::abs(eng::math::deltaAngle(hullYaw, body->transform().eulerAngles().y)) < 20)
          return next(Phase::Done, "no hull turn");
        if (!tracksRan) return next(Phase::Done, "tracks still");
        if (std::abs(eng::math::deltaAngle(turretYaw, worldYaw(*tank->_TankTurret))) > 1)
          return next(Phase::Done, "turret swung with the hull");
        // The camera's yaw must be stored before the mouse moves, or the swing would have no
        // baseline.
        cameraYaw = tank->_CameraYaw;
        player.mouseMotion({250, 0});
        return next(Phase::Swinging, "drove");
      }
      case Phase::Swinging: {
        if (frames < 60) return;
        // The difference keeps its sign: the camera has to swing at least five degrees towards
        // growing yaw, and a swing the other way fails.
        if (eng::math::deltaAngle(cameraYaw, tank->_CameraYaw) < 5) return next(Phase::Done, "no camera swing");
        if (std::abs(eng::math::deltaAngle(tank->_CameraYaw, worldYaw(*tank->_TankTurret))) > 0.5f)
          return next(Phase::Done, "turret did not follow");
        player.click(1, {960, 540});
        return next(Phase::Aiming, "swung");
      }
      case Phase::Aiming: {
        if (frames < 60) return;
        const eng::Camera* view = tank->MainCamera();
        if (!tank->_IsAiming || !view || view->fieldOfView > 40) return next(Phase::Done, "no sight");
        // A steady gunner: the sight is laid on the nearest enemy.
        const SoldierWW1* target = nullptr;
        float best = 1e9f;
        const eng::Vec3 gun = tank->_TankTurretCannon->transform().position();
        for (SoldierWW1* s : eng::findObjectsOfType<SoldierWW1>()) {
          if (!s->_IsAlive || s->_Faction != GlobalEnums::Faction::Enemy) continue;
          const float d = eng::math::distance(s->transform().position(), gun);
          if (d < best) {
            best = d;
            target = s;
          }
        }
        if (!target || best > tank->_FpsRange) return next(Phase::Done, "no enemy in range");
        // Aims one metre above the target's origin, as seen from the gun.
        const eng::Vec3 to = target->transform().position() + eng::Vec3(0, 1, 0) - gun;
        float yaw = std::atan2(to.x, to.z) * eng::math::kRad2Deg;
        tank->_AimDesiredWorldYaw = yaw < 0 ? yaw + 360 : yaw;
        // Pitch is positive downwards, hence the minus sign: an aim point 2 m below the gun and 20
        // m away gives about +5.7 degrees.
        tank->_AimDesiredPitch = -std::atan2(to.y, std::hypot(to.x, to.z)) * eng::math::kRad2Deg;
        return next(Phase::Firing, "aimed");
      }
      case Phase::Firing: {
        // Sixty frames let the gun swing onto the aim set before. The test for equality makes it
        // click exactly once, and the result is read three frames later.
        if (frames == 60) {
          if (!tank->_IsLoaded) return next(Phase::Done, "not loaded");
          player.click(0, {960, 540});
        }
        if (frames < 63) return;
        if (tank->_IsLoaded) return next(Phase::Done, "no shot");
        bool players = false;
        // The battle's other explosions may be present as well, so only one marked as the player's
        // counts.
        for (const Explosion* e : eng::findObjectsOfType<Explosion>())
          if (e->_IsOwnedByFpsPlayer) players = true;
        if (!players) return next(Phase::Done, "no explosion of the player's");
        return next(Phase::Reloading, "fired");
      }
      case Phase::Reloading: {
        if (!tank->_IsLoaded) {
          // Both limits are in frames and scale with the reload time: 4 seconds would have to end
          // between frames 195 and 270.
          if (frames > 60 * tank->_AutoReloadTime + 30) next(Phase::Done, "no reload");
          return;
        }
        if (frames < 50 * tank->_AutoReloadTime - 5) return next(Phase::Done, "reloaded too soon");
        // Place and turret angles are kept before Escape, since the body no longer exists when
        // they are compared.
        handBackAt = body->transform().position();
        turretAngles = tank->_TankTurret->transform().localEulerAngles();
        player.tapKey(eng::Key::Escape);
        return next(Phase::Leaving, "reloaded");
      }
      case Phase::Leaving: {
        if (frames < 3) return;
        if (modes->_GameMode != GlobalEnums::GameMode::Strategy || body) return next(Phase::Done, "no hand-back");
        const SoldierWW1_Tank* back = nullptr;
        // The AI tank is a different object from the body, so it is recognised by its side and by
        // standing within 1.5 m of where the body stood.
        for (SoldierWW1_Tank* t : eng::findObjectsOfType<SoldierWW1_Tank>())
          if (t->_Faction == GlobalEnums::Faction::Ally &&
              eng::math::distance(t->transform().position(), handBackAt) < 1.5f)
            back = t;
        if (!back) return next(Phase::Done, "no AI tank at the body's place");
        const eng::Vec3 angles = back->_TankTurret->transform().localEulerAngles();
        if (std::abs(eng::math::deltaAngle(angles.y, turretAngles.y)) > 1)
          return next(Phase::Done, "turret angles lost");
        // Objects already being destroyed may still be listed and are not counted as left behind.
        for (const eng::Object* o : eng::Runtime::current()->objects())
          if (o && !o->isDestroying() && o->name() == "Camera Rig") return next(Phase::Done, "camera left behind");
        return next(Phase::Done, "handed back");
      }
      // Nothing more is sent, but the battle plays on, which the check of its end needs.
      case Phase::Done: return;
    }
  };

  BattleRunOptions options;
  options.contentDir = WW_SOURCE_DIR "/content";
  options.afterFrame = afterFrame;
  std::ostringstream out;
  BattleRunResult result;
  runBattleScript(*script, options, out, &result);

  // The whole list must match, so a skipped step or an early stop fails and the last entry names
  // the cause.
  const std::vector<std::string> expected = {"cutscene gone", "click", "taken over", "drove", "swung",
                                             "aimed",         "fired", "reloaded",   "handed back"};
  EXPECT_EQ(reached, expected) << out.str();
  EXPECT_TRUE(result.ended) << "the battle still comes to its end";
}

}  // namespace
}  // namespace game
