/*
 * When something tagged Tank enters the trigger, the prop's body is released to the physics, or
 * the prop is swapped for its wreck and removed.
 */
#include "battlefield/tank_damageable_object.hpp"

#include "engine/content/binder.hpp"
#include "engine/content/instantiate.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/rigid_body.hpp"
#include "engine/runtime/runtime.hpp"

namespace game {

void TankDamageableObject::onTriggerEnter(eng::Collider& other) {
  if (!other.object().compareTag("Tank")) return;
  if (eng::RigidBody* body = getComponent<eng::RigidBody>()) {
    // The prop itself stays in the scene here, so no wreck is spawned.
    body->setKinematic(false);
    return;
  }
  if (const eng::Object* wreck = _DestroyedTemplate.get(); wreck && !_Instantiated) {
    // Set before spawning; a contact that finds it set only destroys the prop.
    _Instantiated = true;
    eng::instantiate(*wreck, transform().position(), transform().rotation());
  }
  eng::destroy(&object());
}

void TankDamageableObject::describe(eng::Binder<TankDamageableObject>& b) {
  b.base<eng::Component>()
      .field("_DestroyedTemplate", &TankDamageableObject::_DestroyedTemplate)
      .field("_Instantiated", &TankDamageableObject::_Instantiated);
}

}  // namespace game
