/*
 * Destroys the component, not its object, as soon as it starts; describe still binds the three
 * fields so that content holding them has somewhere to load them.
 */
#include "core/material_switcher.hpp"

#include "engine/content/binder.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/render_assets.hpp"
#include "engine/runtime/runtime.hpp"

namespace game {

void MaterialSwitcher::onStart() { eng::destroy(this); }

void MaterialSwitcher::describe(eng::Binder<MaterialSwitcher>& b) {
  b.base<eng::Component>()
      .field("_Materials", &MaterialSwitcher::_Materials)
      .field("_MeshRenderer", &MaterialSwitcher::_MeshRenderer)
      .field("_SkinnedMeshRenderer", &MaterialSwitcher::_SkinnedMeshRenderer);
}

}  // namespace game
