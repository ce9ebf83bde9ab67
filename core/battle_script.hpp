#pragma once
// A battle script: one campaign battle played headless from the build phase to its end, as a player would
// through the menu and the battle's buttons. The script gives the persisted values the menu leaves (army,
// slot lists, difficulty, the level to load), the build phase's slot-button selections and slot taps, the
// start of the fight and the side orders of the player's side at given game times.
//
//   {
//     "scene": "Scene_SampleBattle",
//     "seed": 7,
//     "time_limit": 600,
//     "saved_values": {"_Faction": 0, "_Difficulty": 0, "_LevelToLoad": "Sample_1",
//                      "_UkSlotUnits": [1, 2, 3, 4, 5, 0], "_IsTutorialEnded": 1},
//     "army": "records/armies/allied.rec.json",
//     "steps": [
//       {"at": 0.5, "select": 0},                            // BuildingController.SpawnSlotSoldier(0)
//       {"at": 0.6, "tap": "Infantry Flag Mass", "times": 8}, // BuildSlot.CreateSoldier on that slot
//       {"at": 0.5, "select": "delete"},                      // BuildingController.DeleteSoldier
//       {"at": 1.0, "start": true},                           // ModeManager.StartBattle
//       {"at": 20, "order": "SetCommandTakeCover"}            // a BattleCommands_Ally order button
//     ]
//   }
//
// In a sandbox scene ("Scene_Sandbox") the steps before the start build the battle in the editor:
//       {"at": 1, "drop": "Crate Button", "ground": [4, 10], "frames": 6}  // palette press, finger to the ground
//       {"at": 2, "press": 3, "drag": [40, 0], "frames": 10}             // pointer on placed object 3
//       {"at": 3, "button": "SetEditMode", "value": 2}                    // an editor button by method name
//       {"at": 4, "sign_text": "Hold the bridge"}                         // the open text popup confirmed
//       {"at": 5, "save_as": "My battle"}                                 // the new-save dialog
// A sandbox battle pays nothing; once decided the run goes on through the return to the editor (the scene
// reloaded with the auto-save) and then prints what the editor holds.
//
// "at" is game seconds since the scene started; steps run in time order, equal times in script order.
// "army" is optional (by default the army record of "_Faction"); "seed" and "time_limit" default to 0 and
// 600 s (at most kMaxTimeLimit). The saved values are written to the run's data folder with the game's own save, then read back
// the way the lobby reads them; "_LevelToLoad" is handed over in memory, as the menu does.
//
// The run prints, in order: the scene, level and seed; each editor step with the undo steps it left (ids,
// catalogue entries, sides); at a sandbox start the data folder's files; each purchase with the money left, then the money
// left at the start; every 10 s of game time the units alive and the kills of each side, then each side's
// units alive by kind (infantry with the guns' crews, tanks, planes, field guns); a line for each machine
// lost (tank, plane or field gun) with its game time and side; the end (victory
// or defeat, game time, own losses, stars, gold, difficulty multiplier, unlocked level, and what reached
// the persisted store); and last two lines
//   result: <Victory|Defeat> at <game seconds> s, own losses <n>, stars <s>, gold <g>
//   state hash: <16 hex digits>
// or "result: none" when the time limit passed first. Losses are counted by the run from the deaths it
// sees (a unit whose object goes in the frame it dies, such as an exploding plane or a wrecked gun, once);
// the game keeps no such count. The hash covers every unit (side, type, health, command, position, and the
// state of each plane, gun and gun crewman) and the persisted store; after a sandbox battle also the
// editor's reloaded objects (id, entry, position) and the bytes of the saves' item and index files. Warnings and errors of the log are printed as they come.
#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "engine/content/json.hpp"

namespace eng {
class App;
class AudioDevice;
}  // namespace eng

namespace game {

struct BattleScript {
  // A day of game time; the shipped script stops at 600 s.
  static constexpr double kMaxTimeLimit = 86400;

  enum class Kind { Select, Delete, Tap, Start, Order, Drop, Press, Button, SignText, SaveAs };
  struct Step {
    double at = 0;
    Kind kind = Kind::Start;
    int button = 0;      // Select
    // Tap: the slot's object name; Order: the order button's method; Drop: the palette button's object
    // name; Button: the editor button's method; SignText, SaveAs: the text
    std::string target;
    int times = 1;       // Tap
    float x = 0, z = 0;  // Drop: the ground point
    int id = 0;          // Press: the placed object's id
    float dx = 0, dy = 0;  // Press: the drag, pixels
    int frames = 0;      // Drop: frames of the finger's way (6); Press: frames held (1)
    int value = 0;       // Button
  };

  std::string scene = "Scene_SampleBattle";
  int32_t seed = 0;
  double timeLimit = 600;
  std::string army;  // record path; empty: the army of "_Faction"
  eng::Json savedValues = eng::Json::object();
  std::vector<Step> steps;  // in time order
};

// The script from its JSON text; nothing, and the reason, when it is malformed (unknown keys, saved values
// the store does not keep, bad steps).
std::optional<BattleScript> parseBattleScript(std::string_view text, std::string* error);
std::optional<BattleScript> loadBattleScript(const std::string& path, std::string* error);

// The order buttons a script can press, by method name.
const std::vector<std::string>& battleScriptOrders();

struct BattleRunOptions {
  std::optional<int32_t> seed;  // over the script's
  std::string contentDir;
  std::string dataDir;      // empty: a temporary folder, removed after the run
  bool plainScans = false;  // neighbour searches walk their lists instead of the grid
  int threads = 0;          // worker threads of the job pool; 0 runs parallel loops inline
  float dt = 1.0f / 60.0f;
  // Called after every frame with the game seconds since the scene started (tests look inside the run).
  std::function<void(double seconds)> afterFrame;
  // Called once the run's App exists, before it starts: a window attaches its renderer here. Drawing only
  // reads the simulation, so a run with a window ends as the same run without one.
  std::function<void(eng::App& app)> attach;
  // Asked after every frame; true ends the run there (a window closed, a picture taken).
  std::function<bool()> stop;
  // Where the run's sounds go (not owned; it outlives the run); null keeps the silent device.
  eng::AudioDevice* audioDevice = nullptr;
};

struct BattleRunResult {
  bool started = false;  // the scene loaded and the run went on
  bool ended = false;
  bool victory = false;
  double gameTime = 0;
  int ownLosses = 0;
  int enemyLosses = 0;
  int stars = 0;
  int gold = 0;
  std::string resultLine;
  std::string hash;
};

// Exit codes of a script run.
enum BattleRunExit : int { kBattleDecided = 0, kBattleCannotStart = 1, kBattleUndecided = 2 };

// Plays the script; returns one of the exit codes above.
int runBattleScript(const BattleScript& script, const BattleRunOptions& options, std::ostream& out,
                    BattleRunResult* result = nullptr);

}  // namespace game
