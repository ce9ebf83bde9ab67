/*
 * Decides when a battle is over and leads the player through what follows. A repeating check looks
 * at the two sides and hands over to one of two result methods, which record the outcome, save,
 * and schedule the next step on a timer. After a victory outside sandbox mode that step freezes
 * game time, hands over the experience and raises a flag, and onFrame then counts real seconds
 * until the level-ask panel opens. The _GameEnded flag keeps a second result from being declared.
 * The result methods rely on CheckWinAndLoss having found the hub, so they are to be reached only
 * through it.
 */
#include "core/win_loss_checker.hpp"

#include <algorithm>
#include <numeric>
#include <string>

#include "core/faction_controller.hpp"
#include "control/fps_controller.hpp"
#include "core/game_controller.hpp"
#include "core/level_setup.hpp"
#include "core/mode_manager.hpp"
#include "core/pause_controller.hpp"
#include "core/save_game.hpp"
#include "core/saved_values.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/base/log.hpp"
#include "engine/content/binder.hpp"
#include "engine/runtime/runtime.hpp"
#include "engine/runtime/time.hpp"
#include "frontend/ad_manager.hpp"
#include "frontend/music_manager.hpp"
#include "frontend/xp_manager.hpp"
#include "units/initial_player_stats.hpp"
#include "units/soldier_ww1.hpp"
#include "units/soldier_ww1_fps.hpp"

namespace game {

namespace {

void setShown(const eng::Ref<eng::Object>& panel, bool shown) {
  if (eng::Object* o = panel.get()) o->setActive(shown);
}

// Independent of the ModeManager flag read by sandboxModes. The scene test decides whether a
// result changes campaign values; the flag decides which step follows the result.
bool inSandboxScene(const GameController& hub) { return hub.SandboxController() != nullptr; }

bool sandboxModes(const GameController& hub) {
  const ModeManager* modes = hub.ModeManager();
  return modes && modes->_Sandbox;
}

void closeEveryPanel(const GameController& hub) {
  if (PauseController* pause = hub.PauseController()) pause->DisableAllCanvases();
}

// Leaves the player's body standing where it is, with no one at its controls.
void releaseBody(ModeManager& modes) {
  SoldierWW1_FPS* body = modes.PlayingFpsCharacter();
  if (!body) return;
  modes.ControlAllReset();
  FpsController* controller = body->_FpsController.get();
  // The field may be empty, so the component is looked up on the body before giving up.
  if (!controller) controller = body->getComponent<FpsController>();
  if (!controller) return;
  // Order matters here: the controller takes zero input while it still exists, then the object
  // holding its audio source goes, and the controller goes last because the source is reached
  // through it.
  controller->PlayerRotation(0, 0);
  controller->PlayerMovement(0, 0);
  if (eng::AudioSource* steps = controller->_ActualAudioSource.get()) eng::destroy(&steps->object());
  eng::destroy(controller);
}

// Sums the per-level limits into one total, which ShowXpProgress compares with the player's
// experience. Limits of 100, 200 and 300 give a cap of 600.
int experienceCap() {
  const auto& limits = SavedValues::_XpLimitsLevels;
  return std::accumulate(limits.begin(), limits.end(), 0);
}

}  // namespace

// Both limits are inclusive. With limits 5 and 10, five losses earn 3 stars, six to ten earn 2,
// and eleven or more still earn 1, so a victory is never worth zero.
int WinLossChecker::StarsForLosses(int losses, int threeStarMaxDeaths, int twoStarMaxDeaths) {
  if (losses <= threeStarMaxDeaths) return 3;
  if (losses <= twoStarMaxDeaths) return 2;
  return 1;
}

// Level 3 with 2 headshots and 10 kills gives (3 + 2) * 10 + 10 * 5 + 40 = 140.
int WinLossChecker::ExperienceAward(int levelIndex, int headshots, int kills) {
  return (levelIndex + headshots) * 10 + kills * 5 + 40;
}

void WinLossChecker::onStart() {
  // The repeat is not cancelled after a result; _GameEnded keeps the later runs from declaring
  // another one.
  scheduleRepeating("CheckWinAndLoss", &WinLossChecker::CheckWinAndLoss, kCheckInterval, kCheckInterval);
}

void WinLossChecker::onFrame() {
  if (!_waitingForLevelAskMenu) return;
  // Unscaled time is needed because ShowXpProgress has set the time scale to 0; scaled time would
  // stand still and the panel would not open.
  _levelAskMenuTimer += eng::Time::unscaledDeltaTime();
  if (_levelAskMenuTimer >= kLevelAskWait) {
    // Cleared before the panel opens, so the menu is opened once per award.
    _waitingForLevelAskMenu = false;
    GotoLevelAskMenu();
  }
}

void WinLossChecker::CheckWinAndLoss() {
  const GameController* hub = GameController::_I.get();
  if (!hub) return;
  if (const ModeManager* modes = hub->ModeManager())
    if (modes->_GameMode == GlobalEnums::GameMode::Building || modes->_GameMode == GlobalEnums::GameMode::Sandbox)
      return;
  const FactionController* enemy = hub->Enemy();
  const FactionController* ally = hub->Ally();
  // A missing controller is not a beaten side, hence the null tests. Victory is tested first and
  // sets _GameEnded, so when both sides are empty in the same check the player wins.
  if (enemy && !_GameEnded && (enemy->_FactionSoldiersWW1.empty() || OnlyEnemyPlanes())) declareVictory();
  if (ally && !_GameEnded && ally->_FactionSoldiersWW1.empty()) declareDefeat();
}

// In a sandbox scene this is false, so there a victory needs the enemy list to be empty.
bool WinLossChecker::OnlyEnemyPlanes() const {
  const GameController* hub = GameController::_I.get();
  if (!hub || inSandboxScene(*hub)) return false;
  const FactionController* enemy = hub->Enemy();
  if (!enemy) return false;
  // Entries whose unit is gone are skipped. One live unit that is not a plane is enough to answer
  // false; a list holding only planes and dead references answers true.
  for (const eng::Ref<SoldierWW1>& unit : enemy->_FactionSoldiersWW1)
    if (const SoldierWW1* s = unit.get(); s && !s->_IsPlane) return false;
  return true;
}

void WinLossChecker::declareVictory() {
  GameController* hub = GameController::_I.get();
  ModeManager* modes = hub->ModeManager();
  if (modes) releaseBody(*modes);

  hub->_CameraControll = false;
  // Closing comes before the result panel is shown, so it cannot hide that panel again.
  closeEveryPanel(*hub);
  const bool sandboxScene = inSandboxScene(*hub);
  if (!sandboxScene) {
    scoreStars();
    SavedValues::_Gold += kVictoryGold;
    // The sum is capped: 0.5 becomes 0.65, while 0.9 + 0.15 = 1.05 is held at 1.0.
    SavedValues::_DifficultyMultiplier =
        std::min(kMultiplierCeiling, SavedValues::_DifficultyMultiplier + kVictoryMultiplierStep);
    IncreaseSavedLevel();
  }
  setShown(_VictoryVisual, true);
  if (sandboxModes(*hub))
    schedule("BackToSandbox", &WinLossChecker::BackToSandbox, kFollowUpDelay);
  else
    schedule("ShowXpProgress", &WinLossChecker::ShowXpProgress, kFollowUpDelay);
  // Both flags go up here, the hub's for the rest of the game and this checker's own for
  // CheckWinAndLoss; a defeat raises only the second.
  hub->_GameEnded = true;
  _GameEnded = true;
  if (MusicManager* music = MusicManager::Instance.get()) music->InstantiateVictorySound();

  if (!sandboxScene) {
    // Adverts start only once the player has won a few games, later for one who never answered the rate
    // prompt; the count is the one before this victory.
    const int won = SavedValues::_GamesWon;
    // With _GameRated at 1 the fourth victory is the first to qualify (won is 3), with 0 the
    // sixth. The advert's delay is shorter than the follow-up delay, so it comes due before
    // ShowXpProgress stops game time.
    if ((won > 2 && SavedValues::_GameRated == 1) || (won > 4 && SavedValues::_GameRated == 0))
      schedule("ShowAd", &WinLossChecker::ShowAd, kAdDelay);
    if (!sandboxModes(*hub)) ++SavedValues::_GamesWon;
  }
  // IncreaseSavedLevel has already saved, but the games-won count changes after it, so a second
  // save is needed.
  SaveGame::Save();
}

void WinLossChecker::scoreStars() {
  const int stars = StarsForLosses(SavedValues::_ActualLevelDeaths, SavedValues::_ActualLevel3StarMaxDeaths,
                                   SavedValues::_ActualLevel2StarMaxDeaths);
  // Level indices start at 1 and table entries at 0, so level 1 uses entry 0.
  const int entry = SavedValues::_ActualLevelIndex - 1;
  // A level outside the campaign (a test level without a record) has no entry; the rest is still paid.
  if (entry < 0 || entry >= SavedValues::kLevels) {
    eng::log::warn("WinLossChecker: level index " + std::to_string(SavedValues::_ActualLevelIndex) +
                   " has no star entry; stars unchanged");
    return;
  }
  if (SavedValues::_Faction != 0 && SavedValues::_Faction != 1) return;
  auto& table = SavedValues::_Faction == 1 ? SavedValues::_GERLevelStars : SavedValues::_USLevelStars;
  int& earned = table[static_cast<size_t>(entry)];
  // Keeps the best result: replaying a 3-star level for 1 star leaves 3.
  earned = std::max(earned, stars);
}

void WinLossChecker::declareDefeat() {
  GameController* hub = GameController::_I.get();
  _GameEnded = true;  // the hub's flag stays down: the music and the controls keep their battle state
  closeEveryPanel(*hub);
  hub->_CameraControll = false;
  setShown(_DefeatVisual, true);
  // The floor stops repeated defeats from lowering the multiplier too far: 0.9 drops to 0.4, and
  // the next defeat gives 0.3 instead of -0.1.
  if (!inSandboxScene(*hub))
    SavedValues::_DifficultyMultiplier =
        std::max(kMultiplierFloor, SavedValues::_DifficultyMultiplier - kDefeatMultiplierStep);
  if (MusicManager* music = MusicManager::Instance.get()) music->InstantiateDefeatSound();
  if (sandboxModes(*hub))
    schedule("BackToSandbox", &WinLossChecker::BackToSandbox, kFollowUpDelay);
  else
    schedule("GoToRestartLevelAskMenu", &WinLossChecker::GoToRestartLevelAskMenu, kFollowUpDelay);
  SaveGame::Save();
}

void WinLossChecker::IncreaseSavedLevel() {
  SavedValues::_IsTutorialEnded = 1;
  const GameController* hub = GameController::_I.get();
  const LevelSetup* setup = hub ? hub->LevelSetup() : nullptr;
  // Without a level setup the level counts as 0, which opens at most level 1.
  const int level = setup ? setup->_NumberOfLevel : 0;
  int& unlocked = SavedValues::_Faction != 0 ? SavedValues::_LevelUnlockedGerman : SavedValues::_LevelUnlockedAllies;
  // Progress only moves forward: finishing level 4 with 4 unlocked opens 5, while finishing it
  // with 7 unlocked changes nothing.
  if (unlocked <= level) unlocked = level + 1;
  SaveGame::Save();
}

void WinLossChecker::ShowAd() {
  const GameController* hub = GameController::_I.get();
  if (AdManager* ads = hub ? hub->AdManager() : nullptr) ads->DisplayInterstitialAd();
}

void WinLossChecker::ShowXpProgress() {
  runtime().setTimeScale(0);
  setShown(_VictoryVisual, false);
  // A player at the top level or at the experience cap has nothing to gain, so the award and its
  // wait are skipped.
  if (SavedValues::_PlayerLevel >= SavedValues::_PlayerMaxLevel || SavedValues::_PlayerExp >= experienceCap()) {
    GotoLevelAskMenu();
    return;
  }
  setShown(_XpProgress, true);
  int headshots = 0;
  int kills = 0;
  // The saved counters run on across battles, so this battle's share is the difference from the
  // values noted at its start. Without those values both shares stay 0, and level 3 then earns 30
  // + 40 = 70.
  if (const InitialPlayerStats* start = InitialPlayerStats::_Instance.get()) {
    headshots = SavedValues::_FpsHeadshots - start->_InitialHeadShots;
    kills = SavedValues::_FpsKills - start->_InitialKills;
  }
  const int award = ExperienceAward(SavedValues::_ActualLevelIndex, headshots, kills);
  XpManager* xp = XpManager::_instance.get();
  if (!xp) {
    // Nothing can add the experience: wait as if it had been added, so the level-ask panel still opens.
    eng::log::warn("WinLossChecker: no experience manager in the scene");
    _waitingForLevelAskMenu = true;
    _levelAskMenuTimer = 0;
    return;
  }
  // The callback goes through a Ref and tests it rather than capturing this, since the checker may
  // be gone by the time the award finishes. The timer restarts there, so the wait is measured from
  // the end of the award.
  eng::Ref<WinLossChecker> self(this);
  xp->AddNewXpPoints(award, [self] {
    if (WinLossChecker* checker = self.get()) {
      checker->_waitingForLevelAskMenu = true;
      checker->_levelAskMenuTimer = 0;
    }
  });
}

void WinLossChecker::GoToRestartLevelAskMenu() {
  runtime().setTimeScale(0);
  setShown(_DefeatVisual, false);
  setShown(_RestartLevelAskMenu, true);
}

void WinLossChecker::BackToSandbox() {
  const GameController* hub = GameController::_I.get();
  if (ModeManager* modes = hub ? hub->ModeManager() : nullptr) modes->BackToSandboxMode(false);
}

void WinLossChecker::GotoLevelAskMenu() {
  // Set here as well because this method can also be called by itself through its binding.
  runtime().setTimeScale(0);
  setShown(_XpProgress, false);
  setShown(_LevelAskMenu, true);
}

void WinLossChecker::describe(eng::Binder<WinLossChecker>& b) {
  using W = WinLossChecker;
  // The names given to schedule and scheduleRepeating above match the method names registered
  // here; keep both in step when renaming.
  b.base<eng::Component>()
      .field("_DefeatVisual", &W::_DefeatVisual)
      .field("_VictoryVisual", &W::_VictoryVisual)
      .field("_LevelAskMenu", &W::_LevelAskMenu)
      .field("_XpProgress", &W::_XpProgress)
      .field("_RestartLevelAskMenu", &W::_RestartLevelAskMenu)
      .field("_waitingForLevelAskMenu", &W::_waitingForLevelAskMenu)
      .field("_levelAskMenuTimer", &W::_levelAskMenuTimer)
      .field("_GameEnded", &W::_GameEnded)
      .method("CheckWinAndLoss", &W::CheckWinAndLoss)
      .method("IncreaseSavedLevel", &W::IncreaseSavedLevel)
      .method("ShowAd", &W::ShowAd)
      .method("ShowXpProgress", &W::ShowXpProgress)
      .method("GoToRestartLevelAskMenu", &W::GoToRestartLevelAskMenu)
      .method("BackToSandbox", &W::BackToSandbox)
      .method("GotoLevelAskMenu", &W::GotoLevelAskMenu);
}

}  // namespace game
