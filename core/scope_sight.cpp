/*
 * Makes the scope camera reference available by name through the binder.
 */
#include "core/scope_sight.hpp"

#include "engine/content/binder.hpp"
#include "engine/render/camera.hpp"

namespace game {

void ScopeSight::describe(eng::Binder<ScopeSight>& b) {
  b.base<eng::Component>().field("_ScopeCam", &ScopeSight::_ScopeCam);
}

}  // namespace game
