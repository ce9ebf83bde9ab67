/*
 * Turns the first touch with a terrain into one stamp. onStart reads the pattern and mask into a
 * Pit; onContact asks it for a block of tiles around the contact point, clears the trees and
 * passes the block on with its delay.
 */
#include "terrain/craters/explosion_on_terrain.hpp"

#include <optional>

#include "engine/content/binder.hpp"
#include "engine/physics/collider.hpp"
#include "engine/runtime/runtime.hpp"
#include "engine/terrain/terrain.hpp"
#include "terrain/craters/dig_data.hpp"

namespace game::Quarrow {

void ExplosionOnTerrain::onStart() {
  if (const DigData* d = digData.get()) pit = Pit(d->pattern, d->splatMask, d->zeroHeightColor);
}

float ExplosionOnTerrain::StampAngle() const {
  const DigData* d = digData.get();
  if (!d || !d->keepAngle) return 0;
  const eng::Vec3 up = eng::math::kUp;
  // The double cross product drops the vertical part of forward, so only the heading counts.
  const eng::Vec3 ground = glm::cross(up, glm::cross(transform().forward(), up));
  return TerrainKit::SignedVectorAngle(eng::math::kForward, ground, up);
}

void ExplosionOnTerrain::onContact(eng::Contact& contact) {
  if (stamped_ || contact.points.empty()) return;
  const eng::Collider* other = contact.points.front().otherCollider;
  if (!other) other = contact.collider;
  eng::Terrain* terrain = other ? other->object().getComponent<eng::Terrain>() : nullptr;
  // Touching something else leaves stamped_ unset, so a later terrain contact can still stamp.
  if (!terrain) return;
  stamped_ = true;
  if (const DigData* d = digData.get()) {
    std::optional<TilesBlock> block = pit.GetTilesBlock(terrain, contact.points.front().point, d->boundSquare,
                                                        d->heightScale, d->invert, StampAngle(), d->layer,
                                                        d->ruptureRadius);
    if (block) {
      // Must come before DigTiles, which moves the tiles out of the block. Each tile remembers
      // that its trees are done.
      block->ApplyTrees();
      block->DigTiles(d->delay);
    }
  }
  // Removes this component only, and does so even when no block was made.
  eng::destroy(this);
}

void ExplosionOnTerrain::describe(eng::Binder<ExplosionOnTerrain>& b) {
  b.base<eng::Component>().field("digData", &ExplosionOnTerrain::digData);
}

}  // namespace game::Quarrow
