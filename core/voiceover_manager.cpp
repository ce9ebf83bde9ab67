#include "core/voiceover_manager.hpp"

#include "engine/content/binder.hpp"

namespace game {

void VoiceoverManager::PlayVoiceoverByCommandType(CommandType actualCommandType) {
  requestedOrderLines_.push_back(actualCommandType);
}

void VoiceoverManager::registerNames() {
  eng::registerEnum<CommandType>("CommandType", {
                                                    {"Retreat", CommandType::Retreat},
                                                    {"Stop", CommandType::Stop},
                                                    {"TakeCover", CommandType::TakeCover},
                                                    {"Attack", CommandType::Attack},
                                                    {"None", CommandType::None},
                                                });
}

void VoiceoverManager::describe(eng::Binder<VoiceoverManager>& b) { b.base<eng::Component>(); }

}  // namespace game
