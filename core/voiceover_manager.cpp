#include "core/voiceover_manager.hpp"

#include "engine/content/binder.hpp"

namespace game {

void VoiceoverManager::describe(eng::Binder<VoiceoverManager>& b) { b.base<eng::Component>(); }

}  // namespace game
