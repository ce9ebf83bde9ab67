// The shipped infantry battle played from its script with a player at the desktop: the bought officer is
// taken over with a click and carries his rifle, L twice brings the drum, the right button drums while he
// stands still (the beat keeps sounding), the second press ends it, and Escape hands back a rebuilt AI
// officer.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "control/fps_controller_soldier_brin2.hpp"
#include "core/battle_script.hpp"
#include "core/game_controller.hpp"
#include "core/game_types.hpp"
#include "core/mode_manager.hpp"
#include "core/ranks.hpp"
#include "core/saved_values.hpp"
#include "engine/anim/animator.hpp"
#include "engine/app/engine_types.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/input/input.hpp"
#include "engine/render/camera.hpp"
#include "engine/runtime/runtime.hpp"
#include "tests/control/pick_rifleman.hpp"
#include "units/soldier_ww1_fps.hpp"
#include "units/soldier_ww1_officer.hpp"
#include "units/unit_selector.hpp"
#include "units/weapons.hpp"

namespace game {
namespace {

using testing_control::named;

// Both registries are filled once for the suite, engine types before game types, so they are ready
// before the test loads and runs the battle.
class OfficerScenario : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    eng::registerEngineTypes();
    registerGameTypes();
  }
};

// Counts sounding beats by shape: an object called "Drum" with an AudioSource but no Weapons,
// which keeps a Drum that is itself a weapon out of the count. One already being destroyed is
// skipped, so a beat that was just ended counts as 0.
int drumBeats() {
  int n = 0;
  for (const eng::Object* o : eng::Runtime::current()->objects())
    if (o && o->name() == "Drum" && !o->isDestroying() && o->getComponent<eng::AudioSource>() &&
        !o->getComponent<Weapons>())
      ++n;
  return n;
}

// The own officer the strategy camera sees, nearest the screen's centre.
SoldierWW1_Officer* pickOfficer(eng::Vec2* screen) {
  // Without a selector or its camera the result is null and the caller's point stays unwritten.
  const UnitSelector* picker = eng::findObjectOfType<UnitSelector>();
  const eng::Camera* camera = picker ? picker->_RTScamera.get() : nullptr;
  if (!camera) return nullptr;
  SoldierWW1_Officer* best = nullptr;
  float bestDistance = 1e9f;
  for (SoldierWW1_Officer* s : eng::findObjectsOfType<SoldierWW1_Officer>()) {
    if (!s->_IsAlive || s->_Faction != GlobalEnums::Faction::Ally) continue;
    // The component type alone is not enough: a soldier with no rank, or with another rank than
    // Officer, is passed over.
    if (!s->_Rank || s->_Rank->_Rank != GlobalEnums::Rank::Officer) continue;
    const eng::Vec3 p = camera->worldToScreenPoint(s->transform().position() + eng::Vec3(0, 1, 0));
    // A z of 0 or less lies behind the camera. The bounds fit a 1920 by 1080 screen centred on
    // (960, 540), leaving 100 pixels free at the sides and 150 at the top and bottom.
    if (p.z <= 0 || p.x < 100 || p.x > 1820 || p.y < 150 || p.y > 930) continue;
    const float d = std::hypot(p.x - 960, p.y - 540);
    // The point is written together with the choice, so it belongs to the officer returned; on a
    // tie the first one found stays.
    if (d < bestDistance) {
      bestDistance = d;
      best = s;
      *screen = {p.x, p.y};
    }
  }
  return best;
}

// Works as a state machine stepped after each frame: a phase checks what the previous input did,
// sends the next input and moves on. A failed check records its reason and jumps to Done, so the
// list of reached texts shows where the run stopped.
TEST_F(OfficerScenario, TheOfficerTakesUpTheDrumBeatsItStandingAndIsHandedBack) {
  std::string error;
  auto script = loadBattleScript(WW_SOURCE_DIR "/content/scripts/sample_battle.json", &error);
  ASSERT_TRUE(script) << error;

  // Keep these in playing order, because needsBody below compares phases with < and >.
  enum class Phase { Skipping, Waiting, Clicked, Rifle, Monocular, Drum, Drumming, Quiet, Escaped, Done };
  Phase phase = Phase::Skipping;
  int frames = 0;
  std::vector<std::string> reached;
  std::set<uint64_t> officersBefore;
  eng::Ref<SoldierWW1_FPS> body;
  int rebuilt = 0;
  // Restarting the count makes the frame limits relative to the phase's start: "frames < 3" lets
  // the third call after the change through.
  auto next = [&](Phase p, const std::string& what) {
    reached.push_back(what);
    phase = p;
    frames = 0;
  };
  auto officer = [&]() -> FpsController_Soldier_Brin2* {
    return body ? body->getComponent<FpsController_Soldier_Brin2>() : nullptr;
  };

  auto afterFrame = [&](double seconds) {
    eng::Input* in = eng::Input::current();
    GameController* hub = GameController::_I.get();
    ModeManager* modes = hub ? hub->ModeManager() : nullptr;
    if (!in || !modes) return;
    eng::ScriptedInput& player = in->scripted();
    ++frames;
    // True from Rifle to Quiet. Those phases use officer() without a null check and rely on the
    // test below; in Clicked the body may not exist yet, and in Escaped it must be gone.
    const bool needsBody = phase > Phase::Clicked && phase < Phase::Escaped;
    if (needsBody && !officer()) return next(Phase::Done, "body lost");
    switch (phase) {
      case Phase::Skipping: {
        if (!named("Cutscene")) return next(Phase::Waiting, "cutscene gone");
        if (frames % 6 == 0) player.click(0, {960, 100});
        return;
      }
      case Phase::Waiting: {
        // After five seconds this tries again every frame until an officer is in view.
        if (seconds < 5) return;
        eng::Vec2 at;
        if (!pickOfficer(&at)) return;
        // Noted before the click, whatever their faction, so that an officer made at the hand-back
        // stands out by his unknown key.
        for (SoldierWW1_Officer* s : eng::findObjectsOfType<SoldierWW1_Officer>())
          officersBefore.insert(eng::Ref<SoldierWW1_Officer>(s).key());
        player.mouseMove(at);
        player.click(0, at);
        return next(Phase::Clicked, "click");
      }
      case Phase::Clicked: {
        if (!modes->PlayingFpsCharacter()) {
          if (frames > 300) next(Phase::Done, "no take-over");
          return;
        }
        // The count restarts when the body appears, so the 30 frames below run from then and not
        // from the click.
        if (!body) {
          body = modes->PlayingFpsCharacter();
          frames = 0;
        }
        if (frames < 30) return;
        if (!officer() || officer()->_Weapons.size() != 3 || SavedValues::_FpsWeaponIndex != 1)
          return next(Phase::Done, "not the item-list officer");
        player.tapKey(eng::Key::L);
        return next(Phase::Rifle, "taken over");
      }
      case Phase::Rifle: {
        if (frames < 3) return;
        // The two indices differ: the first is the place in the officer's list of three, the
        // second the saved weapon number. One L gives 1 and 4, the second L gives 2 and 6.
        if (officer()->_ActualWeaponIndex != 1 || SavedValues::_FpsWeaponIndex != 4)
          return next(Phase::Done, "no monocular");
        player.tapKey(eng::Key::L);
        return next(Phase::Monocular, "monocular");
      }
      case Phase::Monocular: {
        if (frames < 3) return;
        if (officer()->_ActualWeaponIndex != 2 || SavedValues::_FpsWeaponIndex != 6 || !named("Drum"))
          return next(Phase::Done, "no drum");
        player.click(1, {960, 540});
        return next(Phase::Drum, "drum in hand");
      }
      case Phase::Drum: {
        if (frames < 3) return;
        const eng::Animator* arms = officer()->_Animator.get();
        // Drumming shows as aiming, and the animator flag is spelled "druming"; the name must
        // match exactly.
        if (!officer()->_IsAiming || !arms || !arms->getBool("druming") || drumBeats() != 1)
          return next(Phase::Done, "not drumming");
        return next(Phase::Drumming, "drumming");
      }
      case Phase::Drumming: {
        // No input is sent for 100 frames, so a count of 1 shows that the beat neither ran out nor
        // was started twice.
        if (frames < 100) return;
        if (drumBeats() != 1) return next(Phase::Done, "the beat stopped while standing");
        player.click(1, {960, 540});
        return next(Phase::Quiet, "still drumming");
      }
      case Phase::Quiet: {
        if (frames < 3) return;
        if (officer()->_IsAiming || drumBeats() != 0) return next(Phase::Done, "drum not stopped");
        player.tapKey(eng::Key::Escape);
        return next(Phase::Escaped, "drum stopped");
      }
      case Phase::Escaped: {
        if (frames < 3) return;
        // The reference must test false by now, which shows that the played body is gone.
        if (modes->_GameMode != GlobalEnums::GameMode::Strategy || body) return next(Phase::Done, "not handed back");
        for (SoldierWW1_Officer* s : eng::findObjectsOfType<SoldierWW1_Officer>())
          if (!officersBefore.count(eng::Ref<SoldierWW1_Officer>(s).key())) ++rebuilt;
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
  // The lambda holds the locals above by reference, so they have to outlive this call.
  runBattleScript(*script, options, out, &result);

  const std::vector<std::string> expected = {"cutscene gone", "click",    "taken over",      "monocular",
                                             "drum in hand",  "drumming", "still drumming", "drum stopped",
                                             "handed back"};
  EXPECT_EQ(reached, expected) << out.str();
  EXPECT_EQ(rebuilt, 1) << "the AI officer is rebuilt once";
}

}  // namespace
}  // namespace game
