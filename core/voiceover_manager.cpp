#include "core/voiceover_manager.hpp"

#include "engine/audio/audio_source.hpp"
#include "engine/content/binder.hpp"

namespace game {

void VoiceoverManager::PlayVoiceoverByCommandType(CommandType actualCommandType) {
  requestedOrderLines_.push_back(actualCommandType);
}

void VoiceoverManager::RequestVoiceover(eng::Object* pUsVoiceover, eng::Object* pSovietVoiceover,
                                        eng::Object* pGerVoiceover, eng::Object* pTransform,
                                        SoldierWW1_Soldier* pSoldier) {
  requestedVoiceovers_.push_back({pUsVoiceover, pSovietVoiceover, pGerVoiceover, pTransform, pSoldier});
}

void VoiceoverManager::RequestVoiceover(eng::Object* pUsVoiceover, eng::Object* pSovietVoiceover,
                                        eng::Object* pGerVoiceover, eng::Object* pTransform,
                                        const SoldierWW1_Soldier* pSoldier) {
  RequestVoiceover(pUsVoiceover, pSovietVoiceover, pGerVoiceover, pTransform,
                   const_cast<SoldierWW1_Soldier*>(pSoldier));
}

void VoiceoverManager::RequestImHitVoiceover(eng::Object*, SoldierWW1_Soldier*) {}
void VoiceoverManager::RequestManDownVoiceover(eng::Object*, SoldierWW1_Soldier*) {}
void VoiceoverManager::RequestGrenadeThrowVoiceover(eng::Object*, SoldierWW1_Soldier*) {}
void VoiceoverManager::RequestGrenadeIncomingVoiceover(eng::Object*, SoldierWW1_Soldier*) {}
void VoiceoverManager::RequestReloadingVoiceover(eng::Object*, SoldierWW1_Soldier*) {}
void VoiceoverManager::RequestFriendlyFireVoiceover(eng::Object*, SoldierWW1_Soldier*) {}
void VoiceoverManager::RequestDeathSoundVoiceover(eng::Object*, SoldierWW1_Soldier*) {}

void VoiceoverManager::OnStartBattleCheckAllyArmyLanguage() { ++languageChecks_; }
bool VoiceoverManager::IsMoreSovietUnitsInArmy() const { return false; }

void VoiceoverManager::onFrame() {}

void VoiceoverManager::registerNames() {
  eng::registerEnum<CommandType>("CommandType", {
                                                    {"Retreat", CommandType::Retreat},
                                                    {"Stop", CommandType::Stop},
                                                    {"TakeCover", CommandType::TakeCover},
                                                    {"Attack", CommandType::Attack},
                                                    {"None", CommandType::None},
                                                });
}

void VoiceoverManager::describe(eng::Binder<VoiceoverManager>& b) {
  using V = VoiceoverManager;
  b.base<eng::Component>()
      .field("_UsGrenadeIncomingVoiceover", &V::_UsGrenadeIncomingVoiceover)
      .field("_SovietGrenadeIncomingVoiceover", &V::_SovietGrenadeIncomingVoiceover)
      .field("_GerGrenadeIncomingVoiceover", &V::_GerGrenadeIncomingVoiceover);
}

}  // namespace game
