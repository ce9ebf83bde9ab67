#pragma once
// IHittable: what first-person rifle fire calls on the collider it hits, with the shooter's damage.
namespace game {

class IHittable {
 public:
  virtual ~IHittable() = default;
  virtual void OnHit(int pDamage) = 0;
};

}  // namespace game
