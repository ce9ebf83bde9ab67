#pragma once
// BuildEnemyFormation: the enemy's line-up. 0.04 s after it starts, every enemy unit placed in the level is
// replaced, at its place and with its command, by the opposing army's unit type of the same rank, with
// health and damage scaled by the difficulty.
//
// The opposing army is the German one unless the player's army is (SavedValues._FactionSandbox 1 in a
// sandbox scene, _SetArmy the German army in a campaign scene).
#include "core/enums/global_enums.hpp"
#include "engine/content/asset.hpp"
#include "engine/math/math.hpp"
#include "engine/runtime/object.hpp"

namespace eng {
template <class T>
class Binder;
}

namespace game {

class Army;
class Ranks;
class SoldierWW1;

class BuildEnemyFormation : public eng::Component {
 public:
  eng::Asset<Army> _BritishArmy;     // the Allied army
  eng::Asset<Army> _ContinentalArmy;  // the German army
  eng::Asset<Army> _EnemyArmy;
  eng::Asset<Army> _AllyArmy;

  // Whether the player plays the German army, by the rule above.
  bool PlayerIsGerman() const;

  void LateAwake();
  // Chooses the armies, then replaces the placed enemies. The enemy list is read as it stands when the
  // line-up begins: the new units join it when they start, the placed ones leave it at the end of the frame.
  // A placed unit whose type the enemy army lacks (or whose type has no unit template) keeps its place,
  // with a warning naming it.
  void BuildFormation();
  // A new enemy unit of type pRank at the pose with the command; health and damage are the type's scaled by
  // the difficulty: multiplier x base + difficulty x 20 (health) or x 10 (damage), rounded half to even.
  // Null when the type has no unit template.
  SoldierWW1* createEnemySoldier(const Ranks& pRank, const eng::Vec3& pPosition, const eng::Quat& pRotation,
                                 GlobalEnums::Command pCommand);

  void onStart() override;

  static void describe(eng::Binder<BuildEnemyFormation>& b);
};

}  // namespace game
