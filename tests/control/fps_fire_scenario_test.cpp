// The shipped sample battle with a player at the desktop who takes over an own rifleman once the fronts
// are near: the mouse turns him to the nearest enemy and the left button is held; his shots hit and kill,
// the magazine change runs through the arms' animation events, G throws a grenade that flies and blows up,
// and Escape hands him back. The shot effects do not pile up while he fires.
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
#include "engine/audio/audio_source.hpp"
#include "engine/app/engine_types.hpp"
#include "engine/input/input.hpp"
#include "engine/render/camera.hpp"
#include "engine/runtime/runtime.hpp"
#include "engine/runtime/time.hpp"
#include "units/soldier_ww1_fps.hpp"
#include "units/soldier_ww1_private.hpp"
#include "battlefield/throwed_grenade.hpp"
#include "core/saved_values.hpp"
#include "units/soldier_ww1_soldier.hpp"
#include "units/unit_selector.hpp"
#include "tests/control/pick_rifleman.hpp"

namespace game {
namespace {

// Plays a scripted battle and steers one soldier in it from a callback that the battle runner is
// given as its after-frame hook. The callback is a state machine: it reads the game's state, feeds
// mouse and key input into the scripted player and moves from phase to phase. Every phase change
// appends a label to one list; a step that fails appends its reason and jumps to Done, so
// comparing that list after the run shows how far the scenario got. Sound pitches and effect
// counts are sampled alongside, whatever the phase.
class FpsFireScenario : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    eng::registerEngineTypes();
    registerGameTypes();
  }
};

using testing_control::clickRifleman;

// The nearest live enemy soldier's chest, seen from `from`.
bool nearestEnemy(const eng::Vec3& from, eng::Vec3* at) {
  // With no live enemy, `at` stays unwritten and the result is false, so callers must test the
  // result before using the point.
  float best = 1e9f;
  bool found = false;
  for (SoldierWW1_Soldier* s : eng::findObjectsOfType<SoldierWW1_Soldier>()) {
    if (!s->_IsAlive || s->_Faction != GlobalEnums::Faction::Enemy) continue;
    const eng::Vec3 p = s->transform().position() + eng::Vec3(0, 1.2f, 0);
    const float d = eng::math::distance(p, from);
    if (d < best) {
      best = d;
      *at = p;
      found = true;
    }
  }
  return found;
}

// Objects already marked for destruction are left out, so an effect stops counting once its
// removal has been requested.
int liveNamed(const char* name) {
  int n = 0;
  for (const eng::Object* o : eng::Runtime::current()->objects())
    if (o && o->name() == name && !o->isDestroying()) ++n;
  return n;
}

TEST_F(FpsFireScenario, ATakenOverRiflemanTurnsToAnEnemyFiresKillsReloadsThrowsAGrenadeAndComesBack) {
  std::string error;
  auto script = loadBattleScript(WW_SOURCE_DIR "/content/scripts/sample_battle.json", &error);
  ASSERT_TRUE(script) << error;

  enum class Phase { Skipping, Waiting, Clicked, Firing, Grenade, Leaving, Done };
  Phase phase = Phase::Skipping;
  // Callback runs since the last phase change, not since the start: next() zeroes it, so the time
  // limits below are per phase.
  int frames = 0;
  std::vector<std::string> reached;
  eng::Ref<SoldierWW1_FPS> body;
  eng::Ref<FpsController_Soldier_WW1> fps;
  int killsAtTakeOver = 0, shotsAtTakeOver = 0, shotsFired = 0;
  bool changeSeen = false, reloadedAfterChange = false;
  int mostEffects = 0;
  eng::Ref<ThrowedGrenade> grenade;
  bool grenadeFlew = false, grenadeExploded = false;
  eng::Vec3 grenadeFrom{0, 0, 0};
  eng::Ref<eng::AudioSource> aiShotSound;  // an AI rifleman's: each of his shots draws a new pitch
  std::set<float> aiShotPitches;

  // The only place where the phase changes, which keeps the label list and the frame counter in
  // step with it.
  auto next = [&](Phase p, const std::string& what) {
    reached.push_back(what);
    phase = p;
    frames = 0;
  };
  // Mouse motion that turns the view onto the point: 100 pixels are one look unit of 12 degrees.
  auto aimAt = [&](eng::ScriptedInput& player, const eng::Vec3& target) {
    const eng::Transform& eye = fps->_WeaponCamera->transform();
    const eng::Vec3 to = target - eye.position();
    // Both directions are flattened onto the ground plane first, so the yaw does not depend on how
    // far the view is tilted.
    const float yaw = eng::math::signedAngle(eng::math::projectOnPlane(eye.forward(), {0, 1, 0}),
                                             eng::math::projectOnPlane(to, {0, 1, 0}), {0, 1, 0});
    const float wantPitch = std::atan2(to.y, std::hypot(to.x, to.z)) * eng::math::kRad2Deg;
    // The wanted pitch is absolute while mouse motion is relative, so the current tilt is taken
    // off: wanted 3 degrees at a tilt of -3 gives 6 degrees, sent as 6 / 12 * 100 = 50 pixels.
    const float pitch = wantPitch - fps->rotation;
    player.mouseMotion({yaw / 12 * 100, pitch / 12 * 100});
  };
  auto afterFrame = [&](double seconds) {
    eng::Input* in = eng::Input::current();
    GameController* hub = GameController::_I.get();
    ModeManager* modes = hub ? hub->ModeManager() : nullptr;
    if (!in || !modes) return;
    eng::ScriptedInput& player = in->scripted();
    ++frames;
    int effects = 0;
    for (const char* made : {"FPS Muzzle Flash", "FPS Shot Trail", "FPS Rifle Case", "Blood Particle",
                             "Ground Hit Effect", "Vehicle Hit Effect", "Water Hit Effect"})
      effects += liveNamed(made);
    // Keeps the peak over the whole run, since a pile-up may have cleared by the time the battle
    // ends.
    mostEffects = std::max(mostEffects, effects);
    if (!aiShotSound)
      for (SoldierWW1_Private* s : eng::findObjectsOfType<SoldierWW1_Private>())
        if (s->_IsAlive && !s->_IsMachineGunner && !s->_IsSniper && s->_ShotSoundAudioSource1) {
          aiShotSound = s->_ShotSoundAudioSource1;
          break;
        }
    // Sampled on every pass, but the set keeps only distinct values, so its size tells how many
    // different pitches were seen.
    if (const eng::AudioSource* sound = aiShotSound.get()) aiShotPitches.insert(sound->pitch);
    switch (phase) {
      case Phase::Skipping: {
        bool showing = false;
        for (const eng::Object* o : eng::Runtime::current()->objects())
          if (o && o->name() == "Cutscene" && o->activeInHierarchy()) showing = true;
        if (!showing) return next(Phase::Waiting, "cutscene gone");
        // Clicks on every sixth frame, not on each one, until no active cutscene object is left.
        if (frames % 6 == 0) player.click(0, {960, 100});
        return;
      }
      case Phase::Waiting: {
        // A failed pick is no error: the phase stays and the click is tried again on the next
        // frame.
        if (seconds < 12 || !clickRifleman(player)) return;
        return next(Phase::Clicked, "click");
      }
      case Phase::Clicked: {
        if (modes->_GameMode != GlobalEnums::GameMode::Fps || !modes->PlayingFpsCharacter()) {
          if (frames > 300) next(Phase::Done, "no take-over");
          return;
        }
        if (!body) {
          body = modes->PlayingFpsCharacter();
          // Restarts the count at the first sight of the body, so the 30 frames of settling run
          // from the take-over and not from the click.
          frames = 0;
        }
        if (frames < 30) return;
        fps = dynamic_cast<FpsController_Soldier_WW1*>(body->_FpsController.get());
        if (!fps) return next(Phase::Done, "no rifleman controller");
        // The counters are static and may not be zero here, so later checks compare against these
        // starting values.
        killsAtTakeOver = SavedValues::_FpsKills;
        shotsAtTakeOver = SavedValues::_FpsShotsFired;
        player.click(1, {960, 540});  // aims: the spread halves
        // The button stays down until the mouseUp at the end of the firing phase, so the shots all
        // come from one long press.
        player.mouseDown(0, {960, 540});
        return next(Phase::Firing, "taken over");
      }
      case Phase::Firing: {
        if (!fps || !body || !body->_IsAlive) return next(Phase::Done, "body lost");
        eng::Vec3 target;
        // Aims afresh every frame, because the soldier and his target both move; without an enemy
        // the view stays where it is.
        if (nearestEnemy(fps->_WeaponCamera->transform().position(), &target)) aimAt(player, target);
        const eng::Animator* arms = fps->_Animator.get();
        if (arms && arms->getBool("changeMagazine")) changeSeen = true;
        // Needs a change seen on an earlier frame that has since ended with the weapon loaded, so
        // a rifle that was simply loaded from the start does not pass.
        if (changeSeen && arms && !arms->getBool("changeMagazine") && fps->_IsLoaded) reloadedAfterChange = true;
        // Fires for more than 1000 frames even after an early kill and reload, and gives up
        // waiting for them at 3000.
        if (frames < 50 * 60 && !(SavedValues::_FpsKills > killsAtTakeOver && reloadedAfterChange && frames > 50 * 20))
          return;
        player.mouseUp(0, {960, 540});
        shotsFired = SavedValues::_FpsShotsFired - shotsAtTakeOver;
        if (SavedValues::_FpsKills <= killsAtTakeOver) return next(Phase::Done, "no kill");
        if (!reloadedAfterChange) return next(Phase::Done, "no magazine change");
        // Guarantees one grenade to throw, whatever number the soldier was given.
        fps->_GrenadeCount = std::max(fps->_GrenadeCount, 1);
        player.tapKey(eng::Key::G);
        return next(Phase::Grenade, "fired and killed");
      }
      case Phase::Grenade: {
        if (!fps) return next(Phase::Done, "body lost");
        if (!grenade)
          for (ThrowedGrenade* g : eng::findObjectsOfType<ThrowedGrenade>())
            if (g->_IsFpsGrenade || g->_OwnedByFpsPlayer) {
              grenade = g;
              // The first position seen, from which the flight distance is measured.
              grenadeFrom = g->transform().position();
            }
        if (ThrowedGrenade* g = grenade.get()) {
          if (eng::math::distance(g->transform().position(), grenadeFrom) > 3) grenadeFlew = true;
          if (g->hasExploded()) grenadeExploded = true;
        } else if (grenadeFlew) {
          // A vanished grenade counts as exploded only if it had already travelled more than 3 m.
          grenadeExploded = true;  // gone with its blast
        }
        if (!grenadeExploded && frames < 50 * 8) return;
        if (!grenadeFlew || !grenadeExploded) return next(Phase::Done, "no grenade blast");
        player.tapKey(eng::Key::Escape);
        return next(Phase::Leaving, "grenade thrown");
      }
      case Phase::Leaving: {
        if (frames < 3) return;
        // The reference to the body must be empty as well: strategy mode alone does not prove the
        // hand-back.
        if (modes->_GameMode != GlobalEnums::GameMode::Strategy || body) return next(Phase::Done, "no hand-back");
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
  // The time scale is global and outlives the run, so it is put back for tests that follow in the
  // same process.
  eng::Time::setTimeScale(1);

  const std::vector<std::string> expected = {"cutscene gone", "click", "taken over", "fired and killed",
                                             "grenade thrown", "handed back"};
  // A failure shows its reason in place of the missing step, for example "no kill" where "fired
  // and killed" should stand.
  EXPECT_EQ(reached, expected) << out.str();
  EXPECT_GE(shotsFired, 6) << "a magazine and more";
  EXPECT_LT(mostEffects, 40) << "shot effects pile up";
  EXPECT_GE(aiShotPitches.size(), 3u) << "the AI rifleman's shots keep one pitch";
  for (float pitch : aiShotPitches) {
    EXPECT_GE(pitch, 0.9f);
    EXPECT_LE(pitch, 1.1f);
  }
}

}  // namespace
}  // namespace game
