/*
 * Binds every DigData field under its own name, from the pattern and mask textures to the stamp's
 * size, depth, layers and delay. There is no base call because DigData derives from nothing.
 */
#include "terrain/craters/dig_data.hpp"

#include "engine/content/binder.hpp"
#include "engine/render/render_assets.hpp"

namespace game::Quarrow {

void DigData::describe(eng::Binder<DigData>& b) {
  b.field("pattern", &DigData::pattern)
      .field("layer", &DigData::layer)
      .field("substractLayer", &DigData::substractLayer)
      .field("splatMask", &DigData::splatMask)
      .field("boundSquare", &DigData::boundSquare)
      .field("heightScale", &DigData::heightScale)
      .field("zeroHeightColor", &DigData::zeroHeightColor)
      .field("invert", &DigData::invert)
      .field("ruptureRadius", &DigData::ruptureRadius)
      .field("keepAngle", &DigData::keepAngle)
      .field("delay", &DigData::delay)
      .field("noEditTexture", &DigData::noEditTexture);
}

}  // namespace game::Quarrow
