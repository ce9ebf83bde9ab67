/*
 * Swaps the mesh's material at most once, when the object is enabled on a snowy map.
 */
#include "core/snowy_map_material.hpp"

#include "core/game_controller.hpp"
#include "engine/content/binder.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/render_assets.hpp"
#include "engine/runtime/runtime.hpp"

namespace game {

void SnowyMapMaterial::onEnable() {
  // The hub and its snow flag must be set before this object is enabled, because the component
  // removes itself and never looks again.
  const GameController* hub = GameController::_I.get();
  if (hub && hub->_IsSnowyMap && _SnowyMapMaterial)
    if (eng::MeshRenderer* renderer = getComponent<eng::MeshRenderer>()) renderer->setSharedMaterial(_SnowyMapMaterial);
  eng::destroy(this);
}

void SnowyMapMaterial::describe(eng::Binder<SnowyMapMaterial>& b) {
  b.base<eng::Component>().field("_SnowyMapMaterial", &SnowyMapMaterial::_SnowyMapMaterial);
}

}  // namespace game
