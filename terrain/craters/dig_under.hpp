#pragma once
// DigUnder: stamps its DigData once under its own object when the object starts (the cutters of placed
// sandbox pieces), then removes the object. Cutters that start in the first moments of a level (while the
// saved scene is still being laid out) stamp nothing: the saved terrain already carries their cut.
#include <memory>

#include "engine/runtime/ref.hpp"
#include "terrain/craters/explosion_on_terrain.hpp"

namespace eng {
class Texture;
}

namespace game::Quarrow {

class DigUnder : public ExplosionOnTerrain {
 public:
  // Level time before which a cutter does not stamp.
  static constexpr float kSettleTime = 1.2f;

  bool Invert = false;  // fill instead of dig
  std::shared_ptr<eng::Texture> _PatternOverride;
  std::shared_ptr<eng::Texture> _PatternOverrideFlipped;
  eng::Ref<eng::Object> _ObjectToCheckOverrideScale;  // a negative x scale selects the flipped pattern
  bool _PatternIsFlipped = false;
  bool _IsRoad = false;  // paint the sandbox's road layer
  int _ActualDigLayer = 0;

  // Side of the stamped square for an object facing `forward` on a terrain of `sizeX` by `sizeZ`: stretched
  // along x, less so the more oblong the terrain.
  static int BoundSquareFor(const eng::Vec3& forward, float sizeX, float sizeZ, int boundSquare);

  void onStart() override;
  void onContact(eng::Contact&) override {}

  static void describe(eng::Binder<DigUnder>& b);

 private:
  void stamp();
};

}  // namespace game::Quarrow
