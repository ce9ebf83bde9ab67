/*
 * Copies the pose at construction, so later moves of the transform leave the record unchanged.
 */
#include "sandbox/transform_record.hpp"

#include "engine/runtime/transform.hpp"

namespace game {

TransformRecord::TransformRecord(const eng::Transform* t) {
  if (!t) return;
  _Position = t->position();
  _Rotation = t->rotation();
  _Scale = t->localScale();
}

}  // namespace game
