/*
 * Enters a light into the runtime's render system when it is created and takes it out when it is
 * destroyed, with registered_ pairing the two.
 */
#include "engine/render/light.hpp"

#include "engine/content/binder.hpp"
#include "engine/render/render_system.hpp"
#include "engine/runtime/runtime.hpp"

namespace eng {

void Light::onCreate() {
  RenderSystem::of(runtime()).add(*this);
  registered_ = true;
}

void Light::onDestroy() {
  if (!registered_) return;
  // The system is looked up again here, so a light that outlives it has nothing to leave.
  if (RenderSystem* s = runtime().findSystem<RenderSystem>()) s->remove(*this);
  registered_ = false;
}

void Light::describe(Binder<Light>& b) {
  b.base<Component>()
      .field("type", &Light::type)
      .field("color", &Light::color)
      .field("intensity", &Light::intensity)
      .field("range", &Light::range)
      .field("spotAngle", &Light::spotAngle)
      .field("shadows", &Light::shadows);
}

}  // namespace eng
