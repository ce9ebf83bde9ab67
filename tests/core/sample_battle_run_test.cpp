// The shipped sample battle played from its script, as `./run.sh` plays it: the same seed gives the same
// course and hash, the purchases spend the listed prices from the level budget, bought units wait through
// the build phase, the grid and the plain list walks end in the same state, and the battle ends with its
// payout in the persisted store.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "core/army.hpp"
#include "core/battle_script.hpp"
#include "core/faction_controller.hpp"
#include "core/game_controller.hpp"
#include "core/game_types.hpp"
#include "core/mode_manager.hpp"
#include "core/ranks.hpp"
#include "engine/app/engine_types.hpp"
#include "engine/content/content.hpp"
#include "engine/io/files.hpp"
#include "battlefield/throwed_grenade.hpp"
#include "engine/anim/animator.hpp"
#include "units/animator_lod.hpp"
#include "units/animator_lod_manager.hpp"
#include "units/soldier_ww1.hpp"
#include "units/soldier_ww1_soldier.hpp"

namespace game {
namespace {

// What one run leaves behind: the exit code, with -1 standing until the run has returned, the
// printed text, and the result in figures.
struct PlayedRun {
  int code = -1;
  std::string out;
  BattleRunResult result;
};

// Plays the shipped script through runBattleScript and checks its printed text, its result and, by
// way of a callback after each frame, the live scene.
class SampleBattleRun : public ::testing::Test {
 protected:
  // Done once for the whole suite, before the first test, as the registered types serve every run.
  static void SetUpTestSuite() {
    eng::registerEngineTypes();
    registerGameTypes();
  }
  // The script is read again for each test, and a failure to load shows the loader's own reason.
  void SetUp() override {
    std::string error;
    auto s = loadBattleScript(WW_SOURCE_DIR "/content/scripts/sample_battle.json", &error);
    ASSERT_TRUE(s) << error;
    script_ = *s;
  }
  // Plays the script from start to end. Without a seed the script's own one counts, which is 23 in
  // the shipped file; plain swaps the grid for list walks, and threads sets the number of workers.
  // Each call has its own options, output and result, so two runs can be compared.
  PlayedRun play(std::optional<int32_t> seed, bool plain = false, std::function<void(double)> afterFrame = {},
                 int threads = 0) {
    BattleRunOptions options;
    options.threads = threads;
    options.contentDir = WW_SOURCE_DIR "/content";
    options.seed = seed;
    options.plainScans = plain;
    options.afterFrame = std::move(afterFrame);
    std::ostringstream out;
    PlayedRun run;
    run.code = runBattleScript(script_, options, out, &run.result);
    run.out = out.str();
    return run;
  }
  // A newline at the end of the text adds no empty entry, so back() is the last line that was
  // printed.
  static std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
  }
  BattleScript script_;
};

TEST_F(SampleBattleRun, OneSeedPlaysTheSameBattleTwiceAndTheGridChangesNothing) {
  const PlayedRun first = play(std::nullopt);
  // Two runs in one process also show that the first leaves nothing behind that changes the
  // second.
  const PlayedRun second = play(std::nullopt);
  ASSERT_TRUE(first.result.started) << first.out;
  EXPECT_EQ(first.out, second.out);
  EXPECT_EQ(first.result.hash, second.result.hash);
  EXPECT_EQ(play(std::nullopt, /*plain=*/true).result.hash, first.result.hash) << "plain list walks";

  const std::vector<std::string> text = lines(first.out);
  // The checks below read the first line, the last and the one before it.
  ASSERT_GE(text.size(), 3u);
  EXPECT_EQ(text.front(), "scene Scene_SampleBattle, level Sample_1, seed 23");
  EXPECT_EQ(text[text.size() - 2], first.result.resultLine);
  EXPECT_TRUE(std::regex_match(text.back(), std::regex("state hash: [0-9a-f]{16}"))) << text.back();
  // The course every 10 s of game time, up to the end.
  const std::regex course("at ([0-9]+) s: Ally [0-9]+ alive, [0-9]+ kills; Enemy [0-9]+ alive, [0-9]+ kills");
  int reports = 0;
  for (const std::string& line : text) {
    std::smatch m;
    if (std::regex_match(line, m, course)) {
      // The counter goes up inside the comparison, so the third report must say 30. A report that
      // is left out, doubled or out of order breaks the match.
      EXPECT_EQ(std::stoi(m[1]), 10 * ++reports);
    }
  }
  // A battle of 47.3 s has four reports. The small addition keeps a time a hair below 50 from
  // being cut down to four, when the report at 50 has been printed.
  EXPECT_EQ(reports, static_cast<int>(first.result.gameTime / 10 + 1e-6));

  EXPECT_EQ(first.code, kBattleDecided);
  EXPECT_TRUE(first.result.ended);
  EXPECT_TRUE(std::regex_match(first.result.resultLine,
                               std::regex("result: (Victory|Defeat) at [0-9]+\\.[0-9]{3} s, own losses [0-9]+, "
                                          "stars [0-3], gold -?[0-9]+")))
      << first.result.resultLine;
  EXPECT_GT(first.result.ownLosses + first.result.enemyLosses, 0) << "the sides fought";
  // The payout reached the persisted store: the script starts with 40 gold, a victory adds 100.
  if (first.result.victory) {
    // The gold is 40 + 100 on a victory and stays at 40 on a defeat. Either outcome is accepted,
    // but the stars and the stored line have to agree with it.
    EXPECT_EQ(first.result.gold, 140);
    EXPECT_GE(first.result.stars, 1);
    EXPECT_NE(first.out.find("stored: gold 140, stars of level 1 " + std::to_string(first.result.stars) +
                             ", unlocked level 2"),
              std::string::npos)
        << first.out;
  } else {
    EXPECT_EQ(first.result.stars, 0);
    EXPECT_NE(first.out.find("stored: gold 40,"), std::string::npos) << first.out;
  }
}

TEST_F(SampleBattleRun, PurchasesSpendTheListedPricesAndBoughtUnitsWaitForTheStart) {
  // The listed prices, by unit name, from the player's army record.
  std::map<std::string, int> prices;
  {
    // This runtime serves only to read the army record. It ends with the block, before the battle
    // makes its own, and the prices outlive it as plain numbers.
    eng::Runtime runtime;
    eng::Content content(runtime, WW_SOURCE_DIR "/content", eng::ContentOptions{true, false});
    ASSERT_TRUE(content.loadProject());
    eng::Asset<Army> army = content.record<Army>("records/armies/allied.rec.json");
    ASSERT_TRUE(army);
    // Empty rank entries are skipped.
    for (const auto& rank : army->_AllRanks)
      if (rank) prices[rank->_Name] = rank->_RecruitmentPrice;
  }

  // While the build phase lasts every bought unit stands where it was put; after the start the mode is the
  // strategy mode.
  std::map<uint64_t, eng::Vec3> placed;
  int buildFrames = 0, fightFrames = 0;
  // Called after each frame. In the first frames the hub or its managers may not be there yet, so
  // such frames are not counted at all.
  auto watch = [&](double) {
    GameController* hub = GameController::_I.get();
    if (!hub || !hub->ModeManager() || !hub->Ally()) return;
    const bool building = hub->ModeManager()->_GameMode == GlobalEnums::GameMode::Building;
    (building ? buildFrames : fightFrames)++;
    if (!building) return;
    for (const auto& ref : hub->Ally()->_FactionSoldiersWW1) {
      const SoldierWW1* s = ref.get();
      if (!s) continue;
      const eng::Vec3 at = s->transform().position();
      // emplace leaves an existing entry alone, so each frame is compared with the unit's first
      // position and not with the one a frame ago. Slow steps therefore add up: a drift of 0.1 a
      // frame fails on the third frame after the first sight.
      auto [it, fresh] = placed.emplace(ref.key(), at);
      // Settling onto the ground is no walk: only the ground-plane position counts.
      if (!fresh) {
        EXPECT_LT(std::hypot(at.x - it->second.x, at.z - it->second.z), 0.25f)
            << s->object().name() << " walked in the build phase";
      }
    }
  };
  const PlayedRun run = play(std::nullopt, false, watch);
  EXPECT_GT(buildFrames, 30);
  EXPECT_GT(fightFrames, 0);
  // One entry for each own unit seen in the build phase; it matches the number of purchases below.
  EXPECT_EQ(placed.size(), 15u);

  // Each purchase costs its type's price and takes exactly that from the money, starting from the budget
  // (200, and 50 more on the easy difficulty).
  const std::regex bought("bought (.+) on (.+) for ([0-9]+), money (-?[0-9]+)");
  // 200 + 50, from which each printed price is taken in turn. The figure after "money" must equal
  // this running total on every line.
  int money = 250, purchases = 0;
  for (const std::string& line : lines(run.out)) {
    std::smatch m;
    if (std::regex_match(line, m, bought)) {
      // Looked up with count first, because prices[...] would quietly add an unknown name at price
      // 0.
      ASSERT_TRUE(prices.count(m[1])) << line;
      EXPECT_EQ(std::stoi(m[3]), prices[m[1]]) << line;
      money -= std::stoi(m[3]);
      EXPECT_EQ(std::stoi(m[4]), money) << line;
      ++purchases;
    }
  }
  EXPECT_EQ(purchases, 15);
  // The start line closes the account: the money left is what remains after the last purchase, and
  // every purchase has become a unit.
  EXPECT_NE(run.out.find("start at 1.000 s: money left " + std::to_string(money) + ", Ally 15 units"),
            std::string::npos)
      << run.out;
}

// Every soldier's animator is stepped by the level of detail, which must not starve the reloads and grenade
// throws that end on animation events; worker threads change nothing.
TEST_F(SampleBattleRun, SoldiersSteppedByTheLevelOfDetailStillReloadAndThrowAndWorkersChangeNothing) {
  // Whether each soldier was reloading in the last frame it was seen alive. The key is the
  // reference's, not the soldier's address.
  std::map<uint64_t, bool> reloading;
  int reloadsDone = 0, reloadsBegun = 0, grenadeFrames = 0, steppedByHand = 0, soldiers = 0;
  auto watch = [&](double) {
    GameController* hub = GameController::_I.get();
    // Only frames of the strategy mode are counted, so the build phase adds nothing to the
    // figures.
    if (!hub || !hub->ModeManager() || hub->ModeManager()->_GameMode != GlobalEnums::GameMode::Strategy) return;
    if (!eng::findObjectsOfType<ThrowedGrenade>().empty()) ++grenadeFrames;
    for (SoldierWW1_Soldier* s : eng::findObjectsOfType<SoldierWW1_Soldier>()) {
      if (!s->_IsAlive) continue;
      // Counts one for each living soldier in each frame, not the number of soldiers. Equal totals
      // at the end thus mean that no soldier was missed in any frame.
      ++soldiers;
      const AnimatorLOD* lod = s->getComponent<AnimatorLOD>();
      // The soldier must be registered with the manager and its own animator switched off; if that
      // stayed on, the animator would not be left to the manager alone.
      if (lod && lod->_registered && !s->_Animator.get()->enabled()) ++steppedByHand;
      // A new soldier starts as false. Comparing with the last frame finds the edges: false, true,
      // true, false is one reload begun and one done. A soldier that dies while reloading is
      // skipped from then on, so its reload stays begun but not done.
      bool& was = reloading[eng::Ref<SoldierWW1_Soldier>(s).key()];
      if (was && !s->_IsReloading) ++reloadsDone;
      if (!was && s->_IsReloading) ++reloadsBegun;
      was = s->_IsReloading;
    }
  };
  const PlayedRun run = play(std::nullopt, false, watch);
  ASSERT_TRUE(run.result.ended) << run.out;
  EXPECT_GT(soldiers, 0);
  EXPECT_EQ(steppedByHand, soldiers) << "every living soldier's animator is stepped by the manager";
  // A reload can be cut short only by its soldier's death or the battle's end.
  EXPECT_GT(reloadsDone, 0);
  // Up to two reloads may be cut short: with 12 begun, at least 10 must have finished.
  EXPECT_GE(reloadsDone, reloadsBegun - 2);
  EXPECT_GT(grenadeFrames, 0);
  // This run has no watcher, so the equal hash also shows that watching did not change the battle.
  EXPECT_EQ(play(std::nullopt, false, {}, /*threads=*/3).result.hash, run.result.hash) << "three workers";
}

TEST_F(SampleBattleRun, AnotherSeedAlsoComesToAnEnd) {
  // The seed given here takes the place of the script's own, as the first printed line confirms.
  const PlayedRun run = play(5);
  ASSERT_TRUE(run.result.started) << run.out;
  EXPECT_EQ(lines(run.out).front(), "scene Scene_SampleBattle, level Sample_1, seed 5");
  EXPECT_EQ(run.code, kBattleDecided);
  EXPECT_TRUE(run.result.ended) << run.out;
}

// Each text has one thing wrong, and the reason has to name the key or the step, counted from 1.
// The number 4294967296 is 2 to the power of 32, which would turn into 0 if it were cut to 32
// bits.
TEST(BattleScriptText, MalformedScriptsAreRefusedWithTheirReason) {
  const struct {
    const char* text;
    const char* reason;
  } cases[] = {
      {"[1]", "a battle script is a JSON object"},
      {"{\"sceen\": \"x\"}", "unknown key 'sceen'"},
      {"{\"saved_values\": {\"_Money\": 3}}", "saved value '_Money' is not one a script can set"},
      {"{\"steps\": [{\"tap\": \"Flag\"}]}", "step 1: needs \"at\", game seconds >= 0"},
      {"{\"steps\": [{\"at\": 1, \"select\": 7}]}", "step 1: \"select\" takes a slot button 0 to 5 or \"delete\""},
      {"{\"steps\": [{\"at\": 1, \"order\": \"Charge\"}]}", "step 1: \"order\" takes an order button's method name"},
      {"{\"steps\": [{\"at\": 1, \"start\": true, \"tap\": \"Flag\"}]}",
       "step 1: give one of \"select\", \"tap\", \"start\", \"order\", \"drop\", \"press\", \"button\", "
       "\"sign_text\", \"save_as\""},
      {"{\"steps\": [{\"at\": 1, \"start\": true, \"times\": 2}]}", "step 1: \"times\" goes with \"tap\""},
      // Values the run would store wrong or drop are refused before it starts; nothing wraps.
      {"{\"saved_values\": {\"_Faction\": \"Ally\"}}", "saved value '_Faction' takes a 32-bit whole number"},
      {"{\"saved_values\": {\"_Gold\": 4294967296}}", "saved value '_Gold' takes a 32-bit whole number"},
      {"{\"saved_values\": {\"_DifficultyMultiplier\": 1e39}}",
       "saved value '_DifficultyMultiplier' takes a finite number"},
      {"{\"saved_values\": {\"_UkSlotUnits\": [1, 2, 3, 4, 5, 1.5]}}",
       "saved value '_UkSlotUnits' takes a list of 6 32-bit whole numbers"},
      {"{\"saved_values\": {\"_LevelToLoad\": 1}}", "saved value '_LevelToLoad' takes a text"},
      {"{\"seed\": 18446744073709551615}", "\"seed\" takes a 32-bit whole number"},
      {"{\"steps\": [{\"at\": 1, \"select\": 4294967296}]}",
       "step 1: \"select\" takes a slot button 0 to 5 or \"delete\""},
      {"{\"steps\": [{\"at\": 1, \"tap\": \"F\", \"times\": 4294967297}]}",
       "step 1: \"times\" takes a whole number from 1 to 1000"},
      {"{\"steps\": [{\"at\": 1, \"tap\": \"F\", \"times\": 0}]}",
       "step 1: \"times\" takes a whole number from 1 to 1000"},
      {"{\"steps\": [{\"at\": 1, \"start\": tr", "not JSON: "},
      {"{\"time_limit\": 1e300}", "\"time_limit\" takes seconds above 0, up to 86400"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(parseBattleScript(c.text, &error)) << c.text;
    // Compares the beginning only, so that for broken JSON the parser's own detail may follow the
    // prefix. For the other cases the whole message is compared as well.
    EXPECT_EQ(error.substr(0, std::string(c.reason).size()), c.reason) << c.text;
    if (std::string_view(c.reason) != "not JSON: ") {
      EXPECT_EQ(error, c.reason) << c.text;
    }
  }
  // Steps run in time order; equal times keep the script's order.
  std::string error;
  // The start at 2 s is written first but must come last, while the two steps at 1 s stay as
  // written: select, then tap.
  const auto s = parseBattleScript(
      R"({"steps": [{"at": 2, "start": true}, {"at": 1, "select": 0}, {"at": 1, "tap": "F", "times": 3}]})", &error);
  ASSERT_TRUE(s) << error;
  ASSERT_EQ(s->steps.size(), 3u);
  EXPECT_EQ(s->steps[0].kind, BattleScript::Kind::Select);
  EXPECT_EQ(s->steps[1].kind, BattleScript::Kind::Tap);
  EXPECT_EQ(s->steps[1].times, 3);
  EXPECT_EQ(s->steps[2].kind, BattleScript::Kind::Start);
}

TEST(BattleScriptText, ATruncatedOrHostileScriptFileIsRefusedWithItsNameAndLeftAsItIs) {
  // The shipped script supplies the truncated case: its first half is a file that breaks off in
  // the middle.
  const auto shipped = eng::io::readText(WW_SOURCE_DIR "/content/scripts/sample_battle.json");
  ASSERT_TRUE(shipped);
  const struct {
    const char* what;
    // A std::string and not a char pointer, because one case has a NUL inside. That case gives its
    // length explicitly, as the text would otherwise end at the NUL.
    std::string text;
    const char* reason;
  } cases[] = {
      {"cut short", shipped->substr(0, shipped->size() / 2), "not JSON: "},
      {"nested without end", std::string(5000, '[') + std::string(5000, ']'), "not JSON: arrays and objects nested"},
      {"not UTF-8", "{\"scene\": \"Scene_\xff\xfe\"}", "not JSON: "},
      {"a NUL inside", std::string("{\"seed\": 1\0}", 13), "not JSON: "},
      {"a huge count", R"({"steps": [{"at": 0, "tap": "Flag", "times": 99999999999999999999}]})",
       "step 1: \"times\" takes a whole number from 1 to 1000"},
  };
  // All cases write to this one path in the test's temporary directory, each replacing the last,
  // and the file is removed at the end.
  const std::string path = ::testing::TempDir() + "hostile_battle_script.json";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(eng::io::writeText(path, c.text));
    std::string error;
    EXPECT_FALSE(loadBattleScript(path, &error));
    // Searching backwards from position 0 can match only at the very start, so this asks whether
    // the message begins with the path and the reason.
    EXPECT_EQ(error.rfind(path + ": " + c.reason, 0), 0u) << error;
    // Read back after the refusal: the loader must not have repaired, emptied or removed the file.
    EXPECT_EQ(eng::io::readText(path), c.text);
  }
  std::remove(path.c_str());
}

}  // namespace
}  // namespace game
