#pragma once
// DigData: one kind of ground stamp (a shell crater, a trench cut): the pattern that shapes the ground, the
// mask that paints it and clears its grass, and how large and how deep the stamp is.
#include <memory>

#include "engine/math/math.hpp"

namespace eng {
template <class T>
class Binder;
class Texture;
}  // namespace eng

namespace game::Quarrow {

class DigData {
 public:
  std::shared_ptr<eng::Texture> pattern;  // brightness below zeroHeightColor digs, above it raises a rim
  int layer = 0;                          // splat layer painted under the mask
  int substractLayer = 0;                 // painted instead when a placed piece's stamp fills
  std::shared_ptr<eng::Texture> splatMask;
  int boundSquare = 10;                   // side of the stamped square, world units
  float heightScale = 10;                 // world units of change across the pattern's brightness range
  eng::Color zeroHeightColor;             // the pattern colour that leaves the ground as it is
  bool invert = false;                    // raise instead of lower
  float ruptureRadius = 0;                // trees this close to the centre go; 0 keeps them all
  bool keepAngle = false;                 // turn the stamp with the carrier's heading
  float delay = 0;                        // real seconds between contact and stamping
  std::shared_ptr<eng::Texture> noEditTexture;  // the mask placed trenches use instead of splatMask

  static void describe(eng::Binder<DigData>& b);
};

}  // namespace game::Quarrow
