#pragma once
// BattleCommands_Ally: the player's side. It takes the strategy view's order buttons (each with its click,
// tutorial step and voice line) and keeps the buttons for taking over the side's planes, numbered from 1 in
// list order and rebuilt whenever an own plane leaves the field.
#include <vector>

#include "core/battle_commands.hpp"

namespace game {

class LocalizationText;
class SwitchToPlaneControlButton;

class BattleCommands_Ally : public BattleCommands {
 public:
  eng::Ref<SwitchToPlaneControlButton> _SwitchToPlaneControlButtonTemplate;
  eng::Ref<eng::Object> _Slide;     // the panel of the plane buttons
  eng::Ref<eng::Object> _Viewport;  // their parent
  std::vector<eng::Ref<SwitchToPlaneControlButton>> _ListOfSwitchToPlaneButton;
  eng::Ref<LocalizationText> _PlaneLocalizationWord;  // the word for plane
  int _PlaneCount = 1;                                // number of the next button

  // --- Order buttons ---------------------------------------------------------------------------------
  void SetCommandOffensive() override;
  void SetCommandOffensiveUserEvent();
  void SetCommandHoldPosition();
  // A retreat: the short-command block first; one draw in ten sends the opposing side on a counter-attack
  // 8 to 39 s later.
  void SetCommandDefensive();
  void SetCommandDefensiveUserEvent();
  void SetCommandTakeCover();
  void SetCommandFindCoverTowardsEnemy();

  // _IsShortCommandActive for the next second of game time.
  void ShortCommand();
  void ShortCommandEnd();

  // Rebuilds the take-over-plane buttons: one per own AI plane in list order; the panel hides when there
  // is none.
  void CreatePlanesSlide();

  void onStart() override;

  static void describe(eng::Binder<BattleCommands_Ally>& b);

 private:
  void tutorialStep(int step) const;
};

}  // namespace game
