// Registers this folder's component and record types with the engine's type registry.
#include "engine/content/binder.hpp"
#include "frontend/ad_manager.hpp"
#include "frontend/audio_manager.hpp"
#include "frontend/localization_text.hpp"

namespace game {
void registerFrontendTypes() {
  eng::registerType<LocalizationText>("LocalizationText");
  eng::registerType<AudioManager>("AudioManager");
  eng::registerType<AdManager>("AdManager");
}
}  // namespace game
