#include "core/mode_manager.hpp"

#include "core/build_slot.hpp"
#include "core/game_controller.hpp"
#include "core/ranks.hpp"
#include "core/saved_values.hpp"
#include "engine/base/random.hpp"
#include "engine/content/binder.hpp"
#include "engine/content/instantiate.hpp"
#include "engine/render/camera.hpp"
#include "units/soldier_ww1.hpp"
#include "units/soldier_ww1_soldier.hpp"

namespace game {

namespace {
// The player's army's upgrade level of the type; 1 (no bonus) for a rank beyond the level arrays.
int unitLevelOf(const Ranks& rank) {
  const int index = static_cast<int>(rank._Rank);
  if (index < 0 || index >= SavedValues::kUnitTypes) return 1;
  const auto& levels = SavedValues::_Faction != 0 ? SavedValues::_GermanUnitLevels : SavedValues::_AlliesUnitLevels;
  return levels[static_cast<size_t>(index)];
}
}  // namespace

void ModeManager::onStart() {
  _GameMode = _Sandbox ? GlobalEnums::GameMode::Sandbox : GlobalEnums::GameMode::Building;
}

eng::Camera* ModeManager::GetRtsCamera() const { return _RtsCamera.get(); }

int ModeManager::HealthBonusOfUnitLevel(const Ranks& rank) { return rank._HealthBonusPerLevel * (unitLevelOf(rank) - 1); }

int ModeManager::DamageBonusOfUnitLevel(const Ranks& rank) {
  if (rank._Damage == 0) return 0;
  return rank._DamageBonusPerLevel * (unitLevelOf(rank) - 1);
}

SoldierWW1* ModeManager::CreateSoldier(const Ranks& rank, const eng::Transform& pTransform, BuildSlot* buildSlot,
                                       bool pMassSpawnPoint) {
  const SoldierWW1* unitTemplate = rank._TemplateSoldiersRank.get();
  if (!unitTemplate) return nullptr;
  eng::Vec3 position = pTransform.position();
  if (pMassSpawnPoint) {
    eng::Random& random = eng::Random::shared();
    position.x += random.rangeClosed(-3.0f, 3.0f);
    position.z += random.rangeClosed(-4.0f, 4.0f);
  }
  eng::Quat rotation = eng::math::quatXYZW(0, 0, 0, 1);
  if (const eng::Camera* camera = _RtsCamera.get()) rotation = eng::math::lookRotation(camera->transform().right());

  SoldierWW1* unit = eng::instantiate(*unitTemplate, position, rotation);
  if (!unit) return nullptr;
  if (buildSlot) buildSlot->_SoldierUnderFlag.emplace_back(unit);
  unit->_BuildSlot = buildSlot;
  unit->_Faction = GlobalEnums::Faction::Ally;
  if (const GameController* hub = GameController::_I.get()) unit->_FactionController = hub->_Ally;
  unit->_Health = unit->_MaxHealth = rank._Health + HealthBonusOfUnitLevel(rank);
  unit->_Damage = rank._Damage + DamageBonusOfUnitLevel(rank);
  if (auto* infantry = dynamic_cast<SoldierWW1_Soldier*>(unit)) infantry->_StartComand = GlobalEnums::Command::Defense;
  return unit;
}

void ModeManager::describe(eng::Binder<ModeManager>& b) {
  b.base<eng::Component>()
      .field("_RtsCamera", &ModeManager::_RtsCamera)
      .field("_GameMode", &ModeManager::_GameMode)
      .field("_Sandbox", &ModeManager::_Sandbox);
}

}  // namespace game
