#pragma once
// ExplosionOnTerrain: stamps its DigData into the terrain where its object first touches one, then removes
// itself, so each carrier stamps once. Trees go at the moment of contact; the ground follows through the
// cache, after digData.delay real seconds.
#include "engine/content/asset.hpp"
#include "engine/physics/physics_types.hpp"
#include "engine/runtime/object.hpp"
#include "terrain/craters/pit.hpp"

namespace eng {
template <class T>
class Binder;
}

namespace game::Quarrow {

class DigData;

class ExplosionOnTerrain : public eng::Component, public eng::PhysicsListener {
 public:
  eng::Asset<DigData> digData;
  Pit pit;

  void onStart() override;
  void onContact(eng::Contact& contact) override;

  // The stamp's turn in degrees: the object's heading about the world up axis with digData.keepAngle, else 0.
  float StampAngle() const;

  static void describe(eng::Binder<ExplosionOnTerrain>& b);

 protected:
  // Destruction waits for the end of the frame; a second contact in the same step must not stamp again.
  bool stamped_ = false;
};

}  // namespace game::Quarrow
