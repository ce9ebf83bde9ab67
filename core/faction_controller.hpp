#pragma once
// FactionController: one side of a battle. It owns the live list of the side's units, in the order they
// registered; the win/loss check, target searches and side-wide commands iterate it. Units add themselves
// once when they start and leave when they die or are taken off the field; the list is never cleared.
//
// 0.3 s after it starts the side notes whether it has trench cover points, and the player's side switches
// its units' aim-assist targets off.
#include <limits>
#include <optional>
#include <vector>

#include "core/enums/global_enums.hpp"
#include "engine/math/math.hpp"
#include "engine/runtime/object.hpp"
#include "engine/runtime/ref.hpp"

namespace eng {
template <class T>
class Binder;
}

namespace game {

class BattleCommands;
class SoldierWW1;
class SoldierWW1_FPS;

class FactionController : public eng::Component {
 public:
  eng::Ref<game::BattleCommands> _BattleCommands;  // this side's order component
  eng::Ref<FactionController> _Enemy;              // the opposing side
  std::vector<eng::Ref<SoldierWW1>> _FactionSoldiersWW1;
  bool _IsTrenchCoverPosition = false;  // set 0.3 s after start
  eng::Ref<SoldierWW1> _NearestAllySoldierToEnemy;  // kept by the tank AI
  float _NearestAllySoldierToEnemyDistance = std::numeric_limits<float>::infinity();
  GlobalEnums::Faction _Faction = GlobalEnums::Faction::Neutral;
  int _StartCount = 0;  // units at the battle start

  game::BattleCommands* BattleCommands() const;
  // Where the opposing side stands: the mean position of its living listed units, none while it has none.
  std::optional<eng::Vec3> _AverageEnemyPosition() const;

  // Appends the unit to the live list. No duplicate check: units register once, guarded by _Registered.
  void RegisterSoldier(SoldierWW1* pSoldier);
  void RegisterSoldier(SoldierWW1_FPS* pSoldier);
  // Takes the unit off the list. When an own plane (an AI plane or the player's body flying one) leaves,
  // the plane buttons are rebuilt.
  void UnregisterSoldier(SoldierWW1* pSoldier);
  // Rebuilds the player's plane buttons (those of the hub's _Ally side).
  void NewPlaneSlide();
  bool HasTank() const;
  // Whether the hub's _CoverPositions holds a trench point of this side. That list has every side's points
  // but the opposing side's, so for the opposing side the answer is false.
  bool AreAllyTrenchCoverPositions() const;
  // Hide or show the aim-assist target object of every listed unit that has one.
  void DeactivateAutoShootTargets();
  void ActivateAutoShootTargets();
  void LateStart();

  void onStart() override;

  static void describe(eng::Binder<FactionController>& b);

 private:
  void setAutoShootTargetsActive(bool active);
};

}  // namespace game
