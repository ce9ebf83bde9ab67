/*
 * Keeps the list of one side's units and answers questions about that side from it. Units enter
 * and leave through the register calls, which also refresh the player's plane buttons when a plane
 * is involved. The list holds references that can go empty, so each walk over it tests an entry
 * before using it. Shortly after start, LateStart records whether the side has a trench and, for
 * the player's side, switches off the auto-shoot targets.
 */
#include "core/faction_controller.hpp"

#include <algorithm>

#include "battlefield/cover_position.hpp"
#include "core/battle_commands.hpp"
#include "core/battle_commands_ally.hpp"
#include "core/game_controller.hpp"
#include "engine/content/binder.hpp"
#include "units/auto_shoot_target.hpp"
#include "units/soldier_ww1.hpp"
#include "units/soldier_ww1_fps.hpp"

namespace game {

namespace {
constexpr float kLateStartDelay = 0.3f;
}

// The return type is qualified because inside the class the plain name means this method, not the
// type.
game::BattleCommands* FactionController::BattleCommands() const { return _BattleCommands.get(); }

void FactionController::RegisterSoldier(SoldierWW1* pSoldier) {
  if (!pSoldier) return;
  _FactionSoldiersWW1.emplace_back(pSoldier);
  // An own plane that joins during the fight (one handed back by the player) gets its hand-over button too:
  // the buttons are otherwise rebuilt only when a plane leaves, before the plane rebuilt in its place starts.
  const GameController* hub = GameController::_I.get();
  if (hub && hub->_BattleStarted && pSoldier->_Faction == GlobalEnums::Faction::Ally && pSoldier->fliesPlane())
    NewPlaneSlide();
}

// Averages the positions of the living units on the opposing side: two at x 2 and 6 give 4, and a
// dead third changes nothing. The result is empty without an enemy or a living unit, which also
// avoids dividing by zero.
std::optional<eng::Vec3> FactionController::_AverageEnemyPosition() const {
  FactionController* enemy = _Enemy.get();
  if (!enemy) return std::nullopt;
  eng::Vec3 sum(0);
  int living = 0;
  for (const eng::Ref<SoldierWW1>& ref : enemy->_FactionSoldiersWW1) {
    SoldierWW1* unit = ref.get();
    if (!unit || !unit->_IsAlive) continue;
    sum += unit->transform().position();
    ++living;
  }
  if (living == 0) return std::nullopt;
  return sum / static_cast<float>(living);
}

// The cast to the base lets both kinds of soldier share one list. This overload does not touch the
// plane buttons.
void FactionController::RegisterSoldier(SoldierWW1_FPS* pSoldier) {
  if (pSoldier) _FactionSoldiersWW1.emplace_back(static_cast<SoldierWW1*>(pSoldier));
}

void FactionController::UnregisterSoldier(SoldierWW1* pSoldier) {
  if (!pSoldier) return;
  const eng::Ref<SoldierWW1> key(pSoldier);
  auto it = std::find(_FactionSoldiersWW1.begin(), _FactionSoldiersWW1.end(), key);
  if (it != _FactionSoldiersWW1.end()) _FactionSoldiersWW1.erase(it);
  // Comes after the erase, so the buttons are rebuilt from a list that no longer holds the leaving
  // plane.
  if (pSoldier->_Faction == GlobalEnums::Faction::Ally && pSoldier->fliesPlane()) NewPlaneSlide();
}

// Works on the hub's ally side whichever controller is called. The cast gives null if that side's
// commands are of another class, and then nothing is rebuilt.
void FactionController::NewPlaneSlide() {
  GameController* hub = GameController::_I.get();
  FactionController* ally = hub ? hub->Ally() : nullptr;
  if (!ally) return;
  if (auto* commands = dynamic_cast<BattleCommands_Ally*>(ally->BattleCommands())) commands->CreatePlanesSlide();
}

bool FactionController::HasTank() const {
  return std::any_of(_FactionSoldiersWW1.begin(), _FactionSoldiersWW1.end(), [](const eng::Ref<SoldierWW1>& s) {
    return s && s->countsAsTank();
  });
}

// Compares with this controller's own side, so on the enemy's controller it looks for the enemy's
// trenches.
bool FactionController::AreAllyTrenchCoverPositions() const {
  const GameController* hub = GameController::_I.get();
  if (!hub) return false;
  for (const eng::Ref<CoverPosition>& ref : hub->_CoverPositions) {
    const CoverPosition* point = ref.get();
    if (point && point->_Faction == _Faction && point->_Type == GlobalEnums::TypeOfCoverPosition::Trench) return true;
  }
  return false;
}

void FactionController::setAutoShootTargetsActive(bool active) {
  for (const eng::Ref<SoldierWW1>& ref : _FactionSoldiersWW1)
    if (const SoldierWW1* soldier = ref.get())
      if (AutoShootTarget* target = soldier->_MyAutoShootTarget.get()) target->object().setActive(active);
}

void FactionController::DeactivateAutoShootTargets() { setAutoShootTargetsActive(false); }

void FactionController::ActivateAutoShootTargets() { setAutoShootTargetsActive(true); }

void FactionController::LateStart() {
  // Stored once, so cover points added to the hub later do not change the flag.
  _IsTrenchCoverPosition = AreAllyTrenchCoverPositions();
  // Reaches only units registered by now; one that joins later keeps its target as it was.
  if (_Faction == GlobalEnums::Faction::Ally) DeactivateAutoShootTargets();
}

void FactionController::onStart() { schedule("LateStart", &FactionController::LateStart, kLateStartDelay); }

// The live list and the tank AI's nearest unit are battle state, not content.
void FactionController::describe(eng::Binder<FactionController>& b) {
  using F = FactionController;
  b.base<eng::Component>()
      .field("_BattleCommands", &F::_BattleCommands)
      .field("_Enemy", &F::_Enemy)
      .field("_IsTrenchCoverPosition", &F::_IsTrenchCoverPosition)
      .field("_Faction", &F::_Faction)
      .field("_StartCount", &F::_StartCount)
      .method("NewPlaneSlide", &F::NewPlaneSlide)
      .method("DeactivateAutoShootTargets", &F::DeactivateAutoShootTargets)
      .method("ActivateAutoShootTargets", &F::ActivateAutoShootTargets)
      .method("LateStart", &F::LateStart);
}

}  // namespace game
