#pragma once
// What a collider kind hands the physics world: its Bullet shape in the collider's own frame. Only collider
// implementations include this (it pulls in Bullet); gameplay code needs collider.hpp alone.
#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <btBulletCollisionCommon.h>

#include <memory>

namespace eng {

struct ColliderShape {
  std::unique_ptr<btCollisionShape> shape;
  // Data the shape points into (cooked triangles, height samples), kept alive as long as the shape.
  std::shared_ptr<const void> data;
  // The shape's frame within the collider's frame: a heightfield, which Bullet centres on its height range,
  // is shifted back here.
  btTransform offset = btTransform::getIdentity();
};

}  // namespace eng
