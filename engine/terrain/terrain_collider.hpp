#pragma once
// The collider of a terrain: Bullet's heightfield over the terrain's heights, with rays of its own.
//
// It follows a TerrainData: the one set with setTerrainData, else its object's Terrain's (taken when it is
// created or enabled). A height write reaches the collider inside the write, so the next query or physics
// step meets the new ground; a change of resolution or size rebuilds it. The field spans the whole 0..1
// height range (size().y) whatever the heights are, so ground raised above the old highest point is still
// inside it. Holes are not cut: they stay data.
//
// It stands at its object's position (plus center) and, like the terrain, ignores rotation and scale.
// Surfaces face up: a ray hits the ground from above only. bounds() spans the heights there are.
#include <memory>

#include "engine/physics/collider.hpp"

namespace eng {

class TerrainData;
struct HeightChange;

class TerrainCollider : public Collider {
 public:
  TerrainCollider();
  ~TerrainCollider() override;

  // Not null: follow these data from now on. Null: follow the object's Terrain again.
  void setTerrainData(std::shared_ptr<TerrainData> data);
  const TerrainData* terrainData() const { return data_.get(); }

  // The collider's ground under a world point (x and z clamped onto it) as a world height: the surface of
  // its triangles, which between samples is not quite TerrainData::interpolatedHeight's bilinear blend.
  // The position's y if it follows no data.
  float surfaceHeight(const Vec3& worldPosition) const;

  void onCreate() override;
  void onEnable() override;

  static void describe(Binder<TerrainCollider>& b);

 protected:
  bool buildShape(const Vec3& scale, ColliderShape& out) const override;
  Bounds computeBounds(const ColliderPose& pose) const override;
  Vec3 computeClosestPoint(const ColliderPose& pose, const Vec3& point) const override;
  RayTestResult exactRaycast(const ColliderPose& pose, const Vec3& origin, const Vec3& direction,
                             float maxDistance) const override;
  ColliderPose computePose() const override;
  bool poseFollowsTransform() const override { return false; }

 private:
  // The heights as the Bullet shape reads them. Shapes keep the field they were built on alive; a height
  // write changes it in place, a reshape makes a new one.
  struct Field;

  void follow(std::shared_ptr<TerrainData> data);
  void onHeights(const HeightChange& change);
  void refill();

  std::shared_ptr<TerrainData> data_;
  bool explicit_ = false;
  int listener_ = 0;
  std::shared_ptr<Field> field_;
};

}  // namespace eng
