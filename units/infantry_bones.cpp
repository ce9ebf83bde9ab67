// The infantry skeleton's bones: who they belong to and how they serve as hit zones while the unit lives.
#include "engine/physics/collider.hpp"
#include "engine/physics/rigid_body.hpp"
#include "units/bone.hpp"
#include "units/soldier_ww1_soldier.hpp"

namespace game {

void SoldierWW1_Soldier::SetBonesParent() {
  for (const eng::Ref<Bone>& ref : _Bones)
    if (Bone* bone = ref.get()) bone->_SoldierParent = this;
}

void SoldierWW1_Soldier::makeBonesHitZones() {
  for (const eng::Ref<Bone>& ref : _Bones) {
    Bone* bone = ref.get();
    if (!bone) continue;
    if (auto* body = bone->getComponent<eng::RigidBody>()) body->setKinematic(true);
    if (auto* collider = bone->getComponent<eng::Collider>()) collider->setTrigger(true);
  }
}

}  // namespace game
