// The shipped infantry battle played from its script with a player at the desktop, who takes over a
// rifleman, walks him to the parked car and drives it: W held on the open stretch takes the engine up from
// idle and through the gears as the car gathers speed, S brings speed and gears back down, and all the while
// each engine layer is heard only over its own band of engine speed; Q gets out, and the engine's sounds go
// with the car; Escape hands the rifleman back.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "control/drop_in_engine_audio.hpp"
#include "control/fps_canvas_update_buttons.hpp"
#include "control/realistic_car_controller.hpp"
#include "core/battle_script.hpp"
#include "core/game_controller.hpp"
#include "core/game_types.hpp"
#include "core/mode_manager.hpp"
#include "engine/app/engine_types.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/audio/audio_system.hpp"
#include "engine/input/input.hpp"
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

class EngineSoundScenario : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    eng::registerEngineTypes();
    registerGameTypes();
  }
};

// Watches each layer against its band: a layer must be near silent once the engine has stayed for a while
// where its volume curve gives nothing, and clearly heard once the engine has stayed in the loud part of
// its band. Counts the checks made so that a drive that never visits a band cannot pass by saying nothing.
struct BandWatch {
  static constexpr int kSettleFrames = 10;  // frames the engine stays put before a layer is judged
  std::vector<int> quietFrames, loudFrames;
  std::vector<int> silentChecks, heardChecks;  // per layer
  std::vector<std::string> faults;

  void look(const DropInEngineAudio& engine) {
    quietFrames.resize(engine.layers.size());
    loudFrames.resize(engine.layers.size());
    silentChecks.resize(engine.layers.size());
    heardChecks.resize(engine.layers.size());
    for (std::size_t i = 0; i < engine.layers.size(); ++i) {
      const DropInEngineAudio::Layer& layer = engine.layers[i];
      const eng::AudioSource* source = layer.source.get();
      if (!source) continue;
      const float curve = layer.volumeByRPM.evaluate(layer.NormalizeRPM(engine.engineRPM));
      quietFrames[i] = curve <= 0.001f ? quietFrames[i] + 1 : 0;
      loudFrames[i] = curve >= 0.6f ? loudFrames[i] + 1 : 0;
      if (quietFrames[i] > kSettleFrames) {
        ++silentChecks[i];
        if (source->volume > 0.02f)
          faults.push_back(layer.name + " heard at " + std::to_string(engine.engineRPM) + " RPM");
      }
      if (loudFrames[i] > kSettleFrames) {
        ++heardChecks[i];
        if (source->volume < 0.08f)
          faults.push_back(layer.name + " silent at " + std::to_string(engine.engineRPM) + " RPM");
      }
    }
  }
};

TEST_F(EngineSoundScenario, TheCarRevsUpShiftsUpSlowsDownShiftsDownAndItsSoundsLeaveWithIt) {
  std::string error;
  auto script = loadBattleScript(WW_SOURCE_DIR "/content/scripts/sample_battle.json", &error);
  ASSERT_TRUE(script) << error;

  enum class Phase { Skipping, Waiting, Clicked, ToCar, Seated, Accelerating, Braking, Stopped, Out, Escaped, Done };
  Phase phase = Phase::Skipping;
  int frames = 0;
  std::vector<std::string> reached;
  std::set<uint64_t> riflemenBefore;
  eng::Ref<SoldierWW1_FPS> body;
  eng::Ref<RealisticCarController> car;
  eng::Ref<DropInEngineAudio> engine;
  std::vector<eng::Ref<eng::AudioSource>> layerSources;
  WalkTo walkTo;
  int rebuilt = 0;
  int topGear = 1;
  float topRPM = 0;
  float topSpeed = 0;
  BandWatch bands;
  std::ostringstream trace;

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
    if (phase > Phase::Clicked && phase < Phase::Escaped && !body) return next(Phase::Done, "body lost");
    if (phase > Phase::Seated && phase < Phase::Out && (!car || !engine)) return next(Phase::Done, "car lost");
    if (phase >= Phase::Seated && phase < Phase::Out && car && engine) {
      bands.look(*engine);
      topGear = std::max(topGear, engine->currentGear);
      topRPM = std::max(topRPM, engine->engineRPM);
      topSpeed = std::max(topSpeed, car->speedKmh);
      if (frames % 25 == 0)
        trace << reached.back() << " " << frames << ": " << car->speedKmh << " km/h, gear " << engine->currentGear
              << ", " << engine->engineRPM << " RPM\n";
    }
    switch (phase) {
      case Phase::Skipping: {
        if (!named("Cutscene")) return next(Phase::Waiting, "cutscene gone");
        if (frames % 6 == 0) player.click(0, {960, 100});
        return;
      }
      case Phase::Waiting: {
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
        if (frames > 2000) return next(Phase::Done, "car not reached");
        eng::Object* door = named("Door Trigger");
        if (!door) return next(Phase::Done, "no parked car");
        if (!walkTo(player, *overlay, *body, *door, "Drive")) return;
        player.tapKey(eng::Key::F);
        return next(Phase::Seated, "at the car");
      }
      case Phase::Seated: {
        if (frames == 1) {
          car = overlay->_RealisticCarController.get();
          engine = car ? car->_DropInEngineAudio.get() : nullptr;
          if (!car || !engine || engine->layers.size() < 3) return next(Phase::Done, "no engine sound in the car");
          for (const DropInEngineAudio::Layer& l : engine->layers) layerSources.push_back(l.source);
          return;
        }
        if (frames < 60) return;
        // Standing, the engine idles in first gear with every layer running.
        if (std::fabs(engine->engineRPM - engine->idleRPM) > 200 || engine->currentGear != 1)
          return next(Phase::Done, "not idling");
        for (const eng::Ref<eng::AudioSource>& s : layerSources)
          if (!s || !s->isPlaying()) return next(Phase::Done, "a layer is not playing");
        player.keyDown(eng::Key::W);
        return next(Phase::Accelerating, "idling");
      }
      case Phase::Accelerating: {
        if (topGear < 3 && frames < 1500) return;
        player.keyUp(eng::Key::W);
        if (topGear < 3) return next(Phase::Done, "no upshifts");
        player.keyDown(eng::Key::S);
        return next(Phase::Braking, "shifted up");
      }
      case Phase::Braking: {
        // Held until the car nearly stands (held longer, the back pedal would reverse).
        if (car->speedKmh > 3 && frames < 1500) return;
        player.keyUp(eng::Key::S);
        if (car->speedKmh > 3) return next(Phase::Done, "no stop");
        return next(Phase::Stopped, "slowed");
      }
      case Phase::Stopped: {
        if (frames < 60) return;
        if (engine->currentGear != 1 || engine->engineRPM > engine->idleRPM + 300)
          return next(Phase::Done, "not back in first at idle");
        player.tapKey(eng::Key::Q);
        return next(Phase::Out, "shifted down to idle");
      }
      case Phase::Out: {
        if (frames < 3) return;
        if (car || engine || overlay->_RealisticCarController || !body->object().activeSelf())
          return next(Phase::Done, "not out");
        for (const eng::Ref<eng::AudioSource>& s : layerSources)
          if (s) return next(Phase::Done, "a layer outlived the car");
        player.tapKey(eng::Key::Escape);
        return next(Phase::Escaped, "out of the car");
      }
      case Phase::Escaped: {
        if (frames < 3) return;
        if (modes->_GameMode != GlobalEnums::GameMode::Strategy || body) return next(Phase::Done, "not handed back");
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

  const std::vector<std::string> expected = {"cutscene gone", "click",          "taken over",
                                             "at the car",    "idling",         "shifted up",
                                             "slowed",        "shifted down to idle", "out of the car",
                                             "handed back"};
  EXPECT_EQ(reached, expected) << trace.str() << out.str();
  EXPECT_GT(topRPM, 4000) << trace.str();
  EXPECT_TRUE(bands.faults.empty()) << bands.faults.front() << "\n" << trace.str();
  // Every layer was both judged silent outside its band and heard inside it.
  ASSERT_EQ(bands.silentChecks.size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_GT(bands.silentChecks[i], 5) << i;
    EXPECT_GT(bands.heardChecks[i], 5) << i;
  }
  EXPECT_EQ(rebuilt, 1) << "the AI rifleman is rebuilt once";
}

}  // namespace
}  // namespace game
