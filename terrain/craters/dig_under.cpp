/*
 * Cuts or fills the ground under a placed object once, at start, and then destroys the object.
 * onStart calls stamp, which gathers the settings from digData, the overrides and the sandbox
 * controller, builds a Pit and digs with it on the first usable game terrain. The object goes even
 * when stamp gives up early, so there is no second try.
 */
#include "terrain/craters/dig_under.hpp"

#include <cmath>

#include "core/game_controller.hpp"
#include "engine/content/binder.hpp"
#include "engine/render/render_assets.hpp"
#include "engine/runtime/runtime.hpp"
#include "engine/terrain/terrain.hpp"
#include "sandbox/sandbox_controller.hpp"
#include "terrain/craters/dig_data.hpp"
#include "terrain/legit_terrain.hpp"

namespace game::Quarrow {

namespace {

eng::Terrain* gameTerrain() {
  for (LegitTerrain* marker : eng::findObjectsOfType<LegitTerrain>()) {
    if (marker->object().isDestroying()) continue;
    if (eng::Terrain* t = marker->getComponent<eng::Terrain>(); t && t->isActiveAndEnabled()) return t;
  }
  return nullptr;
}

}  // namespace

int DigUnder::BoundSquareFor(const eng::Vec3& forward, float sizeX, float sizeZ, int boundSquare) {
  float r = 0;
  if (sizeX < sizeZ)
    r = sizeX / sizeZ;
  else if (sizeX > sizeZ)
    r = sizeZ / sizeX;
  // along is 1 for an object facing either way on x and 0 on z. Facing x on a terrain of 500 by
  // 1000 with a side of 10, r is 0.5, the factor is 0.7 * 0.5 + 1 = 1.35, and 13.5 truncates to
  // 13; facing z, the side stays 10.
  const float along = std::abs(glm::dot(forward, eng::math::kRight));
  return eng::math::truncTowardZero((along * 0.7f * (1 - r) + 1) * static_cast<float>(boundSquare));
}

void DigUnder::onStart() {
  stamped_ = true;  // this one stamps under itself, never on contact
  stamp();
  eng::destroy(&object());
}

void DigUnder::stamp() {
  const GameController* hub = GameController::_I.get();
  if (!hub || hub->_LevelTime < kSettleTime) return;
  const DigData* d = digData.get();
  if (!d) return;
  eng::Terrain* terrain = gameTerrain();
  if (!terrain) return;
  const eng::Vec3& size = terrain->terrainData().size();

  std::shared_ptr<eng::Texture> pattern = d->pattern;
  if (_PatternOverride) {
    pattern = _PatternOverride;
    const eng::Object* check = _ObjectToCheckOverrideScale.get();
    // Flipping applies only to an override; digData's own pattern is used as it is.
    if ((check && check->transform().localScale().x < 0) || _PatternIsFlipped) pattern = _PatternOverrideFlipped;
  }
  // Built here and not in the base onStart, which is not called, because the pattern is settled
  // only now.
  pit = Pit(pattern, d->splatMask, d->zeroHeightColor);

  const int boundSquare = BoundSquareFor(transform().forward(), size.x, size.z, d->boundSquare);
  _ActualDigLayer = d->layer;
  if (_IsRoad)
    if (const SandboxController* sandbox = hub->_SandboxController.get()) _ActualDigLayer = sandbox->_RoadTextureLayer;
  // A fill paints substractLayer even for a road.
  const int layer = Invert ? d->substractLayer : _ActualDigLayer;
  // Digs directly, so d->delay and d->invert play no part here.
  pit.Dig(terrain, transform().position(), boundSquare, d->heightScale, Invert, StampAngle(), layer, d->ruptureRadius);
}

void DigUnder::describe(eng::Binder<DigUnder>& b) {
  using D = DigUnder;
  b.base<ExplosionOnTerrain>()
      .field("Invert", &D::Invert)
      .field("_PatternOverride", &D::_PatternOverride)
      .field("_PatternOverrideFlipped", &D::_PatternOverrideFlipped)
      .field("_ObjectToCheckOverrideScale", &D::_ObjectToCheckOverrideScale)
      .field("_PatternIsFlipped", &D::_PatternIsFlipped)
      .field("_IsRoad", &D::_IsRoad)
      .field("_ActualDigLayer", &D::_ActualDigLayer);
}

}  // namespace game::Quarrow
