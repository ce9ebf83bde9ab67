/*
 * Swaps the enemy units placed in a level for units of the army the player is not using. A short
 * timer after the start leads to BuildFormation, which picks the two armies, walks a snapshot of
 * the enemy side's soldiers and has createEnemySoldier make each replacement. The old unit is
 * destroyed only once its replacement exists.
 */
#include "core/build_enemy_formation.hpp"

#include <string>
#include <vector>

#include "core/army.hpp"
#include "core/faction_controller.hpp"
#include "core/game_controller.hpp"
#include "core/mode_manager.hpp"
#include "core/ranks.hpp"
#include "core/saved_values.hpp"
#include "engine/base/log.hpp"
#include "engine/content/binder.hpp"
#include "engine/content/instantiate.hpp"
#include "engine/runtime/runtime.hpp"
#include "units/soldier_ww1.hpp"
#include "units/soldier_ww1_ai.hpp"

namespace game {

namespace {
constexpr float kLateAwakeDelay = 0.04f;
constexpr int kHealthPerDifficulty = 20;
constexpr int kDamagePerDifficulty = 10;

// With multiplier 1.5, base 100, difficulty 2 and step 20 this gives 150 + 40 = 190. A result
// ending in exactly .5 goes to the even neighbour, so 2.5 becomes 2.
int scaled(int base, int perDifficulty) {
  return eng::math::roundHalfEven(SavedValues::_DifficultyMultiplier * static_cast<float>(base) +
                                  static_cast<float>(SavedValues::_Difficulty * perDifficulty));
}
}  // namespace

void BuildEnemyFormation::onStart() {
  schedule("LateAwake", &BuildEnemyFormation::LateAwake, kLateAwakeDelay);
}

void BuildEnemyFormation::LateAwake() { BuildFormation(); }

// Without a GameController or ModeManager the campaign rule applies, comparing the chosen army
// with the German one.
bool BuildEnemyFormation::PlayerIsGerman() const {
  const GameController* hub = GameController::_I.get();
  const ModeManager* modes = hub ? hub->ModeManager() : nullptr;
  return (modes && modes->_Sandbox) ? SavedValues::_FactionSandbox == 1 : SavedValues::_SetArmy == _ContinentalArmy;
}

void BuildEnemyFormation::BuildFormation() {
  GameController* hub = GameController::_I.get();
  const bool enemyIsGerman = !PlayerIsGerman();
  _EnemyArmy = enemyIsGerman ? _ContinentalArmy : _BritishArmy;
  _AllyArmy = enemyIsGerman ? _BritishArmy : _ContinentalArmy;

  FactionController* enemySide = hub ? hub->Enemy() : nullptr;
  if (!enemySide) return;
  // A copy, because units created in the loop can join the faction's list and would disturb the
  // iteration or be replaced in their turn.
  const std::vector<eng::Ref<SoldierWW1>> placed = enemySide->_FactionSoldiersWW1;
  for (const eng::Ref<SoldierWW1>& ref : placed) {
    SoldierWW1* unit = ref.get();
    if (!unit) continue;
    const Ranks* own = unit->_Rank.get();
    // The rank value of the placed unit serves as the index into the enemy army, so both armies
    // must order their types alike for the replacement to match.
    const Ranks* type = own && _EnemyArmy ? _EnemyArmy->rankAt(static_cast<int>(own->_Rank)) : nullptr;
    if (!type || !type->_TemplateSoldiersRank) {
      eng::log::warn("BuildEnemyFormation - BuildFormation(): " + unit->name() +
                     " keeps its place: the enemy army has no unit template of its type");
      continue;
    }
    const auto* ai = dynamic_cast<const SoldierWW1_AI*>(unit);
    // Only AI units carry a command; other units pass HoldPosition on.
    const GlobalEnums::Command command = ai ? ai->_ActualCommand : GlobalEnums::Command::HoldPosition;
    const eng::Transform& at = unit->transform();
    // A null result leaves the placed unit standing, so a failed creation does not thin the enemy
    // line.
    if (createEnemySoldier(*type, at.position(), at.rotation(), command)) runtime().destroy(&unit->object());
  }
}

SoldierWW1* BuildEnemyFormation::createEnemySoldier(const Ranks& pRank, const eng::Vec3& pPosition,
                                                    const eng::Quat& pRotation, GlobalEnums::Command pCommand) {
  const SoldierWW1* unitTemplate = pRank._TemplateSoldiersRank.get();
  if (!unitTemplate) return nullptr;
  SoldierWW1* unit = eng::instantiate(*unitTemplate, pPosition, pRotation);
  if (!unit) return nullptr;
  GameController* hub = GameController::_I.get();
  unit->_Faction = GlobalEnums::Faction::Enemy;
  // Faction and controller are set on the new instance because the template's own values need not
  // belong to the enemy side.
  unit->_FactionController = hub ? hub->_Enemy : eng::Ref<FactionController>();
  if (auto* ai = dynamic_cast<SoldierWW1_AI*>(unit)) ai->_ActualCommand = pCommand;
  unit->_Damage = scaled(pRank._Damage, kDamagePerDifficulty);
  // Current and maximum health get the same scaled value, so the unit begins at full health. The
  // base figures come from the rank, not from the template.
  unit->_Health = unit->_MaxHealth = scaled(pRank._Health, kHealthPerDifficulty);
  return unit;
}

void BuildEnemyFormation::describe(eng::Binder<BuildEnemyFormation>& b) {
  using B = BuildEnemyFormation;
  b.base<eng::Component>()
      .field("_BritishArmy", &B::_BritishArmy)
      .field("_ContinentalArmy", &B::_ContinentalArmy)
      .field("_EnemyArmy", &B::_EnemyArmy)
      .field("_AllyArmy", &B::_AllyArmy)
      .method("LateAwake", &B::LateAwake)
      .method("BuildFormation", &B::BuildFormation);
}

}  // namespace game
