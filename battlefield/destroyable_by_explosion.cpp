/*
 * Swaps a prop for its wreck, copying the wreck template at this component's pose before the prop
 * goes.
 */
#include "battlefield/destroyable_by_explosion.hpp"

#include "engine/content/binder.hpp"
#include "engine/content/instantiate.hpp"
#include "engine/runtime/runtime.hpp"

namespace game {

void DestroyableByExplosion::DestroyObject() {
  if (const eng::Object* wreck = _DestroyedTemplate.get())
    eng::instantiate(*wreck, transform().position(), transform().rotation());
  // An explicit target changes only what is removed: the wreck still stands at this component's
  // own pose, and without a template the prop just vanishes.
  eng::Object* victim = _ExplicitObjectToDestroy.get();
  eng::destroy(victim ? victim : &object());
}

void DestroyableByExplosion::describe(eng::Binder<DestroyableByExplosion>& b) {
  b.base<eng::Component>()
      .field("_DestroyedTemplate", &DestroyableByExplosion::_DestroyedTemplate)
      .field("_ExplicitObjectToDestroy", &DestroyableByExplosion::_ExplicitObjectToDestroy)
      .method("DestroyObject", &DestroyableByExplosion::DestroyObject);
}

}  // namespace game
