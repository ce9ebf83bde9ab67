#pragma once
// WinLossChecker: ends a battle once. Every second of game time (so not while the game is paused) it looks
// at both sides: the opposing side gone, or in the campaign only its planes left, is a victory; the
// player's side gone is a defeat. A campaign victory pays at once (stars, gold, a stronger enemy next
// time, the next level) and leads on to the experience award and the level-ask panel; a defeat weakens the
// enemy and asks for a restart; a sandbox battle goes back to the editor. Nothing happens in the build
// phase or the editor.
#include "engine/runtime/object.hpp"
#include "engine/runtime/ref.hpp"

namespace eng {
template <class T>
class Binder;
}

namespace game {

class WinLossChecker : public eng::Component {
 public:
  static constexpr float kCheckInterval = 1.0f;
  static constexpr float kFollowUpDelay = 4.0f;    // game seconds from the result to the next panel
  static constexpr float kAdDelay = 2.0f;          // game seconds from a victory to the advert
  static constexpr float kLevelAskWait = 4.0f;     // real seconds from the award to the level-ask panel
  static constexpr int kVictoryGold = 100;
  static constexpr float kVictoryMultiplierStep = 0.15f;
  static constexpr float kDefeatMultiplierStep = 0.5f;
  static constexpr float kMultiplierCeiling = 1.0f;
  static constexpr float kMultiplierFloor = 0.3f;

  eng::Ref<eng::Object> _DefeatVisual;
  eng::Ref<eng::Object> _VictoryVisual;
  eng::Ref<eng::Object> _LevelAskMenu;
  eng::Ref<eng::Object> _XpProgress;
  eng::Ref<eng::Object> _RestartLevelAskMenu;
  bool _waitingForLevelAskMenu = false;
  float _levelAskMenuTimer = 0;  // real seconds since the award finished
  bool _GameEnded = false;       // this checker has declared a result

  void CheckWinAndLoss();
  // Outside a sandbox scene: the opposing side has only planes left.
  bool OnlyEnemyPlanes() const;
  // The tutorial is over and the level after this one opens, unless a later one is open already.
  void IncreaseSavedLevel();
  void ShowAd();
  void ShowXpProgress();
  void GoToRestartLevelAskMenu();
  void BackToSandbox();
  void GotoLevelAskMenu();

  // The star count the own losses earn against the level's limits.
  static int StarsForLosses(int losses, int threeStarMaxDeaths, int twoStarMaxDeaths);
  // The experience a campaign victory earns: level index and headshots count 10 each, kills 5, plus 40.
  static int ExperienceAward(int levelIndex, int headshots, int kills);

  void onStart() override;
  void onFrame() override;

  static void describe(eng::Binder<WinLossChecker>& b);

 private:
  void declareVictory();
  void declareDefeat();
  void scoreStars();
};

}  // namespace game
