#include "units/soldier_ww1_soldier.hpp"

#include "battlefield/cover_position.hpp"
#include "battlefield/flying_rocket.hpp"
#include "core/game_controller.hpp"
#include "core/mode_manager.hpp"
#include "engine/anim/animator.hpp"
#include "engine/content/binder.hpp"
#include "engine/nav/nav_agent.hpp"
#include "engine/runtime/runtime.hpp"
#include "units/pro_editing_height_corrector.hpp"

namespace game {

namespace {

ModeManager* modes() {
  GameController* hub = GameController::_I.get();
  return hub ? hub->_ModeManager.get() : nullptr;
}

bool inMode(GlobalEnums::GameMode mode) {
  ModeManager* m = modes();
  return m && m->_GameMode == mode;
}

}  // namespace

void SoldierWW1_Soldier::onCreate() {}
void SoldierWW1_Soldier::onStart() {
  SoldierWW1::onStart();
  if (inMode(GlobalEnums::GameMode::Sandbox)) SandboxAddHeightCorrector();
}
void SoldierWW1_Soldier::LateStart() { SoldierWW1::LateStart(); }
void SoldierWW1_Soldier::FindNearestEnemy() {}
void SoldierWW1_Soldier::SetStartCommand() {}
void SoldierWW1_Soldier::UpdateBehavior() {}

void SoldierWW1_Soldier::SetCommand(GlobalEnums::Command command) { receivedCommands_.push_back(command); }

void SoldierWW1_Soldier::Moving() {}
void SoldierWW1_Soldier::WalkingAnim() {}
void SoldierWW1_Soldier::StopAgent() {}
void SoldierWW1_Soldier::ResetAgent() {}
void SoldierWW1_Soldier::ResetAnimations() {}
void SoldierWW1_Soldier::ResetAllProcess() {}
void SoldierWW1_Soldier::MoonWalkinkEliminate(GlobalEnums::Command) {}
void SoldierWW1_Soldier::SetSpeed(float) {}
void SoldierWW1_Soldier::CommandBlocked() {}
void SoldierWW1_Soldier::CommandUnblocked() {}
void SoldierWW1_Soldier::SetRifleTransform(int) {}
void SoldierWW1_Soldier::FindNearestEnemyReal() {}
void SoldierWW1_Soldier::StartFindNearestEnemy() {}
void SoldierWW1_Soldier::StopFindingNearestEnemy() {}
void SoldierWW1_Soldier::StartFindingNearestEnemyAfterSecond() {}
void SoldierWW1_Soldier::FindNearestCoverPosition() {}
void SoldierWW1_Soldier::StartFindNearestcoverPosition() {}
void SoldierWW1_Soldier::StopFindingNearestCoverPosition() {}
bool SoldierWW1_Soldier::IsCoverTowardsEnemy(CoverPosition*) const { return true; }
void SoldierWW1_Soldier::FindRandomEnemyCover() {}
void SoldierWW1_Soldier::SandboxAddHeightCorrector() {
  _SandboxHeightCorrector = object().addComponent<ProEditingHeightCorrector>();
  _SandboxHeightCorrector->_IsSoldierUnit = true;
}

void SoldierWW1_Soldier::SandboxBattleStartedUnitSetup() {
  if (ProEditingHeightCorrector* corrector = _SandboxHeightCorrector.get()) eng::destroy(corrector);
  _SandboxHeightCorrector = nullptr;
  if (eng::NavAgent* agent = _NavmeshAgent.get()) agent->setEnabled(true);
}
void SoldierWW1_Soldier::EquipGasMask() { _GasMaskEquipped = true; }
void SoldierWW1_Soldier::leaveActualCover() {}
void SoldierWW1_Soldier::walkHome() {}
bool SoldierWW1_Soldier::agentEnabled() const { return false; }
void SoldierWW1_Soldier::setDestination(const eng::Vec3&) {}

void SoldierWW1_Soldier::describe(eng::Binder<SoldierWW1_Soldier>& b) {
  b.base<SoldierWW1_AI>().field("_GasMaskEquipped", &SoldierWW1_Soldier::_GasMaskEquipped)
      .field("_Head", &SoldierWW1_Soldier::_Head);
}

}  // namespace game
