#include "sandbox/sandbox_weather_manager.hpp"

#include "engine/content/binder.hpp"

namespace game {

void SandboxWeatherManager::describe(eng::Binder<SandboxWeatherManager>& b) {
  b.base<eng::Component>().method("SetScene", &SandboxWeatherManager::SetScene);
}

}  // namespace game
