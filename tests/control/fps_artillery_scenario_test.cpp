// The shipped mixed battle played from its script with a player at the desktop: the own field gun is taken
// over with its crew and reaches Aiming once the crew stands at the posts (after T when it started toward
// the trail); A, D, W and S lay it, Space fires a shell that lands near the end of the predicted path and
// bursts, the reload ends, T sends the crew to the trail, W pushes the gun, and Escape hands it back to an
// AI gun with the same crew.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "battlefield/artillery_projectile.hpp"
#include "battlefield/artillery_unit.hpp"
#include "battlefield/explosion.hpp"
#include "control/artillery_state_button.hpp"
#include "control/fps_controller_artillery.hpp"
#include "core/battle_script.hpp"
#include "core/game_controller.hpp"
#include "core/game_types.hpp"
#include "core/mode_manager.hpp"
#include "engine/app/engine_types.hpp"
#include "engine/input/input.hpp"
#include "engine/render/line_renderer.hpp"
#include "engine/runtime/runtime.hpp"
#include "units/soldier_ww1_artillery_crew.hpp"
#include "units/soldier_ww1_fps.hpp"

namespace game {
namespace {

using CrewState = GlobalEnums::CrewState;

// The battle builds its objects from content by type, so both registries must be filled first;
// GoogleTest runs this static set-up once, before the suite's first test.
class FpsArtilleryScenario : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    eng::registerEngineTypes();
    registerGameTypes();
  }
};

// The battle owns the loop: runBattleScript calls afterFrame, and the test acts as a state machine
// in it. Each step appends a word to `reached`; a failed step appends its reason and goes to Done,
// so the last entry names what went wrong.
TEST_F(FpsArtilleryScenario, TheOwnFieldGunIsServedLaidFiredPushedAndHandedBack) {
  std::string error;
  auto script = loadBattleScript(WW_SOURCE_DIR "/content/scripts/mixed_battle.json", &error);
  ASSERT_TRUE(script) << error;

  enum class Phase { Waiting, Anchoring, Laying, Firing, Flying, Reloading, Releasing, Pushing, Leaving, Done };
  Phase phase = Phase::Waiting;
  int frames = 0;
  std::vector<std::string> reached;
  // An empty reference carries meaning here: losing the gun between Anchoring and Pushing is a
  // failure, while Leaving requires it to be gone.
  eng::Ref<FpsController_Artillery> gun;
  std::vector<eng::Ref<SoldierWW1_ArtilleryCrew>> crew;
  eng::Ref<ArtilleryProjectile> shell;
  eng::Vec3 lineEnd{0, 0, 0}, landed{0, 0, 0}, start{0, 0, 0};
  float yaw = 0, pitch = 0;

  // The overlay's state button shows the side of the cycle the gun is on.
  auto buttonShows = [](bool aimSide) {
    // Both icons must agree: exactly one is active, and which one tells the side. No button, or
    // one inside an inactive parent, counts as showing nothing for either side.
    const ArtilleryStateButton* button = eng::findObjectOfType<ArtilleryStateButton>();
    return button && button->object().activeInHierarchy() && button->_IconState1->activeSelf() == aimSide &&
           button->_IconState2->activeSelf() != aimSide;
  };
  // Resets the frame count, which afterFrame raises before the switch, so a new phase sees 1 on
  // its first call.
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
    ++frames;
    if (phase != Phase::Waiting && phase != Phase::Leaving && phase != Phase::Done && !gun)
      return next(Phase::Done, "gun lost");
    switch (phase) {
      case Phase::Waiting: {
        if (seconds < 8) return;
        for (ArtilleryUnit* g : eng::findObjectsOfType<ArtilleryUnit>()) {
          if (g->_Faction != GlobalEnums::Faction::Ally || g->crewMembers.size() != 2) continue;
          // The list is copied before the change, because it is compared twice later: with the new
          // controller's crew, and with that of the gun that takes over at the end.
          crew = g->crewMembers;
          g->ChangeIntoSoldier();
          break;
        }
        // There is one attempt only. If no allied gun with two crew members was found, no
        // character is being played and the run ends as "no take-over".
        SoldierWW1_FPS* body = modes->PlayingFpsCharacter();
        if (!body) return next(Phase::Done, "no take-over");
        gun = dynamic_cast<FpsController_Artillery*>(body->_FpsController.get());
        if (!gun) return next(Phase::Done, "no field-gun controller");
        if (gun->GetCrewMembers() != crew) return next(Phase::Done, "not the gun's crew");
        return next(Phase::Anchoring, "taken over");
      }
      case Phase::Anchoring: {
        // A crew that was heading for the trail first has to arrive there: T is tapped only in
        // Idle, so in the moving states the phase simply waits, for at most 1200 frames.
        if (gun->artilleryState == CrewState::Idle) player.tapKey(eng::Key::T);
        if (gun->artilleryState != CrewState::Aiming) {
          if (frames > 60 * 20) next(Phase::Done, "never aiming");
          return;
        }
        // Aiming sends the crew to the aim posts once more, where they stand already.
        for (const eng::Ref<SoldierWW1_ArtilleryCrew>& m : gun->GetCrewMembers()) {
          // The post is looked up by the member's own crew index, not by its place in the list;
          // the two orders need not match.
          const eng::Object* post = gun->crewPositions[static_cast<size_t>(m->_CrewIndex)].get();
          eng::Vec3 off = post->transform().position() - m->transform().position();
          off.y = 0;
          if (eng::math::magnitude(off) > 0.3f) return next(Phase::Done, "aiming before the crew stands");
        }
        if (!buttonShows(true)) return next(Phase::Done, "the state button shows no aiming");
        // Local angles are kept from before the keys go down, so a turn of the whole gun would not
        // count as laying.
        yaw = gun->_TankTurret->transform().localEulerAngles().y;
        pitch = gun->_TankTurretCannon->transform().localEulerAngles().x;
        player.keyDown(eng::Key::D);
        player.keyDown(eng::Key::W);
        player.mouseMotion({120, 0});
        return next(Phase::Laying, "aiming");
      }
      case Phase::Laying: {
        if (frames < 90) return;
        player.keyUp(eng::Key::D);
        player.keyUp(eng::Key::W);
        // The signed shortest difference is used, so a barrel going from 2 to 340 degrees counts
        // as 22 degrees moved, not 338.
        if (std::abs(eng::math::deltaAngle(yaw, gun->_TankTurret->transform().localEulerAngles().y)) < 3)
          return next(Phase::Done, "no traverse");
        if (std::abs(eng::math::deltaAngle(pitch, gun->_TankTurretCannon->transform().localEulerAngles().x)) < 3)
          return next(Phase::Done, "no elevation");
        return next(Phase::Firing, "laid");
      }
      case Phase::Firing: {
        // The end of the path has to be read before the shot, since the line is only there while
        // aiming. Space is tapped in this one frame, and the shell is looked for three frames
        // later.
        if (frames == 5) {
          const eng::LineRenderer* line = gun->trajectoryLine.get();
          if (!line || !line->enabled() || line->positionCount() < 2) return next(Phase::Done, "no predicted path");
          lineEnd = line->position(line->positionCount() - 1);
          player.tapKey(eng::Key::Space);
        }
        if (frames < 8) return;
        // Other guns fire in the same battle, so a shell counts only if it was launched and
        // belongs to the player.
        for (ArtilleryProjectile* p : eng::findObjectsOfType<ArtilleryProjectile>())
          if (p->isInitialized && p->_IsOwnedByFpsPlayer) shell = p;
        if (!shell) return next(Phase::Done, "no shell");
        if (gun->artilleryState != CrewState::Reloading) return next(Phase::Done, "not reloading");
        return next(Phase::Flying, "fired");
      }
      case Phase::Flying: {
        // The reference empties when the shell is removed. The burst is looked for in that same
        // call, within 8 units of the predicted end.
        if (shell) {
          landed = shell->transform().position();
          if (frames > 60 * 20) next(Phase::Done, "shell never landed");
          return;
        }
        bool burst = false;
        for (const Explosion* e : eng::findObjectsOfType<Explosion>())
          if (e->_IsOwnedByFpsPlayer && eng::math::distance(e->transform().position(), lineEnd) < 8) burst = true;
        if (!burst) return next(Phase::Done, "no burst of the player's near the path's end");
        return next(Phase::Reloading, "landed");
      }
      case Phase::Reloading: {
        // The reload also runs while the shell flies, so this may pass on the first call.
        if (gun->artilleryState != CrewState::Aiming) {
          if (frames > 60 * 8) next(Phase::Done, "no reload");
          return;
        }
        player.tapKey(eng::Key::T);
        return next(Phase::Releasing, "reloaded");
      }
      case Phase::Releasing: {
        if (gun->artilleryState != CrewState::Idle) {
          if (frames > 60 * 20) next(Phase::Done, "never released");
          return;
        }
        if (!buttonShows(false)) return next(Phase::Done, "the state button shows no release");
        start = gun->transform().position();
        player.keyDown(eng::Key::W);
        return next(Phase::Pushing, "released");
      }
      case Phase::Pushing: {
        if (frames < 120) return;
        player.keyUp(eng::Key::W);
        if (eng::math::distance(start, gun->transform().position()) < 0.5f) return next(Phase::Done, "no push");
        player.tapKey(eng::Key::Escape);
        return next(Phase::Leaving, "pushed");
      }
      case Phase::Leaving: {
        if (frames < 3) return;
        if (modes->_GameMode != GlobalEnums::GameMode::Strategy || gun) return next(Phase::Done, "no hand-back");
        for (ArtilleryUnit* g : eng::findObjectsOfType<ArtilleryUnit>()) {
          // Empty entries are dropped, then the lists are compared element by element: the AI gun
          // must have the same two members in the same order.
          std::vector<eng::Ref<SoldierWW1_ArtilleryCrew>> served;
          for (const eng::Ref<SoldierWW1_ArtilleryCrew>& m : g->crewMembers)
            if (m) served.push_back(m);
          if (g->_Faction == GlobalEnums::Faction::Ally && served == crew) return next(Phase::Done, "handed back");
        }
        return next(Phase::Done, "no AI gun with the crew");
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

  // With a timeout in the second step the list would read "taken over", "never aiming", and the
  // battle's output is printed beside it.
  const std::vector<std::string> expected = {"taken over", "aiming",   "laid",   "fired",      "landed",
                                             "reloaded",   "released", "pushed", "handed back"};
  EXPECT_EQ(reached, expected) << out.str();
}

}  // namespace
}  // namespace game
