// The shipped mixed battle (infantry, tanks, fighters, a bomber and field guns on both sides) played from its
// script, as `./run.sh` plays it by default: one seed gives the same course and hash whatever the searches
// and threads, every kind of unit takes part, machines lost are reported once, and nothing the fight leaves
// behind (shells, bombs, falling planes, ragdolls) lives on without end.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "battlefield/artillery_projectile.hpp"
#include "battlefield/artillery_unit.hpp"
#include "battlefield/explosion.hpp"
#include "battlefield/falling_bomb.hpp"
#include "core/battle_script.hpp"
#include "core/faction_controller.hpp"
#include "core/game_controller.hpp"
#include "core/game_types.hpp"
#include "engine/app/engine_types.hpp"
#include "engine/physics/rigid_body.hpp"
#include "engine/render/particle_system.hpp"
#include "engine/runtime/runtime.hpp"
#include "units/soldier_ww1_artillery_crew.hpp"
#include "units/soldier_ww1_bomber.hpp"
#include "units/soldier_ww1_plane.hpp"
#include "units/soldier_ww1_tank.hpp"

namespace game {
namespace {

struct PlayedRun {
  int code = -1;
  std::string out;
  BattleRunResult result;
};

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

class MixedBattleRun : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    eng::registerEngineTypes();
    registerGameTypes();
  }
  static PlayedRun play(const char* scriptFile, std::optional<int32_t> seed, bool plain = false, int threads = 0,
                        std::function<void(double)> afterFrame = {}) {
    std::string error;
    const auto script = loadBattleScript(std::string(WW_SOURCE_DIR "/content/scripts/") + scriptFile, &error);
    EXPECT_TRUE(script) << error;
    PlayedRun run;
    if (!script) return run;
    BattleRunOptions options;
    options.contentDir = WW_SOURCE_DIR "/content";
    options.seed = seed;
    options.plainScans = plain;
    options.threads = threads;
    options.afterFrame = std::move(afterFrame);
    std::ostringstream out;
    run.code = runBattleScript(*script, options, out, &run.result);
    run.out = out.str();
    return run;
  }
};

TEST_F(MixedBattleRun, OneSeedPlaysTheSameBattleWhateverTheSearchesAndThreads) {
  const PlayedRun first = play("mixed_battle.json", std::nullopt);
  const PlayedRun second = play("mixed_battle.json", std::nullopt);
  ASSERT_EQ(first.code, kBattleDecided) << first.out;
  EXPECT_EQ(first.out, second.out);
  EXPECT_EQ(first.result.hash, second.result.hash);
  EXPECT_EQ(play("mixed_battle.json", std::nullopt, /*plain=*/true).result.hash, first.result.hash) << "plain walks";
  EXPECT_EQ(play("mixed_battle.json", std::nullopt, false, /*threads=*/3).result.hash, first.result.hash)
      << "threaded pool";

  const std::vector<std::string> text = lines(first.out);
  ASSERT_GE(text.size(), 3u);
  EXPECT_EQ(text.front(), "scene Scene_SampleBattle, level Sample_3, seed 23");
  EXPECT_EQ(text[text.size() - 2], first.result.resultLine);
  EXPECT_TRUE(std::regex_match(text.back(), std::regex("state hash: [0-9a-f]{16}"))) << text.back();

  // A tank, a plane and a field gun among the purchases, each on its own kind of slot.
  for (const char* bought : {"bought Tank on Tank Pad", "bought Bomber on Plane Pad", "bought Field Gun on Infantry Flag"})
    EXPECT_NE(first.out.find(bought), std::string::npos) << bought << "\n" << first.out;

  // Every 10 s the course by kind; each machine lost once, with its time and side.
  const std::regex byKind("at ([0-9]+) s by kind: Ally infantry [0-9]+, tanks [0-9]+, planes [0-9]+, field guns [0-9]+; "
                          "Enemy infantry [0-9]+, tanks [0-9]+, planes [0-9]+, field guns [0-9]+");
  const std::regex lost("at [0-9]+\\.[0-9]{3} s: (Ally|Enemy) (tank|plane|field gun) lost, .+");
  int reports = 0;
  std::map<std::string, int> losses;
  for (const std::string& line : text) {
    std::smatch m;
    if (std::regex_match(line, m, byKind)) {
      EXPECT_EQ(std::stoi(m[1]), 10 * ++reports);
    }
    if (std::regex_match(line, m, lost)) ++losses[m[1].str() + " " + m[2].str()];
  }
  EXPECT_EQ(reports, static_cast<int>(first.result.gameTime / 10 + 1e-6));
  // The Allies field one tank, one plane and one gun; none can be lost twice.
  for (const char* kind : {"Ally tank", "Ally plane", "Ally field gun"}) EXPECT_LE(losses[kind], 1) << kind;
  EXPECT_LE(losses["Enemy tank"], 2);
  EXPECT_LE(losses["Enemy field gun"], 2);
  EXPECT_LE(losses["Enemy plane"], 3);
  EXPECT_GE(losses.size(), 4u) << "machines of both sides are lost in the shipped battle\n" << first.out;
}

TEST_F(MixedBattleRun, AnotherSeedAndTheGermanSideEndInAResult) {
  const PlayedRun otherSeed = play("mixed_battle.json", 5);
  EXPECT_EQ(otherSeed.code, kBattleDecided) << otherSeed.out;
  EXPECT_TRUE(otherSeed.result.ended);
  const PlayedRun german = play("mixed_battle_german.json", std::nullopt);
  EXPECT_EQ(german.code, kBattleDecided) << german.out;
  EXPECT_TRUE(german.result.ended);
  EXPECT_EQ(lines(german.out).front(), "scene Scene_SampleBattle, level Sample_3, seed 23");
}

// What the run saw of every kind at work, and the longest life of what should not stay.
struct Seen {
  std::set<GlobalEnums::CrewState> gunStates;
  bool crewDefended = false;
  bool shellFlew = false, blast = false, bombFell = false;
  bool attackRun = false, tankFired = false;
  std::map<uint64_t, eng::Vec3> tankStart;
  float tankDrove = 0;
  std::unordered_map<uint64_t, double> firstSeen;  // shells, bombs and falling planes, by reference
  double longestShell = 0, longestBomb = 0, longestFall = 0;
  size_t mostBodies = 0, bodiesAtStart = 0, bodiesAtEnd = 0;
  bool deadPlaneListed = false;
};

template <class T>
void ages(Seen& seen, double now, std::set<uint64_t>& live, double& longest) {
  for (T* c : eng::findObjectsOfType<T>()) {
    const uint64_t key = eng::Ref<T>(c).key();
    live.insert(key);
    const double since = seen.firstSeen.emplace(key, now).first->second;
    longest = std::max(longest, now - since);
  }
}

TEST_F(MixedBattleRun, EveryKindActsAndNothingLivesOnWithoutEnd) {
  Seen seen;
  auto look = [&](double now) {
    std::set<uint64_t> live;
    for (ArtilleryUnit* gun : eng::findObjectsOfType<ArtilleryUnit>()) seen.gunStates.insert(gun->crewState);
    for (SoldierWW1_ArtilleryCrew* man : eng::findObjectsOfType<SoldierWW1_ArtilleryCrew>())
      if (man->_IsAlive && man->crewState() == GlobalEnums::CrewState::Defending) seen.crewDefended = true;
    if (!eng::findObjectsOfType<ArtilleryProjectile>().empty()) seen.shellFlew = true;
    if (!eng::findObjectsOfType<Explosion>().empty()) seen.blast = true;
    if (!eng::findObjectsOfType<FallingBomb>().empty()) seen.bombFell = true;
    for (SoldierWW1_Tank* tank : eng::findObjectsOfType<SoldierWW1_Tank>()) {
      if (!tank->_IsAlive) continue;
      const uint64_t key = eng::Ref<SoldierWW1_Tank>(tank).key();
      const eng::Vec3 at = tank->transform().position();
      const eng::Vec3 from = seen.tankStart.emplace(key, at).first->second;
      seen.tankDrove = std::max(seen.tankDrove, std::hypot(at.x - from.x, at.z - from.z));
      if (const eng::ParticleSystem* flash = tank->_ShotParticle.get(); flash && flash->isPlaying()) seen.tankFired = true;
    }
    for (SoldierWW1_Plane* plane : eng::findObjectsOfType<SoldierWW1_Plane>()) {
      if (plane->_State == SoldierWW1_Plane::PlaneState::AttackRun) seen.attackRun = true;
      if (plane->_State == SoldierWW1_Plane::PlaneState::Falling) {
        const uint64_t key = eng::Ref<SoldierWW1_Plane>(plane).key();
        live.insert(key);
        seen.longestFall = std::max(seen.longestFall, now - seen.firstSeen.emplace(key, now).first->second);
      }
    }
    ages<ArtilleryProjectile>(seen, now, live, seen.longestShell);
    ages<FallingBomb>(seen, now, live, seen.longestBomb);
    for (auto it = seen.firstSeen.begin(); it != seen.firstSeen.end();)
      it = live.count(it->first) ? std::next(it) : seen.firstSeen.erase(it);

    if (const GameController* hub = GameController::_I.get())
      for (const FactionController* side : {hub->Ally(), hub->Enemy()})
        if (side)
          for (const eng::Ref<SoldierWW1>& ref : side->_FactionSoldiersWW1)
            if (const auto* plane = dynamic_cast<const SoldierWW1_Plane*>(ref.get()); plane && !plane->_IsAlive)
              seen.deadPlaneListed = true;
    const size_t bodies = eng::findObjectsOfType<eng::RigidBody>().size();
    if (now <= 1.5 && now > 1.0) seen.bodiesAtStart = bodies;
    seen.mostBodies = std::max(seen.mostBodies, bodies);
    seen.bodiesAtEnd = bodies;
  };
  const PlayedRun run = play("mixed_battle.json", std::nullopt, false, 0, look);
  ASSERT_EQ(run.code, kBattleDecided) << run.out;

  using CS = GlobalEnums::CrewState;
  // Firing lasts less than a frame; the shells show it.
  for (CS state : {CS::Aiming, CS::Reloading, CS::WaitingForReload})
    EXPECT_TRUE(seen.gunStates.count(state)) << "gun state " << static_cast<int>(state);
  EXPECT_TRUE(seen.crewDefended);
  EXPECT_TRUE(seen.shellFlew);
  EXPECT_TRUE(seen.blast);
  EXPECT_GT(seen.tankDrove, 5.0f);
  EXPECT_TRUE(seen.tankFired);
  EXPECT_TRUE(seen.attackRun);
  EXPECT_TRUE(seen.bombFell);
  EXPECT_NE(run.out.find("plane lost"), std::string::npos);
  EXPECT_FALSE(seen.deadPlaneListed) << "a dead plane stays on its side's list";

  // A shell that meets nothing goes at the end of its flight time; bombs land within seconds; a falling
  // plane meets the ground or its time limit.
  EXPECT_LE(seen.longestShell, ArtilleryProjectile::kLifetime + 0.1);
  EXPECT_LT(seen.longestBomb, 20.0);
  EXPECT_LE(seen.longestFall, 31.0);
  // Corpses lose their ragdolls: the bodies left at the end are no more than at the fight's start.
  EXPECT_GT(seen.bodiesAtStart, 0u);
  EXPECT_LE(seen.bodiesAtEnd, seen.bodiesAtStart) << "most " << seen.mostBodies;
}

}  // namespace
}  // namespace game
